// The header and browser-bar layout, the navigation pane against its
// splitter, and the splitter drag's limits.
#include <gtest/gtest.h>

#include "fixture.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/splitter.h"
#include "platform/ui/screen.h"

namespace {

using mainwin::Form1Form;
using mainwin_test::MainWindowTest;

class LayoutTest : public MainWindowTest {};

TEST_F(LayoutTest, TimerLayoutSpreadsHeaderOver15000Twips) {
    Form1Form f;
    f.Width(15000);
    f.Timer23.Interval(350);
    f.Timer23.Enabled(true);
    // The handler is called directly, so no time has to pass. It works once per arming and
    // switches its timer off, as the last check shows.
    f.Timer23_Timer();
    struct Expect {
        const ui::Control* c;
        float left, width;
    };
    // A value of -1 leaves that side unchecked. The places fit together: the address box ends at
    // 3600 + 7495 = 11095, which is 140 twips before cmdExplore at 11235.
    const Expect table[] = {
        {&f.txtTitle, 840, 6600},     {&f.txtURL, 840, 6600},        {&f.txtSource, 840, 6600},
        {&f.Label4, 7925, -1},        {&f.Label5, 8000, -1},         {&f.Label6, 8000, -1},
        {&f.txtRecNum, 8850, 1365},   {&f.txtDate, 8850, 1365},      {&f.txtSize, 8850, 1365},
        {&f.Label7, 11700, -1},       {&f.lstKeys, 10500, 4050},     {&f.cmdAddKey, 10500, -1},
        {&f.txtAddKey, 11100, 2850},  {&f.cmdDelKey, 14190, -1},     {&f.Shape3, -1, 14970},
        {&f.cmdHideHeader, 14290, -1}, {&f.txtRecCount, 13635, -1},  {&f.lblSearchTotal, 13635, -1},
        {&f.rtbDropPad, 12880, -1},   {&f.lblImportStatus, 11925, -1}, {&f.Picture1, 11695, -1},
        {&f.cmdExplore, 11235, -1},   {&f.txtAddress, 3600, 7495},
    };
    for (const Expect& e : table) {
        if (e.left >= 0) EXPECT_NEAR(e.c->Left(), e.left, 0.5) << e.c->Name();
        if (e.width >= 0) EXPECT_NEAR(e.c->Width(), e.width, 0.5) << e.c->Name();
    }
    EXPECT_FALSE(f.Timer23.Enabled());
}

// A window narrower than the design's (a small screen, a larger scale) is
// laid out all the same while its browser bar holds its controls side by
// side: nothing reaches past its right edge, and no label lies under its
// box. Narrower still, nothing can hold them, and the design's places stay.
TEST_F(LayoutTest, TimerLayoutFitsEveryWidthThatHoldsTheBrowserBar) {
    // 8405 is the narrowest width tried here that is still laid out; at 8000 below, the title and
    // the address box keep their design widths of 5295 and 4450.
    for (float w : {11000.0f, 9000.0f, 8405.0f}) {
        Form1Form f;
        f.Width(w);
        f.Timer23.Enabled(true);
        f.Timer23_Timer();
        EXPECT_FALSE(f.Timer23.Enabled());
        for (const ui::Control* c : std::initializer_list<const ui::Control*>{
                 &f.lstKeys, &f.cmdDelKey, &f.txtAddKey, &f.Label7, &f.cmdHideHeader, &f.txtRecCount,
                 &f.lblSearchTotal})
            EXPECT_LE(c->Left() + c->Width(), w) << c->Name() << " at " << w;
        // The address box gives way as the window narrows, but not below 900 twips, and it must
        // still end before cmdExplore begins.
        EXPECT_GE(f.txtAddress.Width(), 900) << w;
        EXPECT_LE(f.txtAddress.Left() + f.txtAddress.Width(), f.cmdExplore.Left()) << w;
        for (const ui::Label* label : {&f.Label4, &f.Label5, &f.Label6})
            EXPECT_LE(label->Left() + label->Width(), f.txtRecNum.Left()) << label->Name() << " at " << w;
    }
    Form1Form narrow;
    narrow.Width(8000);
    narrow.Timer23_Timer();
    EXPECT_FLOAT_EQ(narrow.txtTitle.Width(), 5295);
    EXPECT_FLOAT_EQ(narrow.txtAddress.Width(), 4450);
}

TEST_F(LayoutTest, MaximisedLayoutUsesItsOwnRatios) {
    Form1Form f;
    // 7080, 1092 and 8400 are 0.59, 0.091 and 0.7 of 12000, the same shares as 8850, 1365 and
    // 10500 of 15000 in the timer's table. The title differs: it has 5295 here, while the table's
    // share of 0.44 would give 5280.
    f.LayoutHeader(12000, true);
    EXPECT_NEAR(f.txtTitle.Width(), 5295, 0.5);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&f.txtRecNum, &f.txtDate, &f.txtSize}) {
        EXPECT_NEAR(c->Left(), 7080, 0.5);
        EXPECT_NEAR(c->Width(), 1092, 0.5);
    }
    EXPECT_NEAR(f.lstKeys.Left(), 8400, 0.5);
    EXPECT_NEAR(f.cmdHideHeader.Left(), 12000 - f.cmdHideHeader.Width() - 350, 0.5);
}

TEST_F(LayoutTest, ResizeArmsHeaderTimerUnlessClosing) {
    Form1Form f;
    // A resize places the splitter against the pane at once but only arms Timer23 for the header,
    // which moves when the 350 interval has run out.
    f.MDIForm_Resize();
    EXPECT_TRUE(f.Timer23.Enabled());
    EXPECT_EQ(f.Timer23.Interval(), 350u);
    EXPECT_FLOAT_EQ(f.picSplitter.Width(), 60);
    EXPECT_FLOAT_EQ(f.picSplitter.Left(), f.picNav.Width());
    EXPECT_FLOAT_EQ(f.txtTitle.Width(), 5295);  // nothing moved at once

    Form1Form closing;
    // Switched off first, so that the check after the resize can only fail if the resize armed it.
    closing.Timer23.Enabled(false);
    gfUnloading = true;
    closing.MDIForm_Resize();
    EXPECT_FALSE(closing.Timer23.Enabled());
}

TEST_F(LayoutTest, PaneViewsFollowTheSplitter) {
    Form1Form f;
    f.picSearchBar.Move(0, 0, 3285, 4515);
    f.picNav.Move(0, 0, 2895, 4485);
    // 46 is the smallest splitter position that counts as an open pane. The views then get their
    // margins: Left 40, Top 515 and a width 65 less than the pane's. At 45, further down, they
    // start at 15 and take the pane's full width.
    f.picSplitter.Left(46);
    f.picSearchBar_Resize();
    const float W = f.picNav.Width(), H = f.picNav.Height();
    EXPECT_FLOAT_EQ(W, f.picSearchBar.ScaleWidth() - 60);  // four pixels of 15 twips
    for (ui::Control* v : std::initializer_list<ui::Control*>{&f.lstAllRecs, &f.TreeView1, &f.lstSearchResults, &f.TV}) {
        EXPECT_FLOAT_EQ(v->Left(), 40);
        EXPECT_FLOAT_EQ(v->Top(), 515);
        EXPECT_FLOAT_EQ(v->Width(), W - 65);
        EXPECT_FLOAT_EQ(v->Height(), H - 535);
    }
    f.picSplitter.Left(45);
    f.picSearchBar_Resize();
    EXPECT_FLOAT_EQ(f.TV.Left(), 15);
    EXPECT_FLOAT_EQ(f.TV.Width(), f.picNav.Width());
    EXPECT_FLOAT_EQ(f.picSplitter.Height(), f.picSearchBar.Height());
}

TEST(SplitterOffsetTest, TopOffsetByScreenWidthHeaderAndMenus) {
    struct Row {
        long width;
        bool header, flat;
        long offset;
    };
    // Three things decide the offset. With the header shown it is 230 at 1024 pixels and 233 at
    // 1280; hiding the header takes 1024 down to 116; flat menus raise 230 to 239 and 233 to 242.
    const Row rows[] = {{800, true, false, 230},  {1024, true, false, 230}, {1024, false, false, 116},
                        {1280, true, false, 233}, {1281, false, false, 118}, {800, true, true, 239},
                        {1025, false, true, 126}, {1920, true, true, 242}};
    for (const Row& r : rows)
        EXPECT_EQ(mainwin::SplitterTopOffset(r.width, r.header, r.flat), r.offset) << r.width;
}

TEST_F(LayoutTest, SplitterDragClampsToTheMarginsAndMovesTheBar) {
    // The screen width picks the row of the offset table: 1024 with the header shown gives the Top
    // of 230 checked below.
    ui::Screen().SetSize(1024, 768);
    Form1Form f;
    f.Move(0, 0, 12000, 9000);  // 800 x 600 pixels
    mainwin::cSplitDDC s;
    s.Outline = &f.shpSplitOutline;
    s.HeaderShown = [] { return true; };
    s.SplitObject(&f.picSplitter);
    s.Orientation(1);
    // Margins in pixels, 8 at the left and 32 at the right, counted from the bounds and not from
    // the window's edge.
    s.Border(1, 8);
    s.Border(3, 32);

    EXPECT_FALSE(s.SplitterFormMouseUp(0, 0)) << "no drag, no move";
    s.SplitterMouseDown(f, 10, 10);
    EXPECT_TRUE(s.Dragging());
    EXPECT_EQ(s.Bounds().Left, 1);
    EXPECT_EQ(s.Bounds().Right, 799);
    EXPECT_EQ(s.Bounds().Top, 230);
    EXPECT_TRUE(f.shpSplitOutline.Visible());

    // At x = 0 the drag is held at 1 + 8 = 9. The outline runs from 2 pixels before that to 3
    // after it, so from 7 to 12, and on release the bar goes to 7 * 15 = 105 twips.
    s.SplitterFormMouseMove(0, 3000);  // past the left margin
    EXPECT_EQ(s.OutlineRect().Left, 1 + 8 - 2);
    EXPECT_EQ(s.OutlineRect().Right, 1 + 8 + 3);
    EXPECT_TRUE(s.SplitterFormMouseUp(0, 3000));
    EXPECT_FLOAT_EQ(f.picSplitter.Left(), (9 - 2) * 15);
    EXPECT_FALSE(f.shpSplitOutline.Visible());

    s.SplitterMouseDown(f, 10, 10);
    EXPECT_TRUE(s.SplitterFormMouseUp(12000, 3000));  // past the right margin
    // The right limit is 799 - 32 = 767, less 2 for the outline, so the bar lands at 765 * 15 =
    // 11475 twips.
    EXPECT_FLOAT_EQ(f.picSplitter.Left(), (799 - 32 - 2) * 15);

    f.picHeader.Visible(false);
    // The header is asked for at each mouse down, so hiding it between two drags moves the top
    // from 230 to 116.
    s.HeaderShown = [&f] { return f.picHeader.Visible(); };
    s.SplitterMouseDown(f, 10, 10);
    EXPECT_EQ(s.Bounds().Top, 116);
}

TEST_F(LayoutTest, HeaderToggleTooltipFollowsTheHeader) {
    Form1Form f;
    // The text is chosen as the mouse moves over the button, from the header's state at that
    // moment, so the test moves the mouse again after the click.
    f.cmdHideHeader_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(f.cmdHideHeader.ToolTipText(), "Hide InfoBox");
    f.cmdHideHeader_Click();
    EXPECT_FALSE(f.picHeader.Visible());
    f.cmdHideHeader_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(f.cmdHideHeader.ToolTipText(), "Show InfoBox");
    f.cmdHideHeader_Click();
    EXPECT_TRUE(f.picHeader.Visible());
}

}  // namespace
