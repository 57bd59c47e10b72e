#include "capture/droptarget/ext_save_text.h"

#include <functional>
#include <string>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/cmd_save_text.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/cmd_wait.h"
#include "capture/droptarget/drop_router.h"
#include "capture/droptarget/ext_address.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/droptarget/other_windows.h"
#include "capture/droptarget/page_copy.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "child/child_globals.h"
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

namespace capture {

namespace {

using cmd::OpenSlot;
using cmd::ValidSlot;

bool Begins(const std::string& a, const char* b) {
    const std::string head(b);
    return vb::LCase(vb::Left(a, static_cast<int>(head.size()))) == vb::LCase(head);
}
bool Holds(const std::string& a, const char* b) { return vb::LCase(a).find(vb::LCase(b)) != std::string::npos; }
bool Is(const std::string& a, const char* b) { return vb::LCase(a) == vb::LCase(b); }
bool WebAddress(const std::string& s) { return Begins(s, "http") || Begins(s, "ftp:"); }

// Each statement of Save All Text: an error is logged with the source
// program and the next statement runs.
void Step(const std::function<void()>& statement) {
    mainwin::Guard(statement, [](const vb::Error& e) {
        LogErr("SaveAllText", e.Number(), e.Description(), 0, "LastApp = " + records::LastApp);
    });
}

void Tell(std::initializer_list<std::string> lines) {
    app::Box(app::Lines(lines), app::vbOKOnly + app::vbInformation);
}

void ShowDropTargetAgain() {
    mainwin::Skip([] {
        if (auto* pad = form4.IfLoaded()) pad->Visible(true);
    });
}

void EarlyAbandon() {
    gUrl.clear();
    gUrlCheck.clear();
    records::LastApp.clear();
    gLastAppFullCap.clear();
    gLastAppHwnd = 0;
    gfSaveWebPage = false;
    ResetCaptureState();
    ShowDropTargetAgain();
}

// The page found is the one the main window's own online browser shows
// beside its open drop pad: the text would come from the wrong page.
bool WrongPage() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f || !f->rtbDropPad.Visible() || vb::LCase(f->txtAddress.Text()) != vb::LCase(gUrl)) return false;
    Tell({"eNotra  is  trying  to  import the text", "from  the  wrong  page,   probably", "because  the internal  Drop Target",
          "(dizevoz) is open.", "", "Please either close the online eNotra", "browser or make an offline browser",
          "window active by clicking it."});
    EarlyAbandon();
    return true;
}

// A PDF document loaded in a browser has no page text to take.
bool PdfRefused(const char* first) {
    if (!(Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) || !IsPdfUrl(gUrl)) return false;
    Tell({first, "a  PDF  file that's loaded", "in a browser."});
    EarlyAbandon();
    return true;
}

bool ManualEntry() {
    gbAddUrlClosed = false;
    if (AddUrlDialog()) mainwin::Skip([] { AddUrlDialog()(); });
    // The dialog is modal: it has closed when the call returns.
    ui::DoEvents();
    gbAddUrlClosed = false;
    return WebAddress(gUrl);
}

bool AskManualEntry(std::initializer_list<std::string> lines) {
    return app::Box(app::Lines(lines), app::vbOKCancel + app::vbQuestion) == app::vbOK;
}

void MarkBrowserCapture() {
    gbCaptureNav = true;
    records::gfOtherBrowser = true;
}

std::string CurrentDocNum() {
    try {
        return vb::CStr(records::Rst()->Value("DocNum"));
    } catch (const vb::Error&) {
        return {};
    }
}

// The address of the page, settled: False when the command ends here (the
// state is then cleared).
bool SettleAddress() {
    if (Is(records::LastApp, "Firefox")) {
        Step([] { GetFF2(); });
        if (WrongPage()) return false;
        if (WebAddress(gUrl) || Begins(gUrl, "feed:")) {
            gUrl = StripUrlFragment(gUrl);
            gUrlCheck = gUrl;
            if (PdfRefused("Can't save the text from")) return false;
            MarkBrowserCapture();
        } else if (AskManualEntry({"Couldn't get the URL from Firefox\u00AE,", "which uses a proprietary interface.", "",
                                   "Do you want to copy the URL and", "enter it manually ?"}) &&
                   ManualEntry()) {
            gUrl = StripUrlFragment(gUrl);
            gUrlCheck = gUrl;
            if (PdfRefused("Can't save the text from")) return false;
            MarkBrowserCapture();
        } else {
            EarlyAbandon();
            return false;
        }
    }
    if (WebAddress(gUrl)) return true;
    Step([] { GetUnknownUrl(); });
    if (WebAddress(gUrl)) {
        gUrl = StripUrlFragment(gUrl);
        gUrlCheck = gUrl;
        if (PdfRefused("Cen't save the text from")) return false;
        MarkBrowserCapture();
        return true;
    }
    if (AskManualEntry({"Couldn't get the URL from your browser,", "which may use a proprietary interface.", "",
                        "Do you want to copy the URL and enter", "it manually ?"}) &&
        ManualEntry()) {
        MarkBrowserCapture();
        return true;
    }
    // Only a program that was found can be added to the known browsers.
    if (!vb::Trim(gLastAppFullCap).empty())
        Tell({"If you want us to add  your  browser to", "our list of known browsers, please write",
              "to " + app::SupportAddress() + "."});
    EarlyAbandon();
    return false;
}

// The child current before the capture gets the icon of its kind back.
void PreviousChildIcon() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    const int prev = child::giPrevMDI;
    if (!f || prev == 0 || !OpenSlot(prev)) return;
    Step([&] {
        child::frmChildForm* c = child::MDI(prev);
        const std::string kind = vb::LCase(child::fState(prev).Icon);
        int icon = 4;
        if (kind == "web") icon = c->Text1.Visible() ? 2 : IsPdfUrl(c->WebBrowser1.LocationURL()) ? 5 : 1;
        else if (kind == "rtb") icon = c->Text1.Visible() ? 2 : 1;
        c->Icon(cmd::ChildIcon(*f, icon));
    });
}

// The page loaded in a new browser child and its text taken there by the
// main window's own command.
void OwnBrowserRoute() {
    Step([] { FindAolUrl(); });
    if (!WebAddress(gUrl)) Step([] { GetNonIE(); });
    Step([] { child::ShowNewChild("addrec"); });
    ui::DoEvents();
    const int newChild = child::giMDI;
    RaiseMainWindow();
    child::frmChildForm* a = child::ActiveChild();
    bool loaded = a != nullptr;
    if (a) {
        Step([a] { a->WebBrowser1.Navigate(gUrl); });
        Step([a] {
            a->Text1.Visible(false);
            a->WebBrowser1.Visible(true);
        });
        ui::DoEvents();
        loaded = WaitForPageOrAsk(
            a->WebBrowser1, app::Lines({"This page is still taking a long", "time to load.   Do you want",
                                        "to try to save it anyway?", "", "If you answer No, eNotra will",
                                        "continue trying to load it."}),
            LoadShown::NoProgress);
    }
    if (!loaded) {
        // Given up: nothing was made but the browser child, which goes.
        gfSaveAllText = false;
        gbCaptureNav = false;
        gsTask.clear();
        gUrl.clear();
        gUrlCheck.clear();
        mainwin::Skip([newChild] {
            if (ValidSlot(newChild)) child::MDI(newChild)->Unload();
        });
        ResetCaptureState();
        ShowDropTargetAgain();
        return;
    }
    // The text comes from the window this route loaded, even when the user
    // clicked another one meanwhile.
    if (ValidSlot(newChild) && child::giMDI != newChild) Step([newChild] { child::MDI(newChild)->SetFocus(); });
    records::gfOtherBrowser = true;
    Step([] { SaveAllTextWB(); });
    Step([] {
        if (ValidSlot(child::giMDI)) child::MDI(child::giMDI)->Text1.Tag(CurrentDocNum());
    });
    child::gfShowingNewChild = false;
    Step([] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->Toolbar1.Visible(true);
    });
    gUrl.clear();
    gUrlCheck.clear();
    gbCaptureNav = false;
    gfExternalSave = false;
    gsTask.clear();
    records::gfOtherBrowser = false;
    records::LastApp.clear();
    gLastAppFullCap.clear();
    ResetCaptureState();
    PreviousChildIcon();
    ResetCaptureState();
    ShowDropTargetAgain();
    Step([] { child::FinalIconCheck(); });
}

// The successful end of a capture made where the page is: the record's
// child marked a word-processor record, the record finished.
void FinishDirect(const std::function<void()>& clearFlags) {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ui::DoEvents();
    if (f) Step([f] { f->txtAddress.Text(""); });
    const int slot = child::giMDI;
    if (f && OpenSlot(slot)) {
        Step([f, slot] { child::MDI(slot)->Icon(cmd::ChildIcon(*f, 2)); });
        child::fState(slot).Icon = "rtb";
    }
    if (f) {
        cmd::ShowSavedStatus(*f);
        Step([f] { f->rtbDropPad.Visible(false); });
    }
    Step([] { FinishCapture(); });
    Step([f] {
        if (f && !f->txtTitle.Text().empty()) child::CaptionActiveChild(f->txtTitle.Text());
    });
    ui::DoEvents();
    gbCaptureNav = false;
    gfExternalSave = false;
    clearFlags();
    gsTask.clear();
    gfRecChanged = false;
    records::gfRecDeleted = false;
    Step([] { child::FinalIconCheck(); });
}

// A capture made where the page is that found nothing: its record goes.
void RemoveFailedRecord() {
    const std::int32_t doc = records::glAppendedDocNum;
    if (doc > 1 && doc != glLastDocNum && doc != glLastCurRec)
        mainwin::Skip([doc] { RmTree(gsDataPath + "/Web/" + std::to_string(doc)); });
    mainwin::Skip([] { records::DelRec(!gbRecAdded); });
    mainwin::Skip([] {
        if (mainwin::ReadsTrue(mainwin::PrefValue("Pref20")))
            if (auto* f = mainwin::Form1.IfLoaded()) f->WindowState(ui::vbMinimized);
    });
    mainwin::Skip([] { ui::Screen().MousePointer(ui::vbDefault); });
    records::gfRecDeleted = false;
}

// The page captured where it is: the record made and filled by the import
// engine from the other browser's document.
void DirectRoute() {
    RaiseMainWindow();
    Step([] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->Toolbar1.Visible(true);
    });
    records::glAppendedDocNum = 0;
    Step([] { records::AddRec(""); });
    gbRecAdded = records::gfNewRecChild;
    bool ok = false;
    Step([&] { ok = GetWebData(); });
    try {
        if (child::frmChildForm* a = child::ActiveChild()) {
            a->Text1.SelBullet(vb::Variant(false));
            a->Text1.SelIndent(vb::Variant(0));
        }
    } catch (const vb::Error&) {
    }
    if (!ok) {
        Tell({"Couldn't  save  the  text  on", "this  Web page.", "", "Try to save text by  selecting",
              "it and dragging it to the eNotra", "Drop Target (dizevoz)."});
        RemoveFailedRecord();
        gUrl.clear();
        gbCaptureNav = false;
        gfExternalSave = false;
        gfSaveAllText = false;
        ResetCaptureState();
        gsTask.clear();
        ShowDropTargetAgain();
        return;
    }
    FinishDirect([] { gfSaveAllText = false; });
}

}  // namespace

void SaveAllTextFromDropTarget() {
    if (RefusedWhileCapturing()) return;
    if (!cmd::PendingEditsStored()) return;
    Step([] { records::UnloadOtherForms(); });
    if (WrongPage()) return;
    Step([] { records::GetRecNotes(); });
    if (!Is(records::LastApp, "IE") || IsAolSource()) records::gfOtherBrowser = true;
    if (!SettleAddress()) return;
    gsTask = "External get all Web page text";
    Step([] {
        if (gfRecChanged) records::SaveChanges();
    });
    gfSaveAllText = true;
    gbCaptureNav = true;
    bool ownBrowser = records::gfOtherBrowser || IsAolSource();
    for (const char* app : {"Netscape", "Opera ", "Mozilla", "Firefox", "Avant"}) ownBrowser = ownBrowser || Is(records::LastApp, app);
    if (ownBrowser) OwnBrowserRoute();
    else DirectRoute();
}

// The text the user copied in the other program becomes the record a drop
// of it on the drop target makes: its text, its HTML as rich text, the page
// a browser names beside it as the record's source.
void SaveSelectionFromDropTarget() {
    if (RefusedWhileCapturing()) return;
    ui::DataObject text = OtherProgramText();
    if (text.Empty()) {
        Tell({"No text is on the Clipboard.", "", "Copy the text on the Web page (Ctrl+C),",
              "and then choose Save Selected Text", "on Web Page again."});
        ShowDropTargetAgain();
        return;
    }
    form4Form* pad = form4.IfLoaded();
    if (!pad) return;
    int effect = ui::vbDropEffectNone;
    RouteDrop(*pad, text, effect);
}

}  // namespace capture
