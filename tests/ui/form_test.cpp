// Forms: life, the forms collection, modal show, MDI activation, focus and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/vb/error.h"
#include "support/harness/harness.h"

namespace {

// Checks the life of forms: loading, showing, modal waits, focus, keys, menus, MDI frames and
// caption notices. Events of several forms go into this one list, so a test can check their order
// across forms as well as within one. FormTest empties it before each test, and tests empty it
// again after their setup so that only the step under test is left. KeyForm and MenuForm keep a
// log of their own instead. Time passes only as far as the tests need it, through the harness's
// loop.
std::vector<std::string> gLog;

// A small form that logs its events.
struct LogForm : ui::Form {
    ui::TextBox txtA{this, "txtA"};
    ui::TextBox txtB{this, "txtB"};
    ui::CommandButton cmdOK{this, "cmdOK", nullptr, "&OK"};
    // Handed to Cancel by the two unload handlers below: anything but 0 keeps the form loaded. The
    // two are separate so that a test can stop either stage.
    int cancelQuery = 0, cancelUnload = 0;
    // The name is moved into the base class, so the handlers ask Name() for it. They capture this
    // and so depend on the form staying where it is.
    explicit LogForm(std::string name = "frmLog", bool child = false) : Form(std::move(name), child) {
        // Puts txtA first in the tab order; it takes the focus when the form is shown, which the
        // focus test starts from.
        txtA.TabIndex(0);
        txtB.TabIndex(1);
        cmdOK.TabIndex(2);
        txtA.Text("designed");
        txtA.GotFocus = [this] { gLog.push_back(Name() + ".txtA_GotFocus"); };
        txtA.LostFocus = [this] { gLog.push_back(Name() + ".txtA_LostFocus"); };
        txtB.GotFocus = [this] { gLog.push_back(Name() + ".txtB_GotFocus"); };
        txtB.LostFocus = [this] { gLog.push_back(Name() + ".txtB_LostFocus"); };
    }
    void Form_Load() override { gLog.push_back(Name() + "_Load"); }
    void Form_Activate() override { gLog.push_back(Name() + "_Activate"); }
    // When an MDI frame has an active child, its name is added as it stands at this very moment.
    // That shows whether the frame already names the new child while the old one is told to step
    // back, as in "childB_Deactivate active=childA". With no frame the line is just the name and
    // "_Deactivate".
    void Form_Deactivate() override {
        auto* mdi = ui::TheMDIForm();
        gLog.push_back(Name() + "_Deactivate" +
                       (mdi && mdi->ActiveForm() ? " active=" + mdi->ActiveForm()->Name() : std::string()));
    }
    // The first of two chances to refuse. The tests see mode 0 for a close by the user, 1 for
    // Unload called from code and 4 for a child whose frame is closing.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override {
        gLog.push_back(Name() + "_QueryUnload " + std::to_string(UnloadMode));
        Cancel = cancelQuery;
    }
    // The second chance, reached only when QueryUnload did not cancel.
    void Form_Unload(int& Cancel) override {
        gLog.push_back(Name() + "_Unload");
        Cancel = cancelUnload;
    }
};

class FormTest : public harness::ProgramTest {
protected:
    // The list lives at namespace scope and outlasts a test, so lines from an earlier one must go.
    // The base class sets up first, so anything logged meanwhile goes too.
    void SetUp() override {
        ProgramTest::SetUp();
        gLog.clear();
    }
};

TEST_F(FormTest, LoadWithoutShowThenFormsCollectionInLoadOrderAndLookupIgnoresCase) {
    LogForm a("frmFirst"), b("frmSecond");
    // Loaded in the opposite order to their declaration; otherwise the check on positions could
    // not tell load order from the order of construction.
    b.Load();
    a.Load();
    EXPECT_FALSE(a.Visible());
    auto forms = ui::Forms();
    // Gives a form's place in the collection, or the collection's size when it is not there. The
    // ASSERT below therefore proves that a is present, and b standing before a proves the same for
    // b.
    auto at = [&](ui::Form* f) { return std::find(forms.begin(), forms.end(), f) - forms.begin(); };
    ASSERT_LT(at(&a), static_cast<long>(forms.size()));
    EXPECT_LT(at(&b), at(&a));
    EXPECT_EQ(ui::FindForm("FRMFIRST"), &a);
    EXPECT_EQ(ui::FindForm("frmThird"), nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"frmSecond_Load", "frmFirst_Load"}));
}

TEST_F(FormTest, QueryUnloadAndUnloadCancelKeepTheFormLoaded) {
    LogForm f;
    f.Show();
    f.cancelQuery = 1;
    // Refused at the first stage, so Form_Unload does not run and the log gains a single line.
    EXPECT_FALSE(f.UserClose());
    EXPECT_TRUE(f.Loaded());
    f.cancelQuery = 0;
    f.cancelUnload = 1;
    // Passes QueryUnload this time and is refused by Form_Unload, which adds two lines.
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(f.Loaded());
    f.cancelUnload = 0;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(ui::FindForm("frmLog"), nullptr);
    // Takes the last five lines, leaving out those from Show: one from the refused close, two from
    // the refused unload and two from the one that went through. At least five lines must be there
    // for end() - 5 to be valid.
    std::vector<std::string> tail(gLog.end() - 5, gLog.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"frmLog_QueryUnload 0", "frmLog_QueryUnload 1", "frmLog_Unload",
                                              "frmLog_QueryUnload 1", "frmLog_Unload"}));
}

// Fixes the name, so that the form made behind frmDefault can be built without arguments and is
// known in the log as its own.
struct DefaultForm : LogForm {
    DefaultForm() : LogForm("frmDefault") {}
};
// Lives as long as the process and can stay loaded from one test to the next. It stands below gLog
// on purpose or not, but the order matters: gLog is built before it and destroyed after it.
ui::FormRef<DefaultForm> frmDefault;

TEST_F(FormTest, TouchingAnUnloadedFormLoadsItAgainFromItsDesignedValues) {
    if (frmDefault.IsLoaded()) frmDefault->Unload();  // left by an earlier test in this process
    // Cleared after the unload above, because that logs lines of its own.
    gLog.clear();
    frmDefault->txtA.Text("changed");  // the first touch loads it
    EXPECT_TRUE(frmDefault.IsLoaded());
    EXPECT_EQ(gLog, (std::vector<std::string>{"frmDefault_Load"}));
    frmDefault->Unload();
    EXPECT_FALSE(frmDefault.IsLoaded());
    // The arrow loads the form once more, and the text is the constructor's again: "changed" went
    // with the unloaded form.
    EXPECT_EQ(frmDefault->txtA.Text(), "designed");
    EXPECT_EQ(gLog.back(), "frmDefault_Load");
}

TEST_F(FormTest, ModalShowReturnsWhenTheFormHides) {
    LogForm owner("frmOwner");
    owner.Show();
    LogForm dialog("frmDialog");
    dialog.cmdOK.Click = [&] { dialog.Hide(); };
    // The script has to be in place before Show, which does not return until the dialog hides. The
    // name is matched without regard to case. The cast inside holds because the script is tied to
    // that name and the dialog is a LogForm.
    OnModal("frmdialog", [](ui::Form& f) {
        auto& d = static_cast<LogForm&>(f);
        // The caret is still at the start of the text, so the "!" lands in front: "!designed".
        d.txtA.UserType("!");
        d.cmdOK.UserClick();
    });
    dialog.Show(ui::vbModal, &owner);
    EXPECT_FALSE(dialog.Visible());
    // Hiding ends the modal wait but does not unload, so the caller can still read the dialog's
    // controls.
    EXPECT_TRUE(dialog.Loaded());
    EXPECT_EQ(dialog.txtA.Text(), "!designed");
    EXPECT_EQ(ui::ActiveWindow(), &owner);
}

TEST_F(FormTest, ModalShowWithNothingScriptedFailsInsteadOfBlocking) {
    LogForm dialog("frmDialog");
    // Show throws when no script can ever hide the dialog; a test that forgets its script then
    // fails at once and does not hang.
    EXPECT_THROW(dialog.Show(ui::vbModal), ui::WouldBlock);
}

TEST_F(FormTest, ModalShowOfAShownFormRaises400) {
    LogForm f;
    f.Show();
    EXPECT_EQ(harness::RaisedError([&] { f.Show(ui::vbModal); }), 400);
}

TEST_F(FormTest, SetFocusRaisesLostFocusThenGotFocusBeforeReturning) {
    LogForm f;
    f.Show();  // the first control in tab order takes the focus
    gLog.clear();
    f.txtB.SetFocus();
    // Both lines are there as soon as SetFocus returns, with the old control told before the new
    // one.
    EXPECT_EQ(gLog, (std::vector<std::string>{"frmLog.txtA_LostFocus", "frmLog.txtB_GotFocus"}));
    EXPECT_EQ(f.ActiveControl(), &f.txtB);
    EXPECT_EQ(ui::Screen().ActiveControl(), &f.txtB);
    // A hidden control cannot take the focus, and asking for it is an error.
    f.txtA.Visible(false);
    EXPECT_EQ(harness::RaisedError([&] { f.txtA.SetFocus(); }), 5);
}

// Logs each stage of a key on its way through form, box and default button. Handlers get the key
// by reference, and setting it to 0 swallows it, so a test can stop a key at a chosen stage.
struct KeyForm : ui::Form {
    ui::TextBox txt{this, "txt"};
    ui::CommandButton cmdDefault{this, "cmdDefault"};
    std::vector<std::string> log;
    // The key or character that each stage swallows; 0 means none.
    int swallowDown = 0, swallowPress = 0, previewSwallow = 0;
    KeyForm() : Form("frmKeys") {
        cmdDefault.Default(true);
        // Comes after the box in the tab order, although it is the form's default button.
        cmdDefault.TabIndex(1);
        txt.KeyDown = [this](int& k, int s) {
            log.push_back("KeyDown " + std::to_string(k) + "/" + std::to_string(s));
            if (k == swallowDown) k = 0;
        };
        txt.KeyPress = [this](int& a) {
            log.push_back("KeyPress " + std::to_string(a));
            if (a == swallowPress) a = 0;
        };
        txt.KeyUp = [this](int& k, int) { log.push_back("KeyUp " + std::to_string(k)); };
        txt.Change = [this] { log.push_back("Change " + txt.Text()); };
        cmdDefault.Click = [this] { log.push_back("Default"); };
    }
    void Form_KeyDown(int& k, int) override {
        log.push_back("Form_KeyDown " + std::to_string(k));
        if (k == previewSwallow) k = 0;
    }
};

TEST_F(FormTest, KeysGoThroughPreviewAndCanBeSwallowed) {
    KeyForm f;
    f.Show();
    // Typing: down, character, change, up.
    Type(f.txt, "a");
    // The key code is that of the capital letter, 65, while KeyPress carries the character typed,
    // 97. The form's own handler logs nothing, as KeyPreview is still off.
    EXPECT_EQ(f.log, (std::vector<std::string>{"KeyDown 65/0", "KeyPress 97", "Change a", "KeyUp 65"}));
    // A swallowed character changes nothing.
    f.log.clear();
    f.swallowPress = 'b';
    Type(f.txt, "b");
    EXPECT_EQ(f.txt.Text(), "a");
    // A swallowed key skips the box's own handling: Delete deletes nothing.
    f.txt.SelStart(0);
    f.swallowDown = ui::vbKeyDelete;
    PressKey(f.txt, ui::vbKeyDelete);
    EXPECT_EQ(f.txt.Text(), "a");
    // Swallowing is switched off and the same key pressed again, which shows that Delete does work
    // here and that the handler was what stopped it before.
    f.swallowDown = 0;
    PressKey(f.txt, ui::vbKeyDelete);
    EXPECT_EQ(f.txt.Text(), "");
    // With KeyPreview the form sees the key first and may keep it from the box.
    f.KeyPreview(true);
    f.previewSwallow = ui::vbKeyF(5);
    f.log.clear();
    PressKey(f.txt, ui::vbKeyF(5));
    // F5 is key 116. The form set it to 0, so the box gets no KeyDown; its KeyUp still arrives, as
    // only the down stage was swallowed.
    EXPECT_EQ(f.log, (std::vector<std::string>{"Form_KeyDown 116", "KeyUp 116"}));
    // Enter presses the default button instead of reaching the box as a character.
    f.log.clear();
    PressKey(f.txt, ui::vbKeyReturn, 0, 13);
    EXPECT_NE(std::find(f.log.begin(), f.log.end(), "Default"), f.log.end());
    // The log is searched, not compared whole: what matters is that the default button was clicked
    // and that character 13 did not reach the box.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "KeyPress 13"), 0);
}

// A menu with one visible item and one hidden item, each with a shortcut. The text box logs its
// KeyDown, so a shortcut that also reached the box would show up in the log.
struct MenuForm : ui::Form {
    ui::Menu mnuFile{this, "mnuFile", nullptr, "&File"};
    // The control's name differs from the member's, and lookups such as ChoosePopupItem go by the
    // control's name.
    ui::Menu mnuFileBackup{this, "mnuFileBackupDatabase", &mnuFile, "&Back Up Database", "Ctrl+K"};
    ui::Menu mnuFileHidden{this, "mnuFileAddressBar", &mnuFile, "GotoAddressBar", "F6"};
    ui::TextBox txt{this, "txt"};
    std::vector<std::string> log;
    MenuForm() : Form("frmMenus") {
        mnuFileHidden.Visible(false);
        mnuFile.Click = [this] { log.push_back("mnuFile_Click"); };
        mnuFileBackup.Click = [this] { log.push_back("mnuFileBackupDatabase_Click"); };
        mnuFileHidden.Click = [this] { log.push_back("mnuFileAddressBar_Click"); };
        txt.KeyDown = [this](int& k, int) { log.push_back("txt_KeyDown"); };
    }
};

TEST_F(FormTest, MenuShortcutsOpenTheMenuThenRunTheItemAndHiddenItemsStillAct) {
    MenuForm f;
    f.Show();
    EXPECT_EQ(f.mnuFileBackup.DisplayCaption(), "Back Up Database");
    EXPECT_EQ(f.mnuFileBackup.AccessKey(), 'b');
    PressKey(f.txt, 'K', ui::vbCtrlMask);
    PressKey(f.txt, ui::vbKeyF(6));
    // Each shortcut first raises the Click of the menu above it, just as opening it by hand would,
    // so that its handler can set the items' state. F6 works although its item is hidden, and
    // txt_KeyDown is absent: the keys were used up by the menu.
    EXPECT_EQ(f.log, (std::vector<std::string>{"mnuFile_Click", "mnuFileBackupDatabase_Click", "mnuFile_Click",
                                               "mnuFileAddressBar_Click"}));
    // The menu opener may disable the item: then the shortcut does nothing more.
    f.log.clear();
    // Replaces the handler that logged, so an empty log below means that the item did not run.
    f.mnuFile.Click = [&] { f.mnuFileBackup.Enabled(false); };
    PressKey(f.txt, 'K', ui::vbCtrlMask);
    EXPECT_TRUE(f.log.empty());
}

TEST_F(FormTest, PopupMenuRunsTheChosenItemBeforeReturning) {
    MenuForm f;
    f.Show();
    // Names the choice beforehand, since PopupMenu returns only once an item has been chosen and
    // run.
    ChoosePopupItem("mnuFileBackupDatabase");
    f.PopupMenu(f.mnuFile);
    f.log.push_back("returned");
    EXPECT_EQ(f.log, (std::vector<std::string>{"mnuFile_Click", "mnuFileBackupDatabase_Click", "returned"}));
    auto rec = Services().Records().back();
    EXPECT_EQ(rec.kind, "PopupMenu");
    EXPECT_EQ(rec.answer, "mnuFileBackupDatabase");
}

// ---- MDI

struct Frame : ui::MDIForm {
    ui::Menu mnuFile{this, "mnuFile", nullptr, "&File"};
    Frame() : MDIForm("Form1") {}
    void MDIForm_Activate() override { gLog.push_back("Form1_Activate"); }
    // Leaves Cancel alone, so the frame itself does not object to closing; only a child can stop
    // it.
    void MDIForm_QueryUnload(int& Cancel, int UnloadMode) override {
        gLog.push_back("Form1_QueryUnload " + std::to_string(UnloadMode));
    }
    void MDIForm_Unload(int& Cancel) override { gLog.push_back("Form1_Unload"); }
};

// A LogForm that lives inside the frame, with a File menu of its own to take the place of the
// frame's.
struct Child : LogForm {
    ui::Menu mnuChild{this, "mnuChildFile", nullptr, "&File"};
    explicit Child(std::string name) : LogForm(std::move(name), true) {}
};

TEST_F(FormTest, MdiActivationNamesTheNewChildBeforeTheOldOneDeactivates) {
    Frame frame;
    frame.Show();
    Child a("childA"), b("childB");
    a.Show();
    b.Show();
    EXPECT_EQ(frame.ActiveForm(), &b);
    gLog.clear();
    a.UserActivate();
    // Guards the two lookups by index that follow.
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[0], "childB_Deactivate active=childA");
    EXPECT_EQ(gLog[1], "childA_Activate");
    // The frame shows the active child's menus in place of its own.
    ASSERT_EQ(frame.MenuBar().size(), 1u);
    // Just one top menu, and it is the child's; both are captioned File, so the check goes by
    // address.
    EXPECT_EQ(frame.MenuBar()[0], &a.mnuChild);
    EXPECT_EQ(ui::Screen().ActiveForm(), &a);
    // Closing the active child activates the one behind it.
    gLog.clear();
    a.Unload();
    // With a gone, b is the only child left and becomes active by itself.
    EXPECT_EQ(frame.ActiveForm(), &b);
    EXPECT_EQ(gLog.back(), "childB_Activate");
}

// The workspace keeps its maximised state as the desktop's MDI frames do:
// a child maximised becomes the active one, a child made active (or shown,
// or left in front when the maximised one goes) takes the maximised one's
// place maximised, and the one before goes back to its own size.
TEST_F(FormTest, AMaximisedWorkspaceStaysMaximisedAsChildrenComeAndGo) {
    Frame frame;
    frame.Show();
    Child a("childA"), b("childB");
    a.Show();
    b.Show();
    a.WindowState(ui::vbMaximized);
    EXPECT_EQ(frame.ActiveForm(), &a) << "maximised, a child is the active one";
    b.UserActivate();
    EXPECT_EQ(b.WindowState(), ui::vbMaximized);
    // Only one child is maximised at a time: b took the state over and a went back to its own
    // size.
    EXPECT_EQ(a.WindowState(), ui::vbNormal);
    Child c("childC");
    c.Show();
    EXPECT_EQ(frame.ActiveForm(), &c);
    EXPECT_EQ(c.WindowState(), ui::vbMaximized) << "a new child comes up maximised";
    EXPECT_EQ(b.WindowState(), ui::vbNormal);
    c.Unload();
    EXPECT_EQ(frame.ActiveForm(), &b);
    EXPECT_EQ(b.WindowState(), ui::vbMaximized) << "the child left in front of a closed maximised one";
    // Hiding passes the state on just as unloading does, although b stays loaded.
    b.Hide();
    EXPECT_EQ(frame.ActiveForm(), &a);
    EXPECT_EQ(a.WindowState(), ui::vbMaximized) << "the child left in front of a hidden maximised one";
    // Back from the task bar, a window takes the state it had before.
    a.WindowState(ui::vbMinimized);
    a.Unminimize();
    EXPECT_EQ(a.WindowState(), ui::vbMaximized);
    a.Unminimize();
    EXPECT_EQ(a.WindowState(), ui::vbMaximized) << "a window that is not minimised keeps its state";
    a.WindowState(ui::vbNormal);
    // b comes up maximised by its own remembered state, as a was set to normal just before.
    b.Show();
    EXPECT_EQ(b.WindowState(), ui::vbMaximized) << "b was hidden maximised";
    a.UserActivate();
    EXPECT_EQ(a.WindowState(), ui::vbMaximized);
    EXPECT_EQ(b.WindowState(), ui::vbNormal);
    // With no maximised child before it, a child made active keeps its size.
    a.WindowState(ui::vbNormal);
    b.UserActivate();
    EXPECT_EQ(b.WindowState(), ui::vbNormal);
}

TEST_F(FormTest, ClosingTheFrameAsksEveryChildThenUnloadsChildrenBeforeItself) {
    Frame frame;
    frame.Show();
    Child a("childA"), b("childB");
    a.Show();
    b.Show();
    gLog.clear();
    EXPECT_TRUE(frame.UserClose());
    // Closing runs in two passes. The frame and then each child are asked first, and only when
    // none refuses are the children unloaded, the frame last. So a refusal comes before anything
    // has been taken down.
    EXPECT_EQ(gLog, (std::vector<std::string>{"Form1_QueryUnload 0", "childA_QueryUnload 4",
                                              "childB_QueryUnload 4", "childA_Unload", "childB_Unload",
                                              "Form1_Unload"}));
    for (const char* name : {"Form1", "childA", "childB"}) EXPECT_EQ(ui::FindForm(name), nullptr) << name;
}

TEST_F(FormTest, AChildCancellingStopsTheFrameFromClosing) {
    Frame frame;
    frame.Show();
    Child a("childA");
    a.Show();
    a.cancelQuery = 1;
    // The child's refusal counts for the whole: neither the child nor the frame is unloaded.
    EXPECT_FALSE(frame.Unload());
    EXPECT_TRUE(frame.Loaded());
    EXPECT_TRUE(a.Loaded());
}

TEST_F(FormTest, ArrangeTilesAndCascadesDifferently) {
    Frame frame;
    frame.Show();
    Child a("childA"), b("childB");
    a.Show();
    b.Show();
    frame.Arrange(ui::vbTileVertical);
    // Vertical tiles stand side by side: same top, different left edges, and widths that together
    // fill the frame's inside.
    EXPECT_EQ(a.Top(), b.Top());
    EXPECT_NE(a.Left(), b.Left());
    EXPECT_FLOAT_EQ(a.Width() + b.Width(), frame.ScaleWidth());
    frame.Arrange(ui::vbTileHorizontal);
    // Horizontal tiles lie one above the other, so it is the tops that differ.
    EXPECT_EQ(a.Left(), b.Left());
    EXPECT_NE(a.Top(), b.Top());
    frame.Arrange(ui::vbCascade);
    // In a cascade, each later child sits further right and further down than the one before it.
    EXPECT_LT(a.Left(), b.Left());
    EXPECT_LT(a.Top(), b.Top());
}

// A notice in the title does not hold the program: what the program sets as
// the caption meanwhile shows once the notice's time is up; a later notice
// takes an earlier one's place, and a form gone before its notice ends is
// left alone.
TEST_F(FormTest, ACaptionNoticeShowsItsTimeWithoutHoldingTheProgram) {
    LogForm f;
    f.Caption("Record #3");
    f.Show();
    ui::HeadlessLoop& loop = Loop();
    const std::uint64_t t0 = loop.Now();
    f.ShowCaptionNotice("   Saving Record #3", 800);
    // The loop's clock has not moved, so showing the notice did not wait for its 800 ms.
    EXPECT_EQ(loop.Now(), t0);
    EXPECT_EQ(f.ShownCaption(), "   Saving Record #3");
    f.Caption("Rivers");
    // Caption gives the text the program set, ShownCaption what the title displays; during a
    // notice the two differ.
    EXPECT_EQ(f.Caption(), "Rivers");
    EXPECT_EQ(f.ShownCaption(), "   Saving Record #3");
    loop.RunFor(500);
    // Shown 500 ms in, so it runs until 1300.
    f.ShowCaptionNotice("   Saving Record #4", 800);
    loop.RunFor(500);
    // At 1000 ms the first notice's end, 800, has passed. It must not take down the second notice,
    // which has 300 ms left.
    EXPECT_EQ(f.ShownCaption(), "   Saving Record #4");
    loop.RunFor(300);
    EXPECT_EQ(f.ShownCaption(), "Rivers");
    {
        // Destroyed at the end of this block with its notice still pending; the run below goes
        // past the 100 ms, when the notice must not touch the form that is gone.
        LogForm gone("frmGone");
        gone.ShowCaptionNotice("   Saving Record #5", 100);
    }
    loop.RunFor(200);
    EXPECT_EQ(f.ShownCaption(), "Rivers");
}

TEST_F(FormTest, SizingAMaximisedFormRaises384) {
    LogForm f;
    f.Show();
    f.WindowState(ui::vbMaximized);
    // The size belongs to the window state while the form is maximised, so even a change of one
    // unit is refused.
    EXPECT_EQ(harness::RaisedError([&] { f.Width(f.Width() + 1); }), 384);
}

}  // namespace
