/*
 * Turns what is dropped on the main window's pad into a capture, a picture on the record shown, or
 * a refusal with advice. Run sorts the drop by format, and a file is then sorted by its extension.
 * The text routes note the source, make a record, fill the active child's document, store it and
 * call FinishCapture, in that order. They share globals such as gsTask, gUrl and gsLocalFile with
 * the rest of the program, so a route that takes nothing has to reset them. Steps wrapped in Do
 * log an error and let the next step run.
 */
#include "capture/droptarget/drop_pad.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "app/windows.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/page_copy.h"
#include "capture/droptarget/drop_images.h"
#include "capture/droptarget/drop_notes.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/import/import_engine.h"
#include "capture/quicksave/quick_save.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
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
bool InList(const std::string& ext, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (Is(ext, e)) return true;
    return false;
}

// Matched by extension alone, letter case ignored. A file whose extension is in none of the lists
// goes on to TextFile, where its bytes decide.
const std::initializer_list<const char*> kPadImageExts = {"jpg", "gif", "jpeg", "jpe", "ico", "pcx", "bmp",
                                                           "png", "tif", "wmf", "art", "sid", "jp2"};

void ShowPadIcon(const char* file) {
    mainwin::Skip([file] {
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded())
            f->rtbDropPad.Picture(ui::LoadPicture(gsAppPath + "/" + file));
    });
}

// A file whose first bytes hold a NUL is no text to keep as a record.
bool LooksBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char buf[8192];
    // A file shorter than the buffer sets the stream's fail state, but gcount still gives the
    // bytes read, and the loop looks at no more than those. A file that cannot be opened gives 0
    // bytes and so counts as not binary. UTF-16 text with Latin letters counts as binary, since
    // "A" is stored as the bytes 41 00.
    in.read(buf, sizeof buf);
    const std::streamsize n = in.gcount();
    for (std::streamsize i = 0; i < n; ++i)
        if (buf[i] == '\0') return true;
    return false;
}

class PadDrop {
public:
    // The data and the effect are references to the caller's objects, so a PadDrop must not
    // outlive the drop event. The main window may be null, and the steps that use it test for
    // that.
    PadDrop(ui::DataObject& data, int& effect) : data_(data), effect_(effect), f_(mainwin::Form1.IfLoaded()) {}
    void Run();

private:
    ui::DataObject& data_;
    int& effect_;
    mainwin::Form1Form* f_;
    std::string path_, name_, ext_;

    // Runs one step so that its error does not stop the route. Just vb::Error is caught; another
    // kind of exception leaves the route. A step that must report success sets a variable outside
    // its lambda, as TextFile does with made.
    void Do(const std::function<void()>& statement) {
        try {
            statement();
        } catch (const vb::Error& e) {
            // The general failure code E_FAIL is passed over without a log entry. The cast is
            // needed because the code is negative as a signed 32-bit number: -2147467259 is
            // 0x80004005.
            if (static_cast<std::uint32_t>(e.Number()) != 0x80004005u)
                LogErr("rtbDropPad_OLEDragDrop", e.Number(), e.Description(), 0, "sFileName = " + name_);
        }
    }
    bool HasRich() const { return data_.GetFormat(ui::vbCFRTF) || data_.GetFormat(ui::vbCFHTML); }
    bool HasText() const { return data_.GetFormat(ui::vbCFText); }
    // Call this when HasRich() is true: without RTF it takes the HTML for granted. RTF is
    // preferred because it needs no conversion.
    std::string Rich() const {
        return data_.GetFormat(ui::vbCFRTF) ? data_.GetText(ui::vbCFRTF) : rtf::RtfFromHtml(data_.GetText(ui::vbCFHTML));
    }
    std::string Plain() const { return data_.GetText(ui::vbCFText); }
    // The active child is looked up again at each use, since making a record or running the
    // message loop can change which one it is.
    rtf::RichTextBox* Document() const {
        child::frmChildForm* a = child::ActiveChild();
        return a ? &a->Text1 : nullptr;
    }
    void StoreDocument() {
        rtf::RichTextBox* d = Document();
        if (!d) return;
        auto& rs = records::Rst();
        rs->Edit();
        // The column takes RTF or plain text depending on gfNoRichText, so the document has to be
        // stored through here to keep the format the setting asks for.
        rs->Fields("Text1") = vb::Variant(records::gfNoRichText ? d->Text() : d->TextRTF());
        rs->Update();
    }
    // The common end of a drop that is not taken. It leaves gsTask alone, so a route that has set
    // a task and wants it gone clears it itself, as NoRecordMade does.
    void Refused() {
        effect_ = ui::vbDropEffectNone;
        gbLocalFile = false;
        // A refused file names no source of the next capture.
        records::gsLocalFile.clear();
        gfRtbDropPadDrop = false;
        Do([] { child::FinalIconCheck(); });
    }
    // The database refused the drop's record (AddRec said why in its box):
    // the text goes nowhere, least of all into the record shown.
    bool NoRecordMade() {
        // On true the refusal is complete and the caller must return at once. Both text routes ask
        // this right after AddRec, before they write to Document().
        if (records::RecordAdded()) return false;
        Refused();
        gsTask.clear();
        return true;
    }
    void FocusStatus() {
        Do([this] {
            if (f_) f_->Picture1.SetFocus();
        });
    }
    // The address of the page the user was looking at in the live child.
    void PageAddress() {
        Do([] {
            child::frmChildForm* a = child::ActiveChild();
            // Without an active child both addresses become empty, so an earlier capture's address
            // does not stay behind as the source of this one.
            gUrl = a ? StripUrlFragment(a->WebBrowser1.LocationURL()) : std::string();
            gUrlCheck = gUrl;
        });
    }
    // On true the box has been shown and the drop refused, so the caller just returns. A size of
    // exactly kMaxDropText still passes.
    bool TooLarge(std::size_t size) {
        if (size <= kMaxDropText) return false;
        TooLargeNote();
        Refused();
        return true;
    }

    void Files();
    void Image(bool web);
    void Pdf();
    bool Shortcut();
    // Text dropped may come from the file the explorer opened: its token
    // is there, the main window still shows the explorer (any window or
    // record the user went to since shows its own state), and the drop
    // names no page of its own.
    bool FromExplorersFile() const {
        if (glExplorerHwnd == 0) return false;
        if (data_.GetFormat(ui::vbCFSourceUrl) || data_.GetFormat(ui::vbCFURL)) return false;
        return f_ && f_->lblImportStatus.Caption() == kExplorerStatus;
    }
    void TextFile();
    void Texts();
    void ExplorerText();
    void WebText(bool rich);
};

void PadDrop::Run() {
    // A second drop while a capture runs would mix into its record.
    if (CaptureRefused()) {
        effect_ = ui::vbDropEffectNone;
        return;
    }
    // Raised after the test above, so a drop turned away during a capture leaves that capture's
    // flag as it was.
    gfRtbDropPadDrop = true;
    // Dragging over the pad put up dizevoz2b.ico; the resting icon comes back here for a drag that
    // ends in a drop and not in a leave.
    ShowPadIcon("dizevoz2a.ico");
    Do([] { records::UnloadOtherForms(); });
    // The order matters when a drop offers several formats: a file is handled as a file even if
    // text comes with it, and a bitmap goes before text.
    if (data_.GetFormat(ui::vbCFFiles)) {
        Files();
    } else if (data_.GetFormat(ui::vbCFDIB) || data_.GetFormat(ui::vbCFBitmap)) {
        Do([] { BitmapNote(); });
        effect_ = ui::vbDropEffectNone;
        gfRtbDropPadDrop = false;
    } else {
        Texts();
    }
}

void PadDrop::Files() {
    // The list counts from 1, and further files of the same drop are ignored. If reading it fails,
    // path_ stays empty and the name test below refuses the drop.
    Do([this] { path_ = data_.Files(1); });
    if (BadDropName(path_)) {
        BadNameNote(path_);
        Refused();
        return;
    }
    // A file in the browser cache came from a page, so the page's address is its source; any other
    // file is its own source.
    const bool web = PathInCache(path_);
    if (!web) records::gsLocalFile = path_;
    else PageAddress();
    // A local file dropped while the program's own file explorer is open was
    // dragged out of it; closing the explorer clears its token, so it is read
    // first.
    const bool fromExplorer = !web && glExplorerHwnd != 0;
    Do([] { CloseeNotraExplorer(); });
    if (fromExplorer) gbLocalFile = true;
    // Do writes this name into its log entries, so errors of the steps before this line are logged
    // with an empty name.
    name_ = GetFileName(path_);
    ext_ = GetFileExt(name_);
    if (InList(ext_, {"doc", "docx", "docm"})) {
        Do([] {
            app::Box(app::Lines({"This appears to be a word processor document.", "",
                                 "The best way to import this file is to:", "", "    1.Open it in your word processor.",
                                 "    2.Select the text you want to save.",
                                 "    3.Drag the text to the eNotra Drop Target."}),
                     app::vbInformation);
        });
        Refused();
    } else if (InList(ext_, {"wpf", "wpd"})) {
        Do([] {
            app::Box(app::Lines({"This appears to be a WordPerfect document.", "", "The best way to import this file is to:",
                                 "", "    1.Open it in WordPerfect.", "    2.Select the text you want to save.",
                                 "    3.Drag the text to the eNotra Drop Target."}),
                     app::vbInformation);
        });
        Refused();
    } else if (Is(ext_, "odt")) {
        Do([] { OpenOfficeAdvice(); });
        Refused();
    } else if (InList(ext_, kPadImageExts)) {
        gsTask = web ? "Internal save Web image" : "Internal save local image";
        Image(web);
    } else if (Is(ext_, "pdf")) {
        gsTask = "Local pdf file drop";
        Pdf();
    } else if (Is(ext_, "url")) {
        gsTask = "Navigate to url file";
        // A shortcut without a web address has not been dealt with, so the drop goes on to Texts,
        // which looks at whatever other formats it carries.
        if (!Shortcut()) Texts();
    } else if (Is(ext_, "lnk")) {
        Do([] { records::GetRecNotes(); });
        Do([] { ShortcutNote(); });
        effect_ = ui::vbDropEffectNone;
        gfRtbDropPadDrop = false;
        gUrlCheck.clear();
        gUrl.clear();
        Do([] { child::FinalIconCheck(); });
        ResetCaptureState();
    } else {
        TextFile();
    }
}

void PadDrop::Image(bool web) {
    effect_ = ui::vbDropEffectCopy;
    // No record is made here. If the picture cannot be attached, AttachDroppedImage says so
    // itself, and the same clean-up below follows in both cases.
    Do([this, web] { AttachDroppedImage(path_, web); });
    FocusStatus();
    gsTask.clear();
    gfRtbDropPadDrop = false;
    gbLocalFile = false;
    // The picture went to the record shown: its file is no source of the
    // next capture.
    records::gsLocalFile.clear();
    gUrl.clear();
    Do([] { child::FinalIconCheck(); });
}

void PadDrop::Pdf() {
    gfPdfUrl = true;
    Do([] { records::GetRecNotes(); });
    Do([this] { records::AddDroppedPdf(path_); });
    Do([] { FinishCapture(); });
    effect_ = ui::vbDropEffectNone;
    Do([] { ui::DoEvents(); });
    gsTask.clear();
    Do([] { child::FinalIconCheck(); });
}

// True when the drop has been dealt with by opening its address, false when the caller should go
// on with it.
bool PadDrop::Shortcut() {
    // GetUrlFile hands its result back through this global. Emptying it first keeps an address
    // from an earlier shortcut from being opened when this file holds none or cannot be read.
    gsShortcutUrl.clear();
    Do([this] { GetUrlFile(path_); });
    const std::string target = gsShortcutUrl;
    gsShortcutUrl.clear();
    if (target.empty()) Do([] { NoUrlFoundNote(); });
    // Only a web address is handed to the desktop's browser.
    const std::string low = vb::LCase(target);
    if (low.rfind("http://", 0) != 0 && low.rfind("https://", 0) != 0 && low.rfind("ftp://", 0) != 0) return false;
    gfRtbDropPadDrop = false;
    effect_ = ui::vbDropEffectNone;
    Do([] { ui::DoEvents(); });
    Do([this] {
        if (f_) f_->Toolbar1.Visible(true);
    });
    Do([&] { UrlTargetNote(target); });
    Do([&] { os::ShellOpen(target); });
    gsTask.clear();
    gUrlCheck.clear();
    gUrl.clear();
    Do([] { child::FinalIconCheck(); });
    return true;
}

void PadDrop::TextFile() {
    std::error_code ec;
    // The form with an error code is used because this call stands outside Do: a file that has
    // vanished is then refused with a note and throws no exception.
    const auto size = fs::file_size(path_, ec);
    if (ec) {
        UnreadableNote(path_);
        Refused();
        return;
    }
    // Tested before the file's text is read, so an oversized file is never loaded.
    if (TooLarge(size)) return;
    // A program or any other binary file is no text to keep.
    if (LooksBinary(path_)) {
        Do([this] {
            app::Box(app::Lines({"You dropped  an unknown  file  type", "on the eNotra Drop Target.",
                                 "The filename extension was \"" + ext_ + "\".", "",
                                 "If you want to save any readable text   ", "in this file, use eNotra Explorer."}),
                     app::vbInformation);
        });
        Refused();
        return;
    }
    Do([] { records::GetRecNotes(); });
    effect_ = ui::vbDropEffectCopy;
    // Stays false when GetTextFromDisk throws as well as when it returns false, so both cases end
    // in the refusal below.
    bool made = false;
    Do([&] { made = GetTextFromDisk(path_); });
    if (!made) {
        Refused();
        return;
    }
    // Files sets this just for a file outside the cache. Here it is set for either kind once the
    // text has been taken, and before FinishCapture.
    records::gsLocalFile = path_;
    records::gbLocalText = true;
    Do([] { FinishCapture(); });
}

void PadDrop::Texts() {
    std::size_t size = 0;
    // The largest of the offered formats counts, not their sum: 10 KB of plain text with 300 KB of
    // RTF is measured as 300 KB.
    Do([&] {
        for (int format : {ui::vbCFText, ui::vbCFRTF, ui::vbCFHTML})
            if (data_.GetFormat(format)) size = std::max(size, data_.GetText(format).size());
    });
    if (TooLarge(size)) return;
    if (FromExplorersFile()) {
        ExplorerText();
        return;
    }
    // Text from anywhere else: the explorer's last pick is not its source.
    records::ForgetExplorerPick();
    // Rich text wins when both are offered; the plain text then serves as the fallback inside
    // WebText.
    if (HasRich()) {
        WebText(true);
    } else if (HasText()) {
        WebText(false);
    } else if (data_.GetFormat(ui::vbCFLink)) {
        gfRtbDropPadDrop = false;
    } else {
        ShowPadIcon("dizevoz2a.ico");
        Do([] {
            app::Box(app::Lines({"Unknown data format.  If this ", "is an image,  try to retrieve it ",
                                 "by  right-clicking  it  and  then", "selecting \"Save Image As.\"", "",
                                 "The image can now be dragged   ", "to the eNotra Drop Target."}),
                     app::vbInformation);
        });
        effect_ = ui::vbDropEffectCopy;
        FocusStatus();
        // Nothing was taken: a file this drop named (a shortcut not opened)
        // is no source of the next capture.
        Refused();
    }
}

// Text dragged out of a file opened through the program's own file explorer
// has no page behind it: it becomes a word-processor record as it is.
void PadDrop::ExplorerText() {
    gbNoSourceUrl = true;
    gsTask = "Internal word processor text drop";
    gbCaptureNav = false;
    Do([] { records::GetRecNotes(); });
    effect_ = ui::vbDropEffectCopy;
    Do([] { records::AddRec(""); });
    if (NoRecordMade()) return;
    Do([this] {
        rtf::RichTextBox* d = Document();
        if (!d) return;
        if (HasRich()) d->TextRTF(Rich());
        else if (HasText()) d->Text(Plain());
    });
    Do([this] { StoreDocument(); });
    Do([] { FinishCapture(); });
    effect_ = ui::vbDropEffectNone;
    Do([] { ui::DoEvents(); });
}

void PadDrop::WebText(bool rich) {
    // Read before AddRec, which can change the current slot. It is needed at the end to find the
    // window the text came from.
    const int before = child::giMDI;
    Do([] { records::GetRecNotes(); });
    gsTask = rich ? "Internal Web text drop" : "Internal Web text drop, possible links or images";
    gbCaptureNav = true;
    // The address and the page data are taken from the active child, so both steps have to come
    // before AddRec can make another child active.
    PageAddress();
    Do([] { GetWebDataWB(); });
    effect_ = ui::vbDropEffectCopy;
    Do([] { records::AddRec(""); });
    if (NoRecordMade()) return;
    if (rich) {
        Do([this] {
            if (rtf::RichTextBox* d = Document()) d->TextRTF(Rich());
        });
        Do([this] { StoreDocument(); });
        Do([] { ui::DoEvents(); });
        Do([this] {
            rtf::RichTextBox* d = Document();
            if (!d) return;
            // Some rich text shows no text at all once loaded; the plain text then takes its
            // place. The return leaves just this step, and the capture is still finished below.
            if (vb::Trim(d->Text()).empty()) {
                if (HasText()) d->Text(Plain());
                StoreDocument();
                return;
            }
            // The program's own page's selection is the dropped HTML: table
            // data when it holds a table cell.
            const std::string html = data_.GetFormat(ui::vbCFHTML) ? data_.GetText(ui::vbCFHTML) : std::string();
            if (TableCells(html) == 0) return;
            // The first function puts in the plain text, the second brings back the rich text,
            // again with plain text if that comes out empty. They change just the document, so the
            // result is stored afterwards.
            AskTableQuestions([&] { if (HasText()) d->Text(Plain()); },
                              [&] {
                                  d->TextRTF(Rich());
                                  if (vb::Trim(d->Text()).empty() && HasText()) d->Text(Plain());
                              });
            StoreDocument();
        });
    } else {
        Do([this] {
            if (rtf::RichTextBox* d = Document()) d->Text(Plain());
        });
        Do([this] { StoreDocument(); });
    }
    Do([] { ui::DoEvents(); });
    Do([] { FinishCapture(); });
    FocusStatus();
    Do([] { ui::DoEvents(); });
    // Shown after FinishCapture, so the box does not hold up the capture. Drops with rich text do
    // not get it.
    if (!rich) Do([] { LinksAndImagesNote(); });
    gsTask.clear();
    // The live browser the text came from keeps its icon.
    Do([this, before] {
        // The remembered previous slot is preferred, else the slot current before the drop: with
        // giPrevMDI at 0 and before at 3, slot 3 is used.
        const int prev = child::giPrevMDI > 0 ? child::giPrevMDI : before;
        // The tests run from left to right, so the slot is known to be in range and to hold a
        // window before its state is read.
        if (f_ && prev > 0 && prev <= child::UBoundMDI() && child::MDI(prev) &&
            Is(child::fState(prev).Icon, "online"))
            child::MDI(prev)->Icon(f_->ChildImageList.ListImages(vb::Variant(4)).Picture);
    });
    Do([] { child::FinalIconCheck(); });
}

}  // namespace

// Sets the effect to copy for text formats and otherwise leaves it as the caller passed it. Errors
// are shown just when giDebug is above 1.
void DropPadDragOver(ui::DataObject& data, int& effect, int state) {
    auto log = [](const vb::Error& e) {
        if (giDebug > 1)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, "rtbDropPad_OLEDragOver");
    };
    mainwin::Guard([] { ui::DoEvents(); }, log);
    ShowPadIcon(state == ui::vbLeave ? "dizevoz2a.ico" : "dizevoz2b.ico");
    mainwin::Guard(
        [&] {
            if (data.GetFormat(ui::vbCFRTF) || data.GetFormat(ui::vbCFHTML) || data.GetFormat(ui::vbCFText))
                effect = ui::vbDropEffectCopy;
        },
        log);
}

void DropPadDrop(ui::DataObject& data, int& effect) {
    PadDrop drop(data, effect);
    drop.Run();
}

}  // namespace capture
