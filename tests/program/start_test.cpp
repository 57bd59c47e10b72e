#include <gtest/gtest.h>

#include <filesystem>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/startup.h"
#include "child/manager.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/vb/strings.h"
#include "platform/dao/lock_file.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {


TEST_F(ProgramStart, FirstStartShowsTheTutorialAndExitClosesTheDatabase) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    RunFor(3000);

    // The data folder was made and the database laid down from the template.
    EXPECT_EQ(gsDataPath, DataFolder().string());
    ASSERT_TRUE(fs::is_regular_file(DatabaseFile()));
    const std::string lock = dao::LockFilePath(DatabaseFile().string());
    EXPECT_TRUE(dao::IsLockFileHeld(lock));

    // The main window is up with the tutorial record in its header.
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->Caption(), "eNotra Scrivlet");
    EXPECT_EQ(f->txtTitle.Text(), "eNotra Scrivlet Tutorial");
    EXPECT_EQ(f->txtRecNum.Text(), "1");
    EXPECT_EQ(f->lblImportStatus.Caption(), "  Offline  (saved)");
    // The set-up's two questions, in their order: the first turns the
    // backup at exit on, into the data folder's Backup folder.
    std::vector<std::string> setup;
    for (const auto& b : Boxes())
        if (b.title.find("Final Setup") != std::string::npos) setup.push_back(vb::Trim(b.title));
    EXPECT_EQ(setup, (std::vector<std::string>{"eNotra Final Setup  1 of 2", "eNotra Final Setup  2 of 2"}));
    EXPECT_TRUE(Shown("to the eNotra/Backup folder when you exit eNotra."));
    EXPECT_TRUE(app::PrefIsFalse(mainwin::PrefValue("Pref04")));
    EXPECT_TRUE(app::PrefIsTrue(mainwin::PrefValue("Pref05")));

    // A clean exit closes the database: its lock file goes. The exit points
    // at the event log, which holds the start's note of an empty favourites
    // tree (no favourites are set up in a new collection).
    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    RunFor(1000);
    EXPECT_FALSE(mainwin::Form1.IsLoaded());
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_TRUE(fs::is_regular_file(DatabaseFile()));
    // No slot names a window after the exit: the child arrays are empty.
    EXPECT_EQ(child::UBoundMDI(), -1);
}

// The user closes the main window while the start is still under way (the
// Tip of the Day has just come up): the window's unload ends the program,
// and the start takes no further step on the windows that went with it.
TEST_F(ProgramStart, TheMainWindowClosedDuringTheStartEndsTheStartThere) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    Services().AnswerWheneverAsked("were  logged  in", ui::vbOK);
    app::StartupRoutines& s = app::Startup();
    bool closed = false;
    const auto showTip = s.ShowTip;
    s.ShowTip = [showTip, &closed] {
        if (showTip) showTip();
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) closed = f->UserClose();
    };
    // The start's later steps give the record's page the focus and note
    // the size of the record's text, in windows that have gone.
    int laterSteps = 0;
    const auto focusBrowser = s.FocusChildBrowser;
    s.FocusChildBrowser = [&laterSteps, &closed, focusBrowser] {
        if (closed) ++laterSteps;
        if (focusBrowser) focusBrowser();
    };
    const auto childSize = s.SetChildSize;
    s.SetChildSize = [&laterSteps, &closed, childSize](long size) {
        if (closed) ++laterSteps;
        if (childSize) childSize(size);
    };
    EXPECT_FALSE(Main());
    ASSERT_TRUE(closed);
    EXPECT_FALSE(mainwin::Form1.IsLoaded());
    EXPECT_EQ(laterSteps, 0) << "the start went on after its main window had closed";
    EXPECT_FALSE(dao::IsLockFileHeld(dao::LockFilePath(DatabaseFile().string())));
}

}  // namespace
}  // namespace programtest
