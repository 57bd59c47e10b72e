// The seams between the navigation handlers, the record store and the main
// window, as the program's own registration fills them: each answers from
// the real main window and database after a first start.
#include <gtest/gtest.h>

#include "app/errlog.h"
#include "app/startup.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "program_fixture.h"

namespace programtest {
namespace {

TEST_F(ProgramStart, NavigationAndStoreHooksAnswerFromTheMainWindowAndDatabase) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    RunFor(3000);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);

    nav::Hooks& n = nav::Hook();
    ASSERT_TRUE(n.RecNumText && n.KeywordBoxText && n.StatusLabel && n.ShowStatusLabel && n.DropPadVisible &&
                n.RecordWebRoot && n.UpdatePage);
    EXPECT_EQ(n.RecNumText(), "1");
    f->txtAddKey.Text("holiday");
    EXPECT_EQ(n.KeywordBoxText(), "holiday");
    EXPECT_EQ(n.StatusLabel(), "  Offline  (saved)");
    n.ShowStatusLabel(false);
    EXPECT_FALSE(f->lblImportStatus.Visible());
    n.ShowStatusLabel(true);
    EXPECT_TRUE(f->lblImportStatus.Visible());
    f->rtbDropPad.Visible(true);
    EXPECT_TRUE(n.DropPadVisible());
    f->rtbDropPad.Visible(false);
    EXPECT_FALSE(n.DropPadVisible());
    // Any record's saved main file, by number; none for an unknown one.
    EXPECT_EQ(n.RecordWebRoot(1), "eNotra.htm");
    EXPECT_EQ(n.RecordWebRoot(999), "");
    EXPECT_EQ(n.UpdatePage(), "update.htm");
    // The image viewer just closed: the navigation filter hears of it until
    // the main window's timer clears it three seconds later.
    ASSERT_TRUE(n.ImageViewerClosed);
    EXPECT_FALSE(n.ImageViewerClosed());
    ASSERT_TRUE(mainwin::Links().ShowImageViewer);
    mainwin::Links().ShowImageViewer();
    RunFor(200);
    ui::Form* viewer = ui::FindForm("Form3");
    ASSERT_NE(viewer, nullptr);
    Click(*viewer->FindControl("cmdClose"));
    EXPECT_TRUE(n.ImageViewerClosed());
    RunFor(3500);
    EXPECT_FALSE(n.ImageViewerClosed());

    records::OtherHooks& o = records::Others();
    ASSERT_TRUE(o.SetDoc && o.ArmTimer && o.TimerEnabled && o.EnableBack && o.EnableForward &&
                o.EnableBackForward && o.ShowMessage && o.CloseMessage);
    o.EnableBackForward(true, false);
    EXPECT_TRUE(f->cmdBackWB.Enabled());
    EXPECT_FALSE(f->cmdForwardWB.Enabled());
    o.EnableForward(true);
    EXPECT_TRUE(f->cmdForwardWB.Enabled());
    o.EnableBack(false);
    EXPECT_FALSE(f->cmdBackWB.Enabled());
    o.ArmTimer("Timer33", 1000);
    EXPECT_TRUE(o.TimerEnabled("Timer33"));
    o.ArmTimer("Timer15", 1000);
    EXPECT_TRUE(o.TimerEnabled("Timer15"));
    o.ShowMessage("Attempting to fix this problem ...", true);
    ui::Form* message = ui::FindForm("frmMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->Visible());
    o.CloseMessage();
    EXPECT_EQ(ui::FindForm("frmMessage"), nullptr);

    // Tools > Maximize Workspace widens the workspace: the header goes and
    // the navigation pane shrinks to its strip.
    ASSERT_TRUE(f->mnuToolsMaxWorkspace.Enabled());
    f->mnuToolsMaxWorkspace_Click();
    EXPECT_FALSE(f->picHeader.Visible());
    EXPECT_EQ(f->picNav.Width(), 420);
    EXPECT_EQ(f->picSplitter.Left(), 420);
    EXPECT_EQ(f->picSearchBar.Width(), f->picSplitter.Left() + f->picSplitter.Width());

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    RunFor(1000);
}

}  // namespace
}  // namespace programtest
