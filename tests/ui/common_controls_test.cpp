// List view, toolbar, status bar, image list, tabbed dialog, control arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/control_array.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "support/harness/harness.h"

namespace {

using harness::RaisedError;

// Puts a list view, toolbar, status bar, image list, tabbed dialog and menu array on one form and
// checks which events they raise, how they find their parts and which errors they give. The
// constructor ties each event to a lambda that adds a line to log. A test then drives a control
// from code or through its User... methods and compares log with the exact lines expected, so an
// extra event fails it as surely as a missing one. Each test builds its own form and so starts
// with an empty log.
struct CommonForm : ui::Form {
    ui::ListView lvwLinks{this, "lvwLinks"};
    ui::Toolbar Toolbar1{this, "Toolbar1"};
    ui::StatusBar StatusBar1{this, "StatusBar1"};
    ui::ImageList ChildImageList{this, "ChildImageList"};
    ui::SSTab SSTab1{this, "SSTab1", 3};
    ui::TextBox txtOnTab1{this, "txtOnTab1"};
    ui::Menu mnuWindow{this, "mnuWindow", nullptr, "&Window"};
    // Must stay below mnuWindow: members are built in the order they are declared, and the factory
    // hands mnuWindow's address to each element as its parent. The array starts with elements 0 to
    // 3, all under the same name, and the array tells them apart by index.
    ui::ControlArray<ui::Menu> mnuWindowArrange{this, "mnuWindowArrange",
                                                [this](int) {
                                                    return std::make_unique<ui::Menu>(this, "mnuWindowArrange",
                                                                                      &mnuWindow);
                                                },
                                                {0, 1, 2, 3}};
    std::vector<std::string> log;
    CommonForm() : Form("frmCommon") {
        lvwLinks.ItemCheck = [this](ui::ListItem* i) { log.push_back("ItemCheck " + i->Key()); };
        Toolbar1.ButtonClick = [this](ui::Button* b) { log.push_back("ButtonClick " + std::to_string(b->Index())); };
        Toolbar1.ButtonMenuClick = [this](ui::ButtonMenu* m) { log.push_back("ButtonMenuClick " + m->Key()); };
        SSTab1.Click = [this](int PreviousTab) { log.push_back("SSTab1_Click " + std::to_string(PreviousTab)); };
        // Index is captured by value because the handler outlives this call. The hook also reaches
        // elements loaded later: element 4, made at run time in the last test, logs its own
        // number.
        mnuWindowArrange.OnEach([this](ui::Menu& m, int Index) {
            m.Click = [this, Index] { log.push_back("mnuWindowArrange_Click " + std::to_string(Index)); };
        });
    }
};

class CommonControlsTest : public harness::ProgramTest {};

TEST_F(CommonControlsTest, ListViewItemCheckFiresForTheUserOnly) {
    CommonForm f;
    f.Show();
    f.lvwLinks.View(ui::lvwReport);
    f.lvwLinks.Checkboxes(true);
    f.lvwLinks.ColumnHeaders().Add(-1, "", "          Link", 3000);
    f.lvwLinks.ColumnHeaders().Add(-1, "", "          Address", 3000);
    auto& item = f.lvwLinks.ListItems().Add(-1, "K1", "Home");
    item.SubItems(1, "http://example.com/");
    item.Checked(true);  // from code: no event
    EXPECT_TRUE(f.log.empty());
    // Goes the way of a user's click, so the event fires. The log was empty up to here, which
    // shows that the single line comes from this call and not from Checked above.
    f.lvwLinks.UserCheck(item, false);
    EXPECT_EQ(f.log, (std::vector<std::string>{"ItemCheck K1"}));
    EXPECT_FALSE(f.lvwLinks.ListItems()("K1").Checked());
    EXPECT_EQ(item.SubItems(1), "http://example.com/");
    EXPECT_EQ(item.SubItems(2), "");
    // The key K1 is taken by the row added above, so a second row under it is refused with an
    // error.
    EXPECT_EQ(RaisedError([&] { f.lvwLinks.ListItems().Add(-1, "K1", "again"); }), ui::kErrKeyNotUnique);
}

TEST_F(CommonControlsTest, SortedListViewPlacesRowsOnTheSortColumn) {
    CommonForm f;
    f.lvwLinks.Sorted(true);
    for (const char* t : {"delta", "Alpha", "charlie"}) f.lvwLinks.ListItems().Add(-1, "", t);
    std::vector<std::string> got;
    for (const auto& i : f.lvwLinks.ListItems()) got.push_back(i->Text());
    EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "charlie", "delta"}));
    // Changing the order rearranges rows that are already in the list. Rows count from 1, so index
    // 1 is the top one.
    f.lvwLinks.SortOrder(ui::lvwDescending);
    EXPECT_EQ(f.lvwLinks.ListItems()(1).Text(), "delta");
}

// Numbers in the rows sort by their value, the rest of the text as before.
TEST_F(CommonControlsTest, SortedListViewReadsNumbersAsNumbers) {
    struct Case {
        std::vector<const char*> added, sorted;
    };
    // Runs of digits compare as numbers: v1.9 comes before v1.10 because 9 < 10, though as plain
    // text "1" sorts before "9". Equal values put fewer leading zeros first, as with Page 7 and
    // Page 007. The last pair has more digits than a 64-bit integer holds; were both cut to one
    // limit, the letters after them would put "a" before "b" and turn the order round.
    const Case cases[] = {
        {{"Linked page 10", "Linked page 2", "Linked page 1", "linked page 11"},
         {"Linked page 1", "Linked page 2", "Linked page 10", "linked page 11"}},
        {{"v1.10", "v1.9", "v1.9.1", "v10"}, {"v1.9", "v1.9.1", "v1.10", "v10"}},
        {{"Page 007", "Page 7", "Page 06", "Page"}, {"Page", "Page 06", "Page 7", "Page 007"}},
        {{"12 Élan", "2 élan"}, {"2 élan", "12 Élan"}},
        {{"99999999999999999999999 b", "100000000000000000000000 a"}, {"99999999999999999999999 b", "100000000000000000000000 a"}},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps the rows of one case out of the next.
        CommonForm f;
        f.lvwLinks.Sorted(true);
        for (const char* t : c.added) f.lvwLinks.ListItems().Add(-1, "", t);
        // The expected texts are copied into strings so that EXPECT_EQ compares characters;
        // vectors of const char* would compare addresses.
        std::vector<std::string> got, want(c.sorted.begin(), c.sorted.end());
        for (const auto& i : f.lvwLinks.ListItems()) got.push_back(i->Text());
        EXPECT_EQ(got, want);
    }
}

TEST_F(CommonControlsTest, ToolbarButtonsAndTheirMenus) {
    CommonForm f;
    f.Show();
    for (int i = 1; i <= 22; ++i) f.Toolbar1.Add();
    f.Toolbar1.Buttons(13).Style(ui::tbrCheck);
    f.Toolbar1.Buttons(22).Style(ui::tbrDropdown);
    // The entries take positions 1 to 3 under the keys pt8, pt9 and pt10. That is why choosing
    // entry 2 below logs pt9 and why pt10 has Index 3.
    for (int pt : {8, 9, 10}) f.Toolbar1.Buttons(22).AddButtonMenu("pt" + std::to_string(pt), std::to_string(pt) + " pt");
    f.Toolbar1.Buttons(7).Enabled(false);
    f.Toolbar1.UserClickButton(7);  // disabled: nothing
    // Button 13 has the check style, so a click also presses it in and it stays pressed, besides
    // raising ButtonClick.
    f.Toolbar1.UserClickButton(13);
    EXPECT_EQ(f.Toolbar1.Buttons(13).Value(), ui::tbrPressed);
    f.Toolbar1.UserClickButtonMenu(22, 2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"ButtonClick 13", "ButtonMenuClick pt9"}));
    EXPECT_EQ(f.Toolbar1.Buttons(22).ButtonMenus("pt10").Index(), 3);
    // Keys are matched with their case: pt10 was found just above, PT10 is not.
    EXPECT_EQ(RaisedError([&] { (void)f.Toolbar1.Buttons(22).ButtonMenus("PT10"); }), ui::kErrElementNotFound);
    EXPECT_EQ(RaisedError([&] { (void)f.Toolbar1.Buttons(23); }), ui::kErrIndexOutOfBounds);
}

TEST_F(CommonControlsTest, ToolbarClickLeavesTheFocusWhereItWas) {
    CommonForm f;
    f.Show();
    f.Toolbar1.Add();
    f.txtOnTab1.SetFocus();
    f.Toolbar1.UserClickButton(1);
    EXPECT_EQ(ui::FocusedControl(), &f.txtOnTab1);
}

TEST_F(CommonControlsTest, StatusBarStartsWithOnePanelAndImageListFindsByIndexOrKey) {
    CommonForm f;
    // An ASSERT, since the next lines use panel 1 and mean nothing without it.
    ASSERT_EQ(f.StatusBar1.PanelCount(), 1);
    f.StatusBar1.Panels(1).Text("Ready");
    EXPECT_EQ(f.StatusBar1.Panels(1).Text(), "Ready");
    auto pic = ui::MakePicture(16, 16);
    f.ChildImageList.Add(-1, "web", pic);
    // An index of -1 appends: web becomes image 1 and rtb image 2, which the lookups below rely
    // on.
    f.ChildImageList.Add(-1, "rtb", ui::MakePicture(16, 16));
    // Compares pointers: the list gives back the very picture it was handed.
    EXPECT_EQ(f.ChildImageList.ListImages(1).Picture, pic);
    EXPECT_EQ(f.ChildImageList.ListImages("rtb").Index(), 2);
    EXPECT_EQ(RaisedError([&] { (void)f.ChildImageList.ListImages("pdf"); }), ui::kErrElementNotFound);
}

TEST_F(CommonControlsTest, TabChangeRaisesClickWithThePreviousTab) {
    CommonForm f;
    f.Show();
    // Tabs count from 0, so this is the middle one of three.
    f.SSTab1.PlaceOnTab(f.txtOnTab1, 1);
    f.SSTab1.Tab(2);
    f.SSTab1.Tab(2);
    f.SSTab1.UserSelectTab(1);
    // The number is the tab left behind. Going 0 to 2 logs 0, choosing 2 again logs nothing, and
    // going 2 to 1 logs 2, whether the change comes from code or from the user.
    EXPECT_EQ(f.log, (std::vector<std::string>{"SSTab1_Click 0", "SSTab1_Click 2"}));
    f.log.clear();
    EXPECT_TRUE(f.SSTab1.OnCurrentTab(f.txtOnTab1));
    EXPECT_TRUE(f.txtOnTab1.VisibleOnScreen());
    f.txtOnTab1.SetFocus();
    f.SSTab1.Tab(0);  // its page goes: it is not shown and cannot keep the focus
    EXPECT_FALSE(f.txtOnTab1.VisibleOnScreen());
    EXPECT_EQ(ui::FocusedControl(), nullptr);
    EXPECT_EQ(RaisedError([&] { f.txtOnTab1.SetFocus(); }), 5);
    // The form was given three tabs, 0 to 2, so 3 is the first value out of range.
    EXPECT_EQ(RaisedError([&] { f.SSTab1.Tab(3); }), 380);
}

TEST_F(CommonControlsTest, ControlArraysCarryTheIndexAndLoadCopiesTheLowestElement) {
    CommonForm f;
    f.mnuWindowArrange(2).Click();
    EXPECT_EQ(f.log, (std::vector<std::string>{"mnuWindowArrange_Click 2"}));
    EXPECT_EQ(f.mnuWindowArrange.UBound(), 3);
    EXPECT_EQ(RaisedError([&] { (void)f.mnuWindowArrange(4); }), 340);
    // Load makes the element but leaves it hidden, so a caller has to show it.
    ui::Menu& added = f.mnuWindowArrange.Load(4);
    EXPECT_EQ(added.Index(), 4);
    EXPECT_FALSE(added.Visible());
    added.Click();
    EXPECT_EQ(f.log.back(), "mnuWindowArrange_Click 4");
    EXPECT_EQ(f.FindControl("mnuWindowArrange", 4), &added);
    // Elements made with the form cannot be unloaded; only those added by Load can, as the next
    // line does with 4. The reference added must not be used after that.
    EXPECT_EQ(RaisedError([&] { f.mnuWindowArrange.Unload(0); }), 362);
    f.mnuWindowArrange.Unload(4);
    EXPECT_FALSE(f.mnuWindowArrange.Exists(4));
}

}  // namespace
