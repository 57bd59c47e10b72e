#include "capture/droptarget/ext_save_page.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/droptarget/cmd_save_links.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/cmd_wait.h"
#include "capture/droptarget/ext_address.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/fetch/links_collect.h"
#include "capture/fetch/links_dialog.h"
#include "capture/import/links_run.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "capture/common/write_file.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/ui/screen.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

bool Holds(const std::string& a, const char* b) { return vb::LCase(a).find(vb::LCase(b)) != std::string::npos; }
bool Is(const std::string& a, const char* b) { return vb::LCase(a) == vb::LCase(b); }

// Which command runs, for its error log entries and its out-of-memory box.
bool gLinksCommand = false;
bool gMemoryBoxShown = false;

void ErrorMet(const vb::Error& e) {
    // A local page's errors are the page's own.
    if (Holds(gUrl, "file://")) return;
    const int n = e.Number();
    if (giDebug > 0 && !gLinksCommand)
        app::Box(std::to_string(n) + ":  " + e.Description() + "\rLine 0", app::vbOKOnly + app::vbCritical,
                 "SaveWebPage");
    if (n == 7) {
        LogErr(gLinksCommand ? "SavePageLinks 4" : "SavePage 8 ", n, e.Description(), 0,
               gLinksCommand ? "Last App = " + gLastAppFullCap : "LastApp = " + records::LastApp);
        if (gMemoryBoxShown) return;
        gMemoryBoxShown = true;
        if (gLinksCommand)
            app::Box(app::Lines({"There is not enough memory", "to run this operation.", "", "Try  to  close  one  or  more",
                                 "programs  to  free  up some", "memory  or  try it again and", "select fewer links."}),
                     app::vbOKOnly + app::vbInformation);
        else
            app::Box(app::Lines({"There is not enough memory", "to run this operation.", "", "Try to close one or more",
                                 "programs to free up some", "memory."}),
                     app::vbOKOnly + app::vbInformation);
        return;
    }
    if (n == 91 || n == 92 || n == 429) return;
    LogErr(gLinksCommand ? "SaveWebPageLinks" : "SaveWebPage 10", n, e.Description(), 0,
           "LastApp = " + gLastAppFullCap);
}

// One statement of the commands: an error is dealt with as above and the
// next statement runs.
void Step(const std::function<void()>& statement) { mainwin::Guard(statement, ErrorMet); }


bool ValidSlot(int slot) { return slot >= 1 && slot <= child::UBoundMDI() && child::MDI(slot); }

ui::PicturePtr ChildIcon(int index) {
    try {
        if (auto* f = mainwin::Form1.IfLoaded()) return f->ChildImageList.ListImages(vb::Variant(index)).Picture;
    } catch (const vb::Error&) {
    }
    return nullptr;
}

std::int32_t CurrentDocNum() {
    try {
        return vb::CLng(records::Rst()->Value("DocNum"));
    } catch (const vb::Error&) {
        return 0;
    }
}

// The page shown in the other program is the one the main window's own
// pad is already working on: a capture now would save the wrong page.
bool WrongPage(int blanks) {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f || f->txtAddress.Text() != gUrl || !f->rtbDropPad.Visible()) return false;
    app::Box(app::Lines({"eNotra  is  trying  to  import  the  wrong", "Web  page,   probably  because  the",
                         "internal  Drop Target (dizevoz) is open.", "", "Please  either  close  the  online  eNotra",
                         "browser  or  make  an  offline  browser", "window active by clicking it."}),
             app::vbOKOnly + app::vbInformation, std::string(blanks, ' ') + "Import Error");
    gUrl.clear();
    gUrlCheck.clear();
    records::LastApp.clear();
    gLastAppFullCap.clear();
    gLastAppHwnd = 0;
    if (auto* pad = form4.IfLoaded()) Step([pad] { pad->Visible(true); });
    return true;
}

void NoteRecordsBefore() {
    Step([] { records::GetRecNotes(); });
    Step([] { glLastDocNum = records::GetLastDBRecord(); });
    Step([] { glLastCurRec = CurrentDocNum(); });
    Step([] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->rtbDropPad.Visible(false);
    });
}

void BringMainForward() {
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return;
        f->Unminimize();
        ui::DoEvents();
        f->SetFocus();
        f->Toolbar1.Visible(true);
    });
}

// The record the capture made, and its folder, removed (never a record that
// existed before the capture: DelRec removes only the appended row).
void RemoveRecord(std::int32_t doc) {
    if (doc > 1 && doc != glLastDocNum && doc != glLastCurRec)
        Step([doc] { RmTree(gsDataPath + "/Web/" + std::to_string(doc)); });
    Step([] { records::DelRec(!gbRecAdded); });
    records::gfRecDeleted = false;
}

void ShowSavedStatus() {
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return;
        f->Picture1.Picture(ui::LoadPicture(gsAppPath + "/greenled.gif"));
        f->lblImportStatus.Caption("  Offline  (saved)");
        f->rtbDropPad.Visible(false);
    });
}

void TitleToCaption() {
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (f && !f->txtTitle.Text().empty()) child::CaptionActiveChild(f->txtTitle.Text());
    });
}

// The child current before the capture gets the icon of its kind back.
void PreviousChildIcon() {
    Step([] {
        const int prev = child::giPrevMDI;
        if (prev == 0 || !ValidSlot(prev) || child::fState(prev).Deleted) return;
        child::frmChildForm* c = child::MDI(prev);
        const std::string kind = vb::LCase(child::fState(prev).Icon);
        int icon = 4;
        if (kind == "web" || kind == "rtb") icon = c->Text1.Visible() ? 2 : 1;
        else if (kind == "pdf") icon = 5;
        c->Icon(ChildIcon(icon));
    });
}

void EmptyCaptionToRecordNumber() {
    Step([] {
        const int slot = child::giMDI;
        if (!ValidSlot(slot) || !child::MDI(slot)->Caption().empty()) return;
        const std::string caption = "Record # " + std::to_string(CurrentDocNum());
        child::MDI(slot)->Caption(caption);
        child::fState(slot).Caption = caption;
    });
}

void ShowDropTargetAtEnd() {
    Step([] {
        if (!form4.IsLoaded()) {
            ShowDropTarget();
            if (auto* pad = form4.IfLoaded()) pad->Visible(true);
            ui::DoEvents();
        } else if (auto* pad = form4.IfLoaded()) {
            pad->Visible(true);
        }
    });
}

// At a raised debug level a finished capture reports on itself: the names
// saved and missed in the record folder, the counts in the record's notes
// and its number in front of its title and among its keywords.
void DebugReport() {
    if (giDebug <= 0) return;
    const std::int32_t doc = CurrentDocNum();
    const std::string folder = gsDataPath + "/Web/" + std::to_string(doc);
    Step([&] { WriteFile(folder + "/gsDupes.txt", gsDupes.str()); });
    Step([&] { WriteFile(folder + "/Missed.txt", gsMissed); });
    Step([] { Log("SaveWebPage", "e", "gsDataPath: " + gsDataPath); });
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    std::int32_t saved = 0;
    Step([&] { saved = GetTotalFilesInDir(folder, false) - GetTotalFilesInDir(folder, true) - 4; });
    const std::string number = std::to_string(doc);
    Step([&] {
        f->txtSource.Text(f->txtSource.Text() + "  " + number + "   " + std::to_string(saved) + " saved  " +
                          std::to_string(glFilesMissed) + " missed   ");
        f->txtTitle.Text(number + "  " + f->txtTitle.Text());
    });
    if (saved > 0) {
        Step([&] {
            const double share = static_cast<double>(saved) / (saved + glFilesMissed) * 100.0;
            f->txtSource.Text(f->txtSource.Text() + vb::Format(vb::Variant(share), "0.0") + "% success");
        });
        Step([&] {
            auto& rs = records::Rst();
            rs->Edit();
            rs->Fields("Title") = vb::Variant(f->txtTitle.Text());
            rs->Fields("ForumName") = vb::Variant(f->txtSource.Text());
            rs->Update();
        });
    }
    if (!mainwin::ReadsTrue(mainwin::PrefValue("Pref31", true))) {
        gfRecChanged = false;
        child::giChangedMDI = 0;
        Step([&] { f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false); });
    }
    Step([&] { records::AddKeywords(number); });
    Step([&] { f->lstKeys.AddItem(number); });
}

// The import's counts, for the flow log at a raised debug level.
std::string ImportStatistics() {
    const std::string crlf = "\r\n";
    return "  ==================== END of IMPORT ===================== " + crlf + "   1st Pass Hits: " +
           std::to_string(glCacheHits1) + "   2nd Pass Hits: " + std::to_string(glCacheHits2) + crlf +
           "   1st Cache Array Size: " + std::to_string(glCacheCount) + "    Files Saved: " +
           std::to_string(glFilesSaved) + crlf + "   Files Missed: " + std::to_string(glFilesMissed) + crlf +
           " --------------" + crlf + gsMissed + crlf;
}

// A box shown only at a raised debug level, for the developer.
void DebugBox(const std::string& text, const std::string& title) {
    if (giDebug > 0) app::Box(text, app::vbOKOnly + app::vbCritical, title);
}

// The end of both commands: flags and counters cleared, the header fields
// enabled when `fields` says so, the drop target shown again; Save Web Page
// also logs its statistics and hands the keyboard back to its wizard.
void EndBlock(const std::function<bool()>& fields, bool savePage = false) {
    gbCaptureNav = false;
    records::gfWBCapture = false;
    gsTask.clear();
    gbCancelImport = false;
    gbSalvageImport = false;
    records::gfRecDeleted = false;
    records::gfOtherBrowser = false;
    // The main window took the focus while the page was saved; the wizard
    // that is now to be filled in is where the user types next.
    if (savePage) Step([] {
            if (ui::Form* wizard = ui::FindForm("eWiz"); wizard && wizard->Visible()) wizard->SetFocus();
        });
    if (savePage && giDebug > 0) Step([] { Log("SaveWebPage", "e", ImportStatistics()); });
    ClearFetchCounters();
    gvAllTextDate.clear();
    gfSaveWebPage = false;
    gsDupes.clear();
    Step([&] {
        if (fields()) records::EnableFields();
        else records::DisableFields();
    });
    ShowDropTargetAtEnd();
    Step([] { child::FinalIconCheck(); });
}

// The direct capture: the record made here and filled by the import engine
// from the page's address.
void DirectCapture() {
    Step([] { records::AddRec(""); });
    gbRecAdded = records::gfNewRecChild;
    const std::int32_t doc = records::glAppendedDocNum;
    if (doc <= 1) {
        // The database refused the record (the box said why).
        ResetCaptureState();
        return;
    }
    // Half made until the page is in it, also while the page is fetched.
    std::optional<records::CaptureMarkScope> marked(std::in_place, doc, gUrl);
    bool ok = false;
    Step([&] { ok = GetWebData(); });
    if (ok) {
        ui::DoEvents();
        Step([] {
            const int prev = child::giPrevMDI;
            if (prev > 0 && ValidSlot(prev) && !child::fState(prev).Deleted && child::fState(prev).Icon == "online")
                child::MDI(prev)->Icon(ChildIcon(4));
        });
        ShowSavedStatus();
        Step([] { FinishCapture(); });
        marked.reset();
        TitleToCaption();
        ui::DoEvents();
        DebugReport();
        return;
    }
    if (!gbSalvageImport) RemoveRecord(doc);
    Step([] { ui::Screen().MousePointer(ui::vbDefault); });
    ResetCaptureState();
}

// The browser capture: the record made here, the address loaded in its
// child's browser and saved there by the main window's own command.
void BrowserCapture() {
    ui::DoEvents();
    gfExternalSave = false;
    records::gfWBCapture = true;
    gfWebImport = true;
    records::gfOtherBrowser = true;
    gbCaptureNav = true;
    if (gUrlCheck.empty()) DebugBox("gUrlCheck was - N O T - given a value in SAVEWEBPAGE", "---SaveWebPage----");
    Step([] { records::AddRec(""); });
    gbRecAdded = records::gfNewRecChild;
    const std::int32_t doc = records::glAppendedDocNum;
    const int newChild = child::giMDI;
    // Half made until the page is in it: a kill while the page still loads
    // leaves it for the next start to remove, as one during the import.
    std::optional<records::CaptureMarkScope> marked(std::in_place, doc, gUrl);
    if (!gUrlCheck.empty() && gUrlCheck != gUrl) {
        DebugBox(app::Lines({"gUrl does NOT match gUrlCheck ...", "", "gUrlCheck = " + gUrlCheck, "gUrl = " + gUrl}),
                 "  ---- SavePage ----   ****BREAK****");
        gUrlCheck = StripUrlFragment(gUrlCheck);
        gUrl = gUrlCheck;
    } else if (gUrlCheck.empty() && !gUrl.empty()) {
        gUrl = StripUrlFragment(gUrl);
        gUrlCheck = gUrl;
    }
    if ((Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) && IsPdfUrl(gUrl)) gfPdfUrl = true;

    // Only the new record's own child may load the page: any other child
    // would have its page saved into the new record.
    child::frmChildForm* a = child::ActiveChild();
    const bool own = doc > 0 && a && a->Caption() == "Record #" + std::to_string(doc);
    if (!own) {
        DebugBox(app::Lines({"Navigating in WRONG CHILD", gUrl}), "SavePage  ***BREAK***");
        if (ValidSlot(newChild) && child::MDI(newChild) != nullptr && doc > 0 &&
            child::GetChildDocNum(newChild) == doc)
            Step([newChild] { child::MDI(newChild)->Unload(); });
        RemoveRecord(doc);
        gfSaveWebPage = false;
        AbandonExternalCapture();
        return;
    }
    Step([&] { a->WebBrowser1.Navigate(gUrl); });
    ui::DoEvents();
    Step([&] {
        a->Text1.Visible(false);
        a->WebBrowser1.Visible(true);
        a->Icon(ChildIcon(4));
    });
    const bool loaded = WaitForPageOrAsk(
        a->WebBrowser1,
        app::Lines({"This page is STILL taking a long", "time  to load.  Do you  want to", "try to save it anyway ?", "",
                    "If you answer \"No,\" then eNotra", "will continue trying to load it."}),
        LoadShown::ProgressStays);
    if (!loaded) {
        // Nothing of the page was saved: its record, folder and child go.
        if (ValidSlot(newChild) && child::MDI(newChild) == a) Step([a] { a->Unload(); });
        RemoveRecord(doc);
        gfSaveWebPage = false;
        AbandonExternalCapture();
        return;
    }

    // The record exists already: the command saves the page into it.
    gbRecAlreadyAdded = true;
    Step([] { SaveWebPageWB(); });
    gbRecAlreadyAdded = false;
    marked.reset();
    if (records::GetLastDBRecord() != doc) return;  // the save failed and removed its record

    Step([] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->SetFocus();
    });
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        child::frmChildForm* c = child::ActiveChild();
        if (!f || !c) return;
        c->Caption(f->txtTitle.Text());
        const bool pdf = IsPdfUrl(gUrl);
        c->Icon(ChildIcon(pdf ? 5 : 1));
        c->Text1.Tag(std::to_string(CurrentDocNum()));
        if (ValidSlot(child::giMDI)) child::fState(child::giMDI).Icon = pdf ? "pdf" : "web";
    });
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return;
        std::string root;
        try {
            root = vb::ToText(records::Rst()->Value("WebRoot"));
        } catch (const vb::Error&) {
        }
        f->txtAddress.Text(gsDataPath + "/Web/" + std::to_string(CurrentDocNum()) + "/" + root);
    });
    ShowSavedStatus();
    PreviousChildIcon();
    EmptyCaptionToRecordNumber();
    Step([] { child::CloseBlankChildren(); });
    DebugReport();
}

}  // namespace

void SaveWebPage() {
    // A capture under way, or its wizard still open, holds the address,
    // record and wizard this command would take over: the user is told
    // why it waits (an open wizard is brought forward instead).
    if (RefusedWhileCapturing()) return;
    gLinksCommand = false;
    gMemoryBoxShown = false;
    gsImportStart = vb::CStr(vb::Variant(vb::Now()));
    if (!cmd::PendingEditsStored()) return;
    Step([] { records::UnloadOtherForms(); });
    if (WrongPage(22)) return;
    NoteRecordsBefore();

    const AddressOutcome outcome = ResolveExternalAddress(PageCommand::SavePage);
    if (outcome == AddressOutcome::Refused) return;
    if (outcome == AddressOutcome::Proceed) {
        gfExternalSave = true;
        BringMainForward();
        if (!Is(records::LastApp, "Netscape") && !records::gfOtherBrowser) DirectCapture();
        else BrowserCapture();
    }
    EndBlock([] { return child::CountRecordChildren() > 0; }, true);
}

void SaveWebPageLinks() {
    if (RefusedWhileCapturing()) return;
    gLinksCommand = true;
    gMemoryBoxShown = false;
    gbLinksCancel = false;
    gbLinksChosen = false;
    gbLinksAbort = false;
    if (!cmd::PendingEditsStored()) return;
    Step([] { records::UnloadOtherForms(); });
    // Yes to the video question ends the command before anything is marked.
    bool videoAsked = false;
    if (!VideoPageGoesOn(false, &videoAsked)) return;
    if (WrongPage(19)) return;
    NoteRecordsBefore();
    gsTask = "External save Web page and links";
    gfSaveWebPage = true;
    gfExternalSave = true;
    // Raised for the whole command, whichever way it ends: no page date is
    // read from the window while links are saved.
    records::gfLinksSave = true;
    struct LowerAtEnd {
        ~LowerAtEnd() { records::gfLinksSave = false; }
    } lowerAtEnd;

    auto clearAndReset = [] {
        gfSaveWebPage = false;
        AbandonExternalCapture();
    };
    const AddressOutcome outcome = ResolveExternalAddress(PageCommand::SavePageLinks);
    if (outcome == AddressOutcome::Refused) return;
    std::int32_t doc = 0;
    if (outcome == AddressOutcome::Proceed && records::gfOtherBrowser) {
        // The page of another browser: the main window's own command makes
        // the record, loads the page, lets the user choose the links and
        // saves them.
        if (IsFramePage()) {
            RefuseFramePage(PageCommand::SavePageLinks);
            return;
        }
        ui::DoEvents();
        gfExternalSave = false;
        records::gfWBCapture = true;
        gfWebImport = true;
        records::gfOtherBrowser = true;
        gbVideoAdviceGiven = videoAsked;
        Step([] {
            if (mainwin::Links().SavePageLinksWB) mainwin::Links().SavePageLinksWB();
            else gbLinksAbort = true;
        });
        gbVideoAdviceGiven = false;
        if (gbLinksCancel) {
            gbLinksCancel = false;
            gfSaveWebPage = false;
            ResetCaptureState();
        } else if (gbLinksAbort) {
            gbLinksAbort = false;
            RemoveRecord(records::glAppendedDocNum);
            gfSaveWebPage = false;
            ResetCaptureState();
        } else {
            records::gfRecDeleted = false;
            if (ValidSlot(child::giMDI)) child::fState(child::giMDI).BF.clear();
            PreviousChildIcon();
            EmptyCaptionToRecordNumber();
            Step([] { child::CloseBlankChildren(); });
        }
    } else if (outcome == AddressOutcome::Proceed) {
        gfExternalSave = true;
        Step([] { PreSavePageLinks(); });
        if (gbLinksAbort) {
            gbLinksAbort = false;
            gbLinksChosen = false;
            ResetCaptureState();
            gfSaveWebPage = false;
        } else {
            // The selector is modeless: until it is done (or gone).
            while (!gbLinksChosen && frmLinks.IsLoaded()) {
                ui::DoEvents();
                WaitMs(10);
            }
            if (!gbLinksChosen) gbLinksCancel = true;
            gbLinksChosen = false;
            if (gbLinksCancel) {
                gbLinksCancel = false;
                gfExternalSave = false;
                clearAndReset();
            } else if (vb::Trim(gsSelLinks).empty()) {
                // Nothing ticked reads as blanks, not as an empty list.
                BringMainForward();
                app::Box("No links were selected.", app::vbOKOnly + app::vbInformation);
                clearAndReset();
            } else {
                BringMainForward();
                Step([] { records::AddRec(""); });
                gbRecAdded = records::gfNewRecChild;
                doc = records::glAppendedDocNum;
                gsLinksPageUrl = gUrl;
                bool ok = false;
                // A record the database refused (the box said why) is not
                // filled: the capture ends as one that failed.
                if (doc > 1) {
                    // Half made while its own page is fetched and saved, as
                    // that page's import marks it.
                    const records::CaptureMarkScope marked(doc, gUrl);
                    Step([&] { ok = GetWebData(); });
                }
                if (ok && !gbCancelImport) {
                    gbLinksImport = true;
                    Step([] { GetLinks(gsLinksPageHtml, gUrl); });
                    // Back from the linked pages to the page the record is.
                    if (!gsLinksPageUrl.empty()) gUrl = gsLinksPageUrl;
                }
                if ((gbCancelImport || !ok) && !gbSalvageImport) {
                    RemoveRecord(doc);
                    Step([] { ui::Screen().MousePointer(ui::vbDefault); });
                    gsTask.clear();
                    gbLinksImport = false;
                    clearAndReset();
                } else {
                    if (ValidSlot(child::giMDI) && !child::fState(child::giMDI).Deleted) {
                        const bool pdf = IsPdfUrl(gUrl);
                        Step([pdf] { child::MDI(child::giMDI)->Icon(ChildIcon(pdf ? 5 : 1)); });
                        child::fState(child::giMDI).Icon = pdf ? "pdf" : "web";
                    }
                    ShowSavedStatus();
                    if (gbNoLinksSaved) {
                        gbNoLinksSaved = false;
                        app::Box(app::Lines({"Saving  Web pages  and  links may", "not work correctly,  depending on",
                                             "the  browser,  the way  the  HTML", "of the Web page was written, and",
                                             "whether obfuscation or encryption", "was used.", "",
                                             "A solution is under development."}),
                                 app::vbOKOnly + app::vbInformation);
                    }
                    Step([] { FinishCapture(); });
                    TitleToCaption();
                }
            }
        }
    }
    // End block: a cancelled import that kept nothing leaves nothing.
    if (gbCancelImport && !gbSalvageImport && doc > 0 && records::GetLastDBRecord() == doc) RemoveRecord(doc);
    // The live browser window the page was shown in is no longer the
    // current one: unless a window is maximised it shows it is online.
    Step([] {
        const int prev = child::giPrevMDI;
        if (gbLinksCancel || prev == 0 || !ValidSlot(prev) || child::fState(prev).Deleted || child::giMaxMDI != 0) return;
        if (vb::LCase(child::fState(prev).Icon) == "online") child::MDI(prev)->Icon(ChildIcon(4));
    });
    gsLinksPageUrl.clear();
    gsLinksPageHtml.clear();
    gbLinksImport = false;
    gsSelLinks.clear();
    // Whichever way the command ended, the window's back-and-forward mark
    // of this capture goes with it.
    if (ValidSlot(child::giMDI)) child::fState(child::giMDI).BF.clear();
    gfRecChanged = false;
    gfWaitTimedOut = false;
    Step([] {
        if (auto* a = mainwin::Form1a.IfLoaded()) a->Timer6.Enabled(false);
    });
    gbLinksCancel = false;
    gbLinksChosen = false;
    Step([] { ui::Screen().MousePointer(ui::vbDefault); });
    EndBlock([] { return child::IsActiveDBform(); });
}

}  // namespace capture
