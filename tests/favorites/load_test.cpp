// Loading the tree from table tv: parents before children, what a row that
// cannot be a node does, colours and expansion.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/globals.h"
#include "db/dblife.h"
#include "favorites/load.h"
#include "favorites/store.h"
#include "fixture.h"
#include "mainwin/common.h"

namespace fs = std::filesystem;

namespace favtest {
namespace {

// Replaces tv's rows: key, parent, text, image.
void StoreRows(const std::vector<Row>& rows) {
    db->Execute("DELETE FROM tv");
    for (const Row& r : rows)
        db->Execute("INSERT INTO tv ([key], parent, [text], [image], selectedimage) VALUES (?, ?, ?, ?, ?)", 0,
                    {vb::Variant(r.key), vb::Variant(r.parent), vb::Variant(r.text), vb::Variant(r.image),
                     vb::Variant(r.image + 1)});
    rstTV->Requery();
}

std::vector<std::string> ShownTree(const ui::TreeView& t) {
    std::vector<std::string> out;
    std::function<void(const ui::Node*, const std::string&)> walk = [&](const ui::Node* n, const std::string& in) {
        for (; n; n = n->Next()) {
            out.push_back(in + n->Text());
            walk(n->Child(), in + n->Text() + "/");
        }
    };
    for (const auto& n : t.Nodes())
        if (!n->Parent()) {
            walk(n->FirstSibling(), "");
            break;
        }
    return out;
}

TEST_F(FavoritesTest, RowsLoadUnderTheirParentsAndThoseThatCannotAreLeftOut) {
    Start();
    StoreRows({
        {"k1", " 0_ ", "  Folder  ", 1},  // a root, blanks trimmed
        {"k2", "k1", "Page", 6},
        {"k3", "k9", "Orphan", 3},  // its parent comes later: left out
        {"k9", "0_", "Later", 1},
        {"k2", "k9", "Same key", 3},  // a key already in the tree: left out
        {" k4 ", "k9 ", "Text", 3},
        {"k5", "0_", "Root record", 3},
    });
    favorites::LoadFromTableTV();
    EXPECT_EQ(ShownTree(T()), (std::vector<std::string>{"Folder", "Folder/Page", "Later", "Later/Text", "Root record"}));
    // Roots in the folder colour whatever their picture; records in theirs.
    EXPECT_EQ(T().Nodes()("k5").ForeColor(), F().txtTVDirColor.ForeColor());
    EXPECT_EQ(T().Nodes()("k2").ForeColor(), F().txtTVColor.ForeColor());
    // The load selects nothing, counts nothing and writes nothing.
    EXPECT_EQ(T().SelectedItem(), nullptr);
    EXPECT_EQ(Rows().size(), 7u);
    EXPECT_FALSE(T().Nodes()("k1").Expanded());
}

TEST_F(FavoritesTest, OpenedFavouritesShowEveryFolderExpanded) {
    Start();
    mainwin::StorePref("Pref17", vb::Variant(true));
    StoreRows({{"a", "0_", "A", 1}, {"b", "a", "B", 1}, {"c", "b", "C", 3}, {"d", "0_", "D", 1}});
    favorites::LoadFromTableTV();
    EXPECT_TRUE(T().Nodes()("a").Expanded());
    EXPECT_TRUE(T().Nodes()("b").Expanded());
    EXPECT_FALSE(T().Nodes()("d").Expanded());
}

// A first row that cannot be a node used to end the program at every start;
// the rest loads, the newest keep-copy is set aside and the copies offered.
TEST_F(FavoritesTest, ABadFirstRowLoadsTheRestAndOffersTheCopies) {
    Start();
    Folder("Kept");
    fs::create_directories(Data("Backup"));
    for (const char* n : {"fav03.mdb", "fav05.mdb"}) fs::copy_file(Data("fav01.mdb"), Data(std::string("Backup/") + n));
    fs::resize_file(Data("Backup/fav03.mdb"), fs::file_size(Data("Backup/fav03.mdb")));
    StoreRows({{"child", "nowhere", "Letters to my doctor", 3}, {"r", "0_", "Root", 1}, {"s", "r", "Sub", 1}});
    AnswerMsgBox(ui::vbNo, "Did you recently have any");
    favorites::LoadFromTableTV();
    EXPECT_TRUE(mainwin::Form1.IsLoaded());
    EXPECT_EQ(ShownTree(T()), (std::vector<std::string>{"Root", "Root/Sub"}));
    ASSERT_TRUE(fs::exists(Data("Backup/fav_save.mdb")));
    EXPECT_EQ(fs::file_size(Data("Backup/fav_save.mdb")), fs::file_size(Data("Backup/fav05.mdb")));
    EXPECT_NE(LogText().find("Load Table"), std::string::npos);
    // The log says which row, by its key, and keeps its title to itself.
    EXPECT_NE(LogText().find("child"), std::string::npos);
    EXPECT_EQ(LogText().find("Letters to my doctor"), std::string::npos) << LogText();
}

}  // namespace
}  // namespace favtest
