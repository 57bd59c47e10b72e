// Every edit of the tree leaves the store whole: no link row names a node
// that tv lacks, every row's parent is stored before it, and an edit whose
// write fails midway leaves tv and tvdocnum exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/program_state.h"
#include "db/dblife.h"
#include "favorites/commands.h"
#include "favorites/load.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "fixture.h"

namespace favtest {
namespace {

enum class Op { Add, Rename, MoveDown, Drop, Sort, RemoveFolder, DeleteRecordFiledThrice };

struct Case {
    const char* name;
    Op op;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ConsistencyTest : public FavoritesTest, public ::testing::WithParamInterface<Case> {
protected:
    // A{One, Sub{Thrice}, Thrice}, B{Thrice}, C{}: "Thrice" filed in three
    // folders as an import leaves it.
    void Build() {
        a = Folder("A");
        sub = Folder("Sub", a);
        b = Folder("B");
        c = Folder("C");
        File(Record("One"), a);
        thrice = Record("Thrice");
        for (const std::string& f : {sub, a, b}) {
            const std::string key = favorites::NewNodeKey();
            T().Nodes().Add(vb::Variant(f), ui::tvwChild, key, "Thrice", vb::Variant(3), vb::Variant(4));
            db->Execute("INSERT INTO tvdocnum ([key], docnum) VALUES (?, ?)", 0,
                        {vb::Variant(key), vb::Variant(thrice)});
        }
        favorites::SaveFavoritesTree();
        rstTVDocNum->Requery();
        ASSERT_EQ(Rows().size(), 8u);
        ASSERT_EQ(Links().size(), 4u);
    }

    void Apply(Op op) {
        switch (op) {
            case Op::Add:
                File(Record("Added"), c);
                break;
            case Op::Rename:
                T().SelectedItem(&T().Nodes()(b));
                T().StartLabelEdit();
                T().UserEndLabelEdit("Bee");
                break;
            case Op::MoveDown:
                T().SelectedItem(&T().Nodes()(a));
                favorites::mnuMoveDown_Click();
                break;
            case Op::Drop:
                AnswerMsgBox(ui::vbOK, "Confirm Drag and Drop");
                Drag(c, b);
                break;
            case Op::Sort:
                T().Nodes()(c).Text("0-first");
                AnswerMsgBox(ui::vbYes, "sort all root-level folders?");
                favorites::mnuSortAll_Click();
                break;
            case Op::RemoveFolder:
                T().SelectedItem(&T().Nodes()(a));
                AnswerMsgBox(ui::vbYes, "has at least 4 entries.");
                favorites::cmdDelTV_Click();
                break;
            case Op::DeleteRecordFiledThrice:
                favorites::SyncDelRecTV(thrice);
                break;
        }
    }

    // What the edit made of the store once it went through.
    void ExpectDone(Op op) {
        const std::vector<std::string> texts = Texts();
        const std::size_t links = Links().size();
        switch (op) {
            case Op::Add:
                EXPECT_EQ(texts.back(), "Added");
                EXPECT_EQ(links, 5u);
                break;
            case Op::Rename:
                EXPECT_EQ(std::count(texts.begin(), texts.end(), "Bee"), 1) << ::testing::PrintToString(texts) << ::testing::PrintToString(Rows().size());
                EXPECT_EQ(links, 4u);
                break;
            case Op::MoveDown:
                EXPECT_EQ(texts.front(), "B");
                EXPECT_EQ(links, 4u);
                break;
            case Op::Drop:
                EXPECT_EQ(T().Nodes()(c).Parent()->Key(), b);
                EXPECT_EQ(links, 4u);
                break;
            case Op::Sort:
                EXPECT_EQ(texts.front(), "0-first");
                EXPECT_EQ(T().Nodes()(c).Next()->Key(), a);
                break;
            case Op::RemoveFolder:
                EXPECT_EQ(texts, (std::vector<std::string>{"B", "Thrice", "C"}));
                EXPECT_EQ(links, 1u);
                break;
            case Op::DeleteRecordFiledThrice:
                EXPECT_EQ(std::count(texts.begin(), texts.end(), "Thrice"), 0);
                EXPECT_EQ(links, 1u);
                break;
        }
        EXPECT_EQ(static_cast<std::size_t>(T().Nodes().Count()), texts.size());
    }

    std::string a, sub, b, c;
    std::int32_t thrice = 0;
};

TEST_P(ConsistencyTest, AnEditLeavesNoOrphanAndAFailedOneLeavesTheStoreAsItWas) {
    Start();
    Build();
    const Op op = GetParam().op;
    const std::vector<Row> rows = Rows();
    const std::vector<Link> links = Links();

    // A node whose key the key column cannot hold fails the write after
    // some rows are written (it sits in the last folder).
    T().Nodes().Add(vb::Variant(c), ui::tvwChild, std::string(31, 'k'), "Unstorable", vb::Variant(1), vb::Variant(2));
    AnswerMsgBox(ui::vbOK, "could not be saved, so it was undone.");
    Apply(op);
    EXPECT_TRUE(Rows() == rows);
    EXPECT_TRUE(Links() == links);
    EXPECT_EQ(static_cast<std::size_t>(T().Nodes().Count()), rows.size());  // reloaded from the store
    EXPECT_TRUE(mainwin::Form1.IsLoaded());

    // The same edit again, now storable.
    Apply(op);
    ExpectDone(op);
    ExpectConsistent();
    // What the store holds is what a fresh start shows.
    const std::size_t stored = Rows().size();
    favorites::LoadFromTableTV();
    EXPECT_EQ(static_cast<std::size_t>(T().Nodes().Count()), stored);
}

INSTANTIATE_TEST_SUITE_P(Edits, ConsistencyTest,
                         ::testing::Values(Case{"Add", Op::Add}, Case{"Rename", Op::Rename},
                                           Case{"MoveDown", Op::MoveDown}, Case{"Drop", Op::Drop},
                                           Case{"Sort", Op::Sort}, Case{"RemoveFolder", Op::RemoveFolder},
                                           Case{"DeleteRecordFiledThrice", Op::DeleteRecordFiledThrice}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace favtest
