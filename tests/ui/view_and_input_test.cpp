// What a view peer is told, input coming back through the controls, several
// instances of one form, the screen and the keyboard state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "support/harness/harness.h"

namespace {

// Turns each notification into a short text so that a test can compare whole sequences. Inserts
// and removals add the row index, as in "List +0" or "List -1"; other changes give just the
// property name.
struct RecordingPeer : ui::Peer {
    std::vector<std::string> seen;
    bool detached = false;
    void Changed(const ui::Change& c) override {
        std::string s(c.property);
        if (c.kind == ui::Change::Inserted) s += " +" + std::to_string(c.index);
        if (c.kind == ui::Change::Removed) s += " -" + std::to_string(c.index);
        seen.push_back(s);
    }
    void Detached() override { detached = true; }
};

struct PeerForm : ui::Form {
    ui::TextBox txtTitle{this, "txtTitle"};
    ui::ListBox lstKeys{this, "lstKeys"};
    std::vector<std::string> log;
    PeerForm() : Form("frmPeer") {
        // Logs the text as it is when the event runs, which shows that the new value is already in
        // place by then.
        txtTitle.Change = [this] { log.push_back("Change " + txtTitle.Text()); };
    }
};

class ViewAndInputTest : public harness::ProgramTest {};

TEST_F(ViewAndInputTest, PeerIsToldOfChangesAndUserInputFiresTheEvents) {
    PeerForm f;
    RecordingPeer peer, formPeer;
    f.txtTitle.AttachPeer(&peer);
    f.AttachPeer(&formPeer);
    // Setting the text from code raises Change as well, as the first log entry below shows.
    f.txtTitle.Text("from code");
    f.txtTitle.Enabled(false);
    f.txtTitle.Enabled(false);  // no change, nothing told
    f.Caption("  eNotra");
    EXPECT_EQ(peer.seen, (std::vector<std::string>{"Text", "Enabled"}));
    EXPECT_EQ(formPeer.seen, (std::vector<std::string>{"Caption"}));
    // The user types in the view: the view hands the new text back.
    f.txtTitle.Enabled(true);
    f.Show();
    // Unlike the setter, this is the way in for the user's typing, and the one that a locked box
    // refuses.
    f.txtTitle.UserSetText("typed");
    EXPECT_EQ(f.log, (std::vector<std::string>{"Change from code", "Change typed"}));
    // The caret ends up behind the new text, and "typed" has five characters.
    EXPECT_EQ(f.txtTitle.SelStart(), 5);
    // A locked box refuses the user but not the program.
    f.txtTitle.Locked(true);
    f.txtTitle.UserSetText("refused");
    EXPECT_EQ(f.txtTitle.Text(), "typed");
    RecordingPeer listPeer;
    f.lstKeys.AttachPeer(&listPeer);
    f.lstKeys.AddItem("a");
    // Both inserts report index 0: a goes into the empty list, then b goes in front of it. That
    // leaves a at index 1, the row removed next.
    f.lstKeys.AddItem("b", 0);
    f.lstKeys.RemoveItem(1);
    EXPECT_EQ(listPeer.seen, (std::vector<std::string>{"List +0", "List +0", "List -1"}));
    RecordingPeer other;
    f.txtTitle.AttachPeer(&other);
    EXPECT_TRUE(peer.detached);  // a new peer replaces the old one
    // The peers were declared after the form and are destroyed before it, so they are detached
    // while they still exist. The first peer needs no such step, since it was replaced above.
    f.lstKeys.AttachPeer(nullptr);
    f.txtTitle.AttachPeer(nullptr);
    f.AttachPeer(nullptr);
}

struct Child : ui::Form {
    ui::TextBox Text1{this, "Text1"};
    Child() : Form("frmChild", true) {}
};
// An MDI frame that shows a child from its own load handler and notes whether that made the frame
// visible too soon.
struct Frame : ui::MDIForm {
    Frame() : MDIForm("Form1") {}
    void MDIForm_Load() override {
        // A child made while the frame loads does not show the frame early.
        kid->Show();
        visibleInLoad = Visible();
    }
    // Belongs to the frame, so each frame has a child of its own. The form is made on first use,
    // here by the call in the load handler.
    ui::FormRef<Child> kid;
    // Starts as true, so the test also fails if the load handler never runs.
    bool visibleInLoad = true;
};

// The observer and the form write to one shared list, because only a common list can show which of
// the two came first.
TEST_F(ViewAndInputTest, TheViewHearsOfEveryFormBeforeItsLoadRuns) {
    struct Observer : ui::FormsObserver {
        std::vector<std::string> seen;
        void FormLoaded(ui::Form& f) override { seen.push_back("loaded " + f.Name()); }
        void FormUnloaded(ui::Form& f) override { seen.push_back("unloaded " + f.Name()); }
    } observer;
    struct Loud : PeerForm {
        std::vector<std::string>* seen;
        explicit Loud(std::vector<std::string>* s) : seen(s) {}
        void Form_Load() override { seen->push_back("Form_Load"); }
    };
    ui::SetFormsObserver(&observer);
    {
        // The inner block ends the form's life while the observer is still set and its list still
        // exists.
        Loud f(&observer.seen);
        f.Show();
        f.Unload();
    }
    // The observer is a local, so the pointer is taken back before it goes out of scope.
    ui::SetFormsObserver(nullptr);
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"loaded frmPeer", "Form_Load", "unloaded frmPeer"}));
}

TEST_F(ViewAndInputTest, SeveralInstancesOfOneChildFormLiveSideBySide) {
    Frame frame;
    // Loading without showing runs the load handler on a hidden frame, which is the state the
    // check below needs.
    frame.Load();
    EXPECT_FALSE(frame.visibleInLoad);
    frame.Show();
    ui::FormRef<Child> second;
    // A second reference makes a second form, apart from the frame's own kid.
    second->Text1.Text("second");  // the first touch loads it
    second->Show();
    auto children = frame.Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->Name(), "frmChild");
    EXPECT_EQ(children[1]->Name(), "frmChild");
    // The child shown last is the active one.
    EXPECT_EQ(frame.ActiveForm(), &*second);
    // Both children carry the same name, so only the window handle tells them apart.
    EXPECT_NE(children[0]->hWnd(), children[1]->hWnd());
    frame.kid->Unload();
    EXPECT_EQ(frame.Children().size(), 1u);
    // The lookup ignores case, and after the first child is unloaded it has to find the one still
    // open.
    EXPECT_EQ(ui::FindForm("FRMCHILD"), &*second);
    EXPECT_EQ(second->Text1.Text(), "second");
}

TEST_F(ViewAndInputTest, ActivatingAnotherWindowDeactivatesTheFirst) {
    struct Logged : ui::Form {
        std::vector<std::string>* log;
        Logged(std::string n, std::vector<std::string>* l) : Form(std::move(n)), log(l) {}
        void Form_Activate() override { log->push_back(Name() + " Activate"); }
        void Form_Deactivate() override { log->push_back(Name() + " Deactivate"); }
    };
    // Declared before the forms so that it outlives them; they keep a pointer to it.
    std::vector<std::string> log;
    Logged a("frmA", &log), b("frmB", &log);
    a.Show();
    b.Show(ui::vbModeless, &a);
    a.UserActivate();
    // On each switch the window losing activation hears of it before the other one gains it.
    EXPECT_EQ(log, (std::vector<std::string>{"frmA Activate", "frmA Deactivate", "frmB Activate", "frmB Deactivate",
                                             "frmA Activate"}));
    EXPECT_EQ(ui::Screen().ActiveForm(), &a);
    b.Unload();
    a.Unload();  // a's owned windows would go with it
}

TEST_F(ViewAndInputTest, OwnedWindowsCloseWithTheirOwner) {
    PeerForm owner;
    owner.Show();
    PeerForm tool;
    tool.Show(ui::vbModeless, &owner);
    // tool was shown with owner as its owner, so unloading the owner alone has to unload both.
    owner.Unload();
    EXPECT_FALSE(tool.Loaded());
}

TEST_F(ViewAndInputTest, KeyStateIsDownDuringThePressAndPressedSinceTheLastQuery) {
    PeerForm f;
    f.Show();
    // The key state is only "down" while the press lasts, so the handler saves it for the check
    // afterwards.
    std::int16_t duringShift = 0;
    f.txtTitle.KeyDown = [&](int&, int) { duringShift = ui::GetAsyncKeyState(ui::vbKeyShift); };
    PressKey(f.txtTitle, 'X', ui::vbShiftMask, 'X');
    // As 16 bits this is 8001 hex: the high bit says the key is down, the low bit that it was
    // pressed since the last query. Asking clears the low bit, which is why the next query gives
    // 0.
    EXPECT_EQ(duringShift, -32767);  // down, and pressed since the last query
    EXPECT_EQ(ui::GetAsyncKeyState(ui::vbKeyShift), 0);  // released, already reported
    // A query in the handler would use up the "pressed since" bit that the last check wants to
    // find.
    f.txtTitle.KeyDown.Clear();  // nobody asks during this press
    PressKey(f.txtTitle, 'Y', ui::vbShiftMask, 'Y');
    EXPECT_EQ(ui::GetAsyncKeyState(ui::vbKeyShift), 1);  // pressed since, now up
}

TEST_F(ViewAndInputTest, MouseEventsCarryButtonShiftAndTwipsInTheControl) {
    PeerForm f;
    f.Show();
    std::vector<std::string> got;
    std::int16_t leftShift = 0;
    f.txtTitle.MouseDown = [&](int Button, int Shift, float X, float Y) {
        leftShift = ui::GetAsyncKeyState(ui::vbKeyLShift);
        // The casts drop the decimals, so the text reads "120,240".
        got.push_back("down " + std::to_string(Button) + " " + std::to_string(Shift) + " " +
                      std::to_string(static_cast<int>(X)) + "," + std::to_string(static_cast<int>(Y)));
    };
    f.txtTitle.MouseUp = [&](int Button, int Shift, float, float) {
        got.push_back("up " + std::to_string(Button) + " " + std::to_string(Shift));
    };
    f.txtTitle.UserMouseDown(ui::vbRightButton, ui::vbCtrlMask | ui::vbShiftMask, 120, 240);
    // Mouse buttons are kept in the same key table as the keyboard.
    EXPECT_TRUE(ui::Keyboard().IsDown(ui::vbKeyRButton));
    // The release passes a shift mask of 0, which also brings the Shift key up again.
    f.txtTitle.UserMouseUp(ui::vbRightButton, 0, 120, 240);
    // The 3 is the sum of the Shift mask 1 and the Ctrl mask 2.
    EXPECT_EQ(got, (std::vector<std::string>{"down 2 3 120,240", "up 2 0"}));
    // A press with Shift held is seen as the left Shift key, down and new.
    EXPECT_EQ(leftShift, -32767);
    EXPECT_FALSE(ui::Keyboard().IsDown(ui::vbKeyShift));
    EXPECT_TRUE(f.txtTitle.HasFocus());  // a press into the box focuses it
}

TEST_F(ViewAndInputTest, WhileAFormIsModalOtherWindowsTakeNoInput) {
    PeerForm main, dialog;
    main.Show();
    // Starts as true, so the test fails if the modal handler never runs.
    bool mainTyped = true;
    // Runs while a form of this name is shown modally. Both forms here are called frmPeer, but
    // only dialog is shown that way, so f is dialog and the cast to PeerForm holds.
    OnModal("frmPeer", [&](ui::Form& f) {
        // The user tries the main window first, then closes the dialog.
        main.txtTitle.UserType("x");
        mainTyped = main.txtTitle.Text() == "x";
        static_cast<PeerForm&>(f).txtTitle.UserType("ok");
        // Hiding ends the modal Show below. The form stays loaded, so its text can still be read.
        f.Hide();
    });
    dialog.Show(ui::vbModal, &main);
    EXPECT_FALSE(mainTyped);
    EXPECT_EQ(dialog.txtTitle.Text(), "ok");
    main.txtTitle.UserType("y");  // usable again
    EXPECT_EQ(main.txtTitle.Text(), "y");
}

TEST_F(ViewAndInputTest, ArrangeIconsLinesMinimisedChildrenAlongTheBottom) {
    Frame frame;
    frame.Show();
    ui::FormRef<Child> a, b;
    a->Show();
    b->Show();
    a->WindowState(ui::vbMinimized);
    b->WindowState(ui::vbMinimized);
    // Minimised children get a common top edge in the lower half of the frame and places side by
    // side.
    frame.Arrange(ui::vbArrangeIcons);
    EXPECT_EQ(a->Top(), b->Top());
    EXPECT_GT(a->Top(), frame.ScaleHeight() / 2);
    EXPECT_NE(a->Left(), b->Left());
}

TEST_F(ViewAndInputTest, ScreenSizeInTwipsAndThePointerReachesTheView) {
    ui::Screen().SetSize(800, 600);
    ui::Screen().SetTwipsPerPixel(12, 12);
    // 800 pixels at 12 twips each make 9600 twips.
    EXPECT_FLOAT_EQ(ui::Screen().Width(), 9600);
    EXPECT_FLOAT_EQ(ui::Screen().Width() / ui::Screen().TwipsPerPixelX(), 800);
    ui::Screen().MousePointer(ui::vbHourglass);
    // The harness's services stand where the view would be and record the pointer they were told
    // to show.
    EXPECT_EQ(Services().MousePointerSeen(), ui::vbHourglass);
    // The screen is shared by the whole program, so the pointer is put back for later tests.
    ui::Screen().MousePointer(ui::vbDefault);
}

}  // namespace
