// The main window's menus: File, Options, Tools and Help, the export of a
// record as text or RTF, and the developer diagnostics.
#include <filesystem>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/export.h"
#include "mainwin/flags.h"
#include "mainwin/options.h"
#include "platform/os/process.h"
#include "mainwin/form1.h"
#include "mainwin/nav_internal.h"
#include "mainwin/search_dialog.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/text_compare.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace mainwin {

namespace {

// Null comes back when no child window is active or when the active one has no WebBrowser1.
// Callers have to test the result, or pass it through ui::Need inside a try as the two print items
// do.
web::WebBrowser* ActiveBrowser() {
    ui::Form* child = Form1->ActiveForm();
    return child ? dynamic_cast<web::WebBrowser*>(child->FindControl("WebBrowser1")) : nullptr;
}

// Runs a link that may not be set: an empty function does nothing, and an error inside it is
// passed over. The menu items built on it therefore cannot tell whether their command succeeded.
void Call(const std::function<void()>& f) {
    Skip([&] {
        if (f) f();
    });
}

}  // namespace

// ---- File ----

void Form1Form::mnuFile_Click() {
    if (CaptureBusy()) return;
    // The two parts are guarded apart, so a record that cannot be read still leaves Save set
    // correctly.
    Skip([this] { mnuFileSave.Enabled(gfRecChanged); });
    Skip([this] {
        // Print preview and page setup act on a browser page, so they are offered only when the
        // current record has a WebRoot. If the record cannot be read, both items keep their last
        // state.
        bool page = vb::HasValue(Rst().Fields("WebRoot").Value());
        mnuFilePrintPreview.Enabled(page);
        mnuFilePageSetup.Enabled(page);
    });
}

void Form1Form::mnuFileBackupDatabase_Click() {
    if (CaptureBusy()) return;
    Guard([this] {
        std::string target;
        vb::Variant folder = PrefValue("PrefText02");
        // Pref05, or a folder that was never chosen, means the Backup folder under the data path.
        // Otherwise the file name is appended to PrefText02 as it stands, so that setting has to
        // end with a slash: "/media/disk/" gives "/media/disk/eNotra.mdb".
        if (ReadsTrue(PrefValue("Pref05")) || !vb::HasValue(folder))
            target = gsDataPath + "/Backup/eNotra.mdb";
        else
            target = vb::CStr(folder) + "eNotra.mdb";
        // When BackupDB is not set or returns false, the method ends here without a message of its
        // own. Only an error it raises reaches the handler below.
        if (!Database().BackupDB || !Database().BackupDB(target)) return;
        // The copy is named, with its place, in a box the user cannot miss,
        // and stays named in the status bar after it.
        Skip([&, this] { StatusBar1.Panels(vb::Variant(1)).Text("  Database backed up to " + target); });
        app::Box(app::Lines({"The database was backed up to:", "", target}), app::vbOKOnly | app::vbInformation, kTitle);
    }, [](const vb::Error& e) {
        // Logged before the box opens, so the error is on record while the message is still
        // waiting for the user.
        LogErr("mnuFileBackupDatabase_Click", e.Number(), e.Description(), 0, "");
        app::Box(app::Lines({"Error #" + std::to_string(e.Number()) + " occurred when", "backing up your database.",
                             "", "Error: " + e.Description()}),
                 app::vbOKOnly | app::vbInformation, kTitle);
    });
}

void Form1Form::mnuFileSave_Click() { Call(Links().SaveChanges); }

void Form1Form::mnuFileMultipleSaveAs_Click() {
    // Two separate Calls: an error while the other forms are being closed does not keep
    // MultipleSaveAs from running.
    Call(Links().UnloadOtherForms);
    Call(Links().MultipleSaveAs);
}

void Form1Form::mnuFilePrintPreview_Click() {
    try {
        // A missing window, a window without a browser and a command the browser refuses are not
        // told apart. Whichever step raises the error, the user gets the one message below.
        ui::Need(ActiveBrowser()).ExecWB(7, 0);
    } catch (...) {
        app::PassOver();
        app::Box(app::Lines({"Print Preview is not available ", "for this window."}),
                 app::vbOKOnly | app::vbInformation, kTitle);
    }
}

void Form1Form::mnuFilePageSetup_Click() {
    try {
        // Works as the print preview item does, with the browser's command 8 in place of 7.
        ui::Need(ActiveBrowser()).ExecWB(8, 0);
    } catch (...) {
        app::PassOver();
        app::Box(app::Lines({"Page Setup is not available ", "for this window."}),
                 app::vbOKOnly | app::vbInformation, kTitle);
    }
}

void Form1Form::mnuFileCompactDB_Click() {
    if (IsImportBusy()) return;
    // Pending edits are written first, so that the compacting starts from a database that has
    // them. The import test comes before both, so nothing is saved or compacted while an import
    // runs.
    if (gfRecChanged) Call(Links().SaveChanges);
    Call(Database().CompactDB2);
}

void Form1Form::mnuFileRepairDB_Click() {
    if (IsImportBusy()) return;
    Call(Database().RepairDatabase);
}

// The user's close, as the close box makes it: a capture under way is
// asked about first.
void Form1Form::mnuFileExit_Click() {
    Skip([this] { Unload(ui::vbFormControlMenu); });
}

void Form1Form::mnuFileSaveAs_Click() {
    ExportRecord(*this);
}

// ---- Search, New and Window ----

void Form1Form::mnuSearchSearchAll_Click() { ShowSearchTools(); }

// Each asks the child-window manager for a further window; the manager
// opens it and moves the record or makes the new one.
namespace {

// Shared by the New menu's items. The target word tells ShowNewChild what to open, and
// rememberFolder is true for the items that move to a record (first, prev, next, last) and false
// for the blank and home windows.
void OpenNewWindow(const char* target, bool rememberFolder) {
    // Set before the window is opened, so code that runs during the opening already sees it. It is
    // still set when this function returns.
    gfDBNav = true;
    Skip([target] {
        if (app::Startup().ShowNewChild) app::Startup().ShowNewChild(target);
    });
    if (rememberFolder) Skip([] { nav::RememberFolder(); });
    // Guarded apart from the opening, so the timer is armed even when ShowNewChild is not set or
    // has failed.
    Skip([] { nav::ArmTimer5(); });
}

}  // namespace

void Form1Form::mnuNewOpenNew_Click() { OpenNewWindow("blank", false); }

void Form1Form::mnuNewOpenWeb_Click() {
    gfDBNav = true;
    if (IsImportBusy()) {
        // The flag was raised before the import test, so it has to be lowered again when no window
        // will open. On the other path OpenNewWindow sets it itself.
        gfDBNav = false;
        return;
    }
    OpenNewWindow("home", false);
}

void Form1Form::mnuNewOpenFirst_Click() { OpenNewWindow("first", true); }

void Form1Form::mnuNewOpenPrev_Click() {
    bool first = false;
    // The first record is recognized by its number, 1. If the number cannot be read, first stays
    // false and the window is opened as usual.
    Skip([&] { first = nav::CurrentDocNum() == 1; });
    if (first) {
        app::Box("You're on the first record.", app::vbOKOnly | app::vbInformation, kTitle);
        return;
    }
    OpenNewWindow("prev", true);
}

void Form1Form::mnuNewOpenNext_Click() { OpenNewWindow("next", true); }
void Form1Form::mnuNewOpenLast_Click() { OpenNewWindow("last", true); }

void Form1Form::mnuWindowArrange_Click(int Index) {
    // The menu's index is passed straight on as the arrangement, so the items have to keep the
    // order of Arrange's values, which run from 0 to 3.
    if (Index < 0 || Index > 3) return;
    Skip([this, Index] { Arrange(Index); });
}

// ---- Options ----

void Form1Form::mnuOptions_Click() {
    if (CaptureBusy()) return;
    // Sets one check mark from its setting just before the menu is shown. The setting's name and
    // the second flag have to match those the item's click gives to FlipOption, or the mark would
    // show one value and the click change another.
    auto mark = [](ui::Menu& item, const char* setting, bool second) {
        Skip([&] {
            bool on = true;  // an unreadable setting shows checked
            try {
                on = ReadsTrue(PrefValue(setting, second));
            } catch (...) {
                app::PassOver();
                on = true;
            }
            item.Checked(on);
        });
    };
    mark(mnuOptionsWizard, "Pref31", true);
    mark(mnuOptionsFavorites, "Pref24", false);
    mark(mnuOptionsPopups, "Pref02", false);
    app::DoEventsOnce();
}

void Form1Form::mnuOptionsPreferences_Click() {
    if (CaptureBusy()) return;
    app::DoEventsOnce();
    Call(Links().ShowPrefs);
    app::DoEventsOnce();
}

// Shared by the three options that can be toggled. The member is read afresh from the setting at
// each click, so a change made elsewhere, in Preferences for example, is not undone by an old
// value.
void Form1Form::FlipOption(const char* setting, bool second, bool& member, ui::Menu& item) {
    // Only a stored True counts as on: a Null setting turns on at the first
    // click, so every click changes what the menu shows.
    try {
        member = ReadsTrue(PrefValue(setting, second));
    } catch (...) {
        app::PassOver();
        member = false;
    }
    // A stored True becomes False and the check goes. A stored False, or a setting that could not
    // be read, becomes True and the check appears.
    member = !member;
    item.Checked(member);
    // Stored last and under its own guard: if the write fails, the member and the menu keep the
    // new state for this session.
    Skip([&] { StorePref(setting, vb::Variant(item.Checked()), second); });
}

void Form1Form::mnuOptionsWizard_Click() {
    FlipOption("Pref31", true, mbToggleWiz, mnuOptionsWizard);
    app::DoEventsOnce();
}
void Form1Form::mnuOptionsFavorites_Click() { FlipOption("Pref24", false, mbToggleFav, mnuOptionsFavorites); }
void Form1Form::mnuOptionsPopups_Click() { FlipOption("Pref02", false, mbTogglePop, mnuOptionsPopups); }

// ---- Tools ----

void Form1Form::mnuToolsAddImage_Click() {
    if (!CaptureBusy()) Call(Links().ShowImageViewer);
}
void Form1Form::mnuToolsEmail_Click() {
    if (!CaptureBusy()) Call(Links().ShowEmail);
}
void Form1Form::mnuToolsFilter_Click() { Call(Links().ShowEmailFilter); }
void Form1Form::mnuToolsMaxWorkspace_Click() {
    Skip([] {
        if (Links().MaximizeBrowser) Links().MaximizeBrowser(true, 0, 0, 0);
    });
}
void Form1Form::mnuToolsTestDB_Click() {
    Call(Links().UnloadOtherForms);
    Call(Database().TestDatabase);
}

// ---- Help ----

void Form1Form::mnuHelpContents_Click() { Call(Links().ShowHelpContents); }

namespace {
// A Help item reached while its online page is not set (from a record
// window's menu or a key) says why instead of opening an empty window.
bool OnlinePageTold(const char* item) {
    // The answer is a reason to show, and an empty one means that the page can be opened. A true
    // result tells the calling item that the user has had the message and that it should stop.
    const std::string why = OnlinePageMissing(item);
    if (why.empty()) return false;
    app::Box(why, app::vbOKOnly | app::vbInformation, kTitle);
    return true;
}
}  // namespace

void Form1Form::mnuHelpFlash_Click() {
    if (OnlinePageTold("mnuHelpFlash")) return;
    Skip([] {
        if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("flash");
    });
}

void Form1Form::mnuHelpBestResults_Click() { Call(Links().ShowNotes); }
void Form1Form::mnuHelpTips_Click() { Call(Links().ShowTips); }
void Form1Form::mnuHelpShorcutKeys_Click() { Call(Links().ShowShortcut); }

void Form1Form::mnuHelpSupport_Click() {
    if (OnlinePageTold("mnuHelpSupport")) return;
    Skip([] {
        // ShowNewChild is given only the word "support", so the address itself has to be in
        // gsTxtAddress before the call.
        gsTxtAddress = OnlineSupportAddress();
        gsTxtAddressSave = gsTxtAddress;
        if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("support");
    });
}

void Form1Form::mnuHelpEmail_Click() { Call(Links().EmailSupport); }

// The package manager repairs the installation while the program runs:
// nothing here needs closing for it.
void Form1Form::mnuHelpRepair_Click() {
    Skip([] {
        app::Box(app::Lines({"To repair a faulty eNotra installation,", "install the eNotra package again, in a",
                             "terminal with:", "", "    sudo apt install --reinstall enotra", "",
                             "This will NOT have any effect on your", "database or files you have saved.", "",
                             "Start eNotra again once it is done."}),
                 app::vbOKOnly | app::vbInformation, kTitle);
    });
}

void Form1Form::mnuHelpAbout_Click() {
    if (CaptureBusy()) return;
    Call(Links().ShowAbout);
}

// ---- Developer diagnostics ----

bool Form1Form::DiagnosticsUnlocked(int Shift) const {
    // Shift has to be Ctrl alone: Ctrl with Shift or Alt gives another value and fails. The code
    // may stand anywhere in the keyword box's text. An empty code keeps the diagnostics locked
    // whatever the box holds.
    if (Shift != ui::vbCtrlMask) return false;
    const std::string code = DiagnosticsCode();
    return !code.empty() && ContainsText(txtAddKey.Text(), code);
}

void Form1Form::cmdGoWB_MouseDown(int, int Shift, float, float) {
    if (!DiagnosticsUnlocked(Shift)) return;
    Skip([] { app::Box("CPU usage: " + std::to_string(GetCpuUsage()) + "%", app::vbOKOnly, kTitle); });
}

void Form1Form::cmdRefreshWB_MouseDown(int, int Shift, float, float) {
    // Asks only for Ctrl, not for the code, because a viewer that is already open may be refilled
    // without it. The code is looked at further down.
    if (Shift != ui::vbCtrlMask || !Links().ShowWebText) return;
    Skip([this, Shift] {
        std::string doc;
        // Read under its own guard. If it fails, doc stays empty and the comparison below cannot
        // succeed, so no text is sent under the wrong record.
        Skip([&] { doc = vb::ToText(Rst().Fields("DocNum").Value()); });
        // With the code the viewer opens; Ctrl alone only refills one that
        // is open already.
        const bool show = DiagnosticsUnlocked(Shift);
        if (show) Links().ShowWebText(true, "eNotra Web Page Text Viewer for Record #" + doc, nullptr);
        ui::Form* child = ActiveForm();
        auto* text = child ? dynamic_cast<rtf::RichTextBox*>(child->FindControl("Text1")) : nullptr;
        // The window's text is used only if its Tag names the current record: with record 42
        // current, a window still tagged 41 is refused. Trim takes off surrounding blanks before
        // the comparison.
        if (text && !doc.empty() && ui::TextEquals(vb::Trim(vb::ToText(text->Tag())), doc)) {
            const std::string page = text->Text();
            // The address of a local string is passed, so ShowWebText has to take what it needs
            // before it returns.
            Links().ShowWebText(false, {}, &page);
        } else if (giDebug != 0) {
            // Reached when no matching text was found. With debugging on, the sound between two
            // pauses is the only sign of it.
            WaitMs(350);
            PlaySnd(13);
            WaitMs(500);
        }
    });
}

void Form1Form::cmdSearchWB_MouseDown(int, int Shift, float, float) {
    if (!DiagnosticsUnlocked(Shift)) return;
    Skip([] {
        // The fuller report takes the place of the plain message when it is available. The return
        // leaves only this lambda.
        if (Links().ReportChildForms) {
            Links().ReportChildForms();
            return;
        }
        bool child = Form1->ActiveForm() != nullptr;
        app::Box(child ? "At least one child form is open " : "No child forms are open ", app::vbOKOnly, kTitle);
    });
}

void Form1Form::cmdStopWB_MouseDown(int, int Shift, float, float) {
    // Tested before the unlocking, so in debug mode a plain click also brings the message. It also
    // ensures that the child used below is not null.
    if (!ActiveForm()) {
        if (giDebug != 0) Skip([] { app::Box("There are no active child forms.", app::vbOKOnly, kTitle); });
        return;
    }
    if (!DiagnosticsUnlocked(Shift)) return;
    // Every value is read on its own: one that cannot be read shows empty
    // and the report still comes up.
    auto read = [](const std::function<std::string()>& f) {
        std::string v;
        Skip([&] { v = f(); });
        return v;
    };
    auto tf = [](bool b) { return std::string(b ? "True" : "False"); };
    ChildLink& c = mainwin::Children();
    const int slot = ActiveSlot();
    // giMDI is a pointer that may not be set, and slot 0 then stands in for it.
    const int mdi = c.giMDI ? *c.giMDI : 0;
    ui::Form* child = ActiveForm();
    auto* text = dynamic_cast<rtf::RichTextBox*>(child->FindControl("Text1"));
    // The browser is taken from the window in slot giMDI, while the text box above comes from the
    // active window. When the two differ, the report shows values from both, which is how a slot
    // out of step can be noticed. A slot without a window leaves wb null, and its lines come out
    // empty.
    web::WebBrowser* wb = c.MDI && c.MDI(mdi) ? dynamic_cast<web::WebBrowser*>(c.MDI(mdi)->FindControl("WebBrowser1"))
                                               : nullptr;
    std::vector<std::string> lines = {
        " Active child tag:  " + read([&] { return vb::ToText(child->Tag()); }),
        "                giMDI:  " + std::to_string(mdi),
        "         giPrevMDI:  " + std::to_string(c.giPrevMDI ? *c.giPrevMDI : 0),
        "        rst!DocNum:  " + read([] { return vb::ToText(Rst().Fields("DocNum").Value()); }),
        "         Text1.Tag:  " + read([&] { return text ? vb::ToText(text->Tag()) : std::string(); }),
        "             rst!Title:  " + read([] { return vb::ToText(Rst().Fields("Title").Value()); }),
        "        fState Icon:  " + read([&] { return c.Icon ? c.Icon(mdi) : std::string(); }),
        "       LocationURL:  " + read([&] { return wb ? wb->LocationURL() : std::string(); }),
        "fState(giMDI).BF:  " + read([&] { return c.BF ? c.BF(mdi) : std::string(); }),
        "      Len(Text1): " + read([&] { return text ? std::to_string(vb::Len(text->Text())) : std::string(); }),
        " MDI(giMDI).WB1.Busy: " + read([&] { return wb ? tf(wb->Busy()) : std::string(); }),
        " WB1.ReadyState_Complete: " + read([&] { return wb ? tf(wb->ReadyState() == 4) : std::string(); }) +
            "            IsWBBlank: " + read([&] { return tf(IsWBBlank()); }),
        "           IsNavigating: " + tf(IsNavigating) + "             gsLastNav: " + gsLastNav,
        "     gsStatusText: " + gsStatusText,
        "     giChangedMDI: " + read([] {
            return std::to_string(records::Slots().giChangedMDI ? *records::Slots().giChangedMDI : 0);
        }),
        " MDI(giMDI).WB1.Visible: " + read([&] { return wb ? tf(wb->Visible()) : std::string(); }),
        "     Doc Is Set: " + read([&] { return c.DocIsSet ? tf(c.DocIsSet(slot)) : std::string(); }),
        " IsImporting: " + tf(IsImportBusy()),
        "        gURL: " + gUrl,
        "    rst!WebRoot: " + read([] { return vb::ToText(Rst().Fields("WebRoot").Value()); }),
    };
    std::string body;
    // The separator goes in front of each line but the first, so the box has no empty line at its
    // end.
    for (std::size_t i = 0; i < lines.size(); ++i) body += (i ? std::string(1, kCr) : std::string()) + lines[i];
    Skip([&] { app::Box(body, app::vbOKOnly, "    Active Child Properties"); });
}

void Form1Form::Label4_MouseDown(int, int Shift, float, float) {
    if (!DiagnosticsUnlocked(Shift)) return;
    Skip([this] {
        // The analysis tool is the one the settings name; without one,
        // or without the record's folder, nothing is started.
        const std::string tool = AnalysisToolPath();
        // The record's number, as shown in the header, names its folder: 42 gives "/Web/42" under
        // the data path.
        const std::string folder = gsDataPath + "/Web/" + vb::Trim(txtRecNum.Text());
        if (tool.empty() || !FileExist(tool) || !DirExists(folder)) return;
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        // The tool gets no argument and inherits the current folder, which is how it finds the
        // record's files. The current folder belongs to the whole program, so it is changed only
        // for the start and put back right after. If it cannot be changed, the tool is not started
        // in the wrong place.
        std::filesystem::current_path(folder, ec);
        if (ec) return;
        os::StartDetached({tool});
        std::filesystem::current_path(here, ec);
    });
}

void Form1Form::Label5_MouseDown(int, int Shift, float, float) {
    if (!DiagnosticsUnlocked(Shift) || !ActiveForm()) return;
    Skip([] {
        ChildLink& c = mainwin::Children();
        // The state is asked for the active window's slot. An unset DocIsSet reads as not set.
        bool set = c.DocIsSet && c.DocIsSet(ActiveSlot());
        if (!set) {
            app::Box(" Doc is NOT set ", app::vbOKOnly, kTitle);
            return;
        }
        web::WebBrowser* wb = ActiveBrowser();
        // The address is left empty when the active window has no browser.
        app::Box(std::string(" Doc is SET ") + kCr + kCr + (wb ? wb->LocationURL() : std::string()), app::vbOKOnly,
                 kTitle);
    });
}

void Form1Form::Label6_MouseDown(int, int Shift, float, float) {
    if (!DiagnosticsUnlocked(Shift) || !ActiveForm()) return;
    Skip([] {
        // Run before the state is read, so the box tells what SetDoc achieved. The check then goes
        // by giMDI, not by the active slot as in Label5_MouseDown.
        if (Links().SetDoc) Links().SetDoc();
        ChildLink& c = mainwin::Children();
        const int mdi = c.giMDI ? *c.giMDI : 0;
        bool set = c.DocIsSet && c.DocIsSet(mdi);
        web::WebBrowser* wb = ActiveBrowser();
        app::Box(set ? std::string("Just ran SetDoc") + kCr + kCr + "   Doc is SET " + kCr +
                           (wb ? wb->LocationURL() : std::string())
                     : std::string("Just ran SetDoc") + kCr + kCr + " Doc is NOT SET ",
                 app::vbOKOnly, kTitle);
    });
}

void Form1Form::lblSearchTotal_MouseDown(int, int Shift, float, float) {
    if (!DiagnosticsUnlocked(Shift)) return;
    // Each click moves on from 0 to 1, to 2 and back to 0. With any other value text stays null,
    // giDebug is left alone and no box appears. At 1 messages such as picSplitter_MouseDown's come
    // on, while those of picSearchBar_Resize and MDIForm_MouseMove need 2.
    const char* text = nullptr;
    if (giDebug == 0) {
        giDebug = 1;
        text = "Debug Mode 1";
    } else if (giDebug == 1) {
        giDebug = 2;
        text = "Debug Mode 2";
    } else if (giDebug == 2) {
        giDebug = 0;
        text = "Debug Mode 0";
    }
    if (text) Skip([text] { app::Box(text, app::vbOKOnly, kTitle); });
}

}  // namespace mainwin
