// The child registry: slots, finders and counters.
#include "fixture.h"

namespace childtest {
namespace {

using namespace child;

class Registry : public ChildTest {};

TEST_F(Registry, EmptyUntilTheFirstSlotThenSlotsAreNeverReused) {
    EXPECT_FALSE(IsArrayDimensioned());
    EXPECT_EQ(CountRecordChildren(), 0);
    EXPECT_EQ(CountOnlineChildren(), 0);
    EXPECT_EQ(GetTotalChildren(), 0);
    EXPECT_EQ(FindChildByDocNum(1), 0);
    EXPECT_EQ(FindOnlineChild(0), 0);
    EXPECT_EQ(GetChildDocNum(1), 0);
    EXPECT_EQ(harness::RaisedError([] { fState(1); }), 9);

    EXPECT_EQ(AddChildSlot(), 1);
    EXPECT_EQ(UBoundMDI(), 1);
    EXPECT_EQ(MDI(0), nullptr);
    EXPECT_EQ(fState(1).Icon, "");

    // A closed slot stays closed; the next child gets a new one.
    AddRecords({{5, "Five", vb::Variant::Null(), "five"}, {9, "Nine", vb::Variant::Null(), "nine"}});
    frmChildForm& a = OpenRecord(5);
    int slotA = giMDI;
    a.Unload();
    EXPECT_TRUE(fState(slotA).Deleted);
    Settle();
    OpenRecord(9);
    EXPECT_EQ(giMDI, slotA + 1);
    EXPECT_TRUE(fState(slotA).Deleted);
}

TEST_F(Registry, FindersSkipDeletedSlotsAndPickTheirEnd) {
    AddRecords({{7, "Seven", vb::Variant::Null(), ""}, {8, "Eight", vb::Variant::Null(), ""}});
    frmChildForm& first = OpenRecord(7);
    int s1 = giMDI;
    OpenRecord(7);
    int s2 = giMDI;
    OpenRecord(8);
    int s3 = giMDI;
    ASSERT_TRUE(IsActiveForm());

    EXPECT_EQ(FindChildByDocNum(7), s1);  // the lowest slot
    EXPECT_EQ(GetChildDocNum(s3), 8);
    EXPECT_EQ(GetLastDocNum(9), 8);       // the highest slot
    EXPECT_EQ(GetLastDocNum(8), 7);
    EXPECT_EQ(CountRecordChildren(), 3);
    EXPECT_EQ(GetTotalChildren(), 3);
    bool active = false;
    EXPECT_EQ(FindOpenRecordChild(active), s3);
    EXPECT_TRUE(active);

    fState(s1).Deleted = true;  // as a record deletion marks it
    EXPECT_EQ(FindChildByDocNum(7), s2);
    EXPECT_EQ(GetChildDocNum(s1), 0);
    EXPECT_EQ(CountRecordChildren(), 2);
    (void)first;

    // With giMDI 0 nothing counts as shown.
    std::int16_t keep = giMDI;
    giMDI = 0;
    EXPECT_EQ(GetTotalChildren(), 0);
    giMDI = keep;

    // The active child minimised: another qualifying slot, flag untouched.
    MDI(s3)->WindowState(ui::vbMinimized);
    active = false;
    EXPECT_EQ(FindOpenRecordChild(active), s2);
    EXPECT_FALSE(active);
}

TEST_F(Registry, FindOnlineChildTakesTheHighestOpenNotMinimisedBrowser) {
    for (int i = 0; i < 3; ++i) AddChildSlot();
    fState(1).Icon = "online";
    fState(2).Icon = "web";
    fState(3).Icon = "online";
    EXPECT_EQ(FindOnlineChild(0), 3);
    EXPECT_EQ(giLastBrowser, 3);
    EXPECT_EQ(FindOnlineChild(3), 1);
    fState(1).Minimized = true;
    EXPECT_EQ(FindOnlineChild(3), 0);
    EXPECT_EQ(giLastBrowser, 0);
    fState(3).Deleted = true;
    EXPECT_EQ(FindOnlineChild(0), 0);
}

TEST_F(Registry, CloseBlankChildrenHidesOnlyBlankBrowserChildren) {
    struct Case {
        const char* kind;
        bool dbNav;
        bool hidden;
    } cases[] = {{"online", false, true}, {"web", false, true}, {"online", true, false},
                 {"rtb", false, false},   {"pdf", false, false}, {"tmp", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.dbNav ? " during navigation" : ""));
        int slot = AddChildSlot();
        auto form = NewChild();
        SetMDI(slot, form);
        form->Load();
        form->Tag(vb::Variant(std::to_string(slot)));
        form->Caption("x");
        form->Show();
        fState(slot).Icon = c.kind;
        gfDBNav = c.dbNav;
        CloseBlankChildren();
        EXPECT_EQ(!form->Visible(), c.hidden);
        EXPECT_EQ(fState(slot).Deleted, c.hidden);
        form->Visible(false);
    }
    // A child with no slot is hidden only when its caption is empty.
    auto loose = NewChild();
    gfHideLoadingChild = false;  // as while the factory makes it
    loose->Load();
    loose->Caption("kept");
    // Its activation and paint would hide a child with no slot at once, but
    // not while the update check shows its page.
    gfDontRunActivate = true;
    gfUpdate = true;
    loose->Show();
    CloseBlankChildren();
    EXPECT_TRUE(loose->Visible());
    loose->Caption("");
    CloseBlankChildren();
    EXPECT_FALSE(loose->Visible());
    gfUnloading = true;
    loose->Unload();
}

TEST_F(Registry, IsActiveDBformLooksAtVisibleNotMinimisedRecordChildren) {
    EXPECT_FALSE(IsActiveDBform());
    AddRecords({{3, "Three", vb::Variant::Null(), "t"}});
    frmChildForm& c = OpenRecord(3);
    EXPECT_TRUE(IsActiveDBform());
    c.WindowState(ui::vbMinimized);
    EXPECT_FALSE(IsActiveDBform());
}

TEST_F(Registry, ReportChildFormsSaysWhetherAChildIsActive) {
    AnswerMsgBox(app::vbOK, "No child forms are open ");
    ReportChildForms();
    AddRecords({{3, "Three", vb::Variant::Null(), "t"}});
    OpenRecord(3);
    AnswerMsgBox(app::vbOK, "At least one child form is open ");
    ReportChildForms();
}

}  // namespace
}  // namespace childtest
