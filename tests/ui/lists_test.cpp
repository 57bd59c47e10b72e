// List boxes, combo boxes and the data-bound lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_controls.h"
#include "platform/vb/error.h"
#include "support/harness/harness.h"

namespace {

// The handlers write each event to log in the order it comes, so a test can check both which
// events were raised and their sequence.
struct ListForm : ui::Form {
    ui::ListBox lstKeys{this, "lstKeys"};
    ui::ComboBox txtAddress{this, "txtAddress"};
    ui::DBList lstAllRecs{this, "lstAllRecs"};
    ui::DBCombo cbo1stKeyword{this, "cbo1stKeyword"};
    std::vector<std::string> log;
    ListForm() : Form("frmLists") {
        lstKeys.Click = [this] { log.push_back("lstKeys_Click " + std::to_string(lstKeys.ListIndex())); };
        txtAddress.Click = [this] { log.push_back("txtAddress_Click"); };
        txtAddress.Change = [this] { log.push_back("txtAddress_Change " + txtAddress.Text()); };
        lstAllRecs.Click = [this] { log.push_back("lstAllRecs_Click"); };
    }
};

using harness::RaisedError;

class ListsTest : public harness::ProgramTest {};

TEST_F(ListsTest, SortedListPlacesEntriesIgnoringCaseAndListReplacesInPlace) {
    ListForm f;
    f.lstKeys.Sorted(true);
    // First pear, then Apple before it, then banana between them. The last, apple, equals Apple
    // when case is ignored and goes behind it at index 1, which is what NewIndex reports.
    for (const char* k : {"pear", "Apple", "banana", "apple"}) f.lstKeys.AddItem(k);
    std::vector<std::string> got;
    for (int i = 0; i < f.lstKeys.ListCount(); ++i) got.push_back(f.lstKeys.List(i));
    EXPECT_EQ(got, (std::vector<std::string>{"Apple", "apple", "banana", "pear"}));
    EXPECT_EQ(f.lstKeys.NewIndex(), 1);
    // Replacing entries while walking by index must not reorder them.
    for (int i = 0; i < f.lstKeys.ListCount(); ++i) f.lstKeys.List(i, "z" + f.lstKeys.List(i));
    EXPECT_EQ(f.lstKeys.List(0), "zApple");
    EXPECT_EQ(f.lstKeys.List(3), "zpear");
    // The whole text has to match, in either case: zbanana at index 2 is found, while zban, only
    // its beginning, gives -1.
    EXPECT_EQ(f.lstKeys.FindStringExact("ZBANANA"), 2);
    EXPECT_EQ(f.lstKeys.FindStringExact("zban"), -1);
    // Four entries have indexes 0 to 3, so 4 is the first one out of range. Reading there raises
    // 381, removing raises 5.
    EXPECT_EQ(RaisedError([&] { (void)f.lstKeys.List(4); }), 381);
    EXPECT_EQ(RaisedError([&] { f.lstKeys.RemoveItem(9); }), 5);
}

TEST_F(ListsTest, ListIndexMinusOneIsNoSelectionAndSettingItRaisesClick) {
    ListForm f;
    f.lstKeys.AddItem("one");
    f.lstKeys.AddItem("two");
    EXPECT_EQ(f.lstKeys.ListIndex(), -1);
    EXPECT_EQ(f.lstKeys.Text(), "");
    f.lstKeys.ListIndex(1);
    EXPECT_EQ(f.lstKeys.Text(), "two");
    f.lstKeys.Text("ONE");  // chooses the entry with that text
    EXPECT_EQ(f.lstKeys.ListIndex(), 0);
    // Both ways of choosing from code, by index and by text, raise Click, and the index is already
    // set when the handler reads it.
    EXPECT_EQ(f.log, (std::vector<std::string>{"lstKeys_Click 1", "lstKeys_Click 0"}));
    EXPECT_EQ(RaisedError([&] { f.lstKeys.ListIndex(2); }), 380);
    f.lstKeys.RemoveItem(0);  // removing the chosen entry leaves none chosen
    EXPECT_EQ(f.lstKeys.ListIndex(), -1);
}

TEST_F(ListsTest, ItemFromPointCountsRowsFromTheTopAndGivesNoneBelowTheLast) {
    ListForm f;
    f.lstKeys.Height(2000);
    for (const char* k : {"a", "b", "c"}) f.lstKeys.AddItem(k);
    // The points are measured in rows: 2.5 row heights down is the middle of the third row, index
    // 2, and 3.5 would be a fourth row, which three entries do not have.
    float h = f.lstKeys.ItemHeight();
    EXPECT_EQ(f.lstKeys.ItemFromPoint(30, h * 0.5f), 0);
    EXPECT_EQ(f.lstKeys.ItemFromPoint(30, h * 2.5f), 2);
    EXPECT_EQ(f.lstKeys.ItemFromPoint(30, h * 3.5f), -1);
    EXPECT_EQ(f.lstKeys.ItemFromPoint(-5, 10), -1);
}

TEST_F(ListsTest, ExtendedMultiSelectTakesCtrlAndShiftClicks) {
    ListForm f;
    f.Show();
    f.lstKeys.MultiSelect(ui::vbMultiSelectExtended);
    for (const char* k : {"a", "b", "c", "d"}) f.lstKeys.AddItem(k);
    f.lstKeys.UserSelect(0);
    // Shift takes the range from the entry clicked first, 0 to 2, so three are chosen. The Ctrl
    // click then switches entry 1 off and leaves 0 and 2.
    f.lstKeys.UserSelect(2, ui::vbShiftMask);
    EXPECT_EQ(f.lstKeys.SelCount(), 3);
    f.lstKeys.UserSelect(1, ui::vbCtrlMask);
    EXPECT_FALSE(f.lstKeys.Selected(1));
    EXPECT_EQ(f.lstKeys.SelCount(), 2);
}

TEST_F(ListsTest, ComboTextChangeOnlyOnADifferentTextAndChoosingAnEntryClicks) {
    ListForm f;
    f.txtAddress.AddItem("http://a.example/", 0);
    f.txtAddress.AddItem("http://b.example/", 0);  // at the top
    EXPECT_EQ(f.txtAddress.List(0), "http://b.example/");
    f.txtAddress.Text("http://x");
    f.txtAddress.Text("http://x");
    // Choosing an entry puts its text in the box, so Change comes before Click. The repeated text
    // just above adds no second Change.
    f.txtAddress.ListIndex(1);
    EXPECT_EQ(f.txtAddress.Text(), "http://a.example/");
    f.txtAddress.Text("typed");  // a text that is no entry: no entry chosen
    EXPECT_EQ(f.txtAddress.ListIndex(), -1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"txtAddress_Change http://x", "txtAddress_Change http://a.example/",
                                               "txtAddress_Click", "txtAddress_Change typed"}));
    f.txtAddress.ShowDropDown(true);
    EXPECT_TRUE(f.txtAddress.DroppedDown());
}

TEST_F(ListsTest, EnterAndEscapeCloseAnOpenComboList) {
    for (const int key : {ui::vbKeyReturn, ui::vbKeyEscape}) {
        SCOPED_TRACE(key);
        // A new form for each key, so neither run sees what the other left.
        ListForm f;
        f.Show();
        f.txtAddress.AddItem("http://a.example/");
        f.txtAddress.ShowDropDown(true);
        f.txtAddress.UserKey(key, 0);
        EXPECT_FALSE(f.txtAddress.DroppedDown());
    }
}

TEST_F(ListsTest, DropDownListTakesOnlyTheTextOfAnEntry) {
    ListForm f;
    f.txtAddress.Style(ui::vbComboDropdownList);
    f.txtAddress.AddItem("Arial");
    EXPECT_EQ(RaisedError([&] { f.txtAddress.Text("Courier"); }), 380);
    f.txtAddress.Text("arial");
    EXPECT_EQ(f.txtAddress.ListIndex(), 0);
}

// Rows of (Title, DocNum) as the data control would give them.
struct FakeRows : ui::BoundRowSource {
    // Changing rows directly tells a bound list nothing; Requery has to follow to announce it
    // through RowsChanged.
    std::vector<std::pair<std::string, int>> rows;
    int BoundRowCount() override { return static_cast<int>(rows.size()); }
    std::string BoundRowText(int r, const std::string&) override { return rows[r].first; }
    vb::Variant BoundRowValue(int r, const std::string& field) override {
        return field == "DocNum" ? vb::Variant(rows[r].second) : vb::Variant(rows[r].first);
    }
    // DocNum stays with its row when others are inserted before it, whereas the row number r would
    // shift.
    vb::Variant BoundRowBookmark(int r) override { return vb::Variant(rows[r].second); }
    void Requery() { RowsChanged(); }
};

TEST_F(ListsTest, BoundListShowsTheSourceRowsAndKeepsTheChosenRowAcrossARequery) {
    ListForm f;
    FakeRows rows;
    rows.rows = {{"First", 1}, {"Second", 2}, {"Third", 3}};
    f.lstAllRecs.ListField("Title");
    f.lstAllRecs.BoundColumn("DocNum");
    f.lstAllRecs.RowSource(&rows);
    ASSERT_EQ(f.lstAllRecs.RowCount(), 3);
    EXPECT_TRUE(f.lstAllRecs.SelectedItem().IsNull());
    f.lstAllRecs.Text("second");  // selects the first row with that title
    // SelectedItem gives the row's bookmark and BoundText its BoundColumn value; both are 2
    // because FakeRows takes both from DocNum.
    EXPECT_EQ(vb::CLng(f.lstAllRecs.SelectedItem()), 2);
    EXPECT_EQ(vb::CLng(f.lstAllRecs.BoundText()), 2);
    // Second moves from row 1 to row 2. The choice has to follow the row; keeping the old number
    // would leave First chosen.
    rows.rows.insert(rows.rows.begin(), {"Zeroth", 0});
    rows.Requery();
    EXPECT_EQ(f.lstAllRecs.RowCount(), 4);
    EXPECT_EQ(f.lstAllRecs.Text(), "Second");
    EXPECT_EQ(f.lstAllRecs.SelectedRow(), 2);
    f.Show();
    f.lstAllRecs.UserSelectRow(0);
    // Just one Click, from the user's choice: neither setting Text nor the requery raised one.
    EXPECT_EQ(f.log, (std::vector<std::string>{"lstAllRecs_Click"}));
    f.lstAllRecs.Text("no such title");
    EXPECT_EQ(f.lstAllRecs.SelectedRow(), -1);
}

TEST_F(ListsTest, BoundListForgetsASourceThatGoesAway) {
    ListForm f;
    {
        // Destroyed at the end of this block while the form lives on, so the list must let go of
        // its pointer by then.
        FakeRows rows;
        rows.rows = {{"Only", 1}};
        f.cbo1stKeyword.RowSource(&rows);
        EXPECT_EQ(f.cbo1stKeyword.RowCount(), 1);
    }
    EXPECT_EQ(f.cbo1stKeyword.RowSource(), nullptr);
    EXPECT_EQ(f.cbo1stKeyword.RowCount(), 0);
}

}  // namespace
