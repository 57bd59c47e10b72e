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
