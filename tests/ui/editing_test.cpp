// Undo in text boxes, manual drags, drags passing over, the tree's keys and
// delayed posted work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/loop.h"
#include "platform/ui/tree_view.h"
#include "support/harness/harness.h"

namespace {

// Checks editing and dragging as the user does them, and work posted for later. The form logs the
// tree's node clicks, manual drags over the tree, and file drags over the drop pad. Two kinds of
// drag are kept apart: DragOver and DragDrop receive the control being dragged, while OLEDragOver
// receives a data object. Tests act through harness helpers such as Type, PressKey and DragTo,
// then compare log or the control's state.
struct EditForm : ui::Form {
    ui::TextBox txtNotes{this, "txtNotes"};
    ui::TreeView TreeView1{this, "TreeView1"};
    ui::PictureBox DropPad{this, "DropPad"};
    std::vector<std::string> log;
    EditForm() : Form("frmEdit") {
        TreeView1.Height(3000);
        TreeView1.NodeClick = [this](ui::Node* n) { log.push_back("NodeClick " + n->Key()); };
        TreeView1.DragOver = [this](ui::Control* src, float, float, int state) {
            log.push_back("DragOver " + src->Name() + " " + std::to_string(state));
        };
        TreeView1.DragDrop = [this](ui::Control* src, float, float) { log.push_back("DragDrop " + src->Name()); };
        DropPad.OLEDropMode(ui::vbOLEDropManual);
        DropPad.OLEDragOver = [this](ui::DataObject&, int& Effect, int, int, float, float, int State) {
            log.push_back("OLEDragOver " + std::to_string(State));
            // Offers a copy while the drag is over the pad and takes the offer back when it
            // leaves.
            Effect = State == ui::vbLeave ? ui::vbDropEffectNone : ui::vbDropEffectCopy;
        };
    }
};

class EditingTest : public harness::ProgramTest {};

TEST_F(EditingTest, UndoTakesBackTheLastUserEditButNotATextSetByCode) {
    EditForm f;
    f.Show();
    f.txtNotes.Text("set by code");
    EXPECT_FALSE(f.txtNotes.CanUndo());
    // Typing goes in at the caret, so it is moved to the end first for the "!" to land there.
    f.txtNotes.SelStart(f.txtNotes.TextLength());
    Type(f.txtNotes, "!");
    EXPECT_TRUE(f.txtNotes.CanUndo());
    f.txtNotes.Undo();
    EXPECT_EQ(f.txtNotes.Text(), "set by code");
    // Undo holds one step and swaps it: a second call brings back what the first took away.
    f.txtNotes.Undo();  // and back again
    EXPECT_EQ(f.txtNotes.Text(), "set by code!");
}

TEST_F(EditingTest, AManualDragReachesTheControlUnderThePointer) {
    EditForm f;
    f.Show();
    DragTo(f.txtNotes, f.TreeView1);
    // State 0 is the entry and 2 the movement over the tree; the drop comes last and ends the
    // drag.
    EXPECT_EQ(f.log, (std::vector<std::string>{"DragOver txtNotes 0", "DragOver txtNotes 2", "DragDrop txtNotes"}));
    EXPECT_FALSE(f.txtNotes.Dragging());
}

TEST_F(EditingTest, ADragPassingOverEntersAndLeavesWithoutADrop) {
    EditForm f;
    f.Show();
    ui::DataObject d;
    d.SetFiles({"/tmp/a.txt", "/tmp/b.txt"});
    // Files counts from 1, so with two files 2 is the last and 3 raises error 9.
    EXPECT_EQ(d.Files(2), "/tmp/b.txt");
    EXPECT_EQ(harness::RaisedError([&] { (void)d.Files(3); }), 9);
    EXPECT_EQ(f.DropPad.UserDragOver(d, ui::vbEnter), ui::vbDropEffectCopy);
    EXPECT_EQ(f.DropPad.UserDragOver(d, ui::vbLeave), ui::vbDropEffectNone);
    EXPECT_EQ(f.log, (std::vector<std::string>{"OLEDragOver 0", "OLEDragOver 1"}));
}

TEST_F(EditingTest, ArrowKeysMoveTheTreeSelectionAndRaiseNodeClick) {
    EditForm f;
    auto& n = f.TreeView1.Nodes();
    n.Add(vb::Variant(), ui::tvwLast, "f1", "Folder");
    n.Add("f1", ui::tvwChild, "r1", "Record");
    n.Add(vb::Variant(), ui::tvwLast, "f2", "Folder 2");
    f.Show();
    // Selecting from code raises no NodeClick: the first line in the log below is f2, from the
    // first key.
    f.TreeView1.SelectedItem(&n("f1"));
    PressKey(f.TreeView1, ui::vbKeyDown);      // collapsed: to the next folder
    PressKey(f.TreeView1, ui::vbKeyUp);
    // Right only unfolds f1 and leaves the selection there, hence no line for it in the log. The
    // next Down then finds r1, where the first Down had skipped to f2.
    PressKey(f.TreeView1, ui::vbKeyRight);     // unfolds
    PressKey(f.TreeView1, ui::vbKeyDown);      // into the child
    EXPECT_EQ(f.log, (std::vector<std::string>{"NodeClick f2", "NodeClick f1", "NodeClick r1"}));
    // F2 starts editing the label of the selected node, which is r1 after the last Down.
    PressKey(f.TreeView1, ui::vbKeyF(2));
    EXPECT_EQ(f.TreeView1.EditingNode(), &n("r1"));
}

TEST_F(EditingTest, PostAfterRunsOnceAtItsTime) {
    int runs = 0;
    ui::PostAfter(300, [&] { ++runs; });
    // Stops one millisecond short of the 300, so the work must not have run yet.
    RunFor(299);
    EXPECT_EQ(runs, 0);
    // Leaves time for several more rounds of 300 ms, so a timer that repeats would push runs past
    // 1. The last check sees that the timer itself is gone.
    RunFor(1000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Loop().ActiveTimerCount(), 0u);
}

}  // namespace
