#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/dao/data_control.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

using namespace daotest;

namespace {

// What a bound list hears from its row source.
struct Listener : ui::BoundRowsListener {
    int changes = 0;
    bool gone = false;
    void RowsChanged() override { ++changes; }
    void RowSourceGone() override { gone = true; }
};

class DataControlTest : public ::testing::Test {
protected:
    TempDir dir;
    dao::DatabasePtr db = MakeRecordsDb(dir / "eNotra.mdb", 4);
    dao::Data Data2;
};

TEST_F(DataControlTest, RecordsetIsMissingUntilTheFirstRefresh) {
    EXPECT_EQ(ErrorOf([&] { Data2.Recordset(); }), vb::err::ObjectVariableNotSet);
    EXPECT_EQ(Data2.BoundRowCount(), 0);
    Data2.DatabaseName(dir / "missing.mdb");
    Data2.RecordSource("Imports");
    EXPECT_EQ(ErrorOf([&] { Data2.Refresh(); }), vb::err::DbFileNotFound);
}

TEST_F(DataControlTest, BoundListRowsAndBookmarksLeadToTheRecord) {
    Data2.DatabaseName(dir / "eNotra.mdb");
    Data2.RecordSource("select Title, DocNum from Imports order by Imports.Docnum DESC");
    Listener list;
    Data2.AddRowsListener(&list);
    Data2.Refresh();
    EXPECT_EQ(list.changes, 1);
    ASSERT_EQ(Data2.BoundRowCount(), 4);
    EXPECT_EQ(Data2.BoundRowText(0, "Title"), "Record #4");
    EXPECT_EQ(Data2.BoundRowText(3, ""), "Record #1") << "the first field by default";
    EXPECT_EQ(vb::CLng(Data2.BoundRowValue(1, "DocNum")), 3);
    // A list click: the chosen row's bookmark makes that record current.
    auto rs = Data2.Recordset();
    rs->SetBookmark(Data2.BoundRowBookmark(2));
    EXPECT_EQ(vb::CLng(rs->Fields("DocNum").Value()), 2);
    EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(vb::Variant("x")); }), dao::err::NotAValidBookmark);

    // A change through the program's own recordset shows after a requery.
    auto rst = db->OpenRecordset("SELECT * FROM Imports");
    rst->FindFirst("[DocNum] = ?", {2});
    rst->Edit();
    rst->Fields("Title") = "Renamed";
    rst->Update();
    rs->Requery();
    EXPECT_EQ(list.changes, 2);
    EXPECT_EQ(Data2.BoundRowText(2, "Title"), "Renamed");
    rs->FindFirst("[DocNum] = 3");
    EXPECT_EQ(vb::CStr(rs->Fields("Title").Value()), "Record #3");
    Data2.RemoveRowsListener(&list);
}

TEST_F(DataControlTest, ABoundListShowsTheRowsAndKeepsItsChoiceAcrossARequery) {
    Data2.DatabaseName(dir / "eNotra.mdb");
    Data2.RecordSource("select Title, DocNum from Imports order by Imports.Docnum");
    Data2.Refresh();
    ui::Form form("Form1");
    ui::DBList lstAllRecs(&form, "lstAllRecs");
    lstAllRecs.ListField("Title");
    lstAllRecs.BoundColumn("DocNum");
    lstAllRecs.RowSource(&Data2);
    ASSERT_EQ(lstAllRecs.RowCount(), 4);
    EXPECT_EQ(lstAllRecs.RowText(2), "Record #3");
    lstAllRecs.UserSelectRow(2);
    EXPECT_EQ(vb::CLng(lstAllRecs.BoundText()), 3);
    // A new record shows after the data control's recordset is requeried.
    auto rs = Data2.Recordset();
    rs->AddNew();
    rs->Fields("DocNum") = 0;
    rs->Fields("Title") = "Record #0";
    rs->Update();
    rs->Requery();
    ASSERT_EQ(lstAllRecs.RowCount(), 5);
    EXPECT_EQ(lstAllRecs.RowText(0), "Record #0");
    EXPECT_EQ(lstAllRecs.Text(), "Record #3") << "the chosen row is kept by its bookmark";
    rs->SetBookmark(lstAllRecs.SelectedItem());
    EXPECT_EQ(vb::CLng(rs->Fields("DocNum").Value()), 3);
}

// A long list reads its rows a page at a time by position, so every row,
// on either side of a page's edge, must be the recordset's row there; a row
// found by its text is the recordset's current one when it has the text.
TEST_F(DataControlTest, ALongListReadsItsRowsByPositionAndFindsARowByText) {
    auto big = MakeRecordsDb(dir / "big.mdb", 1000);
    big->Execute("UPDATE Imports SET Title = 'Twin' WHERE DocNum IN (10, 700)");
    big->Execute("UPDATE Imports SET Title = Null WHERE DocNum = 500");
    Data2.DatabaseName(dir / "big.mdb");
    Data2.RecordSource("select Title, DocNum from Imports order by Imports.Docnum DESC");
    Data2.Refresh();
    ui::Form form("Form1");
    ui::DBList lstAllRecs(&form, "lstAllRecs");
    lstAllRecs.ListField("Title");
    lstAllRecs.BoundColumn("DocNum");
    lstAllRecs.RowSource(&Data2);
    ASSERT_EQ(lstAllRecs.RowCount(), 1000);
    for (int row : {0, 1, 127, 128, 129, 255, 256, 640, 998, 999})
        EXPECT_EQ(lstAllRecs.RowText(row), "Record #" + std::to_string(1000 - row)) << row;
    EXPECT_EQ(lstAllRecs.RowText(500), "") << "a row without a title";
    EXPECT_EQ(vb::CLng(Data2.BoundRowValue(999, "DocNum")), 1);

    auto rs = Data2.Recordset();
    struct Case {
        int current;  // the data control's current record, 0 none moved to
        std::string text;
        int chosen;  // the DocNum chosen, 0 none
    } cases[] = {
        {0, "TWIN", 700},           // the first in the list's order
        {10, "Twin", 10},           // the current record, when it has the text
        {3, "twin", 700},           // the current record has another text
        {0, "Record #1", 1},
        {0, "", 500},               // no title, as the list shows it
        {0, "No such title", 0},
    };
    for (const Case& c : cases) {
        rs->MoveFirst();
        if (c.current) rs->FindFirst("[DocNum] = ?", {c.current});
        lstAllRecs.Text(c.text);
        if (c.chosen == 0) {
            EXPECT_EQ(lstAllRecs.SelectedRow(), -1) << c.text;
            continue;
        }
        EXPECT_EQ(vb::CLng(lstAllRecs.BoundText()), c.chosen) << c.text << " with " << c.current;
        EXPECT_EQ(lstAllRecs.SelectedRow(), 1000 - c.chosen) << c.text;
    }

    // The choice stays on its record when rows before it go, and goes with it.
    lstAllRecs.Text("Record #3");
    rs->FindFirst("[DocNum] = 900");
    rs->Delete();
    EXPECT_EQ(lstAllRecs.RowCount(), 999);
    EXPECT_EQ(lstAllRecs.Text(), "Record #3");
    EXPECT_EQ(lstAllRecs.SelectedRow(), 996);
    EXPECT_EQ(lstAllRecs.RowText(100), "Record #899") << "rows read before the change are read again";
    rs->SetBookmark(lstAllRecs.SelectedItem());
    rs->Delete();
    EXPECT_EQ(lstAllRecs.SelectedRow(), -1);
    EXPECT_EQ(lstAllRecs.Text(), "");
}

// A list over some of the rows (a search's results) finds a row by its text
// among those rows: a few rows or most of a large table, while nothing
// changed since they were read and after a row stopped meeting their
// condition (the rows stay those read) or another connection wrote to the
// file; a condition with numbered marks the same way; a list with no rows
// finds nothing.
TEST_F(DataControlTest, AListOfSomeRowsFindsARowByTextAmongThemAfterAnyChange) {
    auto big = MakeRecordsDb(dir / "some.mdb", 0);
    big->ExecuteNative(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "INSERT INTO Imports (DocNum, Title, Text1) SELECT i, 'Record #' || i, 'text of ' || i FROM n");
    ui::Form form("Form1");
    ui::DBList list(&form, "lstSearchResults");
    list.ListField("Title");
    list.BoundColumn("DocNum");
    auto chosen = [&](const std::string& title) {
        list.Text(title);
        return list.SelectedRow() < 0 ? 0L : vb::CLng(list.BoundText());
    };
    struct Case {
        const char* source;
        const char* pattern;
        int rows, outside;
    } cases[] = {
        {"select Title, DocNum from Imports where Text1 Like ? order by DocNum", "*of 2?", 10, 125},
        {"select Title, DocNum from Imports where Text1 Like ?1 order by DocNum", "*of 2?", 10, 125},
        {"select Title, DocNum from Imports where Text1 Like ? order by DocNum", "*of [1-5]*", 55555, 600},
        {"select Title, DocNum from Imports where Text1 Like ?1 order by DocNum", "*of [1-5]*", 55555, 600},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.source) + " " + c.pattern;
        Data2.DatabaseName(dir / "some.mdb");
        Data2.RecordSource(c.source, {vb::Variant(c.pattern)});
        Data2.Refresh();
        list.RowSource(&Data2);
        ASSERT_EQ(list.RowCount(), c.rows) << what;
        EXPECT_EQ(chosen("record #25"), 25) << what;
        EXPECT_EQ(chosen("Record #" + std::to_string(c.outside)), 0) << what << ": a record outside the rows";
        // Record 27 no longer meets the condition, written by another
        // connection and then by the list's own: it is one of the rows still.
        auto other = dao::DBEngine.OpenDatabase(dir / "some.mdb");
        other->Execute("UPDATE Imports SET Text1 = 'changed', Title = 'Renamed' WHERE DocNum = 27");
        other->Close();
        EXPECT_EQ(chosen("renamed"), 27) << what;
        Data2.Database()->Execute("UPDATE Imports SET Title = 'Again' WHERE DocNum = 27");
        EXPECT_EQ(chosen("Again"), 27) << what;
        EXPECT_EQ(chosen("Record #" + std::to_string(c.outside + 3)), 0) << what;
        big->Execute("UPDATE Imports SET Text1 = 'text of 27', Title = 'Record #27' WHERE DocNum = 27");
        list.RowSource(nullptr);
    }
    Data2.RecordSource("select Title, DocNum from Imports where Text1 Like ?", {vb::Variant("*none*")});
    Data2.Refresh();
    list.RowSource(&Data2);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(chosen("Record #1"), 0);
}

TEST_F(DataControlTest, ClosingTheWorkspaceClosesItAndRefreshReopens) {
    Data2.DatabaseName(dir / "eNotra.mdb");
    Data2.RecordSource("SELECT DISTINCT KeyWords.KeyWord FROM KeyWords;");
    Data2.Refresh();
    EXPECT_EQ(Data2.BoundRowCount(), 0);
    db->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('news', 1), ('News', 2), ('art', 2)");
    dao::DBEngine.Workspaces(0).Close();
    EXPECT_FALSE(Data2.Database()->IsOpen());
    Data2.Refresh();
    EXPECT_EQ(Data2.BoundRowCount(), 2);
}

}  // namespace
