#include "capture/droptarget/cmd_save_links.h"

#include <filesystem>
#include <optional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "app/waits.h"
#include "app/windows.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/cmd_wait.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/import/import_steps.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/links_collect.h"
#include "capture/fetch/links_dialog.h"
#include "capture/import/links_run.h"
#include "capture/common/page_text.h"
#include "capture/parse/parse_filters.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/loop.h"
#include "platform/ui/screen.h"
#include "platform/vb/strings.h"
#include "platform/web/engine.h"

namespace capture {

namespace {

using cmd::ChildIcon;
using cmd::OpenSlot;
using cmd::RefusePageNotLoaded;
using cmd::SetChildIcon;
using cmd::Step;
using cmd::ValidSlot;

bool Holds(const std::string& a, std::string_view b) {
    return vb::InStr(1, a, std::string(b), vb::vbTextCompare) > 0;
}

// Until the link selector is done. A selector closed by its window's own
// close button sets no flag: that counts as Cancel, so the command never
// waits for a dialog that is gone. The choice is looked for every few
// milliseconds: the run begins as soon as the user's click has come.
void WaitForSelector() {
    while (!gbLinksChosen) {
        if (!frmLinks.IsLoaded()) {
            gbLinksCancel = true;
            break;
        }
        ui::DoEvents();
        WaitMs(2);
    }
    gbLinksChosen = false;
}

void UnloadChild(int slot) {
    Step([slot] {
        if (ValidSlot(slot)) child::MDI(slot)->Unload();
    });
}

// The capture is given up: its state goes.
void Abandon() {
    ResetCaptureState();
    gfSaveWebPage = false;
    gsDupes.clear();
    ClearFetchCounters();
    gsTask.clear();
    records::gfRecDeleted = false;
    gbLinksImport = false;
    Step([] { child::FinalIconCheck(); });
}

// The capture's record and folder go.
void RemoveRecord() {
    const std::int32_t doc = records::glAppendedDocNum;
    if (doc > 1) Step([doc] { RmTree(RecordFolder(std::to_string(doc))); });
    Step([] { records::DelRec(!gbRecAdded); });
}

}  // namespace

bool gbVideoAdviceGiven = false;

bool VideoPageGoesOn(bool resetOnCancel, bool* asked) {
    const bool video = Holds(gUrl, roles::kVideoSite);
    if (asked) *asked = video;
    if (!video) return true;
    if (Holds(gUrl, "watch?") || Holds(gUrl, "v/") || Holds(gUrl, "v=")) {
        const std::string q = "\"";
        if (app::Box(app::Lines({"This page appears to contain   ", "a  video  file,  which is usually ",
                                 "retrieved  with   " + q + "Save  Web ", "Page and Links." + q, "",
                                 "However,  with  this  type  of  ", "file,  it  is  probably  better to  ",
                                 "use  " + q + "Save Web Page." + q, "", "Do  you  want  to  cancel this   ",
                                 "import  and  use  " + q + "Save Web ", "Page" + q + " instead ? "}),
                     app::vbYesNo + app::vbQuestion) == app::vbYes) {
            if (resetOnCancel) {
                ResetCaptureState();
                gfSaveWebPage = false;
            }
            return false;
        }
        return true;
    }
    app::Box(app::Lines({"If you want to save a video  ", "with this type of Web page, ", "play  the  video  of  interest  ",
                         "FIRST  and  then  save  the  ", "page. "}),
             app::vbInformation);
    return true;
}

namespace {

class LinksCapture {
public:
    explicit LinksCapture(mainwin::Form1Form& f) : f_(f) {}
    void Run();

private:
    mainwin::Form1Form& f_;
    bool other_ = false;
    int newChild_ = 0;
    // From the first look at the page to the import's end the page is read
    // once: its markup, as the browser last had it (the record takes
    // nothing of its selection). A page still loading thousands of pictures
    // answers each question seconds late.
    std::optional<web::OneReading> reading_{std::in_place, web::OneReading::kMarkupAlone};

    bool Prepare();
    bool ChooseBeforeRecord();
    // The record; False when the command ends here.
    bool Record(bool& toCleanUp);
    // The other browser's page loaded in the record's child and its links
    // chosen; False when the command ends (toCleanUp: through the clean-up).
    bool LoadAndChoose(bool& toCleanUp);
    void Import();
    void CleanUp();
    void Close();
};

bool LinksCapture::Prepare() {
    gbLinksCancel = gbLinksChosen = gbLinksAbort = false;
    if (!cmd::PendingEditsStored()) return false;
    Step([] { records::UnloadOtherForms(); });
    // The video question is about the page shown now, not an address an
    // earlier capture left behind.
    if (!IsOtherBrowser() && OpenSlot(child::giMDI))
        Step([] { gUrl = child::MDI(child::giMDI)->WebBrowser1.LocationURL(); });
    if (!gbVideoAdviceGiven && !VideoPageGoesOn(true)) return false;
    Step([] { records::GetRecNotes(); });
    gsTask = "Internal Web page and links import";
    other_ = IsOtherBrowser();
    if (other_) {
        gsTask = "Non-IE Web page and links import";
        Step([this] { WindowHandle(f_.hWnd(), 5); });
        Step([this] { f_.SetFocus(); });
        return true;
    }
    const int slot = child::giMDI;
    // A closed slot has no page, and the import would fill whatever record
    // is current.
    if (!OpenSlot(slot)) {
        gsTask.clear();
        return false;
    }
    std::string html;
    Step([&] { html = GetHtmlWB(); });
    if (Holds(html, "<frame")) {
        importsteps::BoxFramesRefused();
        ResetCaptureState();
        gsTask.clear();
        return false;
    }
    Step([] {
        if (glLastDocNum == 0) glLastDocNum = records::GetLastDBRecord();
        glLastCurRec = vb::CLng(records::Rst()->Value("DocNum"));
    });
    bool busy = false;
    Step([&] { busy = child::MDI(slot)->WebBrowser1.Busy(); });
    if (busy && app::Box(app::Lines({"The eNotra browser may ", "still be busy.", "", "Do you want to continue", "anyway?"}),
                         app::vbYesNo + app::vbQuestion) == app::vbNo) {
        ResetCaptureState();
        gfSaveWebPage = false;
        gsTask.clear();
        return false;
    }
    if (RefusePageNotLoaded(slot)) {
        ResetCaptureState();
        gfSaveWebPage = false;
        gsTask.clear();
        return false;
    }
    return true;
}

bool LinksCapture::ChooseBeforeRecord() {
    const int slot = child::giMDI;
    if (!OpenSlot(slot) || IsOtherBrowser()) return true;
    Step([slot] { gUrl = child::MDI(slot)->WebBrowser1.LocationURL(); });
    Step([] { PreSavePageLinks(); });
    if (gbLinksAbort) {
        gbLinksAbort = false;
        ResetCaptureState();
        gfSaveWebPage = false;
        return false;
    }
    if (frmLinks.IsLoaded()) WaitForSelector();
    if (gbLinksCancel) {
        gbLinksCancel = false;
        gfExternalSave = false;
        gfWebImport = false;
        ResetCaptureState();
        return false;
    }
    // The chosen pages come while the record is made and the main page
    // saved.
    AskForLinkedPages(msPreSaveHtml);
    return true;
}

bool LinksCapture::Record(bool& toCleanUp) {
    gsLinksPageUrl = gUrl;
    giLastLiveBrowser = static_cast<std::int16_t>(child::giMDI);
    Step([] { records::AddRec(""); });
    gbRecAdded = records::gfNewRecChild;
    newChild_ = child::giMDI;
    if (gbCancelImport) {
        if (other_) gbLinksAbort = true;
        toCleanUp = !other_;
        return false;
    }
    const int slot = child::giMDI;
    if (ValidSlot(slot)) child::fState(slot).Icon = "online";
    SetChildIcon(slot, 4);
    Step([] {
        if (child::frmChildForm* a = child::ActiveChild()) {
            a->Text1.Visible(false);
            a->WebBrowser1.Visible(true);
        }
    });
    return true;
}

bool LinksCapture::LoadAndChoose(bool& toCleanUp) {
    if (!IsOtherBrowser()) return true;
    child::frmChildForm* a = child::ActiveChild();
    if (!a) {
        gbLinksAbort = true;
        return false;
    }
    Step([&] { a->WebBrowser1.Navigate(gUrl); });
    // The links are chosen before the page is saved: the progress window
    // comes back for the save.
    if (!WaitForPageLoad(a->WebBrowser1,
                         app::Lines({"This page is taking a long", "time to load.  Do you want ", "to keep trying ? "}),
                         LoadShown::ProgressGoes)) {
        UnloadChild(newChild_);
        RemoveRecord();
        // Given up (Cancel) while the page loaded: nothing of this capture,
        // its address least of all, is left for the next one to take.
        ResetCaptureState();
        toCleanUp = true;
        return false;
    }
    std::string at;
    Step([&] { at = a->WebBrowser1.LocationURL(); });
    if (!mainwin::SameText(gUrl, at) && !mainwin::SameText(CanonUrl(gUrl), at)) {
        UnloadChild(newChild_);
        gbLinksAbort = true;
        app::Box(app::Lines({"An unknown error occurred when", "trying to  retrieve  links  from this",
                             "webpage. The correct URL failed ", "to load fully. ", "",
                             "This can happen with certain web", "browsers  and certain  webpages",
                             "for unknown reasons. "}),
                 app::vbExclamation, "  An Error Occurred.  Aborting ...");
        return false;
    }
    Step([] { PreSavePageLinks(); });
    // The links may have failed to be read: then the selector is not up.
    if (!gbLinksAbort) WaitForSelector();
    if (gbLinksAbort) {
        gbLinksChosen = false;
        UnloadChild(newChild_);
        Step([] {
            if (frmLinks.IsLoaded()) frmLinks->Unload();
        });
        return false;
    }
    if (gbLinksCancel) {
        gfExternalSave = false;
        gfWebImport = false;
        UnloadChild(newChild_);
        // The record was made for the page before the links were chosen:
        // nothing was saved into it, so it goes with the selection.
        RemoveRecord();
        return false;
    }
    return true;
}

void LinksCapture::Import() {
    bool ok = false;
    Step([&] { ok = GetWebDataWB(); });
    if (gbCancelImport) {
        if (!gbSalvageImport && other_) {
            // Another program's page: its command made the record, and
            // removes it with everything of the capture as after an
            // abandoned links capture. Left to look like a success, the
            // record would stay and the capture's flags with it, so that
            // every later capture would be refused.
            reading_.reset();
            gbLinksAbort = true;
            return;
        }
        if (!gbSalvageImport) {
            RemoveRecord();
            ResetCaptureState();
            gfSaveWebPage = false;
            gsDupes.clear();
            gsTask.clear();
            gbLinksImport = false;
            gUrl.clear();
            gUrlCheck.clear();
            records::LastApp.clear();
            gLastAppFullCap.clear();
            return;
        }
    } else {
        gbLinksImport = true;
        if (ok) Step([] { GetLinks(gsLinksPageHtml, gUrl); });
        // The linked pages were fetched one by one through gUrl; the record
        // is the page saved first: its address is the record's source.
        if (!gsLinksPageUrl.empty()) gUrl = gsLinksPageUrl;
    }
    reading_.reset();
    if (gbCancelImport && !gbSalvageImport) {
        // Cancelled during the linked pages.
        RemoveRecord();
        gfRecChanged = false;
        Abandon();
        return;
    }
    if (gbCancelImport && gbSalvageImport) {
        cmd::ShowSavedStatus(f_);
        Step([this] { f_.rtbDropPad.Visible(false); });
        SetChildIcon(child::giMDI, 1);
    }
    if (!ok) {
        if (!gbSalvageImport) {
            if (!other_) RemoveRecord();
            Step([] { ui::Screen().MousePointer(ui::vbDefault); });
            Abandon();
        }
        CleanUp();
        return;
    }
    const int slot = child::giMDI;
    if (OpenSlot(slot)) {
        SetChildIcon(slot, 1);
        child::fState(slot).Icon = "web";
    }
    cmd::ShowSavedStatus(f_);
    Step([this] { f_.rtbDropPad.Visible(false); });
    Step([] { FinishCapture(); });
    Step([this] {
        if (!f_.txtTitle.Text().empty()) child::CaptionActiveChild(f_.txtTitle.Text());
    });
    CleanUp();
}

void LinksCapture::CleanUp() {
    gfSaveWebPage = false;
    if (!other_ && child::giPrevMDI != 0) SetChildIcon(child::giPrevMDI, 4);
    Step([] { ui::Screen().MousePointer(ui::vbDefault); });
    if (!other_ && gbNoLinksSaved) {
        gbNoLinksSaved = false;
        app::Box(app::Lines({"Saving  Web pages  and  links may ", "not work correctly,  depending on",
                             "the  browser,  the way  the  HTML  ", "of the Web page was written, and    ",
                             "whether obfuscation or encryption", "was used. ", "", "A solution is under development."}),
                 app::vbInformation);
    }
    Close();
}

void LinksCapture::Close() {
    gsTask.clear();
    records::gfWBCapture = false;
    gfWebImport = false;
    gsLinksPageUrl.clear();
    gbLinksImport = false;
    gbCancelImport = gbSalvageImport = false;
    ClearFetchCounters();
    gsSelLinks.clear();
    gbLinksChosen = gbLinksCancel = false;
    records::gfNewRecord = false;
    records::gfRecDeleted = false;
    records::LastApp.clear();
    gLastAppFullCap.clear();
    gfWaitTimedOut = false;
    gsDupes.clear();
    Step([] { child::FinalIconCheck(); });
    if (!form4.IsLoaded() && records::gfOtherBrowser) {
        Step([] { ShowDropTarget(); });
        Step([] { ui::DoEvents(); });
    }
}

void LinksCapture::Run() {
    ForgetLinksRun();
    if (!Prepare()) {
        Close();
        return;
    }
    Step([this] { f_.rtbDropPad.Visible(false); });
    Step([] { records::EnableFields(); });
    records::gfWBCapture = true;
    gfWebImport = true;
    giLastLiveBrowser = static_cast<std::int16_t>(child::giMDI);
    // Whatever ends the command lets go of the linked pages asked for early.
    struct LetGo {
        ~LetGo() { LetGoOfLinkedPages(); }
    } letGo;
    if (!ChooseBeforeRecord()) {
        CleanUp();
        return;
    }
    bool toCleanUp = false;
    if (!Record(toCleanUp) || !LoadAndChoose(toCleanUp)) {
        if (toCleanUp) CleanUp();
        return;
    }
    Import();
}

}  // namespace

void SavePageLinksWB() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    // The whole command saves links: Quick Save and the wizard read no
    // page date meanwhile (the page in the window is not what was saved
    // last). A caller that already raised the flag keeps it raised.
    const bool outer = records::gfLinksSave;
    records::gfLinksSave = true;
    LinksCapture(*f).Run();
    records::gfLinksSave = outer;
}

}  // namespace capture
