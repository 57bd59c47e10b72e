// Filing records in the tree and taking nodes out of it.
#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "app/program_state.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "favorites/commands.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "fixture.h"

namespace favtest {
namespace {

TEST_F(FavoritesTest, AFiledRecordGetsTheIconsOfItsKindAndALinkRow) {
    Start();
    const std::string folder = Folder("Reading");
    struct Case {
        std::string webRoot;
        bool picture;
        int image, selected;
    };
    const std::vector<Case> cases{
        {"paper.PDF", false, 6, 5}, {"index.htm", false, 9, 9}, {" ", true, 8, 7}, {" ", false, 3, 4}};
    for (const Case& c : cases) {
        const std::int32_t doc = Record("Rec " + c.webRoot, c.webRoot);
        if (c.picture) db->Execute("INSERT INTO Images (DocNum, ImagePath) VALUES (?, ?)", 0, {vb::Variant(doc), vb::Variant("a.png")});
        MakeCurrent(doc);
        rstImages = db->OpenRecordset("SELECT DocNum, ImagePath FROM Images WHERE DocNum = ?", dao::dbOpenDynaset,
                                      {vb::Variant(doc)});
        const std::string key = File(doc, folder);
        ui::Node& n = T().Nodes()(key);
        EXPECT_EQ(favorites::ImageOf(n), c.image) << c.webRoot;
        EXPECT_EQ(vb::CLng(n.SelectedImage()), c.selected) << c.webRoot;
        EXPECT_EQ(n.Parent()->Key(), folder);
        EXPECT_TRUE(n.Selected());
        EXPECT_TRUE(n.Parent()->Expanded());
        EXPECT_EQ(F().txtRecCount.Caption(), std::to_string(T().Nodes().Count()));
    }
    EXPECT_EQ(Links().size(), 4u);
    ExpectConsistent();
}

TEST_F(FavoritesTest, ARecordIsFiledOnceAndTheUserIsShownWhere) {
    Start();
    const std::string a = Folder("A");
    const std::string sub = Folder("Sub", a);
    const std::string b = Folder("B");
    const std::int32_t doc = Record("Page");
    File(doc, sub);
    AnswerMsgBox(ui::vbOK, "You already added Record #" + std::to_string(doc));
    File(doc, b);
    EXPECT_NE(Boxes().back().prompt.find("It was added to: \rA\\Sub\r"), std::string::npos);
    EXPECT_EQ(Links().size(), 1u);
    // During a capture the refusal is silent.
    gfAddSelection = true;
    File(doc, b);
    gfAddSelection = false;
    EXPECT_EQ(Links().size(), 1u);
    // A link whose node is gone does not block filing.
    T().Nodes().Remove(vb::Variant(T().Nodes()(sub).Child()->Key()));
    File(doc, b);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(T().Nodes()(Links()[0].key).Parent()->Key(), b);
    ExpectConsistent();
}

TEST_F(FavoritesTest, FilingAsksBeforeTheHelpFolderAndRefusesWithoutAFolder) {
    Start();
    const std::string top = Folder("eNotra");
    const std::string help = Folder("Help", top);
    const std::int32_t doc = Record("Page");
    File(doc, top);  // the top folder itself asks nothing
    EXPECT_EQ(Links().size(), 1u);
    const std::int32_t other = Record("Other");
    AnswerMsgBox(ui::vbCancel, "to the eNotra/Help Favorites folder.");
    AnswerMsgBox(ui::vbOK, "eNotra Mini-Tutorial");
    File(other, help);
    EXPECT_TRUE(favorites::gfFavAddCancelled);
    EXPECT_EQ(Links().size(), 1u);
    EXPECT_EQ(T().Nodes()(help).Children(), 0);

    T().SelectedItem(nullptr);
    AnswerMsgBox(ui::vbOK, "No eNotra Favorites folder is selected.");
    MakeCurrent(other);
    favorites::AddRecToTV();
    // A remembered folder that is gone leaves no link row behind.
    T().SelectedItem(&T().Nodes()(top));
    gsKey = "no such folder";
    AnswerMsgBox(ui::vbOK, "You must select a folder to\radd a record to Favorites.");
    favorites::AddRecToTV();
    EXPECT_EQ(Links().size(), 1u);
    ExpectConsistent();
}

TEST_F(FavoritesTest, RecordsFiledInTheSameSecondGetKeysOfTheirOwn) {
    Start();
    const std::string a = Folder("A");
    const std::int32_t one = Record("One"), two = Record("Two");
    const std::string k1 = File(one, a);
    const std::string k2 = File(two, a);
    EXPECT_NE(k1, k2);
    ASSERT_EQ(Links().size(), 2u);
    // Each link leads to its own record's node.
    for (const Link& l : Links()) EXPECT_EQ(T().Nodes()(l.key).Text(), l.docNum == one ? "One" : "Two");
}

// No folder remembered yet (nothing in the tree was clicked since the
// start): the record goes into the folder of the selected node, which for
// a record node is the folder holding it, never the record node itself.
TEST_F(FavoritesTest, WithNoFolderRememberedTheRecordGoesIntoTheSelectedNodesFolder) {
    Start();
    const std::string a = Folder("A"), b = Folder("B");
    const std::string first = File(Record("First"), a);
    struct Case {
        std::string selected, folder;
    };
    for (const Case& c : {Case{first, a}, Case{b, b}}) {
        MakeCurrent(Record("Filed with " + T().Nodes()(c.selected).Text() + " selected"));
        T().SelectedItem(&T().Nodes()(c.selected));
        gsKey.clear();
        favorites::AddRecToTV();
        ui::Node* added = T().SelectedItem();
        ASSERT_NE(added, nullptr);
        ASSERT_NE(added->Key(), c.selected) << "nothing was filed";
        EXPECT_EQ(ui::Need(added->Parent()).Key(), c.folder) << T().Nodes()(c.selected).Text();
    }
    EXPECT_EQ(T().Nodes()(first).Child(), nullptr);
    EXPECT_EQ(Links().size(), 3u);
    ExpectConsistent();
}

TEST_F(FavoritesTest, RemovingAsksForFoldersWithContentsAndTakesTheirLinks) {
    Start();
    const std::string a = Folder("A");
    const std::string sub = Folder("Sub", a);
    const std::int32_t d1 = Record("One"), d2 = Record("Two");
    File(d1, a);
    File(d2, sub);
    const std::string empty = Folder("Empty");
    const std::string single = Folder("Single");
    Folder("only", single);
    // An empty folder goes without a word.
    T().SelectedItem(&T().Nodes()(empty));
    favorites::cmdDelTV_Click();
    EXPECT_FALSE(T().Nodes().Find(empty));
    // One entry below: " entry."; No keeps everything.
    T().SelectedItem(&T().Nodes()(single));
    AnswerMsgBox(ui::vbNo, "The \"Single\"  folder \rhas at least 1 entry.");
    favorites::cmdDelTV_Click();
    EXPECT_TRUE(T().Nodes().Find(single));
    // Three below at all depths: " entries."; the write asks nothing more.
    const std::size_t rowsBefore = Rows().size();
    T().SelectedItem(&T().Nodes()(a));
    AnswerMsgBox(ui::vbYes, "has at least 3 entries.");
    favorites::cmdDelTV_Click();
    EXPECT_FALSE(T().Nodes().Find(a));
    EXPECT_EQ(Rows().size(), rowsBefore - 4);
    EXPECT_TRUE(Links().empty());
    EXPECT_FALSE(Shown("Did you recently delete"));
    rst->FindFirst("[DocNum] = ?", {vb::Variant(d2)});
    EXPECT_FALSE(rst->NoMatch());  // records stay
    // Keys that hold an apostrophe (a restored table can hold any text) are
    // looked up as they are: a record node and a folder's content go with
    // their links.
    const std::string quoted = "O'Neil's folder";
    T().Nodes().Add(vb::Variant(), ui::tvwLast, quoted, "Quoted", vb::Variant(1), vb::Variant(2));
    T().Nodes().Add(vb::Variant(quoted), ui::tvwChild, "k'1", "One", vb::Variant(3), vb::Variant(4));
    T().Nodes().Add(vb::Variant(quoted), ui::tvwChild, "k'2", "Two", vb::Variant(3), vb::Variant(4));
    favorites::SaveFavoritesTree();
    db->Execute("INSERT INTO tvdocnum ([key], docnum) VALUES (?, ?)", 0, {vb::Variant("k'1"), vb::Variant(d1)});
    db->Execute("INSERT INTO tvdocnum ([key], docnum) VALUES (?, ?)", 0, {vb::Variant("k'2"), vb::Variant(d2)});
    rstTVDocNum->Requery();
    T().SelectedItem(&T().Nodes()("k'1"));
    favorites::cmdDelTV_Click();
    EXPECT_FALSE(T().Nodes().Find("k'1"));
    EXPECT_EQ(Links(), (std::vector<Link>{{"k'2", d2}}));
    T().SelectedItem(&T().Nodes()(quoted));
    AnswerMsgBox(ui::vbYes, "has at least 1 entry.");
    favorites::cmdDelTV_Click();
    EXPECT_FALSE(T().Nodes().Find(quoted));
    EXPECT_TRUE(Links().empty());
    // With nothing selected the button asks for a selection.
    T().SelectedItem(nullptr);
    AnswerMsgBox(ui::vbOK, "First select a folder or record to ");
    favorites::cmdDelTV_Click();
    ExpectConsistent();
}

TEST_F(FavoritesTest, ADeletedRecordLeavesEveryFolderItWasFiledIn) {
    Start();
    const std::int32_t doc = Record("Everywhere");
    std::vector<std::string> folders;
    for (const char* n : {"A", "B", "C"}) folders.push_back(Folder(n));
    for (const std::string& f : folders) {
        gsKey.clear();
        // Filed three times: the refusal is by record, so the links are made
        // as an import would leave them.
        T().SelectedItem(&T().Nodes()(f));
        const std::string key = favorites::NewNodeKey();
        T().Nodes().Add(vb::Variant(f), ui::tvwChild, key, "Everywhere", vb::Variant(3), vb::Variant(4));
        db->Execute("INSERT INTO tvdocnum ([key], docnum) VALUES (?, ?)", 0, {vb::Variant(key), vb::Variant(doc)});
    }
    favorites::SaveFavoritesTree();
    rstTVDocNum->Requery();
    ASSERT_EQ(Links().size(), 3u);
    favorites::SyncDelRecTV2(doc);
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(T().Nodes().Count(), 3);
    // A record with no links changes nothing.
    favorites::SyncDelRecTV2(doc);
    EXPECT_EQ(Rows().size(), 3u);
    ExpectConsistent();
}

// The tree follows the current record: a move selects the node of the
// record's first link, a record in no folder leaves the selection where it
// was, and a link whose node is gone is dropped so the next move finds the
// record's next one; a new title renames every node of the record.
TEST_F(FavoritesTest, TheTreeFollowsTheCurrentRecordAndItsTitle) {
    Start();
    const std::string a = Folder("A"), b = Folder("B");
    const std::int32_t one = Record("One");
    const std::int32_t two = Record("Two");
    const std::int32_t three = Record("Three");
    auto link = [&](std::int32_t doc, const std::string& folder, const char* title) {
        T().SelectedItem(&T().Nodes()(folder));
        const std::string key = favorites::NewNodeKey();
        T().Nodes().Add(vb::Variant(folder), ui::tvwChild, key, title, vb::Variant(3), vb::Variant(4));
        db->Execute("INSERT INTO tvdocnum ([key], docnum) VALUES (?, ?)", 0, {vb::Variant(key), vb::Variant(doc)});
        favorites::SaveFavoritesTree();
        rstTVDocNum->Requery();
        return key;
    };
    const std::string oneInA = link(one, a, "One");
    const std::string oneInB = link(one, b, "One");
    const std::string twoInA = link(two, a, "Two");
    auto selected = [&] { return T().SelectedItem() ? T().SelectedItem()->Key() : std::string("none"); };
    auto next = [&] {
        F().Toolbar1.UserClickButton(3);
        Settle(800);
    };
    auto previous = [&] {
        F().Toolbar1.UserClickButton(2);
        Settle(800);
    };

    MakeCurrent(one);
    next();
    ASSERT_EQ(vb::CLng(rst->Value("DocNum")), two);
    EXPECT_EQ(selected(), twoInA);
    next();
    ASSERT_EQ(vb::CLng(rst->Value("DocNum")), three);
    EXPECT_EQ(selected(), twoInA);  // in no folder: the selection stays
    // One's first link names a node that is gone.
    T().Nodes().Remove(vb::Variant(oneInA));
    previous();
    previous();
    ASSERT_EQ(vb::CLng(rst->Value("DocNum")), one);
    EXPECT_EQ(Links(), (std::vector<Link>{{oneInB, one}, {twoInA, two}}));
    next();
    previous();
    EXPECT_EQ(selected(), oneInB);

    // A new title, typed and left: the record's node shows it, in the tree
    // and the store.
    for (int i = 0; i < 100 && (gfDBNav || records::gfRecSwitching); ++i) Settle(100);  // the move's guards
    F().txtTitle.SetFocus();
    F().txtTitle.UserSetText("Rivers");
    F().Picture1.SetFocus();
    Settle(800);
    EXPECT_EQ(T().Nodes()(oneInB).Text(), "Rivers");
    bool stored = false;
    for (const Row& r : Rows()) stored |= r.key == oneInB && r.text == "Rivers";
    EXPECT_TRUE(stored);
}

}  // namespace
}  // namespace favtest
