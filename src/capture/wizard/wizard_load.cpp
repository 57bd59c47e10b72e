// The import wizard's opening: the window set up hidden, the captured text
// prepared as Quick Save prepares it, the Title and Date pages filled from
// the capture and armed by the choices the user made last time, the
// record's size shown, HTML in captured text offered for removal, and the
// wait for a saved copy still loading in the record's window.
#include <filesystem>
#include <functional>
#include <vector>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/waits.h"
#include "capture/common/cmd_state.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/text/page_dates.h"
#include "capture/common/page_text.h"
#include "capture/quicksave/quick_save.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/record_text.h"
#include "capture/text/text_common.h"
#include "capture/text/text_dates.h"
#include "capture/text/text_filter.h"
#include "capture/text/text_html.h"
#include "capture/text/text_subject.h"
#include "capture/wizard/wizard.h"
#include "mainwin/links.h"
#include "capture/common/import_prog.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "favorites/nodes.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/ui/loop.h"
#include "platform/ui/screen.h"
#include "platform/web/engine.h"
#include "platform/vb/datetime.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

using text::Has;

// One step of the opening: a failure is logged with its step and the next
// step runs.
void Step(int line, const std::function<void()>& statement) {
    mainwin::Guard(statement, [line](const vb::Error& e) { LogErr("eWiz_Load", e.Number(), e.Description(), line, ""); });
}

mainwin::Form1Form& F() { return ui::Need(mainwin::Form1.IfLoaded()); }

bool HoldsWebAddress(const std::string& s) { return Has(s, "http") || Has(s, "ftp:") || Has(s, "feed:"); }

std::string SizeText(std::int64_t n) { return vb::Format(vb::Variant(static_cast<double>(n)), "##,###,###"); }

void Available(ui::TextBox& box) {
    box.Enabled(true);
    box.BackColor(kBoxWhite);
}
void Greyed(ui::TextBox& box) {
    box.Enabled(false);
    box.BackColor(ui::vbButtonFace);
}
void Unavailable(ui::OptionButton& o, ui::TextBox& box) {
    o.Value(false);
    o.Enabled(false);
    Greyed(box);
}

// A candidate of a page: its option and the box that offers its value.
struct Candidate {
    ui::OptionButton* o;
    ui::TextBox* box;
};

// The candidates tried in order: the first whose box offers something is
// chosen; each empty one before it is passed over as `passOver` says. True
// when one was chosen.
bool ChooseFirst(const std::vector<Candidate>& order, const std::function<void(const Candidate&)>& passOver) {
    for (const Candidate& c : order) {
        if (!c.box->Text().empty()) {
            c.o->Enabled(true);
            c.o->Value(true);
            Available(*c.box);
            return true;
        }
        passOver(c);
    }
    return false;
}

// The first remembered column of a group that is True (Null reads False);
// -1 when none is.
int Remembered(std::initializer_list<const char*> group) {
    int i = 0;
    for (const char* column : group) {
        if (PrefIsTrue(column)) return i;
        ++i;
    }
    return -1;
}

}  // namespace

std::string PicturePanelTarget(const std::string& appPath, const std::string& storedPicture, bool storedIsNull) {
    // The program's own picture page is a fixed file: no page is ever made
    // from a stored path. A picture of the user's own is shown as itself.
    if (storedIsNull || Has(storedPicture, "spin01.gif")) return appPath + "/wizard.htm";
    return storedPicture;
}

void eWizForm::Form_Load() {
    WizardBoxes& boxes = Wizard();
    boxes.List1 = &List1;
    boxes.List2 = &List2;
    boxes.txtSubject = &txtSubject;
    boxes.txtLineNum = &txtLineNum;
    boxes.txtDateFromText = &txtDateFromText;
    boxes.txtLastModified = &txtLastModified;

    auto needChild = [] { return &ui::Need(child::ActiveChild()); };

    Step(1, [] { records::gsPageTitle = text::Trim(records::gsPageTitle); });
    Step(2, [this] {
        WebBrowser1.TabStop(true);
        wizTV.TabStop(true);
        Text1.TabStop(true);
        cmdNext.TabIndex(0);
        Visible(false);
    });
    Step(3, [&] {
        child::frmChildForm* c = needChild();
        if (c->Text1.Visible() && PrefHasValue("PrefText19", true)) AlignLeft(c->Text1);
    });
    Step(4, [this] { mnuCancel.Caption("&Cancel\tEsc"); });
    Step(5, [&] {
        if (PrefHasValue("PrefText17", true)) ZeroMargins(needChild()->Text1);
    });
    Step(6, [this] { RestoreFormGeometry(*this); });
    Step(7, [this] {
        bool old = false;
        for (const char* v : {"95", "98", "Me", "2000"}) old = old || Has(gOS, v);
        BackColor(old ? ui::RGB(224, 224, 224) : ui::RGB(249, 254, 255));
    });
    Step(8, [] {
        if (HoldsWebAddress(F().txtURL.Text())) F().txtURL.FontUnderline(true);
    });
    Step(9, [] {
        if (gfDropPadDrop || gfRtbDropPadDrop || records::gbLocalText || ::gbNoSourceUrl || gbLocalFile)
            F().txtAddress.Text("");
    });

    // The favourites tree, or the picture in its place.
    std::string showTree;
    Step(10, [&] {
        const vb::Variant v = mainwin::PrefValue("PrefText14");
        showTree = vb::IsNull(v) ? std::string() : vb::CStr(v);
    });
    if (vb::bytes::EqualsNoCase(showTree, "False")) {
        wizTV.Visible(false);
        WebBrowser1.Visible(true);
        cmdChangeImage.Caption("Show Favorites");
        mbTreeLoaded = false;
    } else {
        wizTV.Visible(true);
        WebBrowser1.Visible(false);
        cmdChangeImage.Caption("Hide Favorites");
        Step(10, [this] { LoadFromTableWizTV(); });
        mbTreeLoaded = true;
        const bool logged = showTree == "True";
        auto item = [&](const std::function<void()>& f) {
            if (logged) Step(10, f);
            else mainwin::Skip(f);
        };
        if (!gsKey.empty()) {
            mainwin::Skip([this] {
                ui::Node& n = wizTV.Nodes()(gsKey);
                n.Selected(true);
                n.EnsureVisible();
            });
            mainwin::Skip([this] { favorites::RestoreTVSelection(wizTV, 4); });
            item([] {
                ui::TreeView& main = F().TreeView1;
                ui::Node& n = main.Nodes()(gsKey);
                main.SelectedItem(&n);
                n.Selected(true);
            });
            item([] { favorites::RestoreTVSelection(F().TreeView1, 8); });
        }
        if (!gsKey.empty() || logged) item([this] { ShowFolder(); });
    }

    Step(11, [] { app::DoEventsOnce(); });
    Step(12, [&] {
        child::frmChildForm* c = needChild();
        if (!records::gfNoRichText) return;
        c->Text1.Text(c->Text1.Text());
        text::StoreShownText(*c);
    });
    Step(13, [] { ClearCacheTables(); });
    Step(14, [] {
        F().Toolbar1.Visible(true);
        F().rtbDropPad.Visible(false);
    });
    Step(15, [] {
        if (gfSaveAllText && PrefIsTrue("Pref30")) ApplyEmailFilter();
    });
    Step(16, [&] {
        WebBrowser1.Silent(true);
        needChild()->WebBrowser1.Silent(true);
    });
    Step(17, [this] {
        const vb::Variant v = mainwin::PrefValue("PrefText04");
        WebBrowser1.Navigate(PicturePanelTarget(gsAppPath, vb::IsNull(v) ? std::string() : vb::CStr(v), vb::IsNull(v)));
    });
    Step(18, [this] { cmdBack.Enabled(false); });
    Step(19, [] {
        ui::Screen().MousePointer(ui::vbDefault);
        records::EnableFields();
    });
    Step(20, [this] { Tab1.Tab(0); });
    TitleSources();
    FirstLine();
    Step(23, [] { mainwin::Form1a->txtPlain.Enabled(true); });
    Step(24, [] { GetDateFromText(); });
    Step(25, [] {
        if (HasSubjectLines()) GetSubject();
    });
    LastModifiedDate();
    NewsSources();
    Step(28, [this] {
        const bool local = records::gbLocalText || ::gbNoSourceUrl || gbLocalFile;
        if ((records::gbLocalText && ::gbOwnBrowserDrag) || !local) CheckHtmlKeys();
    });
    SizeAndHtml();
    LocalCaptions();
    ArmTitlePage();
    ArmDatePage();
    Step(33, [this] { chkAddToFavs.Value(PrefIsTrue("Pref24") ? ui::vbChecked : ui::vbUnchecked); });
    Step(34, [] {
        mainwin::Form1a->txtPlain.Text("");
        ui::Screen().MousePointer(ui::vbDefault);
    });
    WaitForSavedCopy();
}

// The title the source offers, and a local file's path as its source.
void eWizForm::TitleSources() {
    Step(21, [this] {
        std::string& title = records::gsPageTitle;
        if (HoldsWebAddress(title) && !records::gsIETitle.empty()) title = records::gsIETitle;
        if (vb::bytes::EqualsNoCase(title, "Error 404")) return;
        title = text::ReplaceAll(StripCtrlChars(text::Trim(title)), "|", " ");
        // The wizard's path clean-up: a file address's scheme and escaped
        // blanks go, the separators become the system's.
        auto cleanPath = [](std::string p) {
            p = text::RemoveAll(p, "file:///");
            p = text::ReplaceAll(p, "%2520", " ");
            p = text::ReplaceAll(p, "%20", " ");
            return p;
        };
        const std::string& local = records::gsLocalFile;
        if (!records::gbLocalText && !::gbNoSourceUrl && !gbLocalFile) {
            txtWebTitle.Text(title);
        } else if (::gbNoSourceUrl) {
            if (!local.empty()) {
                txtWebTitle.Text(FileNameOf(cleanPath(local)));
                F().txtURL.Text(CleanLocalPath(local));
            } else if (!gLastAppFullCap.empty()) {
                txtWebTitle.Text(CleanCaption(gLastAppFullCap));
            }
        } else if (::gbOwnBrowserDrag) {
            txtWebTitle.Text(title);
            F().txtURL.Text(ui::Need(child::ActiveChild()).WebBrowser1.LocationURL());
        } else if (!local.empty()) {
            txtWebTitle.Text(FileNameOf(cleanPath(local)));
            // Only a path that names its drive (a full path of the system's
            // own) becomes the source.
            const std::string path = CleanLocalPath(local);
            if (path.size() > 1 && (path[1] == ':' || path[0] == '/')) F().txtURL.Text(path);
        }
    });
}

// The text's first line, offered as a title.
void eWizForm::FirstLine() {
    Step(22, [this] {
        if (!gFirstWebLine.empty() && !gfDropPadDrop && !gfRtbDropPadDrop) {
            txtLineNum.Text(gFirstWebLine);
            gFirstWebLine.clear();
        } else {
            SaveRecordText();
        }
    });
}

// The page's or the file's last-modified date, offered as the record's date.
void eWizForm::LastModifiedDate() {
    Step(26, [this] {
        if (records::gbLocalText || gfRtbDropPadDrop || ::gbNoSourceUrl || gbLocalFile) {
            const std::string local = CleanLocalPath(records::gsLocalFile);
            if (!::gbOwnBrowserDrag && !local.empty()) {
                // A file that cannot be read leaves the box empty and its
                // option off; the wizard goes on.
                mainwin::Guard([&] { txtLastModified.Text(records::FormatLongDateValue(vb::FileDateTime(local))); },
                               [&](const vb::Error& e) {
                                   LogErr("eWiz_Load", e.Number(), e.Description(), 26, "The dropped file has no date");
                               });
                return;
            }
            if (gfSaveAllText) txtLastModified.Text(gvAllTextDate);
            else if (!records::gbLocalText && !::gbNoSourceUrl && !gbLocalFile) SetFileDateFromPage();
        } else if (!Has(gLastAppFullCap, "MicroPlanet Gravity") && !Has(gLastAppFullCap, "[")) {
            GetLastMod();
        }
        if ((gfWebImport || gfRtbDropPadDrop || gfSaveAllText) && !records::gfLinksSave) SetFileDateFromPage();
    });
}

// A newsreader's group or a mail program's folder as the source.
void eWizForm::NewsSources() {
    mainwin::Skip([this] { capture::NewsSources([this] { txtWebTitle.Text(""); }); });
}

// The record's size, and HTML in a captured text offered for removal.
void eWizForm::SizeAndHtml() {
    if (!(gfDropPadDrop || gfRtbDropPadDrop || records::gbLocalText || gfAddSelection || gfSaveAllText ||
          ::gbNoSourceUrl || gbLocalFile))
        return;
    Step(29, [] {
        const vb::Variant webRoot = records::Rst()->Value("WebRoot");
        const std::string doc = vb::CStr(records::Rst()->Value("DocNum"));
        if (!vb::IsNull(webRoot) && Has(vb::CStr(webRoot), ".pdf")) {
            const std::string path = RecordPath(doc, vb::CStr(webRoot));
            std::error_code ec;
            const auto n = InRecordFolder(path, doc) ? std::filesystem::file_size(path, ec) : 0;
            F().txtSize.Text(SizeText(ec ? 0 : static_cast<std::int64_t>(n)));
            return;
        }
        const std::string t = ui::Need(child::ActiveChild()).Text1.Text();
        F().txtSize.Text(SizeText(vb::Len(t)));
        if (t.find('<') == std::string::npos) return;
        RemHtml();
        F().txtSize.Text(SizeText(vb::Len(ui::Need(child::ActiveChild()).Text1.Text())));
    });
}

// The captions the title and date choices take for a local file.
void eWizForm::LocalCaptions() {
    Step(30, [this] {
        if (gfExternalSave || gfWebImport || gfAddSelection || gfSaveAllText || gbCaptureNav || ::gbOwnBrowserDrag)
            return;
        if (!(records::gbLocalText || ::gbNoSourceUrl || gbLocalFile)) return;
        oWebTitle.Caption("Use the &Name of the local file:");
        oLastModified.Caption("Use the last-&Modified date of the local file:");
    });
}

// Every title choice with something to offer is available; the one
// the user chose last time (or the next with something to offer) is chosen.
void eWizForm::ArmTitlePage() {
    Step(31, [this] {
        if (txtWebTitle.Text().empty()) Unavailable(oWebTitle, txtWebTitle);
        else Available(txtWebTitle);
        for (auto [o, box] : {std::pair{&oLineNum, &txtLineNum}, std::pair{&oSubject, &txtSubject}}) {
            if (box->Text().empty()) {
                Unavailable(*o, *box);
            } else if (HasJS(box->Text())) {
                Unavailable(*o, *box);
                box->Text("");
            } else {
                Available(*box);
            }
        }
        // A title typed for the record before is not this one's.
        txtEnterTitle.Text("");
        Greyed(txtEnterTitle);

        const Candidate web{&oWebTitle, &txtWebTitle}, line{&oLineNum, &txtLineNum}, subject{&oSubject, &txtSubject};
        std::vector<Candidate> order;
        switch (Remembered({"eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater"})) {
        case 0: order = {web, line, subject}; break;
        case 1: order = {line, web, subject}; break;
        case 2: order = {subject, web, line}; break;
        case 3:
            oTitleLater.Enabled(true);
            oTitleLater.Value(true);
            Available(txtEnterTitle);
            OfferTitleToEnter();
            return;
        default: return;
        }
        if (ChooseFirst(order, [](const Candidate& c) { Unavailable(*c.o, *c.box); })) return;
        oTitleLater.Enabled(true);
        oTitleLater.Value(true);
        OfferTitleToEnter();
    });
}

// The date choices, made available and chosen the same way.
void eWizForm::ArmDatePage() {
    Step(32, [this] {
        if (!records::gsLastRecDate.empty()) txtLastDate.Text(records::gsLastRecDate);
        txtCurrentDate.Text(records::FormatLongDateValue(vb::Date()));
        const Candidate last{&oLastDate, &txtLastDate}, today{&oCurrentDate, &txtCurrentDate},
            modified{&oLastModified, &txtLastModified}, found{&oFindDate, &txtDateFromText};
        for (const Candidate& c : {last, today, modified, found}) {
            if (c.box->Text().empty()) Unavailable(*c.o, *c.box);
            else Available(*c.box);
        }
        std::vector<Candidate> order;
        switch (Remembered({"eWizLastDate", "eWizCurrentDate", "eWizLastModified", "eWizFindDate"})) {
        case 0: order = {last, today, modified}; break;
        case 1: order = {today, last, modified}; break;
        case 2: order = {modified, last, today}; break;
        case 3: order = {found, last, today}; break;
        default: return;
        }
        const bool chosen = ChooseFirst(order, [this](const Candidate& c) {
            c.o->Value(false);
            Greyed(*c.box);
            // The last-modified option stays open: the user may type a date.
            c.o->Enabled(c.o == &oLastModified);
        });
        if (chosen) return;
        oFindDate.Enabled(true);
        oFindDate.Value(true);
    });
}

// A saved copy still loading in the record's window is waited for, at
// most 15 s; a live page is not.
void eWizForm::WaitForSavedCopy() {
    Step(35, [] {
        child::frmChildForm* c = child::ActiveChild();
        if (!c || !c->WebBrowser1.Visible()) return;
        web::WebBrowser& b = c->WebBrowser1;
        const std::int64_t start = static_cast<std::int64_t>(ui::GetTickCount());
        while (b.ReadyState() != web::READYSTATE_COMPLETE) {
            app::DoEventsOnce();
            const std::string at = b.LocationURL();
            if (vb::Left(at, 4) == "http" || vb::Left(at, 4) == "ftp:") break;
            if (b.ReadyState() == web::READYSTATE_COMPLETE || !b.Busy()) break;
            if (static_cast<std::int64_t>(ui::GetTickCount()) - start >= 15000) break;
            // Let the page's own events arrive between the looks.
            WaitMs(50);
        }
    });
}

void ShowImportWizard() {
    mainwin::Skip([] { eWiz->Show(ui::vbModeless, mainwin::Form1.IfLoaded()); });
}

void RegisterWizard() {
    ImportWizard() = [] { ShowImportWizard(); };
    // The program's close stops a capture under way as its Cancel does when
    // its record is let go: the wizard lets the record it finishes go at
    // once; an import stops at its next check, and its command removes it.
    mainwin::Links().StopCapture = [] {
        if (!AnyCaptureFlag() && eWiz.IsLoaded()) {
            eWiz->LetTheRecordGo();
            return;
        }
        StopImportLettingItsRecordGo();
    };
}

}  // namespace capture
