/*
 * Answers whether a menu command or toolbar button of the main window has a routine to run. A
 * static table maps handler names to small tests; CommandBuilt finds the name and runs its test at
 * that moment, so the answer changes as soon as a hook is filled. The tests read the shared
 * objects behind Links(), Database() and app::Startup() and keep no result of their own.
 * ButtonBuilt switches on the position and reads the same kind of hook, or falls to a fixed answer
 * for the main window's own buttons.
 */
#include "mainwin/commands_built.h"

#include <functional>
#include <map>

#include "app/startup.h"
#include "mainwin/links.h"
#include "mainwin/options.h"

namespace mainwin {

namespace {

using Test = std::function<bool()>;

// Wraps a getter whose result converts to bool, true when the routine is set. The getter runs at
// each test, not when the table is made, so a hook filled later still counts.
template <class Get>
Test Filled(Get get) {
    return [get] { return static_cast<bool>(get()); };
}
// Takes a pointer to a member, so one line names the hook without a lambda. It fits members of
// type std::function<void()>; a hook with another signature does not convert to this parameter and
// goes through Filled.
Test Hook(std::function<void()> Hooks::*member) {
    return [member] { return static_cast<bool>(Links().*member); };
}

// Both constants are copied into the table on its first use, so Handlers() must first run after
// the globals here are initialised.
const Test kOwn = [] { return true; };   // the main window's own code
// A command with this test is still known to IsCommand, while CommandBuilt answers false for it.
const Test kNone = [] { return false; };  // no routine anywhere yet

// Built on the first call and kept for the life of the program. Names match exactly, letter case
// and odd spellings included, so a key has to equal the handler name the callers pass.
const std::map<std::string, Test>& Handlers() {
    static const std::map<std::string, Test> table = {
        {"mnuFileBackupDatabase_Click", Filled([] { return Database().BackupDB; })},
        {"mnuFileSave_Click", Hook(&Hooks::SaveChanges)},
        {"mnuFileSaveAs_Click", kOwn},
        {"mnuFileMultipleSaveAs_Click", Hook(&Hooks::MultipleSaveAs)},
        {"mnuFilePrint_Click", Hook(&Hooks::PrintDocument)},
        {"mnuFilePrintPreview_Click", kOwn},
        {"mnuFilePageSetup_Click", kOwn},
        {"mnuFileAddressBar_Click", kOwn},
        {"mnuFileDropDown_Click", kOwn},  // its key only
        {"mnuFileExit_Click", kOwn},
        {"mnuFileCompactDB_Click", Filled([] { return Database().CompactDB2; })},
        {"mnuFileRepairDB_Click", Filled([] { return Database().RepairDatabase; })},
        // The Edit menu's clipboard commands act on the focused control.
        {"mnuEditUndo_Click", kOwn},
        {"mnuEditCut_Click", kOwn},
        {"mnuEditCopy_Click", kOwn},
        {"mnuEditPaste_Click", kOwn},
        // The record commands: a new word-processor record, deleting the
        // current one, going to one by its number.
        {"mnuEditAddRecord_Click", kOwn},
        {"mnuEditDeleteRecord_Click", kOwn},
        {"mnuEditGoto_Click", kOwn},
        {"mnuSearchFindText_Click", Hook(&Hooks::FindText)},
        {"mnuSearchSearchAll_Click", Hook(&Hooks::ShowSearchTools)},
        {"mnuEditDeleteMultiple_Click", kOwn},
        // Open New Window with: the child-window manager opens them.
        {"mnuNewOpenNew_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuNewOpenWeb_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuNewOpenFirst_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuNewOpenPrev_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuNewOpenNext_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuNewOpenLast_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuWindowArrange_Click", kOwn},
        // The import popup: the capture commands, and its Cancel, which
        // presses Esc for the capture that runs.
        {"SaveWebPageWB_Click", Hook(&Hooks::SaveWebPageWB)},
        {"SavePageLinksWB_Click", Hook(&Hooks::SavePageLinksWB)},
        {"SaveAllTextWB_Click", Hook(&Hooks::SaveAllTextWB)},
        {"SaveSelectedWB_Click", Hook(&Hooks::SaveSelectedWB)},
        {"AddSelectionToCurrentWB_Click", Hook(&Hooks::AddSelectionToCurrentWB)},
        {"AddCopiedToCurrentWB_Click", Hook(&Hooks::AddCopiedToCurrentWB)},
        {"mnuImportCancel_Click", kOwn},
        // The live browser's Cancel belongs to the captures.
        {"mnuBrowserCancel_Click", kNone},
        {"mnuOptionsPreferences_Click", Hook(&Hooks::ShowPrefs)},
        {"mnuOptionsWizard_Click", kOwn},
        {"mnuOptionsFavorites_Click", kOwn},
        {"mnuOptionsPopups_Click", kOwn},
        {"mnuToolsAddImage_Click", Hook(&Hooks::ShowImageViewer)},
        {"mnuToolsDropTarget_Click", Hook(&Hooks::mnuToolsDropTarget)},
        {"mnuToolsEmail_Click", Hook(&Hooks::ShowEmail)},
        {"mnuToolsFilter_Click", Hook(&Hooks::ShowEmailFilter)},
        {"mnuToolsMaxWorkspace_Click", Filled([] { return Links().MaximizeBrowser; })},
        {"mnuToolsTestDB_Click", Filled([] { return Database().TestDatabase; })},
        {"mnuHelpContents_Click", Hook(&Hooks::ShowHelpContents)},
        {"mnuHelpFlash_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuHelpBestResults_Click", Hook(&Hooks::ShowNotes)},
        {"mnuHelpTips_Click", Hook(&Hooks::ShowTips)},
        {"mnuHelpShorcutKeys_Click", Hook(&Hooks::ShowShortcut)},
        {"mnuHelpSupport_Click", Filled([] { return app::Startup().ShowNewChild; })},
        {"mnuHelpEmail_Click", Hook(&Hooks::EmailSupport)},
        {"mnuHelpUpdate_Click", kOwn},
        {"mnuHelpUninstall_Click", kOwn},
        {"mnuHelpRepair_Click", kOwn},
        {"mnuHelpAbout_Click", Hook(&Hooks::ShowAbout)},
    };
    return table;
}

}  // namespace

// Tells an unknown name from a command without a routine: "mnuBrowserCancel_Click" gives true here
// and false in CommandBuilt.
bool IsCommand(const std::string& handler) { return Handlers().count(handler) > 0; }

// The end check must come before the test is run, because an unknown name has no entry to call.
bool CommandBuilt(const std::string& handler) {
    auto it = Handlers().find(handler);
    return it != Handlers().end() && it->second();
}

// ButtonBuilt answers true for these four positions through its default case, so that answer alone
// does not say whether they are enabled at the moment.
bool ButtonFollowsState(int index) { return index == 7 || index == 8 || index == 9 || index == 17; }

// Positions without a case of their own are built when they lie in 1 to 22: 7 gives true, 0 and 23
// give false. Position 15 tests ShowDropPad while the menu command mnuToolsDropTarget_Click tests
// another hook, so the two can differ.
bool ButtonBuilt(int index) {
    const Hooks& h = Links();
    switch (index) {
        case 1: return static_cast<bool>(h.cmdFirstRec);
        case 2: return static_cast<bool>(h.cmdPrevRec);
        case 3: return static_cast<bool>(h.cmdNextRec);
        case 4: return static_cast<bool>(h.cmdLastRec);
        // Asks the table rather than repeating its answer, so the button and the menu command stay
        // in step.
        case 5: return CommandBuilt("mnuEditAddRecord_Click");
        case 6: return static_cast<bool>(h.cmdDel_Rec);
        case 10: return static_cast<bool>(h.PrintDocument);
        case 11: return static_cast<bool>(h.ShowSearchTools);
        case 12: return static_cast<bool>(h.FindText);
        case 13: return static_cast<bool>(h.ShowImageViewer);
        case 14: return static_cast<bool>(h.ShowPrefs);
        case 15: return static_cast<bool>(h.ShowDropPad);
        case 16: return static_cast<bool>(h.ShowEmail);
        case 18: return static_cast<bool>(h.YellowHighlight);
        case 22: return static_cast<bool>(h.FontSizeMenu);
        // Cut, Copy, Paste, Save, Bold, Italic, Underline: the main
        // window's own code.
        default: return index >= 1 && index <= 22;
    }
}

}  // namespace mainwin
