// The tree view and its nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/error.h"
#include "support/harness/harness.h"

namespace {

// Every tree test builds its own form, so handlers, log and cancel values start fresh. The two
// cancel numbers are copied into the handlers' Cancel argument when the event fires, so a test has
// to set them before the step that raises that event.
struct TreeForm : ui::Form {
    ui::TreeView TreeView1{this, "TreeView1"};
    std::vector<std::string> log;
    int cancelBefore = 0, cancelAfter = 0;
    TreeForm() : Form("frmTree") {
        TreeView1.Height(3000);
        TreeView1.NodeClick = [this](ui::Node* n) { log.push_back("NodeClick " + n->Key()); };
        TreeView1.BeforeLabelEdit = [this](int& Cancel) { Cancel = cancelBefore; };
        TreeView1.AfterLabelEdit = [this](int& Cancel, vb::Variant& NewString) {
            // An abandoned edit arrives as Null rather than as a text, so Null is told apart
            // before CStr sees the value. The entry is logged before Cancel is set, which is why a
            // refused edit still shows up in the log.
            log.push_back(NewString.IsNull() ? "After Null" : "After " + vb::CStr(NewString));
            Cancel = cancelAfter;
        };
    }
    // root1 (a, b (b1)), root2
    void Fill() {
        // The order of these adds fixes the indexes the tests count on: root1 1, a 2, b 3, b1 4,
        // root2 5. A parent has to be added before a child can name it.
        auto& n = TreeView1.Nodes();
        n.Add(vb::Variant(), ui::tvwLast, "root1", "Root 1", 1, 2);
        n.Add("root1", ui::tvwChild, "a", "A");
        n.Add("root1", ui::tvwChild, "b", "B");
        n.Add("b", ui::tvwChild, "b1", "B1");
        n.Add(vb::Variant(), ui::tvwLast, "root2", "Root 2");
    }
};

// Follows Next from the given node, so passing a parent's Child() lists its direct children in
// order. A null start gives an empty list.
std::vector<std::string> Keys(ui::Node* first) {
    std::vector<std::string> out;
    for (ui::Node* n = first; n; n = n->Next()) out.push_back(n->Key());
    return out;
}

using harness::RaisedError;

class TreeTest : public harness::ProgramTest {};

TEST_F(TreeTest, AddPlacesNodesByRelationshipAndLinksRelatives) {
    TreeForm f;
    f.Fill();
    auto& nodes = f.TreeView1.Nodes();
    // Each add is placed relative to the named sibling, not the parent. From a, b the row grows to
    // a, a2, b, then a0, a, a2, b, and last a0, a, a2, b, c.
    nodes.Add("b", ui::tvwPrevious, "a2", "A2");
    nodes.Add("a", ui::tvwFirst, "a0", "A0");
    nodes.Add("b", ui::tvwNext, "c", "C");
    ui::Node& root1 = nodes("root1");
    EXPECT_EQ(Keys(root1.Child()), (std::vector<std::string>{"a0", "a", "a2", "b", "c"}));
    // Only direct children count: b1 sits below b and is left out.
    EXPECT_EQ(root1.Children(), 5);
    ui::Node& b1 = nodes("b1");
    EXPECT_EQ(b1.Parent()->Key(), "b");
    EXPECT_EQ(b1.Root()->Key(), "root1");
    // The path is built from the texts, not the keys.
    EXPECT_EQ(b1.FullPath(), "Root 1\\B\\B1");
    EXPECT_EQ(nodes("c").FirstSibling()->Key(), "a0");
    EXPECT_EQ(nodes("a0").LastSibling()->Key(), "c");
    EXPECT_EQ(nodes(1).Key(), "root1");  // Index is the order of adding
    // Five nodes came from Fill, so a2 is the sixth added, though it stands third among its
    // siblings.
    EXPECT_EQ(nodes("a2").Index(), 6);
    EXPECT_EQ(nodes("root2").Parent(), nullptr);
    EXPECT_EQ(vb::CLng(nodes("root1").Image()), 1);
}

TEST_F(TreeTest, ErrorsForMissingRelativesDuplicateOrNumberKeysAndBadIndexes) {
    TreeForm f;
    f.Fill();
    auto& nodes = f.TreeView1.Nodes();
    // All the calls work on the same tree, so a case that wrongly succeeded would also upset the
    // count checked after the loop.
    struct Case {
        std::function<void()> call;
        int error;
    } cases[] = {
        {[&] { nodes.Add("nope", ui::tvwChild, "x", "X"); }, ui::kErrElementNotFound},
        {[&] { nodes.Add("root1", ui::tvwChild, "a", "again"); }, ui::kErrKeyNotUnique},
        {[&] { nodes.Add("root1", ui::tvwChild, "123", "number"); }, ui::kErrInvalidKey},
        {[&] { (void)nodes("missing"); }, ui::kErrElementNotFound},
        {[&] { (void)nodes(""); }, ui::kErrElementNotFound},
        {[&] { (void)nodes(99); }, ui::kErrIndexOutOfBounds},
        {[&] { nodes("root1").Parent(&nodes("b1")); }, ui::kErrInvalidParent},
    };
    for (auto& c : cases) EXPECT_EQ(RaisedError(c.call), c.error);
    // Still the five nodes of Fill: a failed add must leave nothing behind.
    EXPECT_EQ(nodes.Count(), 5);
}

TEST_F(TreeTest, RemoveTakesTheSubtreeAndRenumbers) {
    TreeForm f;
    f.Fill();
    auto& nodes = f.TreeView1.Nodes();
    // Selects a node inside the subtree about to go, to show that the selection is cleared even
    // when the removed node is an ancestor of the selected one.
    f.TreeView1.SelectedItem(&nodes("b1"));
    nodes.Remove("b");
    EXPECT_EQ(nodes.Count(), 3);
    EXPECT_EQ(nodes.Find("b1"), nullptr);
    EXPECT_EQ(f.TreeView1.SelectedItem(), nullptr);
    // With b (3) and b1 (4) gone, root2 moves down from 5 to 3.
    EXPECT_EQ(nodes("root2").Index(), 3);
    EXPECT_EQ(Keys(nodes("root1").Child()), (std::vector<std::string>{"a"}));
    nodes.Add("root1", ui::tvwChild, "b", "B again");  // the key is free again
}

TEST_F(TreeTest, ReparentingMovesTheSubtreeAfterTheNewParentsChildren) {
    TreeForm f;
    f.Fill();
    auto& nodes = f.TreeView1.Nodes();
    nodes("b").Parent(&nodes("root2"));
    EXPECT_EQ(Keys(nodes("root1").Child()), (std::vector<std::string>{"a"}));
    // Only b was given a new parent; b1 comes along because its path is read through b.
    EXPECT_EQ(nodes("b1").FullPath(), "Root 2\\B\\B1");
}

TEST_F(TreeTest, SortedChildrenStayInOrder) {
    TreeForm f;
    f.Fill();
    auto& nodes = f.TreeView1.Nodes();
    // From here on the texts decide the place of a new child, not the order of adding.
    nodes("root1").Sorted(true);
    nodes.Add("root1", ui::tvwChild, "z", "aardvark");
    nodes.Add("root1", ui::tvwChild, "y", "Bz");
    // The texts run A, aardvark, B, Bz. Case is ignored: a comparison by character code would put
    // aardvark last.
    EXPECT_EQ(Keys(nodes("root1").Child()), (std::vector<std::string>{"a", "z", "b", "y"}));  // "A" < "aardvark"
    // Changing a text must sort the node again, which takes a from the first place to the last.
    nodes("a").Text("zebra");
    EXPECT_EQ(Keys(nodes("root1").Child()), (std::vector<std::string>{"z", "b", "y", "a"}));
}

TEST_F(TreeTest, HitTestFindsTheShownRowAndEnsureVisibleExpandsParents) {
    TreeForm f;
    f.Fill();
    auto& nodes = f.TreeView1.Nodes();
    // Points are given in row heights: h * 1.5 is the middle of the second row, which keeps clear
    // of the row borders.
    float h = f.TreeView1.RowHeight();
    // Collapsed: rows are root1, root2.
    EXPECT_EQ(f.TreeView1.HitTest(100, h * 1.5f), &nodes("root2"));
    EXPECT_EQ(f.TreeView1.HitTest(100, h * 2.5f), nullptr);
    EXPECT_FALSE(nodes("b1").Visible());
    // b1 is two levels down, so both root1 and b have to open. The rows below shift with them:
    // root2 goes from the second row to the fifth.
    nodes("b1").EnsureVisible();
    EXPECT_TRUE(nodes("root1").Expanded());
    EXPECT_TRUE(nodes("b").Expanded());
    // Expanded: root1, a, b, b1, root2.
    EXPECT_EQ(f.TreeView1.HitTest(100, h * 3.5f), &nodes("b1"));
    EXPECT_EQ(f.TreeView1.HitTest(100, h * 4.5f), &nodes("root2"));
}

TEST_F(TreeTest, LabelEditAbandonedWithEscKeepsTheOldTextAndCancelKeepsIt) {
    TreeForm f;
    f.Fill();
    f.Show();
    auto& nodes = f.TreeView1.Nodes();
    // StartLabelEdit takes no node; it works on the selected one, so the selection comes first.
    f.TreeView1.SelectedItem(&nodes("a"));
    f.TreeView1.StartLabelEdit();
    // No text at all stands for Esc. AfterLabelEdit is still raised, with Null.
    f.TreeView1.UserEndLabelEdit(std::nullopt);
    EXPECT_EQ(nodes("a").Text(), "A");
    f.TreeView1.StartLabelEdit();
    f.TreeView1.UserEndLabelEdit("Renamed");
    EXPECT_EQ(nodes("a").Text(), "Renamed");
    // Stays set for the rest of the test; the next edit is logged but its text is not taken over.
    f.cancelAfter = 1;
    f.TreeView1.StartLabelEdit();
    f.TreeView1.UserEndLabelEdit("Refused");
    EXPECT_EQ(nodes("a").Text(), "Renamed");
    f.cancelBefore = 1;
    f.TreeView1.StartLabelEdit();
    // A cancel in BeforeLabelEdit stops the edit from starting, so no fourth "After" entry follows
    // in the log.
    EXPECT_EQ(f.TreeView1.EditingNode(), nullptr);
    EXPECT_EQ(f.log, (std::vector<std::string>{"After Null", "After Renamed", "After Refused"}));
}

// A handler that rebuilds the tree while the edit ends (a store that put
// the tree back as stored) leaves the new nodes with their own texts.
TEST_F(TreeTest, AnEditWhoseHandlerRebuildsTheTreeRenamesNothing) {
    TreeForm f;
    f.Fill();
    f.Show();
    auto& nodes = f.TreeView1.Nodes();
    // Replaces the form's own handler, so this test logs nothing. Clear removes b1, the node being
    // edited, before the edit has finished; the new text must then go nowhere.
    f.TreeView1.AfterLabelEdit = [&](int&, vb::Variant&) {
        nodes.Clear();
        for (const char* k : {"x", "y", "z"}) nodes.Add(vb::Variant(), ui::tvwLast, k, k);
    };
    f.TreeView1.SelectedItem(&nodes("b1"));
    f.TreeView1.StartLabelEdit();
    f.TreeView1.UserEndLabelEdit("Renamed");
    for (const char* k : {"x", "y", "z"}) EXPECT_EQ(nodes(k).Text(), k);
    // And one that removes the node being edited.
    f.TreeView1.AfterLabelEdit = [&](int&, vb::Variant&) { nodes.Remove(vb::Variant("y")); };
    f.TreeView1.SelectedItem(&nodes("y"));
    f.TreeView1.StartLabelEdit();
    f.TreeView1.UserEndLabelEdit("Renamed");
    EXPECT_EQ(nodes.Count(), 2);
    // Once y is gone, z takes over its index 2. A rename that looked the node up by its old place
    // would hit z.
    EXPECT_EQ(nodes("z").Text(), "z");
}

TEST_F(TreeTest, ClickingANodeSelectsItAndRaisesNodeClickWhileSettingFromCodeDoesNot) {
    TreeForm f;
    f.Fill();
    f.Show();
    auto& nodes = f.TreeView1.Nodes();
    // Selecting from code changes the selection without raising NodeClick, so a program can set it
    // without running its own click handler.
    f.TreeView1.SelectedItem(&nodes("root2"));
    EXPECT_TRUE(f.log.empty());
    f.TreeView1.UserClickNode(nodes("root1"));
    EXPECT_EQ(f.TreeView1.SelectedItem(), &nodes("root1"));
    EXPECT_TRUE(nodes("root1").Selected());
    EXPECT_EQ(f.log, (std::vector<std::string>{"NodeClick root1"}));
    // The drop highlight marks a node of its own and must leave the selected one alone.
    f.TreeView1.DropHighlight(&nodes("b"));
    EXPECT_EQ(f.TreeView1.SelectedItem(), &nodes("root1"));  // independent of the selection
}

}  // namespace
