// Joins the child windows to the main window when the program has one: the
// hooks of main_hooks.h are answered by Form1's controls and handlers, the
// timers by Form1a's, and the main window learns of the children's slots.
#include "child/mainwin_bridge.h"

#ifdef ENOTRA_CHILD_HAS_MAINWIN

#include "app/globals.h"
#include "child/frmchild.h"
#include "child/guard_timers.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/page_mainwin.h"
#include "child/pageload_complete.h"
#include "child/showchild.h"
#include "child/steps.h"
#include "mainwin/options.h"
#include "mainwin/find_dialog.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/mass_delete.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "mainwin/navigation.h"
#include "platform/ui/picture.h"

namespace child {

namespace {

// Looked up anew at each use rather than kept as a pointer, because the hooks outlive this call
// while the form may come and go. Each hook has to allow for null: getters then answer with an
// empty text or false, setters do nothing.
mainwin::Form1Form* F1() { return mainwin::Form1.IfLoaded(); }

// Runs a routine of the record store or the tools the main window lends.
template <class Fn>
std::function<void()> Lend(Fn get) {
    // Only the getter is captured, and the routine is fetched from the main window's table when
    // the hook is called. A routine put there after ConnectMainWindow has run is therefore still
    // found, and an empty entry makes the call do nothing.
    return [get] {
        auto& f = get(mainwin::Links());
        if (f) f();
    };
}

}  // namespace

// Fills the tables in both directions: first the hooks the children call, then the slots and
// routines the main window calls. Most entries look up their target when called, so the order of
// loading does not matter to them. TestDatabase and the four record-move commands are tested here,
// once, so the main window must have filled those before this runs.
void ConnectMainWindow() {
    MainWindowHooks& m = Main();
    m.GetAddress = [] { return F1() ? F1()->txtAddress.Text() : std::string(); };
    m.SetAddress = [](const std::string& s) {
        if (F1()) F1()->ShowAddress(s);
    };
    // The form test comes first and ends the expression, so without Form1 the answer is false:
    // nobody is typing and a loaded page may take the focus.
    m.AddressTyped = [] { return F1() && F1()->AddressTyped(); };
    m.GetTitle = [] { return F1() ? F1()->txtTitle.Text() : std::string(); };
    m.SetTitle = [](const std::string& s) {
        if (F1()) F1()->txtTitle.Text(s);
    };
    m.GetSourceUrl = [] { return F1() ? F1()->txtURL.Text() : std::string(); };
    m.SetSize = [](const std::string& s) {
        if (F1()) F1()->txtSize.Text(s);
    };
    m.SetStatusLight = [](const std::string& file) {
        if (!F1()) return;
        // The path is joined without a separator, so either gsAppPath ends with one or the file
        // name begins with one. The path is read when the light changes, not when the hook is set.
        Step([&] { F1()->Picture1.Picture(ui::LoadPicture(gsAppPath + file)); });
    };
    m.SetStatusLabel = [](const std::string& s) {
        if (F1()) F1()->lblImportStatus.Caption(s);
    };
    m.ShowDropPad = [](bool v) {
        if (F1()) F1()->rtbDropPad.Visible(v);
    };
    m.EnableBack = [](bool v) {
        if (F1()) F1()->cmdBackWB.Enabled(v);
    };
    m.EnableForward = [](bool v) {
        if (F1()) F1()->cmdForwardWB.Enabled(v);
    };
    m.EnableToolbarButton = [](int i, bool v) {
        if (F1()) Step([&] { F1()->Toolbar1.Buttons(vb::Variant(i)).Enabled(v); });
    };
    // The return type is spelled out because the body returns both nullptr and a picture, from
    // which the compiler could not deduce one common type.
    m.ChildIcon = [](int i) -> ui::PicturePtr {
        if (!F1()) return nullptr;
        // Whatever the image lookup throws, such as for an index the list does not hold, ends as a
        // null picture, so callers must allow for null even while Form1 is loaded.
        try {
            return F1()->ChildImageList.ListImages(vb::Variant(i)).Picture;
        } catch (...) {
            app::PassOver();
            return nullptr;
        }
    };
    // Compares object addresses: true only when the focused control is this very Picture1, not
    // merely a picture box. The form test in front keeps a null form from being dereferenced.
    m.FocusOnStatusLight = [] { return F1() && ui::FocusedControl() == &F1()->Picture1; };
    // The status bar's first panel: the link under the pointer, which the
    // page's mouse-down reads back.
    m.StatusPanelText = [] {
        // Declared outside the step so that the text can be returned after it; without Form1 it
        // stays empty.
        std::string t;
        if (F1()) Step([&] { t = F1()->StatusBar1.Panels(vb::Variant(1)).Text(); });
        return t;
    };
    m.SetStatusPanelText = [](const std::string& t) {
        if (F1()) Step([&] { F1()->StatusBar1.Panels(vb::Variant(1)).Text(t); });
    };
    m.ClearStatusPanelPicture = [] {
        if (F1()) Step([] { F1()->StatusBar1.Panels(vb::Variant(1)).Picture(nullptr); });
    };
    m.ArmTimer = [](const std::string& name, long ms) {
        auto* form = mainwin::Form1a.IfLoaded();
        // Three cases end in null here: Form1a is not loaded, it yields no control of that name,
        // or the control is not a timer. In each of them the guard timers take the job with the
        // same name and interval, so a request is passed on and not dropped.
        auto* t = form ? dynamic_cast<ui::Timer*>(form->FindControl(name)) : nullptr;
        if (!t) return GuardTimers().Arm(name, ms);
        // The interval is set before the timer is switched on, so that it starts counting with the
        // new value and not with one left from an earlier use.
        t->Interval(ms);
        t->Enabled(true);
    };
    m.BulkJob = [] { return gfBulkJob; };
    // The getters here return "auto&" on purpose: plain "auto" would hand back a copy of the
    // routine, and the non-const reference in Lend could not bind to it.
    m.SaveChanges = Lend([](mainwin::Hooks& h) -> auto& { return h.SaveChanges; });
    m.ShowKeys = Lend([](mainwin::Hooks& h) -> auto& { return h.ShowKeys; });
    m.DisableFields = Lend([](mainwin::Hooks& h) -> auto& { return h.DisableFields; });
    // The current child's page document is hooked for its events.
    m.SetDoc = [] {
        if (auto* f = F1()) f->SetDoc();
    };
    m.ShowNotes = Lend([](mainwin::Hooks& h) -> auto& { return h.ShowNotes; });
    // Tested at each call, unlike TestDatabase below, so a CloseDB filled in later still works.
    m.CloseDB = [] {
        if (mainwin::Database().CloseDB) mainwin::Database().CloseDB();
    };
    m.EndProgram = [] { mainwin::EndNow(); };
    // Copied as it stands now. When it is empty the child's hook is left alone, and a routine the
    // main window sets or replaces later is not seen here.
    if (mainwin::Database().TestDatabase) m.TestDatabase = mainwin::Database().TestDatabase;
    // The main window answers with a text that is empty when nothing is missing, so a non-empty
    // one greys the item.
    m.ItemGreyed = [](const std::string& item) { return !mainwin::OnlinePageMissing(item).empty(); };
    // Takes a pointer to a member of the main window's table. A command that is empty now leaves
    // the child's hook unset, which is how a missing command can be told from one that does
    // nothing. A command that is present is called through the table each time, so a later
    // replacement takes effect, but the entry must stay filled.
    auto lendCommand = [](std::function<void()> mainwin::Hooks::*cmd, std::function<void()>& mine) {
        if (mainwin::Links().*cmd) mine = [cmd] { (mainwin::Links().*cmd)(); };
    };
    lendCommand(&mainwin::Hooks::cmdFirstRec, m.cmdFirstRec);
    lendCommand(&mainwin::Hooks::cmdPrevRec, m.cmdPrevRec);
    lendCommand(&mainwin::Hooks::cmdNextRec, m.cmdNextRec);
    lendCommand(&mainwin::Hooks::cmdLastRec, m.cmdLastRec);
    // Wraps a free function, so this hook is set in every case, whereas the four moves above
    // depend on their table entry.
    m.cmdAddNewRec = [] { mainwin::cmdAddNewRec(); };
    nav::Hook().NavToRecord = [](const std::string& text) { mainwin::NavToRecord(text); };
    // The record items of the child's Edit menu.
    m.Commands["mnuEditAddRecord_Click"] = [] { mainwin::mnuEditAddRecord_Click(); };
    // These record items are free functions of the main window's code and not members of Form1, so
    // they are set one by one instead of through the table below.
    m.Commands["mnuEditDeleteRecord_Click"] = [] { mainwin::mnuEditDeleteRecord_Click(); };
    m.Commands["mnuEditGoto_Click"] = [] { mainwin::mnuEditGoto_Click(); };
    m.Commands["mnuEditDeleteMultiple_Click"] = [] { mainwin::mnuEditDeleteMultiple_Click(); };

    // The main window's menu handlers the child's items forward to.
    using H = void (mainwin::Form1Form::*)();
    // Each row pairs the name a command is asked for with the Form1 member that runs it. The name
    // is the map's key and must match letter for letter. To add a row, the member must take no
    // arguments and return nothing, as H demands.
    const std::pair<const char*, H> handlers[] = {
        {"mnuFileBackupDatabase_Click", &mainwin::Form1Form::mnuFileBackupDatabase_Click},
        {"mnuFileSave_Click", &mainwin::Form1Form::mnuFileSave_Click},
        {"mnuFileSaveAs_Click", &mainwin::Form1Form::mnuFileSaveAs_Click},
        {"mnuFileMultipleSaveAs_Click", &mainwin::Form1Form::mnuFileMultipleSaveAs_Click},
        {"mnuFilePrintPreview_Click", &mainwin::Form1Form::mnuFilePrintPreview_Click},
        {"mnuFilePageSetup_Click", &mainwin::Form1Form::mnuFilePageSetup_Click},
        {"mnuFileCompactDB_Click", &mainwin::Form1Form::mnuFileCompactDB_Click},
        {"mnuFileRepairDB_Click", &mainwin::Form1Form::mnuFileRepairDB_Click},
        {"mnuFileExit_Click", &mainwin::Form1Form::mnuFileExit_Click},
        {"mnuSearchSearchAll_Click", &mainwin::Form1Form::mnuSearchSearchAll_Click},
        {"mnuOptionsPreferences_Click", &mainwin::Form1Form::mnuOptionsPreferences_Click},
        {"mnuOptionsWizard_Click", &mainwin::Form1Form::mnuOptionsWizard_Click},
        {"mnuOptionsFavorites_Click", &mainwin::Form1Form::mnuOptionsFavorites_Click},
        {"mnuOptionsPopups_Click", &mainwin::Form1Form::mnuOptionsPopups_Click},
        {"mnuToolsAddImage_Click", &mainwin::Form1Form::mnuToolsAddImage_Click},
        {"mnuToolsEmail_Click", &mainwin::Form1Form::mnuToolsEmail_Click},
        {"mnuToolsFilter_Click", &mainwin::Form1Form::mnuToolsFilter_Click},
        {"mnuToolsMaxWorkspace_Click", &mainwin::Form1Form::mnuToolsMaxWorkspace_Click},
        {"mnuHelpContents_Click", &mainwin::Form1Form::mnuHelpContents_Click},
        {"mnuHelpFlash_Click", &mainwin::Form1Form::mnuHelpFlash_Click},
        {"mnuHelpTips_Click", &mainwin::Form1Form::mnuHelpTips_Click},
        {"mnuHelpShorcutKeys_Click", &mainwin::Form1Form::mnuHelpShorcutKeys_Click},
        {"mnuHelpSupport_Click", &mainwin::Form1Form::mnuHelpSupport_Click},
        {"mnuHelpEmail_Click", &mainwin::Form1Form::mnuHelpEmail_Click},
        {"mnuHelpUpdate_Click", &mainwin::Form1Form::mnuHelpUpdate_Click},
        {"mnuHelpUninstall_Click", &mainwin::Form1Form::mnuHelpUninstall_Click},
        {"mnuHelpRepair_Click", &mainwin::Form1Form::mnuHelpRepair_Click},
        {"mnuHelpAbout_Click", &mainwin::Form1Form::mnuHelpAbout_Click},
        // The word processor's Edit, Tools, Format, popup and page commands.
        {"mnuEditUndo_Click", &mainwin::Form1Form::mnuEditUndo_Click},
        {"mnuRtbUndo_Click", &mainwin::Form1Form::mnuRtbUndo_Click},
        {"mnuEditCut_Click", &mainwin::Form1Form::mnuEditCut_Click},
        {"mnuEditCopy_Click", &mainwin::Form1Form::mnuEditCopy_Click},
        {"mnuEditPaste_Click", &mainwin::Form1Form::mnuEditPaste_Click},
        {"mnuEditPasteTable_Click", &mainwin::Form1Form::mnuEditPasteTable_Click},
        {"mnuSelectAll_Click", &mainwin::Form1Form::mnuSelectAll_Click},
        {"mnuToolsPlainText_Click", &mainwin::Form1Form::mnuToolsPlainText_Click},
        {"mnuToolsNoRichText_Click", &mainwin::Form1Form::mnuToolsNoRichText_Click},
        {"mnuFormatBold_Click", &mainwin::Form1Form::mnuFormatBold_Click},
        {"mnuFormatItalic_Click", &mainwin::Form1Form::mnuFormatItalic_Click},
        {"mnuFormatUnderline_Click", &mainwin::Form1Form::mnuFormatUnderline_Click},
        {"mnuRTBBold_Click", &mainwin::Form1Form::mnuRTBBold_Click},
        {"mnuRTBItalic_Click", &mainwin::Form1Form::mnuRTBItalic_Click},
        {"mnuRTBUnderline_Click", &mainwin::Form1Form::mnuRTBUnderline_Click},
        {"mnuRTBFontsize_Click", &mainwin::Form1Form::mnuRTBFontsize_Click},
        {"mnuFormatFont_Click", &mainwin::Form1Form::mnuFormatFont_Click},
        {"mnuRtbChangeFont_Click", &mainwin::Form1Form::mnuRtbChangeFont_Click},
        {"mnuFormatBullets_Click", &mainwin::Form1Form::mnuFormatBullets_Click},
        {"mnuFormatLeft_Click", &mainwin::Form1Form::mnuFormatLeft_Click},
        {"mnuFormatCenter_Click", &mainwin::Form1Form::mnuFormatCenter_Click},
        {"mnuFormatRight_Click", &mainwin::Form1Form::mnuFormatRight_Click},
        {"mnuFormatMargin1_Click", &mainwin::Form1Form::mnuFormatMargin1_Click},
        {"mnuFormatMargin5_Click", &mainwin::Form1Form::mnuFormatMargin5_Click},
        {"mnuFormatMargin0_Click", &mainwin::Form1Form::mnuFormatMargin0_Click},
        {"YellowHighlight_Click", &mainwin::Form1Form::YellowHighlight_Click},
        {"BlueHighlight_Click", &mainwin::Form1Form::BlueHighlight_Click},
        {"RemoveHighlight_Click", &mainwin::Form1Form::RemoveHighlight_Click},
        {"cmdRefreshWB_Click", &mainwin::Form1Form::cmdRefreshWB_Click},
        {"mnuFileAddressBar_Click", &mainwin::Form1Form::mnuFileAddressBar_Click},
        {"Dropdown", &mainwin::Form1Form::Dropdown},
        {"txtAddress_Enter", &mainwin::Form1Form::txtAddress_Enter},
    };
    // The member pointer is copied into each lambda, since the array is local and gone once this
    // function returns. An entry already in the map under the same name is replaced.
    for (const auto& [name, h] : handlers)
        m.Commands[name] = [h] {
            // Without a loaded Form1 the command does nothing. The inner parentheses are needed
            // because a call binds tighter than "->*".
            if (auto* f = F1()) (f->*h)();
        };

    // What the main window reads of the children.
    mainwin::ChildLink& c = mainwin::Children();
    // The main window gets the addresses of the two slot numbers, so a change on either side is
    // seen at once by the other. Both are globals that last as long as the program, so the
    // pointers stay good.
    c.giMDI = &giMDI;
    c.giPrevMDI = &giPrevMDI;
    // Guards the hooks below from the error 9 that MDI and fState raise outside their bounds. With
    // an upper bound of 3, slots 1 to 3 pass while 0 and 4 do not. Before the first slot exists
    // the bound is -1 and no number passes.
    auto valid = [](int i) { return i >= 1 && i <= UBoundMDI(); };
    // Null has two meanings here: a number out of range, or a slot that has no window yet.
    c.MDI = [valid](int i) -> ui::Form* { return valid(i) ? MDI(i) : nullptr; };
    // A number out of range counts as closed, so the main window can ask about 0 or a stale number
    // without checking it first.
    c.Closed = [valid](int i) { return !valid(i) || fState(i).Deleted; };
    c.SetClosed = [valid](int i, bool v) {
        if (valid(i)) fState(i).Deleted = v;
    };
    c.Icon = [valid](int i) { return valid(i) ? fState(i).Icon : std::string(); };
    c.BF = [valid](int i) { return valid(i) ? fState(i).BF : std::string(); };
    c.SetBF = [valid](int i, const std::string& bf) {
        if (valid(i)) fState(i).BF = bf;
    };
    c.InPageNav = [valid](int i) { return valid(i) && fState(i).AnchorNav; };
    c.ChildNum = [valid](int i) { return valid(i) ? static_cast<long>(fState(i).ChildNum) : 0L; };
    c.DocIsSet = [valid](int i) { return valid(i) && MDI(i) && MDI(i)->Doc != nullptr; };
    c.CloseBlankChildren = [] { CloseBlankChildren(); };
    c.ReleaseArrays = [] { ReleaseChildArrays(); };
    c.HookDocument = [valid](int i) {
        // Stores the document the browser holds at this moment. DocIsSet above tests this same
        // field, so it can turn true only once a document has been stored. After the browser
        // changes its document this has to be called again.
        if (valid(i) && MDI(i)) MDI(i)->Doc = MDI(i)->WebBrowser1.Document();
    };
    // Given out by value, unlike giMDI and giPrevMDI, so the main window can read this number but
    // not change it through the link.
    c.LastBrowser = [] { return static_cast<int>(giLastBrowser); };
    c.ReuseFirstBrowser = [](const std::string& target) { ReuseFirstBrowser(target); };
    c.DocComplete_Alt = [](const std::string& url) { nav::DocComplete_Alt(url); };
    // The page mouse-down's repair waits two seconds before its first look.
    m.Commands["FixDisplayProblem"] = [] {
        if (auto* f = F1()) f->FixDisplayProblem(2000);
    };
    mainwin::Hooks& l = mainwin::Links();
    l.IsActiveDBform = [] { return IsActiveDBform(); };
    l.ReportChildForms = [] { ReportChildForms(); };
    // Only the first two arguments are passed on. The two remaining numbers are ignored, and the
    // third argument of the child's routine is fixed at false.
    l.MaximizeBrowser = [](bool workspace, int a, int, int) { MaximizeBrowser(workspace, a, false); };
    // Find Text runs the main window's finder as its own menu does.
    m.Commands["mnuSearchFindText_Click"] = [] {
        // The finder routine is looked up when the command runs, so it may be filled in after this
        // point; until then the command does nothing.
        if (mainwin::Links().FindText) mainwin::Links().FindText();
    };
    // F3 in a child: Find Next while the finder is open.
    m.FindNext = [] {
        if (mainwin::frmFind.IsLoaded()) mainwin::frmFind->cmdFindNext_Click();
    };
    ConnectPageKeys();
}

}  // namespace child

#else

namespace child {
void ConnectMainWindow() {}  // no main window in this build: the hooks stay empty
}  // namespace child

#endif
