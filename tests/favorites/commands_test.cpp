// The tree as the user works it: clicks that open records, the new-folder
// dialog, the popup's commands, renaming, and dragging a node onto another.
#include <gtest/gtest.h>

#include "app/program_state.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "favorites/commands.h"
#include "favorites/events.h"
#include "favorites/newnode.h"
#include "favorites/nodes.h"
#include "favorites/state.h"
#include "favorites/store.h"
#include "fixture.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"

namespace favtest {
namespace {

std::vector<std::string> Children(const ui::Node* first) {
    std::vector<std::string> out;
    for (const ui::Node* n = first; n; n = n->Next()) out.push_back(n->Text());
    return out;
}
std::vector<std::string> Roots(ui::TreeView& t) {
    for (const auto& n : t.Nodes())
        if (!n->Parent()) return Children(n->FirstSibling());
    return {};
}

TEST_F(FavoritesTest, AClickOnARecordNodeShowsItsRecordAndAFolderClickRemembersTheFolder) {
    Start();
    const std::string a = Folder("A");
    const std::int32_t doc = Record("Filed page");
    const std::string key = File(doc, a);
    MakeCurrent(1);
    records::ShowFields();
    T().UserClickNode(T().Nodes()(key));
    Settle(3000);
    EXPECT_EQ(F().txtRecNum.Text(), std::to_string(doc));
    EXPECT_EQ(gsKey, a);
    EXPECT_EQ(giIndex, T().Nodes()(a).Index());

    const std::string b = Folder("B");
    gfRecChanged = true;
    T().UserClickNode(T().Nodes()(b));
    Settle(500);
    EXPECT_EQ(gsKey, b);
    EXPECT_FALSE(gfRecChanged);
    EXPECT_EQ(F().txtRecNum.Text(), std::to_string(doc));

    // A node whose record is gone says so and switches nothing.
    db->Execute("DELETE FROM Imports WHERE DocNum = ?", 0, {vb::Variant(doc)});
    rst->Requery();
    MakeCurrent(1);
    records::ShowFields();
    AnswerMsgBox(ui::vbOK, "Couldn't find Record #" + std::to_string(doc));
    T().UserClickNode(T().Nodes()(key));
    Settle(500);
    EXPECT_EQ(F().txtRecNum.Text(), "1");
}

// Keys of older databases were cut at 20 characters inside their AM/PM
// marker while the link row kept more; a key that no repair can reach
// opens nothing.
TEST_F(FavoritesTest, ARecordNodeWithACutKeyStillFindsItsRecord) {
    Start();
    const std::string a = Folder("A");
    const std::int32_t doc = Record("Old import");
    struct Case {
        std::string nodeKey, linkKey;
        bool opens;
    };
    const std::vector<Case> cases{
        {"12/14/2010 2:22:31 P", "12/14/2010 2:22:31 PM", true},
        {"12/14/2010 2:22:31 A", "12/14/2010 2:22:31 AM", true},
        {"12/4/2010 10:22:31 ", "12/4/2010 10:22:31 AM", true},
        {"12/4/2010 10:22:33X", "12/4/2010 10:22:33 AM", false},
        {"O'Brien's \"note\"", "O'Brien's \"note\"", true},  // quotes in a key are only text
    };
    for (const Case& c : cases) {
        MakeCurrent(1);
        records::ShowFields();
        T().Nodes().Add(vb::Variant(a), ui::tvwChild, c.nodeKey, "Old import", vb::Variant(3), vb::Variant(4));
        db->Execute("DELETE FROM tvdocnum");
        db->Execute("INSERT INTO tvdocnum ([key], docnum) VALUES (?, ?)", 0, {vb::Variant(c.linkKey), vb::Variant(doc)});
        rstTVDocNum->Requery();
        T().UserClickNode(T().Nodes()(c.nodeKey));
        Settle(3000);
        EXPECT_EQ(F().txtRecNum.Text(), c.opens ? std::to_string(doc) : "1") << c.nodeKey;
        T().Nodes().Remove(vb::Variant(c.nodeKey));
    }
    EXPECT_NE(LogText().find("TreeView1_Click 4"), std::string::npos);
}

TEST_F(FavoritesTest, TheNewFolderDialogPlacesFoldersAndRefusesWhatCannotBeStored) {
    Start();
    const std::string a = Folder("A");
    const std::int32_t doc = Record("Page");
    const std::string rec = File(doc, a);
    T().SelectedItem(nullptr);
    favorites::frmNewNodeForm& d = favorites::frmNewNode.Get();
    EXPECT_EQ(d.lblSelectedFolder.Text(), "[Nothing is selected. Select a folder or record in Favorites.]");
    AnswerMsgBox(ui::vbOK, "Nothing Selected in eNotra Favorites");
    d.cmdNewNodeTV_Click();

    T().SelectedItem(&T().Nodes()(a));
    for (const char* blank : {"", "   "}) {
        d.txtFolderNameTV.Text(blank);
        AnswerMsgBox(ui::vbOK, "You didn't enter a name for the new folder.");
        d.cmdNewNodeTV_Click();
    }
    d.txtFolderNameTV.Text(std::string(256, 'n'));
    AnswerMsgBox(ui::vbOK, "at most 255 characters");
    d.cmdNewNodeTV_Click();
    d.txtFolderNameTV.Text("  Before  ");
    AnswerMsgBox(ui::vbOK, "You didn't select where to place the new folder");
    d.cmdNewNodeTV_Click();
    EXPECT_EQ(T().Nodes().Count(), 2);

    d.oBeforeFolderTV.Value(true);
    d.cmdNewNodeTV_Click();
    T().SelectedItem(&T().Nodes()(a));
    d.txtFolderNameTV.Text("After");
    d.oAfterFolderTV.Value(true);
    d.cmdNewNodeTV_Click();
    EXPECT_EQ(d.lblSelectedFolder.Text(), "After");
    // A folder under a record node; twice within a second, two folders.
    T().SelectedItem(&T().Nodes()(rec));
    d.txtFolderNameTV.Text("Inside");
    d.oSubFolderTV.Value(true);
    d.cmdNewNodeTV_Click();
    T().SelectedItem(&T().Nodes()(rec));
    d.cmdNewNodeTV_Click();
    EXPECT_EQ(Roots(T()), (std::vector<std::string>{"Before", "A", "After"}));
    EXPECT_EQ(Children(T().Nodes()(rec).Child()), (std::vector<std::string>{"Inside", "Inside"}));
    EXPECT_EQ(T().SelectedItem()->ForeColor(), F().txtTVDirColor.ForeColor());
    EXPECT_EQ(F().txtRecCount.Caption(), "6");
    EXPECT_EQ(Rows().size(), 6u);
    ExpectConsistent();
    EXPECT_TRUE(favorites::gfNewNodeOpen);
    d.cmdCloseNewNodeTV_Click();
    EXPECT_FALSE(favorites::gfNewNodeOpen);
}

TEST_F(FavoritesTest, MoveUpAndDownSwapTwoSiblingsWithTheirSubtrees) {
    Start();
    const std::string a = Folder("A");
    Folder("a1", a);
    const std::string b = Folder("B");
    const std::string c = Folder("C");
    T().SelectedItem(&T().Nodes()(c));
    favorites::mnuMoveUp_Click();
    EXPECT_EQ(Roots(T()), (std::vector<std::string>{"A", "C", "B"}));
    T().SelectedItem(&T().Nodes()(a));
    favorites::mnuMoveDown_Click();
    EXPECT_EQ(Roots(T()), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(T().Nodes()(a).Children(), 1);
    // The first item moved up: nothing moves, the tree is written all the same.
    T().SelectedItem(&T().Nodes()(c));
    favorites::mnuMoveUp_Click();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"C", "A", "a1", "B"}));
    EXPECT_EQ(gsKey, c);
    ExpectConsistent();
}

TEST_F(FavoritesTest, SortingOrdersAFolderOrTheRootLevelAndIsStored) {
    Start();
    const std::string f = Folder("F");
    for (const char* n : {"pear", "Apple", "fig"}) Folder(n, f);
    Folder("beta");
    Folder("Alpha");
    T().SelectedItem(&T().Nodes()(f));
    favorites::mnuSortFolder_Click();
    EXPECT_EQ(Children(T().Nodes()(f).Child()), (std::vector<std::string>{"Apple", "fig", "pear"}));
    AnswerMsgBox(ui::vbYes, "sort all root-level folders?");
    favorites::mnuSortAll_Click();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Alpha", "beta", "F", "Apple", "fig", "pear"}));
    // A record node at the root level has no folder to sort.
    const std::int32_t doc = Record("Loose");
    T().Nodes().Add(vb::Variant(), ui::tvwLast, favorites::NewNodeKey(), "Loose", vb::Variant(3), vb::Variant(4));
    (void)doc;
    T().SelectedItem(&T().Nodes()(T().Nodes().Count()));
    AnswerMsgBox(ui::vbOK, "trying to sort this folder.");
    favorites::mnuSortFolder_Click();
    EXPECT_FALSE(records::gfRecSwitching);
}

TEST_F(FavoritesTest, FoldersAreRenamedInPlaceAndRecordNodesKeepTheirTitles) {
    Start();
    const std::string a = Folder("A");
    const std::int32_t doc = Record("The title");
    const std::string rec = File(doc, a);
    // A folder from the popup is named at once and stored with its name.
    T().SelectedItem(&T().Nodes()(a));
    favorites::mnuNextFolder_Click();
    ASSERT_NE(T().EditingNode(), nullptr);
    T().UserEndLabelEdit("  Named  ");
    EXPECT_EQ(Texts().back(), "Named");
    // Esc on a new folder leaves it the unnamed folder's name.
    T().SelectedItem(&T().Nodes()(a));
    favorites::mnuChildFolder_Click();
    T().UserEndLabelEdit(std::nullopt);
    EXPECT_EQ(T().SelectedItem()->Text(), "(new folder)");
    // A blank name is refused; the old one stays.
    T().SelectedItem(&T().Nodes()(a));
    T().StartLabelEdit();
    AnswerMsgBox(ui::vbOK, "A folder needs a name.");
    T().UserEndLabelEdit("   ");
    EXPECT_EQ(T().Nodes()(a).Text(), "A");
    T().StartLabelEdit();
    T().UserEndLabelEdit("Renamed");
    EXPECT_EQ(Texts().front(), "Renamed");
    // A record node: a different text is refused, letter case alone is not a change.
    T().SelectedItem(&T().Nodes()(rec));
    T().StartLabelEdit();
    AnswerMsgBox(ui::vbOK, "document titles can only be");
    T().UserEndLabelEdit("Another");
    EXPECT_EQ(T().Nodes()(rec).Text(), "The title");
    T().StartLabelEdit();
    T().UserEndLabelEdit("THE TITLE");
    EXPECT_EQ(BoxesShown("document titles can only be"), 1u);
    ExpectConsistent();
}

using DragTest = FavoritesTest;

TEST_F(DragTest, AFolderDroppedOnAnotherMovesThereOnceConfirmed) {
    Start();
    const std::string a = Folder("A");
    const std::string a1 = Folder("a1", a);
    const std::string b = Folder("B");
    AnswerMsgBox(ui::vbOK, "was dragged  and  dropped on  \r  \"B\"  ");
    Drag(a, b);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "A", "a1"}));
    EXPECT_FALSE(F().mbIndrag);
    EXPECT_FALSE(F().Timer42.Enabled());
    EXPECT_EQ(T().SelectedItem()->Key(), a);

    // Onto its own subtree: refused, nothing changes.
    AnswerMsgBox(ui::vbOK, "A folder can't be \rdropped on itself.");
    Drag(b, a1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "A", "a1"}));

    // Cancel puts the tree back as stored.
    const std::string c = Folder("C");
    AnswerMsgBox(ui::vbCancel, "Confirm Drag and Drop");
    Drag(c, a);
    EXPECT_EQ(Roots(T()), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(T().SelectedItem()->Key(), c);

    // A node shown without its text: the error box, and the move is taken
    // back as the store has the tree.
    T().Nodes()(c).Text("");
    AnswerMsgBox(ui::vbOK, "during a drag and drop.");
    Drag(c, a);
    EXPECT_EQ(Roots(T()), (std::vector<std::string>{"B", "C"}));
    const std::string d = Folder("D");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "A", "a1", "C", "D"}));
    T().Nodes().Remove(vb::Variant(d));
    favorites::SaveFavoritesTree();

    // Blank space: nothing moves, nothing is asked.
    Drag(c, "");
    EXPECT_EQ(Roots(T()), (std::vector<std::string>{"B", "C"}));

    // Drops made without asking; long names cut in the question.
    mainwin::StorePref("Pref10", vb::Variant(true));
    Drag(c, a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "A", "a1", "C"}));
    mainwin::StorePref("Pref10", vb::Variant(false));
    const std::string longer = Folder(std::string(45, 'L'));
    const std::string exact = Folder(std::string(44, 'E'));
    AnswerMsgBox(ui::vbOK, "\"" + std::string(41, 'L') + "...\"  \r\rwas dragged  and  dropped on  \r  \"" +
                               std::string(44, 'E') + "\"");
    Drag(longer, exact);
    EXPECT_EQ(T().Nodes()(longer).Parent()->Key(), exact);
    ExpectConsistent();
}

TEST_F(DragTest, KeysAndTheTimerServeTheDrag) {
    Start();
    const std::string a = Folder("A");
    Folder("a1", a);
    ui::TreeView& t = T();
    t.UserMouseMove(0, 0, 300, t.NodeTop(&t.Nodes()(a)) + 10);
    t.UserClickNode(t.Nodes()(a), ui::vbLeftButton, ui::vbAltMask);
    ASSERT_TRUE(F().mbIndrag);
    // Near the bottom edge the tree scrolls itself; over the window it stops.
    t.DragOver(&t, 300, t.Height() - 100, ui::vbOver);
    EXPECT_TRUE(F().Timer42.Enabled());
    EXPECT_EQ(favorites::miScrollDir, 1);
    for (float y : {0.0f, 500.0f, t.Height() - 500, t.Height()}) {
        t.DragOver(&t, 300, y, ui::vbOver);
        EXPECT_FALSE(F().Timer42.Enabled()) << y;
    }
    t.DragOver(&t, 300, 100, ui::vbOver);
    EXPECT_EQ(favorites::miScrollDir, -1);
    F().MDIForm_DragOver(&t, 10, 10, ui::vbOver);
    EXPECT_FALSE(F().Timer42.Enabled());
    // F2 opens and closes the folder under the pointer.
    t.DragOver(&t, 300, t.NodeTop(&t.Nodes()(a)) + 10, ui::vbOver);
    ASSERT_EQ(t.DropHighlight(), &t.Nodes()(a));
    int f2 = 113;
    favorites::TreeView1_KeyDown(f2, 0);
    EXPECT_TRUE(t.Nodes()(a).Expanded());
    favorites::TreeView1_KeyDown(f2, 0);
    EXPECT_FALSE(t.Nodes()(a).Expanded());
    t.UserMouseUp(ui::vbLeftButton, 0, 300, 10);
    EXPECT_FALSE(F().mbIndrag);
    // Outside a drag F2 does nothing; a letter begins a rename.
    favorites::TreeView1_KeyDown(f2, 0);
    EXPECT_FALSE(t.Nodes()(a).Expanded());
    t.SelectedItem(&t.Nodes()(a));
    int letter = 'x';
    favorites::TreeView1_KeyPress(letter);
    EXPECT_EQ(t.EditingNode(), &t.Nodes()(a));
}

}  // namespace
}  // namespace favtest
