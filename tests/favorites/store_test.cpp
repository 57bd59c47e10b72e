// Writing the favourites store: rows in the tree's pre-order, the questions
// before a loss, the replacements of texts the store cannot hold, the
// rotating backups, and one transaction for every write.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/globals.h"
#include "app/program_state.h"
#include "db/compact.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "fixture.h"
#include "mainwin/flags.h"

namespace fs = std::filesystem;

namespace favtest {
namespace {

using favorites::SaveFavoritesTree;

TEST_F(FavoritesTest, TheTreeIsStoredInPreOrderParentsFirst) {
    Start();
    const std::string a = Folder("A");
    const std::string x = Folder("x", a);
    Folder("y", a);
    const std::string b = Folder("B");
    const std::string c = Folder("C", b);
    Folder("z", c);
    // A node moved under a later node still follows its parent.
    T().Nodes()(x).Parent(T().Nodes().Find(c));
    SaveFavoritesTree();
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<std::string> texts{"A", "y", "B", "C", "z", "x"};
    const std::vector<std::string> parents{"0_", a, "0_", b, c, c};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text, texts[i]);
        EXPECT_EQ(rows[i].parent, parents[i]);
    }
    EXPECT_EQ(glTVNodeCount, 6);
    ExpectConsistent();
}

TEST_F(FavoritesTest, NarrowKeyColumnsGetKeysCutTo20) {
    Start();
    gfShortTVKey = true;
    T().Nodes().Add(vb::Variant(), ui::tvwLast, "12/14/2010 2:22:31 PM", "A", vb::Variant(1), vb::Variant(2));
    T().Nodes().Add(vb::Variant("12/14/2010 2:22:31 PM"), ui::tvwChild, "child", "c", vb::Variant(1), vb::Variant(2));
    SaveFavoritesTree();
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, "12/14/2010 2:22:31 P");
    EXPECT_EQ(rows[1].parent, "12/14/2010 2:22:31 P");
    // New keys fit the column whole and never end in a blank.
    const std::string k = favorites::NewNodeKey();
    EXPECT_LE(k.size(), 20u);
    EXPECT_NE(k.back(), ' ');
    gfShortTVKey = false;
}

TEST_F(FavoritesTest, TextsTheStoreCannotHoldGetReplacements) {
    Start();
    // A record of the user's: the tutorial record keeps its title.
    const std::int32_t doc = records::AppendRecordRow();
    rst->FindFirst("[DocNum] = ?", {vb::Variant(doc)});
    const std::string a = Folder("A");
    struct Case {
        std::string title, text, stored;
        bool root;
    };
    const std::vector<Case> cases{
        {"", "", "(no title)", false},
        {"Some title", "", "(text missing)", false},
        {"", "   ", "(no title)", true},  // a blank root no longer fails every write
        {"", std::string(300, 'w'), std::string(255, 'w'), false},
    };
    for (const Case& c : cases) {
        F().txtTitle.Text(c.title);
        const std::string key = favorites::NewNodeKey();
        ui::Node& n = c.root ? T().Nodes().Add(vb::Variant(), ui::tvwLast, key, c.text, vb::Variant(1), vb::Variant(2))
                             : T().Nodes().Add(vb::Variant(a), ui::tvwChild, key, c.text, vb::Variant(3), vb::Variant(4));
        SaveFavoritesTree();
        EXPECT_EQ(n.Text(), c.stored);
        bool found = false;
        for (const Row& r : Rows())
            if (r.key == key) found = r.text == c.stored;
        EXPECT_TRUE(found) << c.stored;
    }
}

TEST_F(FavoritesTest, ALossOfThreeOrMoreIsQuestionedUnlessAFolderWentOrABulkToolRuns) {
    Start();
    std::vector<std::string> keys;
    for (int i = 0; i < 8; ++i) keys.push_back(Folder("F" + std::to_string(i)));
    // Two fewer: written without a word.
    T().Nodes().Remove(vb::Variant(keys[0]));
    T().Nodes().Remove(vb::Variant(keys[1]));
    SaveFavoritesTree();
    EXPECT_EQ(Rows().size(), 6u);
    EXPECT_FALSE(Shown("Did you recently delete"));

    // Three fewer: asked; No writes nothing and opens the integrity check.
    for (int i = 2; i < 5; ++i) T().Nodes().Remove(vb::Variant(keys[static_cast<std::size_t>(i)]));
    AnswerMsgBox(ui::vbNo, "Did you recently delete about \r3  of your Favorites entries \rintentionally ?");
    AnswerMsgBox(ui::vbNo, "About  3  Favorites ");
    AnswerMsgBox(ui::vbOK, "You will have to redo what");
    SaveFavoritesTree();
    EXPECT_EQ(Rows().size(), 6u);
    EXPECT_NE(LogText().find("WriteToTable 4"), std::string::npos);
    EXPECT_EQ(glTVNodeCount, 3);  // the check measures against the tree the user kept

    // Against that count a removed folder and a bulk tool write silently.
    for (int i = 0; i < 4; ++i) Folder("G" + std::to_string(i));
    glTVNodeCount = 10;
    favorites::gfFolderRemoved = true;
    SaveFavoritesTree();
    EXPECT_FALSE(favorites::gfFolderRemoved);
    EXPECT_EQ(Rows().size(), 7u);
    glTVNodeCount = 20;
    records::gfBulkOperation = true;
    SaveFavoritesTree();
    records::gfBulkOperation = false;
    EXPECT_EQ(glTVNodeCount, 7);
    EXPECT_EQ(BoxesShown("Did you recently delete about"), 1u);

    // A removed folder's mark lasts for one write only: a later loss of
    // three is asked about again.
    favorites::gfFolderRemoved = true;
    const std::string h = Folder("H");
    EXPECT_FALSE(favorites::gfFolderRemoved);
    T().Nodes().Remove(vb::Variant(h));
    T().Nodes().Remove(vb::Variant(keys[5]));
    T().Nodes().Remove(vb::Variant(keys[6]));
    AnswerMsgBox(ui::vbYes, "Did you recently delete about \r3  of your Favorites entries \rintentionally ?");
    SaveFavoritesTree();
    EXPECT_EQ(BoxesShown("Did you recently delete about"), 2u);
    EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(FavoritesTest, DeletingEverythingOnPurposeEmptiesTheStoreAndKeepsTheBackups) {
    Start();
    const std::string a = Folder("A");
    const std::int32_t doc = Record("Page");
    File(doc, a);
    ASSERT_TRUE(fs::exists(Data("fav01.mdb")));
    const auto time01 = fs::last_write_time(Data("fav01.mdb"));
    const auto time02 = fs::last_write_time(Data("fav02.mdb"));
    T().Nodes().Clear();
    AnswerMsgBox(ui::vbNo, "Did you recently delete all");
    AnswerMsgBox(ui::vbNo, "All  Favorites  entries ");
    AnswerMsgBox(ui::vbOK, "You will have to redo what");
    SaveFavoritesTree();
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_NE(LogText().find("WriteToTable 3"), std::string::npos);

    AnswerMsgBox(ui::vbYes, "Did you recently delete all");
    SaveFavoritesTree();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(glTVNodeCount, 0);
    EXPECT_TRUE(mainwin::Form1.IsLoaded());
    EXPECT_EQ(fs::last_write_time(Data("fav01.mdb")), time01);
    EXPECT_EQ(fs::last_write_time(Data("fav02.mdb")), time02);
}

TEST_F(FavoritesTest, ASafetyCopyOfTheExitCopyIsTakenWhileNothingIsSelected) {
    Start();
    Folder("A");
    fs::create_directories(Data("Backup"));
    fs::copy_file(Data("fav01.mdb"), Data("Backup/fav03.mdb"));
    T().SelectedItem(T().Nodes().Count() ? &T().Nodes()(1) : nullptr);
    Folder("B");
    EXPECT_FALSE(fs::exists(Data("Backup/fSave.mdb")));
    T().SelectedItem(nullptr);
    Folder("C");
    ASSERT_TRUE(fs::exists(Data("Backup/fSave.mdb")));
    EXPECT_EQ(fs::file_size(Data("Backup/fSave.mdb")), fs::file_size(Data("Backup/fav03.mdb")));
}

// The rotating copy a backup replaces, by the copies there and their times.
TEST_F(FavoritesTest, BackupsReplaceTheOlderRotatingCopy) {
    Start();
    Folder("A");
    using namespace std::chrono;
    const auto base = fs::file_time_type::clock::now() - hours(1);
    struct Case {
        bool one, two;
        seconds t1, t2;
        std::string replaced;
    };
    const std::vector<Case> cases{
        {true, true, seconds(0), seconds(60), "fav01.mdb"},   // fav02 a later minute
        {true, true, seconds(0), seconds(30), "fav02.mdb"},   // the same minute
        {true, true, seconds(120), seconds(0), "fav02.mdb"},  // fav01 newer
        {true, false, seconds(0), seconds(0), "fav02.mdb"},
        {false, true, seconds(0), seconds(0), "fav01.mdb"},
        {false, false, seconds(0), seconds(0), "fav01.mdb"},
    };
    for (const Case& c : cases) {
        for (const char* n : {"fav01.mdb", "fav02.mdb"}) fs::remove(Data(n));
        ASSERT_TRUE(favorites::BackupFW(false));  // fav01.mdb
        ASSERT_TRUE(favorites::BackupFW(false));  // fav02.mdb
        if (!c.one) fs::remove(Data("fav01.mdb"));
        if (!c.two) fs::remove(Data("fav02.mdb"));
        // A minute start keeps the two times in the minutes they mean.
        const auto start = time_point_cast<minutes>(base);
        if (c.one) fs::last_write_time(Data("fav01.mdb"), start + c.t1);
        if (c.two) fs::last_write_time(Data("fav02.mdb"), start + c.t2);
        EXPECT_EQ(favorites::NextRotatingCopy(), c.replaced);
        ASSERT_TRUE(favorites::BackupFW(false));
        EXPECT_GT(fs::last_write_time(Data(c.replaced)), base + minutes(30)) << c.replaced;
        const std::string other = c.replaced == "fav01.mdb" ? "fav02.mdb" : "fav01.mdb";
        if (fs::exists(Data(other))) {
            EXPECT_LT(fs::last_write_time(Data(other)), base + minutes(30));
        }
    }
    // An empty tree changes no copy.
    T().Nodes().Clear();
    const auto t1 = fs::last_write_time(Data("fav01.mdb"));
    EXPECT_TRUE(favorites::BackupFW(false));
    EXPECT_EQ(fs::last_write_time(Data("fav01.mdb")), t1);
    EXPECT_EQ(LogText().find("BackupFW"), std::string::npos) << "an empty tree is no error";
}

TEST_F(FavoritesTest, CopiesHoldTheRowsInOrderAndAreNeverEmptyFiles) {
    Start();
    const std::string a = Folder("A");
    Folder("B", a);
    Folder("C");
    const std::string rotating = favorites::NextRotatingCopy();
    ASSERT_TRUE(favorites::BackupFW(true));
    for (const std::string& name : {rotating, std::string("Backup/fav03.mdb")}) {
        ASSERT_TRUE(fs::exists(Data(name))) << name;
        EXPECT_GT(fs::file_size(Data(name)), 0u);
        auto copy = dao::DBEngine.OpenDatabase(Data(name).string(), false, true);
        auto rs = copy->OpenRecordset("TVtemp", dao::dbOpenTable);
        std::vector<std::string> texts;
        for (; !rs->EOF_(); rs->MoveNext()) texts.push_back(vb::CStr(rs->Fields("text").Value()));
        rs->Close();
        copy->Close();
        EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"})) << name;
    }
}

// An edit made inside a transaction of its caller's (as the mass delete
// makes it): its rotating copy waits for that transaction, and one rolled
// back leaves no copy of a tree the store never kept.
TEST_F(FavoritesTest, TheRotatingCopyWaitsForTheCallersTransaction) {
    Start();
    Folder("A");
    auto stamps = [&] {
        std::vector<fs::file_time_type> out;
        for (const char* n : {"fav01.mdb", "fav02.mdb"})
            out.push_back(fs::exists(Data(n)) ? fs::last_write_time(Data(n)) : fs::file_time_type{});
        return out;
    };
    const auto before = stamps();
    db->BeginTrans();
    Folder("B");
    EXPECT_EQ(stamps(), before) << "a copy written before the caller's commit";
    db->Rollback();
    favorites::OuterTransactionEnded(false);
    EXPECT_EQ(stamps(), before);

    db->BeginTrans();
    Folder("C");
    db->CommitTrans();
    favorites::OuterTransactionEnded(true);
    EXPECT_NE(stamps(), before);
}

// A write that fails midway takes back everything of its edit: the stored
// rows and links stay as they were, the tree shows them, the user is told.
TEST_F(FavoritesTest, AFailedWriteLeavesTheStoreAsItWas) {
    Start();
    const std::string a = Folder("A");
    const std::int32_t doc = Record("Page");
    File(doc, a);
    const std::vector<Row> before = Rows();
    const std::vector<Link> linksBefore = Links();
    // A node whose key does not fit the key column fails the write after
    // the rows before it are written.
    T().Nodes().Add(vb::Variant(a), ui::tvwChild, std::string(31, 'k'), "Too long", vb::Variant(1), vb::Variant(2));
    T().Nodes().Add(vb::Variant(), ui::tvwLast, favorites::NewNodeKey(), "Later", vb::Variant(1), vb::Variant(2));
    AnswerMsgBox(ui::vbOK, "could not be saved");
    SaveFavoritesTree();
    const std::vector<Row> after = Rows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(Links().size(), linksBefore.size());
    EXPECT_EQ(T().Nodes().Count(), 2);  // the tree shows what is stored
    EXPECT_TRUE(mainwin::Form1.IsLoaded());  // no restore, no exit
    EXPECT_NE(LogText().find("WriteChild"), std::string::npos);

    // The same failure within a filing takes its link row back too.
    T().Nodes().Add(vb::Variant(a), ui::tvwChild, std::string(31, 'k'), "Too long", vb::Variant(1), vb::Variant(2));
    const std::int32_t other = Record("Other");
    AnswerMsgBox(ui::vbOK, "could not be saved");
    File(other, a);
    EXPECT_EQ(Links().size(), linksBefore.size());
    ExpectConsistent();
}

}  // namespace
}  // namespace favtest
