#include "capture/droptarget/drop_router.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/page_copy.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/droptarget/cmd_wait.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/drop_images.h"
#include "capture/droptarget/drop_notes.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/os/shell.h"
#include "platform/rtf/document.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace capture {

namespace {

bool Is(const std::string& a, const char* b) { return vb::LCase(a) == vb::LCase(b); }
bool Holds(const std::string& a, const char* b) { return vb::InStr(1, a, b, vb::vbTextCompare) > 0; }
bool Begins(const std::string& a, const char* b) {
    const std::string head(b);
    return vb::LCase(vb::Left(a, static_cast<int>(head.size()))) == vb::LCase(head);
}
bool InList(const std::string& ext, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* e) { return Is(ext, e); });
}

const std::string kQuote = "\"";

// The image, text and program extensions the drop target knows.
const std::initializer_list<const char*> kLocalImageExts = {"gif", "jpg", "png", "jpeg", "jpe", "ico", "pcx",
                                                             "bmp", "tif", "wmf", "art", "sid", "jp2"};
const std::initializer_list<const char*> kLocalTextExts = {
    "txt", "doc", "docx", "docm", "rtf", "adp", "asc", "ans",   "asp",  "bas",   "bat", "c",   "cls", "frm",
    "h",   "htm", "html", "inf",  "ini", "jhtml", "js", "jsp", "log",  "mhtml", "odt", "php", "phtml", "pl",
    "ps",  "ram", "reg",  "sam",  "shtml", "url", "vbp", "vbw", "wpd", "wpf",   "wri", "xml", "xsl"};
const std::initializer_list<const char*> kProgramExts = {
    "386", "acl", "acm", "ani", "avi", "ax",  "bin", "cab", "clp", "cnt", "com", "cpl", "cpx", "dat",
    "dll", "drv", "exe", "fnt", "fts", "gid", "grp", "hlp", "mp3", "mpg", "nls", "ocx", "pif", "psp",
    "pwl", "qtc", "rar", "scr", "sys", "thd", "tlb", "ttf", "vxd", "vwp", "wab", "wav", "xls", "zip"};

// The data could not be read in the format asked for: the web-text route
// runs again, taking the page's selection.
struct RetryWebText {};

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
    return text;
}

mainwin::Form1Form* Main() { return mainwin::Form1.IfLoaded(); }
form4Form* Pad() { return form4.IfLoaded(); }

void Info(std::initializer_list<std::string> lines, const std::string& title = {}) {
    app::Box(app::Lines(lines), app::vbInformation, title);
}

// A refused file: nothing made, the page addresses forgotten.
void EndRefusedFile(int& effect, bool reload) {
    effect = ui::vbDropEffectNone;
    // A refused file names no source of the next capture.
    records::gsLocalFile.clear();
    gbLocalFile = false;
    if (reload) mainwin::Skip([] { ReloadDropTarget(); });
    gfDropPadDrop = false;
    gUrlCheck.clear();
    gUrl.clear();
    mainwin::Skip([] { child::FinalIconCheck(); });
}

// One drop on the pad, from the router's first step to its route's end.
class Drop {
public:
    Drop(form4Form& form, ui::DataObject& data, int& effect) : data_(data), effect_(effect) { (void)form; }

    void Run();

private:
    ui::DataObject& data_;
    int& effect_;
    std::string text_, file_, ext_;
    bool selection_ = false;   // take the text from the page's selection
    bool retried_ = false;     // the one retry after a format error is used
    bool errorSeen_ = false;
    bool pasting_ = false;     // the rich text of a web text drop is being pasted
    int step_ = 0;
    std::int32_t record_ = 0;  // the record this drop made, 0 while none

    // One step of a route: an error is reported and the next step runs.
    void Do(int step, const std::function<void()>& statement);
    void Handle(const vb::Error& e);

    bool HasRich() const { return data_.GetFormat(ui::vbCFRTF) || data_.GetFormat(ui::vbCFHTML); }
    bool HasText() const { return data_.GetFormat(ui::vbCFText); }
    // The drop's rich text: its RTF, else the RTF of its HTML.
    std::string Rich() const;
    std::string Plain() const { return data_.GetText(ui::vbCFText); }
    rtf::RichTextBox* Document() const;
    bool DocumentEmpty() const;
    void SetDocumentText(const std::string& text);
    void SetDocumentRich(const std::string& rtf);
    // The record's text column follows its document.
    void StoreDocument();
    void NewRecord();
    // A selection dropped from a web page: its page gives the record its
    // title, first line and date, read before the record is made.
    void ReadSourcePage();
    void Release();

    bool TooLarge();
    void Classify();
    void FileSteps();
    void CachedFile();
    void LocalFile();

    void ImageAddressRoute();
    void AddressRoute();
    void WebTextRoute();
    void RichTextBranch();
    void PlainTextBranch();
    void OtherProgramRoute();
    void NoDataNotes();
    void LocalPdfRoute();
    void LocalTextRoute();
    void WordRoute();
    void DocumentAdvice(bool wordPerfect);
    void ShortcutRoute();
    void ProgramRefusal();
    void ShortcutRefusal(bool reload);
    void UnlistedRefusal();
    void BitmapRefusal();
    void ImageRoute(bool web);
    void TableQuestion();
    void Finish();
};

void Drop::Do(int step, const std::function<void()>& statement) {
    step_ = step;
    try {
        statement();
    } catch (const vb::Error& e) {
        Handle(e);
    }
}

void Drop::Handle(const vb::Error& e) {
    const int number = e.Number();
    if (!retried_ && number == ui::kErrFormatMismatch) {
        selection_ = true;
        retried_ = true;
        throw RetryWebText{};
    }
    const bool automation = std::to_string(number).find("-214") != std::string::npos;
    if (!automation) LogErr("DropPad_OLEDragDrop", number, e.Description(), step_, "Filename = " + file_);
    errorSeen_ = true;
    if (number == 0 || automation) return;
    if (pasting_)
        Info({"Error number " + std::to_string(number) + " occurred", "in a drag-and-drop operation.", "",
              "Error: " + e.Description(), "", "You may have selected images or", "links with the text you want.", "",
              "You may have to try again."});
    else
        Info({"Error number " + std::to_string(number) + " occurred", "in a drag-and-drop operation.", "",
              "Error: " + e.Description(), "", "You may have to try again."});
}

std::string Drop::Rich() const {
    if (data_.GetFormat(ui::vbCFRTF)) return data_.GetText(ui::vbCFRTF);
    return rtf::RtfFromHtml(data_.GetText(ui::vbCFHTML));
}

rtf::RichTextBox* Drop::Document() const {
    child::frmChildForm* a = child::ActiveChild();
    return a ? &a->Text1 : nullptr;
}

bool Drop::DocumentEmpty() const {
    rtf::RichTextBox* d = Document();
    return !d || vb::Trim(d->Text()).empty();
}

void Drop::SetDocumentText(const std::string& text) {
    if (rtf::RichTextBox* d = Document()) d->Text(text);
}

void Drop::SetDocumentRich(const std::string& rtf) {
    if (rtf::RichTextBox* d = Document()) d->TextRTF(rtf);
}

void Drop::StoreDocument() {
    rtf::RichTextBox* d = Document();
    if (!d || record_ == 0) return;
    auto& rs = records::Rst();
    if (vb::CLng(rs->Value("DocNum")) != record_) return;
    rs->Edit();
    rs->Fields("Text1") = vb::Variant(records::gfNoRichText ? d->Text() : d->TextRTF());
    rs->Update();
}

void Drop::NewRecord() {
    // One drop, one record: the retry after a format error fills the record
    // the first attempt made.
    if (record_ != 0 && vb::CLng(records::Rst()->Value("DocNum")) == record_) return;
    records::AddRec("");
    record_ = vb::CLng(records::Rst()->Value("DocNum"));
}

void Drop::ReadSourcePage() {
    // Once per drop: the retry after a format error has read it already.
    if (record_ != 0 || !records::gfOtherBrowser) return;
    if (!Begins(gUrl, "http") && !Begins(gUrl, "ftp:")) return;
    // The text dropped is kept even when its page cannot be read.
    GetWebData();
}

void Drop::Release() {
    data_.Clear();
    ui::DoEvents();
}

bool Drop::TooLarge() {
    std::size_t size = text_.size();
    mainwin::Skip([&] {
        if (data_.GetFormat(ui::vbCFRTF)) size = std::max(size, data_.GetText(ui::vbCFRTF).size());
        if (data_.GetFormat(ui::vbCFHTML)) size = std::max(size, data_.GetText(ui::vbCFHTML).size());
    });
    if (size <= kMaxDropText) return false;
    effect_ = ui::vbDropEffectNone;
    TooLargeNote();
    return true;
}

void Drop::Run() {
    // A second drop while a capture runs would mix into its record.
    if (CaptureRefused()) {
        effect_ = ui::vbDropEffectNone;
        return;
    }
    // What comes to the drop target comes from another program: the file
    // the explorer picked last is not its source (a dropped file names
    // itself again).
    records::ForgetExplorerPick();
    if (!cmd::PendingEditsStored()) {
        effect_ = ui::vbDropEffectNone;
        return;
    }
    try {
        {
            Do(2, [] {
                if (form4Form* p = Pad()) p->ShowIcon("dizevoz2a.ico");
            });
            Do(3, [] { ui::DoEvents(); });
            Do(4, [this] { GetLastApp(data_); });
            Do(6, [] { ui::DoEvents(); });
            try {
                if (HasText()) text_ = Plain();
            } catch (const vb::Error&) {
                text_.clear();
            }
            Classify();
        }
    } catch (const RetryWebText&) {
        try {
            WebTextRoute();
        } catch (const RetryWebText&) {
        }
    }
}

bool IsDroppedAddressText(const std::string& t) {
    if (t.find(' ') != std::string::npos || t.find('<') != std::string::npos) return false;
    return Begins(t, "http") || Begins(t, "ftp:") || Begins(t, "feed");
}

void Drop::Classify() {
    if (IsDroppedAddressText(text_) && !text_.empty() && !data_.GetFormat(ui::vbCFFiles)) {
        if (text_.find_first_of("\r\n\t") != std::string::npos) {
            effect_ = ui::vbDropEffectNone;
            Info({"The address dropped on the Drop", "Target holds a line break and", "cannot be opened."});
            return;
        }
        if (IsImageFile(text_)) ImageAddressRoute();
        else AddressRoute();
        return;
    }
    if (TooLarge()) return;
    gfDropPadDrop = true;
    Do(21, [] {
        if (form4Form* p = Pad()) p->ShowIcon("dizevoz2a.ico");
    });
    Do(22, [] {
        if (form4Form* p = Pad()) p->SetFocus();
    });
    if (Is(records::LastApp, "Chrome") && Holds(gOS, "Vista")) {
        gsTask = "External Web text drop";
        PlainTextBranch();
        return;
    }
    if (data_.GetFormat(ui::vbCFFiles)) {
        FileSteps();
    } else if (data_.GetFormat(ui::vbCFDIB) || data_.GetFormat(ui::vbCFBitmap)) {
        BitmapRefusal();
    } else if (Begins(gUrlCheck, "http") || Is(records::LastApp, "Firefox")) {
        WebTextRoute();
    } else {
        gbNoSourceUrl = true;
        records::gbLocalText = true;
        gbCaptureNav = false;
        Do(27, [] { records::GetRecNotes(); });
        OtherProgramRoute();
    }
}

// ---- Addresses ----

void Drop::ImageAddressRoute() {
    Do(101, [this] {
        effect_ = ui::vbDropEffectNone;
        Release();
    });
    gbSkipNextMaximize = true;
    Do(103, [] {
        const std::string& app = records::LastApp;
        std::initializer_list<std::string> rest = {"",
                                                   "eNotra will now attempt to load ",
                                                   "the  image  URL  in  the  eNotra ",
                                                   "browser, where it can then be",
                                                   "dragged  to the  internal  Drop ",
                                                   "Target  to  the  right  of  the ",
                                                   "Address Bar."};
        std::vector<std::string> lines;
        std::string title;
        if (Is(app, "Firefox") || Is(app, "Chrome")) {
            title = Is(app, "Firefox") ? "    Saving Images in Firefox" : "     Saving Images in Chrome";
            lines = {"Images can't be dragged from ",
                     Is(app, "Firefox") ? "Firefox.  Instead,  the URL of   " : "Chrome.  Instead,  the URL of   ",
                     "the image is dragged."};
        } else {
            title = "Saving Images by Drag/Drop";
            lines = {"Images can't be dragged from ", "some browsers.  Instead,  the   ", "image URL will be dragged."};
        }
        lines.insert(lines.end(), rest.begin(), rest.end());
        app::Box(Join(lines), app::vbInformation + app::vbSystemModal, title);
    });
    Do(104, [] { RaiseMainWindow(); });
    gsTxtAddress = text_;
    gbDropImageUrl = true;
    gbImageDragPage = true;
    Do(106, [] { child::ShowNewChild("web"); });
    // The picture's page is given its second to load before the window is
    // named, and no more than it takes.
    Do(107, [] {
        WaitUntil(1000, [] {
            child::frmChildForm* a = child::ActiveChild();
            return !a || (!a->WebBrowser1.Busy() && !a->WebBrowser1.LocationURL().empty());
        });
    });
    Do(108, [] {
        if (child::frmChildForm* a = child::ActiveChild())
            a->Caption(" This image can be saved by dragging it to the Drop Target (dizevoz)");
    });
    Do(109, [] { UnloadDropTarget(); });
}

void Drop::AddressRoute() {
    const std::string app = records::LastApp;
    Do(201, [this] {
        ui::DoEvents();
        effect_ = ui::vbDropEffectNone;
        Release();
    });
    auto question = [](bool usad) {
        return app::Lines({"Did you just drag a URL to the ", "eNotra Drop Target ?", "",
                           "If you answer " + kQuote + "No," + kQuote + "  eNotra will  ", "assume you dragged an image ",
                           usad ? "that is usad as a link." : "that is used as a link."});
    };
    int answer = app::vbNo;
    Do(202, [&] {
        if (Is(app, "Chrome")) {
            WaitMs(1000);
            app::Box(app::Lines({"You may have to click the ", "Drop Target to continue. "}),
                     app::vbInformation + app::vbSystemModal);
        }
        const bool usad = Is(app, "IE") || Is(app, "Firefox");
        answer = app::Box(question(usad), app::vbYesNo + app::vbQuestion + app::vbSystemModal);
    });
    if (answer != app::vbYes) {
        Do(203, [&] {
            std::string title;
            std::vector<std::string> lines;
            if (Is(app, "IE")) {
                title = " Saving Internet Explorer Images";
                lines = {"Images that are used as links cannot   ", "be dragged from Internet Explorer. ", "",
                         "To save this image: ", "    1. Right-click the image ",
                         "    2. Select " + kQuote + "Save Picture As..." + kQuote, "    3. Save the image to a location ",
                         "        where you store images ", "    4. Go to this location with ", "        Windows Explorer ",
                         "    5. Drag the image to the eNotra   ", "        Drop Target. "};
            } else if (Is(app, "Firefox")) {
                title = "    Saving Mozilla Firefox Images";
                lines = {"Images that are used as links cannot ", "be dragged from Firefox. ", "", "To save this image: ",
                         "    1. Right-click the image ", "    2. Select " + kQuote + "Save Image As..." + kQuote,
                         "    3. Save the image to the Firefox ", "        Downloads folder ",
                         "    4. Drag the image from the Firefox   ", "        Downloads window to the eNotra ",
                         "        Drop Target. "};
            } else if (Is(app, "Chrome")) {
                title = "   Saving Google Chrome Images";
                lines = {"Images that are used as links cannot  ", "be dragged from Chrome. ", "", "To save this image: ",
                         "    1. Right-click the image", "    2. Select " + kQuote + "Save image as..." + kQuote,
                         "    3. Save the image to Chrome's ", "        default location",
                         "    4. Drag the image from the lower ", "        left box in Chrome to the eNotra ",
                         "        Drop Target "};
            } else {
                title = "Saving Images by Drag and Drop";
                lines = {"Images that are used as links cannot ", "be dragged from certain browsers.", "",
                         "To save this image: ", "    1. Right-click the image",
                         "    2. Select " + kQuote + "Save image as..." + kQuote, "    3. Save the image to a location ",
                         "        where you store images ", "    4. Go to this location with ",
                         "        your file manager ", "    5. Drag the image to the eNotra ", "        Drop Target "};
            }
            app::Box(Join(lines), app::vbInformation + app::vbSystemModal, title);
        });
        return;
    }
    Do(204, [] {
        records::UnloadOtherForms();
        RaiseMainWindow();
    });
    auto addressState = [this] {
        gUrl = StripUrlFragment(text_);
        gUrlCheck = gUrl;
        if ((Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) && IsPdfUrl(gUrl)) gbPdfCapture = true;
    };
    Do(205, addressState);
    // The page is loaded and saved by the program's own browser, whatever
    // browser the address came from.
    records::gfOtherBrowser = false;
    gbBrowserCapture = true;
    gfWebImport = true;
    gbRecAlreadyAdded = true;
    Do(206, [] {
        glLastDocNum = records::GetLastDBRecord();
        glLastCurRec = vb::CLng(records::Rst()->Value("DocNum"));
    });
    Do(207, [this] {
        records::AddRec("");
        record_ = vb::CLng(records::Rst()->Value("DocNum"));
    });
    // Half made until the page is in it: a kill while the page still loads
    // leaves it for the next start to remove, as one during the import.
    // The drop ends with nothing saved; a Cancel during the load is done
    // with too.
    auto giveUp = [this] {
        gbBrowserCapture = false;
        gfWebImport = false;
        gbRecAlreadyAdded = false;
        gfDropPadDrop = false;
        gbCancelImport = false;
        gbSalvageImport = false;
        gUrlCheck.clear();
        gUrl.clear();
        Do(214, [] { child::FinalIconCheck(); });
    };
    if (records::glAppendedDocNum <= 1 || record_ != records::glAppendedDocNum) {
        // The database refused the record (the box said why): the page is
        // not loaded for nothing, and the record shown is no drop's.
        record_ = 0;
        giveUp();
        return;
    }
    std::optional<records::CaptureMarkScope> marked(std::in_place, record_, text_);
    child::frmChildForm* live = child::ActiveChild();
    Do(208, [&] {
        if (live) live->WebBrowser1.Navigate(text_);
    });
    Do(209, addressState);
    Do(210, [this] {
        mainwin::Form1Form* f = Main();
        if (!f) return;
        f->txtURL.Text(text_);
        auto& rs = records::Rst();
        rs->Edit();
        rs->Fields("SectionName") = vb::Variant(vb::Left(f->txtURL.Text(), 255));
        rs->Update();
    });
    // Until the page has loaded.
    bool abandoned = false;
    Do(212, [&] {
        if (live)
            abandoned = !WaitForPageLoad(
                live->WebBrowser1, app::Lines({"This page is taking a long", "time to load.  Do you want ", "to continue? "}),
                LoadShown::ProgressStays);
    });
    if (abandoned) {
        // The record made for the page above holds nothing yet: it goes,
        // with any folder begun for it, so no empty record is left behind.
        Do(213, [this] {
            const std::int32_t doc = records::glAppendedDocNum;
            if (doc > 1 && doc == record_) {
                RmTree(gsDataPath + "/Web/" + std::to_string(doc));
                records::DelRec(true);
                record_ = 0;
            }
        });
        giveUp();
        return;
    }
    Do(215, [] { SaveWebPageWB(); });
    gbRecAlreadyAdded = false;
    marked.reset();
    Do(217, [] {
        mainwin::Form1Form* f = Main();
        child::frmChildForm* a = child::ActiveChild();
        if (!f || !a) return;
        a->Caption(f->txtTitle.Text());
        const int slot = child::giMDI;
        if (slot > 0 && slot <= child::UBoundMDI()) {
            child::fState(slot).Caption = f->txtTitle.Text();
            child::fState(slot).Icon = "web";
        }
        a->Text1.Tag(vb::CStr(records::Rst()->Value("DocNum")));
        f->rtbDropPad.Visible(false);
    });
    gfDropPadDrop = false;
    Do(218, [] { child::FinalIconCheck(); });
}

// ---- Text and rich text ----

void Drop::WebTextRoute() {
    Do(301, [] {
        if (Begins(gUrl, "http") || Begins(gUrl, "ftp:")) {
            gUrl = StripUrlFragment(gUrl);
            gUrlCheck = gUrl;
        }
    });
    if (HasRich()) {
        RichTextBranch();
    } else if (HasText()) {
        PlainTextBranch();
    } else if (data_.GetFormat(ui::vbCFLink)) {
        gfDropPadDrop = false;
        EndDrop();
    } else {
        NoDataNotes();
    }
}

void Drop::NoDataNotes() {
    const std::string& app = records::LastApp;
    Do(303, [&] {
        if (Is(app, "Netscape")) {
            Info({"Images can't be dragged", "and dropped from Netscape.", "", "Try using the eNotra Web", "browser."});
        } else if (!Is(app, "IE")) {
            if (!records::gfOtherBrowser) NonStandardBrowserNote();
        } else {
            Info({"If you use  " + kQuote + "Accelerators" + kQuote + "  in  Internet  ",
                  "Explorer® 8 or 9, you may not be able ", "to retrieve any data by drag and drop.  ", "",
                  "Better  alternatives include saving all ", "or selected text on the Web page by  ",
                  "using the Import Menu  OR  by using  ", "the eNotra browser."},
                 "                        Drag/Drop Note");
        }
    });
    effect_ = ui::vbDropEffectNone;
    Do(304, [this] { Release(); });
    gfDropPadDrop = false;
    // Nothing was made: nothing of the drop may shape the next capture.
    ResetCaptureState();
    EndDrop();
}

void Drop::RichTextBranch() {
    Do(311, [this] {
        records::GetRecNotes();
        effect_ = ui::vbDropEffectCopy;
        gsTask = "External Web text drop";
        gbCaptureNav = true;
    });
    Do(312, [] {
        RaiseMainWindow();
        if (mainwin::Form1Form* f = Main()) f->Toolbar1.Visible(true);
    });
    Do(313, [this] {
        ReadSourcePage();
        NewRecord();
    });
    pasting_ = true;
    Do(314, [this] {
        if (selection_) {
            bool fromDrop = true;
            if (ImportHooks().CopySelectionOnPage) ImportHooks().CopySelectionOnPage(fromDrop);
        } else {
            SetDocumentRich(Rich());
        }
    });
    bool finished = false;
    Do(315, [&] {
        if (!selection_) return;
        if (DocumentEmpty())
            Info({"You dropped  an unknown  data  type on   ", "the eNotra Drop Target.", "",
                  "The program you dragged it from may  ", "offer it in a form eNotra cannot read.", "",
                  "You can try to save selected text or all text   ", "on  the  Web  page  with  the  Import Menu  ",
                  "or you can use the eNotra browser."},
                 "                   Unknown Data Type");
        else
            Info({"The program you dragged the text from ", "may not have given all of it.  ", "",
                  "Better alternatives include saving all ", "or selected text on the Web page by  ",
                  "using the Import Menu OR using the  ", "eNotra browser."});
        finished = true;
    });
    if (!finished) {
        Do(316, [this] {
            ui::DoEvents();
            pasting_ = false;
            if (rtf::RichTextBox* d = Document()) {
                d->SelStart(0);
                d->SelLength(static_cast<int>(d->Text().size()));
                d->SelAlignment(vb::Variant(0));
                d->SelLength(0);
            }
        });
        pasting_ = false;
        if (errorSeen_) {
            Do(317, [&] {
                if (!selection_ && HasText()) SetDocumentText(Plain());
                errorSeen_ = false;
                finished = true;
            });
        }
        if (!finished) {
            Do(318, [&] {
                if (DocumentEmpty()) {
                    if (HasText()) SetDocumentText(Plain());
                    finished = true;
                }
            });
        }
        if (!finished) TableQuestion();
    }
    pasting_ = false;
    Do(319, [this] { StoreDocument(); });
    Finish();
}

void Drop::TableQuestion() {
    // The other program's selection is the dropped HTML here: it holds
    // table data from four cells on (a cell or two is mostly layout).
    std::string html;
    mainwin::Skip([&] {
        if (data_.GetFormat(ui::vbCFHTML)) html = data_.GetText(ui::vbCFHTML);
    });
    if (TableCells(html) < 4) return;
    Do(320, [this] {
        AskTableQuestions([this] { if (HasText()) SetDocumentText(Plain()); },
                          [this] {
                              SetDocumentRich(Rich());
                              if (DocumentEmpty() && HasText()) SetDocumentText(Plain());
                          });
    });
}

void Drop::PlainTextBranch() {
    Do(331, [this] {
        gsTask = "External Web text drop";
        records::GetRecNotes();
        effect_ = ui::vbDropEffectCopy;
        gbCaptureNav = true;
    });
    Do(332, [] {
        RaiseMainWindow();
        if (mainwin::Form1Form* f = Main()) f->Toolbar1.Visible(true);
    });
    Do(333, [this] {
        ReadSourcePage();
        NewRecord();
    });
    Do(334, [] {
        mainwin::Form1Form* f = Main();
        const int slot = child::giMDI;
        if (slot > 0 && slot <= child::UBoundMDI()) child::fState(slot).Icon = "rtb";
        if (!f) return;
        if (child::frmChildForm* a = child::ActiveChild())
            a->Icon(f->ChildImageList.ListImages(vb::Variant(2)).Picture);
        f->Picture1.Picture(ui::LoadPicture(gsAppPath + "/greenled.gif"));
    });
    Do(335, [] {
        if (mainwin::Form1Form* f = Main()) f->lblImportStatus.Caption("  Offline  (saved)");
    });
    Do(336, [this] {
        if (!selection_) {
            SetDocumentText(Plain());
            return;
        }
        bool fromDrop = true;
        if (ImportHooks().CopySelectionOnPage) ImportHooks().CopySelectionOnPage(fromDrop);
        if (DocumentEmpty() && HasText()) SetDocumentText(Plain());
    });
    Do(337, [this] {
        if (DocumentEmpty() && selection_)
            Info({"You dropped  an unknown  data  type on   ", "the eNotra Drop Target.", "",
                  "The program you dragged it from may  ", "offer it in a form eNotra cannot read.", "",
                  "You can try to save selected or all text on",
                  "the  Web page  from the  Import Menu  or ", "you can use the eNotra browser."},
                 "               Unknown Data Type");
    });
    Do(338, [this] { StoreDocument(); });
    const bool fromIE = Is(records::LastApp, "IE");
    Do(339, [] {
        FinishCapture();
        ui::DoEvents();
    });
    if (fromIE)
        Do(340, [] { LinksAndImagesNote(); });
    Do(341, [this] { Release(); });
    gsTask.clear();
    Do(342, [] { child::FinalIconCheck(); });
    EndDrop();
}

void Drop::OtherProgramRoute() {
    Do(351, [this] {
        effect_ = ui::vbDropEffectCopy;
        RaiseMainWindow();
    });
    if (!HasRich() && !HasText()) {
        Do(352, [] {
            if (!records::gfOtherBrowser) NonStandardBrowserNote();
        });
        effect_ = ui::vbDropEffectNone;
        Do(353, [this] { Release(); });
        gfDropPadDrop = false;
        ResetCaptureState();
        EndDrop();
        return;
    }
    Do(353, [this] { NewRecord(); });
    // The plain text wins whenever the drop offers it: a word processor's
    // rich text carries its own page layout.
    Do(354, [this] {
        if (HasText()) SetDocumentText(Plain());
        else SetDocumentRich(Rich());
    });
    Do(355, [] {
        if (mainwin::Form1Form* f = Main()) f->txtAddress.Text("");
    });
    Do(356, [this] { StoreDocument(); });
    Finish();
    effect_ = ui::vbDropEffectNone;
}

void Drop::Finish() {
    Do(391, [] { FinishCapture(); });
    Do(392, [this] { Release(); });
    gsTask.clear();
    Do(393, [] { child::FinalIconCheck(); });
    EndDrop();
}

// ---- Files ----

void Drop::FileSteps() {
    Do(401, [this] {
        file_ = data_.Files(1);
    });
    // A name the program could not keep in a record, or that leads out of
    // where it claims to be, is refused before anything is read.
    if (BadDropName(file_)) {
        effect_ = ui::vbDropEffectNone;
        BadNameNote(file_);
        gfDropPadDrop = false;
        EndDrop();
        return;
    }
    Do(402, [this] { ext_ = GetFileExt(file_); });
    if (!PathInCache(file_)) {
        gbLocalFile = true;
        records::gsLocalFile = file_;
        LocalFile();
        return;
    }
    if (!Begins(gUrlCheck, "http") && !Begins(gUrl, "http") && !Is(records::LastApp, "Firefox")) LocalFile();
    else CachedFile();
}

void Drop::CachedFile() {
    if (InList(ext_, kLocalImageExts) || Is(ext_, "tiff")) {
        ImageRoute(true);
    } else if (InList(ext_, kLocalTextExts) || Is(ext_, "pdf") || Is(ext_, "xhtml")) {
        LocalFile();
    } else if (Is(ext_, "lnk")) {
        ShortcutRefusal(true);
    } else {
        Do(431, [] { records::GetRecNotes(); });
        int answer = app::vbNo;
        Do(432, [&] {
            answer = app::Box(app::Lines({"Couldn't determine the file type ", "dropped on the Drop Target. ", "",
                                          "Was it an image ? "}),
                              app::vbYesNo + app::vbQuestion);
        });
        if (answer == app::vbYes) {
            ImageRoute(true);
            return;
        }
        EndRefusedFile(effect_, true);
        ResetCaptureState();
    }
}

void Drop::LocalFile() {
    gbCaptureNav = false;
    if (InList(ext_, kLocalImageExts)) {
        ImageRoute(false);
    } else if (Is(ext_, "pdf")) {
        LocalPdfRoute();
    } else if (InList(ext_, kLocalTextExts)) {
        if (InList(ext_, {"doc", "docx", "docm"})) WordRoute();
        else if (InList(ext_, {"wpf", "wpd"})) DocumentAdvice(true);
        else if (Is(ext_, "odt")) DocumentAdvice(false);
        else if (Is(ext_, "url")) ShortcutRoute();
        else LocalTextRoute();
    } else if (InList(ext_, kProgramExts)) {
        ProgramRefusal();
    } else if (Is(ext_, "lnk")) {
        ShortcutRefusal(false);
    } else {
        // A file manager names the dropped file as the drag's text too: that
        // is no text of the file's.
        bool carriesText = HasRich();
        if (!carriesText && HasText()) {
            const std::string t = vb::Trim(text_);
            carriesText = !t.empty() && t != file_ && t != "file://" + file_ && t.find(file_) == std::string::npos;
        }
        if (carriesText) {
            selection_ = true;
            WebTextRoute();
        } else {
            UnlistedRefusal();
        }
    }
}

void Drop::LocalPdfRoute() {
    Do(441, [] {
        gsTask = "Local pdf file drop";
        gbPdfCapture = true;
        records::GetRecNotes();
        records::gbLocalText = true;
    });
    Do(442, [] { RaiseMainWindow(); });
    Do(443, [this] {
        records::AddDroppedPdf(file_);
        record_ = vb::CLng(records::Rst()->Value("DocNum"));
    });
    Do(444, [] { FinishCapture(); });
    Do(445, [this] {
        mainwin::Form1Form* f = Main();
        if (f && f->txtURL.Text().empty()) f->txtURL.Text(file_);
    });
    effect_ = ui::vbDropEffectNone;
    Do(446, [this] { Release(); });
    gsTask.clear();
    gfDropPadDrop = false;
    EndDrop();
}

void Drop::LocalTextRoute() {
    // A file that makes no record names no source of the next capture.
    auto refused = [this] {
        effect_ = ui::vbDropEffectNone;
        records::gbLocalText = false;
        gbLocalFile = false;
        records::gsLocalFile.clear();
        gsTask.clear();
        gfDropPadDrop = false;
        EndDrop();
    };
    std::error_code ec;
    const auto size = fs::file_size(file_, ec);
    if (ec || size > kMaxDropText) {
        if (ec) UnreadableNote(file_);
        else TooLargeNote();
        refused();
        return;
    }
    Do(451, [] {
        records::GetRecNotes();
        gsTask = "Local text file drop";
        records::gbLocalText = true;
    });
    Do(452, [] { RaiseMainWindow(); });
    bool made = false;
    Do(453, [&] {
        made = GetTextFromDisk(file_);
        if (made) record_ = vb::CLng(records::Rst()->Value("DocNum"));
    });
    if (!made) {
        refused();
        return;
    }
    records::gsLocalFile = file_;
    Do(455, [] { FinishCapture(); });
    Do(456, [this] {
        mainwin::Form1Form* f = Main();
        if (f && f->txtURL.Text().empty()) f->txtURL.Text(file_);
    });
    effect_ = ui::vbDropEffectNone;
    Do(457, [this] { Release(); });
    gsTask.clear();
    gfDropPadDrop = false;
    Do(458, [] { child::FinalIconCheck(); });
    EndDrop();
}

void Drop::WordRoute() {
    Do(461, [] { records::GetRecNotes(); });
    int answer = app::vbNo;
    Do(462, [&] {
        answer = app::Box(app::Lines({"This appears to be a word processor ", "document.", "",
                                      "The best way to import this file is to:", "",
                                      "    1. Open it in your word processor.",
                                      "    2. Select the text of interest.", "    3. Drag the text to the eNotra Drop ",
                                      "        Target.", "", "Do you want to open this file in your  ",
                                      "word processor now ?"}),
                          app::vbYesNo + app::vbQuestion);
    });
    if (answer == app::vbYes) {
        records::GetRecNotes();
        bool opened = false;
        mainwin::Skip([&] { opened = os::ShellOpen(file_); });
        if (!opened)
            app::Box(app::Lines({"No program is registered  ", "to read  files of this type ", "by default."}) +
                         "\r\n\r\n" +
                         app::Lines({"To correct this  problem, ", "you should install a word ", "processor,  for example ",
                                     "with:  sudo apt install ", "libreoffice-writer"}),
                     app::vbInformation, "     Can't Read Doc Files");
    }
    Do(463, [this] { Release(); });
    EndRefusedFile(effect_, true);
    ResetCaptureState();
}

void Drop::DocumentAdvice(bool wordPerfect) {
    Do(471, [&] {
        if (wordPerfect)
            Info({"This appears to be a WordPerfect document.", "", "The best way to import this file is to:", "",
                  "    1. Open it with WordPerfect.", "    2. Select the text of interest.",
                  "    3. Drag the text to the eNotra Drop Target."});
        else
            OpenOfficeAdvice();
    });
    effect_ = ui::vbDropEffectNone;
    Do(472, [this] { Release(); });
    Do(473, [] { ReloadDropTarget(); });
    gfDropPadDrop = false;
    EndDrop();
}

void Drop::ShortcutRoute() {
    gsTask = "Navigate to url file";
    gsUrlFileTarget.clear();
    gsShortcutUrl.clear();
    Do(481, [this] {
        GetUrlFile(file_);
        gsUrlFileTarget = gsShortcutUrl;
    });
    gsShortcutUrl.clear();
    const std::string target = gsUrlFileTarget;
    if (target.empty())
        Do(482, [] { NoUrlFoundNote(); });
    // Only a web address is handed to the desktop's browser: anything else
    // a shortcut names (a program, a local file) is read as text.
    const bool web = Begins(target, "http://") || Begins(target, "https://") || Begins(target, "ftp://");
    if (!web) {
        LocalTextRoute();
        return;
    }
    gfDropPadDrop = false;
    effect_ = ui::vbDropEffectNone;
    Do(484, [this] { Release(); });
    Do(485, [] {
        if (mainwin::Form1Form* f = Main()) f->Toolbar1.Visible(true);
    });
    Do(486, [&] { UrlTargetNote(target); });
    Do(487, [&] { os::ShellOpen(target); });
    gsTask.clear();
    gUrlCheck.clear();
    gUrl.clear();
    gsUrlFileTarget.clear();
    gfDropPadDrop = false;
    Do(488, [] { child::FinalIconCheck(); });
}

void Drop::ProgramRefusal() {
    Do(491, [this] {
        Info({"You dropped a program or program-related", "file on the eNotra Drop Target. This type",
              "of file cannot be imported into eNotra.", "The filename extension was " + ext_ + ".", "",
              "If you want this file type to be added to a", "future version of eNotra, please contact us",
              "at " + app::SupportAddress() + "."});
    });
    EndRefusedFile(effect_, true);
}

void Drop::ShortcutRefusal(bool reload) {
    Do(501, [] { records::GetRecNotes(); });
    Do(502, [] { ShortcutNote(); });
    EndRefusedFile(effect_, reload);
    ResetCaptureState();
}

void Drop::UnlistedRefusal() {
    Do(511, [this] {
        Info({"You dropped  an unknown  file  type", "on the eNotra Drop Target.",
              "The filename extension was " + kQuote + ext_ + kQuote + ".", "", "Please report this file type to:",
              app::SupportAddress() + ", ", "and we will try to include it in  future", "versions of eNotra.", "",
              "If you want to save any readable text   ", "in this file, use eNotra Explorer."});
    });
    gsTask.clear();
    EndRefusedFile(effect_, true);
}

// ---- Pictures ----

void Drop::BitmapRefusal() {
    Do(601, [] { BitmapNote(); });
    effect_ = ui::vbDropEffectNone;
    Do(602, [this] { data_.Clear(); });
    gfDropPadDrop = false;
}

void Drop::ImageRoute(bool web) {
    Do(611, [web] {
        records::GetRecNotes();
        gsTask = web ? "External Web image drop" : "Local image drop";
        if (web) gbCaptureNav = true;
    });
    Do(613, [] { RaiseMainWindow(); });
    Do(614, [this, web] { AttachDroppedImage(file_, web); });
    Do(615, [] { ui::DoEvents(); });
    if (web) gfExternalSave = false;
    gfDropPadDrop = false;
    gsTask.clear();
    ResetCaptureState();
    EndDrop();
}

}  // namespace

bool IsDroppedAddress(const std::string& text) { return !text.empty() && IsDroppedAddressText(text); }

// The main window comes back into view as its user left it: out of the
// task bar when minimised, still maximised when it was.
void RaiseMainWindow() {
    mainwin::Form1Form* f = Main();
    if (!f) return;
    mainwin::Skip([f] { f->Unminimize(); });
    mainwin::Skip([] { ui::DoEvents(); });
    mainwin::Skip([f] { f->SetFocus(); });
}

void EndDrop() {
    records::LastApp.clear();
    gbCaptureNav = false;
    gsTask.clear();
    gfExternalSave = false;
}

void RouteDrop(form4Form& form, ui::DataObject& data, int& effect) {
    Drop drop(form, data, effect);
    drop.Run();
}

}  // namespace capture
