// The child's menu bar: its items, their enabling, and the commands reaching
// the main window's routines.
#include <stdexcept>

#include "app/capture_state.h"
#include "fixture.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"

namespace childtest {
namespace {

using namespace child;

// Each test starts with two records and a child open on the second, the one with a saved page.
class Menus : public ChildTest {
protected:
    void SetUp() override {
        ChildTest::SetUp();
        // The commands are registered before the child opens. Routines left out of this list are
        // missing from the main window on purpose: the forwarding test expects the items that need
        // them to be disabled.
        for (const char* name : {"mnuFileSave_Click", "mnuFileSaveAs_Click", "mnuEditCut_Click", "mnuEditCopy_Click",
                                 "mnuEditPaste_Click", "mnuEditPasteTable_Click", "mnuFilePrintPreview_Click",
                                 "mnuFilePageSetup_Click", "mnuHelpShorcutKeys_Click", "mnuEditUndo_Click"})
            child::Main().Commands[name] = [this, name] { commandsRun.push_back(name); };
        // Raises an error for the test that checks a failing routine does not disturb the child.
        child::Main().Commands["mnuHelpAbout_Click"] = [] { throw vb::Error(91); };
        AddRecords({{1, "One", vb::Variant::Null(), "one"}, {2, "Two", vb::Variant("p.htm"), "two"}});
        c = &OpenRecord(2);
    }
    ui::Menu& M(const std::string& name) {
        ui::Menu* m = c->Item(name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }
    // Stays on the child opened by SetUp, even when a test opens another one and giMDI moves on.
    frmChildForm* c = nullptr;
};

TEST_F(Menus, ItemsCarryTheirCaptionsShortcutsAndKeyTexts) {
    // Text after the tab belongs to the caption only, so such rows expect an empty shortcut. The
    // word processor key shows both forms: mnuEditAddRecord merely displays Ctrl+W, while
    // mnuNewOpenNew holds it. Blanks count too, as in the one that ends the Undo caption.
    struct Row {
        const char* item;
        const char* caption;  // after the load's key texts
        const char* shortcut;
    } rows[] = {
        {"mnuFileBackupDatabase", "&Back Up Database", "Ctrl+K"},
        {"mnuFileSave", "&Save", "Ctrl+S"},
        {"mnuFileExit", "E&xit\tAlt+F4", ""},
        {"mnuEditUndo", "&Undo\tCtrl+Z ", ""},
        {"mnuEditAddRecord", "New &Word Processor Record\tCtrl+W", ""},
        {"mnuSearchFindText", "&Find Text in Current Record", "Ctrl+F"},
        {"mnuSearchFindNext", "Find &Next (Word Processor)", "F3"},
        {"mnuToolsMaxWorkspace", "&Maximize Workspace", "F11"},
        {"mnuNewOpenNew", "&Word Processor", "Ctrl+W"},
        {"mnuNewOpenWeb", "&Online Web Browser", "Ctrl+L"},
        {"mnuHelpContents", "&Contents", "F1"},
        {"mnuBrowserCancel", "C&ancel\tEsc", ""},
        {"mnuRtbUndo", "U&ndo\tCtrl+Z", ""},
        {"mnuRtbChangeFont", "Change &Font and Color\tCtrl+Q", ""},
        {"mnuHelpAbout", "&About eNotra Scrivlet", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        EXPECT_EQ(M(r.item).Caption(), r.caption);
        EXPECT_EQ(M(r.item).Shortcut(), r.shortcut);
    }
    for (const char* hidden : {"mnuFileDropDown", "mnuFileRefresh", "mnuFileAddressBar", "mnuBrowser", "mnuRtbPopup"})
        EXPECT_FALSE(M(hidden).Visible()) << hidden;
    // Hiding the item does not take its key away.
    EXPECT_EQ(M("mnuFileRefresh").Shortcut(), "F5");
    const char* arrange[] = {"&Cascade", "Tile &Horizontally", "Tile &Vertically", "&Arrange Icons"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c->Item("mnuWindowArrange", i)->Caption(), arrange[i]);
    EXPECT_TRUE(M("mnuWindow").WindowList());
    // Nine menus on the bar and the two popups.
    EXPECT_EQ(c->Menus().size(), 11u);
}

// Many items map to their own name plus _Click, but the ones checked here differ. An empty result
// means that nothing is forwarded and the child does the work itself, as it does for a new word
// processor record.
TEST_F(Menus, ItemsForwardToTheMainWindowRoutineOfTheirName) {
    EXPECT_EQ(c->ForwardsTo("mnuHelpShortcut"), "mnuHelpShorcutKeys_Click");
    EXPECT_EQ(c->ForwardsTo("mnuRtbCut"), "mnuEditCut_Click");
    EXPECT_EQ(c->ForwardsTo("mnuRtbSelectAll"), "mnuSelectAll_Click");
    EXPECT_EQ(c->ForwardsTo("mnuFileRefresh"), "cmdRefreshWB_Click");
    EXPECT_EQ(c->ForwardsTo("mnuFileDropDown"), "Dropdown");
    EXPECT_EQ(c->ForwardsTo("mnuNewOpenNew"), "");
    ChooseMenu(M("mnuFileSaveAs"));
    // The target's spelling must match the key registered in SetUp letter for letter, since
    // commands are looked up by that text.
    ChooseMenu(M("mnuHelpShortcut"));
    EXPECT_EQ(commandsRun, (std::vector<std::string>{"mnuFileSaveAs_Click", "mnuHelpShorcutKeys_Click"}));
    // An error coming back from the main window's routine is dropped.
    EXPECT_EQ(harness::RaisedError([&] { ChooseMenu(M("mnuHelpAbout")); }), 0);
    // A routine the main window does not have: the item is there, disabled.
    EXPECT_FALSE(M("mnuFileCompactDB").Enabled());
    EXPECT_FALSE(M("mnuToolsTestDB").Enabled());
    EXPECT_TRUE(M("mnuFileSaveAs").Enabled());
    // The shortcut of an item reaches the routine too, while the item is
    // enabled: the last opening of its menu found edits pending.
    EXPECT_FALSE(M("mnuFileSave").Enabled());
    Edit("x");
    // Save is re-evaluated when its menu opens. Without this step it would still be disabled from
    // before the edit, and Ctrl+S would not reach the routine.
    ChooseMenu(M("mnuFile"));
    EXPECT_TRUE(frame->TryShortcut('S', ui::vbCtrlMask));
    EXPECT_EQ(commandsRun.back(), "mnuFileSave_Click");
}

// Save depends on pending edits, while the preview and page set-up items depend on the record
// having a main file. The states are refreshed only by opening the menu, hence the repeated
// ChooseMenu calls.
TEST_F(Menus, FileMenuFollowsPendingEditsAndTheSavedPage) {
    ChooseMenu(M("mnuFile"));
    EXPECT_FALSE(M("mnuFileSave").Enabled());
    EXPECT_TRUE(M("mnuFilePrintPreview").Enabled());
    Edit("x");
    records[1].WebRoot = vb::Variant(" ");  // a single blank is no main file
    ChooseMenu(M("mnuFile"));
    EXPECT_TRUE(M("mnuFileSave").Enabled());
    EXPECT_FALSE(M("mnuFilePrintPreview").Enabled());
    EXPECT_FALSE(M("mnuFilePageSetup").Enabled());
    // During a capture of any kind the menu keeps its states.
    gfRecChanged = false;
    // With no edits pending, an ordinary opening would disable Save, so finding it still enabled
    // proves that the update was skipped. Each flag is raised alone, to show that either one is
    // enough.
    for (bool* flag : {&gfWebImport, &gfSaveWebPage}) {
        *flag = true;
        ChooseMenu(M("mnuFile"));
        *flag = false;
        EXPECT_TRUE(M("mnuFileSave").Enabled());
    }
}

TEST_F(Menus, EditMenuFollowsTheFocusedControlAndTheClipboard) {
    // A control has to be visible before it can take the focus.
    c->Text1.Visible(true);
    c->Text1.Text("some text");
    c->Text1.SetFocus();
    c->Text1.SelStart(0);
    // Selects the first four characters, "some". Copy and Cut need a selection, Paste needs text
    // on the clipboard, and the second half of the test takes both away.
    c->Text1.SelLength(4);
    ui::Clipboard().SetText("pasteable");
    ChooseMenu(M("mnuEdit"));
    EXPECT_TRUE(M("mnuEditCopy").Enabled());
    EXPECT_TRUE(M("mnuEditCut").Enabled());
    EXPECT_TRUE(M("mnuEditPaste").Enabled());
    c->Text1.SelLength(0);
    ui::Clipboard().Clear();
    ChooseMenu(M("mnuEdit"));
    EXPECT_FALSE(M("mnuEditCopy").Enabled());
    EXPECT_FALSE(M("mnuEditCut").Enabled());
    EXPECT_FALSE(M("mnuEditPaste").Enabled());
    EXPECT_FALSE(M("mnuEditPasteTable").Enabled());
}

// A Null preference must count as unchecked, just like False, and must not raise an error when the
// menu opens.
TEST_F(Menus, OptionsChecksOnlyWhatReadsTrue) {
    prefs["Pref31"] = vb::Variant(true);
    prefs["Pref24"] = vb::Variant::Null();
    prefs["Pref02"] = vb::Variant(false);
    ChooseMenu(M("mnuOptions"));
    EXPECT_TRUE(M("mnuOptionsWizard").Checked());
    EXPECT_FALSE(M("mnuOptionsFavorites").Checked());
    EXPECT_FALSE(M("mnuOptionsPopups").Checked());
}

TEST_F(Menus, NewRecordCommandsStopAtTheEndsWithTheirMessages) {
    GoTo(1);
    AnswerMsgBox(app::vbOK, "You're on the first record.");
    c->mnuNewOpenPrev_Click();
    EXPECT_FALSE(gfDBNav);
    // From -1 the fixture's own next-record hook would compute row 0, which is below the size of
    // 2, and would move without complaint. The refusal therefore has to come from the child's
    // command.
    current = -1;  // the recordset at its end
    // The two trailing blanks tell this message from the fixture's, which has none.
    AnswerMsgBox(app::vbOK, "You're on the last record.  ");
    c->mnuNewOpenNext_Click();
    EXPECT_EQ(Boxes().back().prompt, "You're on the last record.  ");
    // Neither refused command opened another child.
    EXPECT_EQ(UBoundMDI(), 1);
}

TEST_F(Menus, PageCopyBlocksThePageMenuForFiveSeconds) {
    c->mnuBrowserCopy_Click();
    EXPECT_TRUE(toolbar[9]);
    EXPECT_TRUE(gbPageMenuBlocked);
    // Stops 100 ms short of the five seconds; the next 200 ms carry the clock to 5100, just past
    // them.
    RunFor(4900);
    EXPECT_TRUE(gbPageMenuBlocked);
    RunFor(200);
    EXPECT_FALSE(gbPageMenuBlocked);
}

TEST_F(Menus, NewWordProcessorOpensABlankRecordInANewChild) {
    // SetUp has only just opened a child, so its guards must run out before the menu can open
    // another.
    Settle();
    ChooseMenu(M("mnuNewOpenNew"));
    EXPECT_EQ(UBoundMDI(), 2);
    // The added record has a Null main file, which makes it a word processor child. Its number
    // follows the last one, 2, and so gives the title "Record #3".
    EXPECT_EQ(fState(giMDI).Icon, "rtb");
    EXPECT_EQ(MDI(giMDI)->Caption(), "Record #3");
    EXPECT_EQ(records.back().Title, "Record #3");
    // The navigation flag outlasts the command and is dropped by a timer, which has fired once
    // 2100 ms have passed.
    EXPECT_TRUE(gfDBNav);
    RunFor(2100);
    EXPECT_FALSE(gfDBNav);
}

// Menus are compared by address: both children have an item called mnuFile, and only the pointer
// tells whose bar the frame is showing.
TEST_F(Menus, TheFrameShowsTheActiveChildsMenuBar) {
    frmChildForm& other = OpenRecord(1);
    ASSERT_FALSE(frame->MenuBar().empty());
    EXPECT_EQ(frame->MenuBar().front(), other.Item("mnuFile"));
    c->UserActivate();
    EXPECT_EQ(frame->MenuBar().front(), c->Item("mnuFile"));
    // Its Window menu lists the open children.
    EXPECT_EQ(frame->Children().size(), 2u);
}

}  // namespace
}  // namespace childtest
