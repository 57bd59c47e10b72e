// A second start of the program while it runs: the running program's main
// window comes to the front, restored from the task bar, and the second
// start says "eNotra is already running." over it and ends. The second
// start is a process of its own, this test program started again for the
// one case below that plays it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QProcess>
#include <QWidget>
#include <cstdlib>

#include "app/globals.h"
#include "app/startup.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "program_fixture.h"

namespace programtest {
namespace {

constexpr char kLaterStart[] = "ENOTRA_TEST_LATER_START";

TEST_F(DesktopStart, ASecondStartBringsTheRunningMainWindowForward) {
    mainwin::Form1Form& f = StartProgram(true);
    QWidget* main = gui::View::Instance().WindowOf(f);
    ASSERT_NE(main, nullptr);
    // The user put the window in the task bar and works in another one.
    main->showMinimized();
    QWidget other;
    other.setWindowTitle("another program");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(SettleUntil([&] { return other.isActiveWindow() && f.WindowState() == ui::vbMinimized; }, 5000));

    QProcess later;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kLaterStart, QString::fromStdString(os::App.Path() + "\n" + os::App.LockFolder()));
    // The one case it plays, whatever part of the cases this process runs.
    for (const char* own : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER",
                            "GTEST_OUTPUT"})
        env.remove(own);
    later.setProcessEnvironment(env);
    later.setProcessChannelMode(QProcess::MergedChannels);
    later.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LaterStart.SaysTheProgramRunsOverItsWindow"});
    ASSERT_TRUE(later.waitForStarted(10000));
    ASSERT_TRUE(SettleUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));
    const std::string out = later.readAll().toStdString();
    EXPECT_EQ(later.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;

    EXPECT_TRUE(SettleUntil([&] { return main->isActiveWindow(); }, 5000));
    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(f.WindowState(), ui::vbNormal);
    EXPECT_EQ(ui::ActiveWindow(), &f);
    other.close();
    Exit();
}

// The later start itself, run by the case above in a process of its own:
// the program's start on the running program's folder asks that program
// forward, and only then shows its box, in front of it, and ends.
class LaterStart : public harness::ProgramTest {};

TEST_F(LaterStart, SaysTheProgramRunsOverItsWindow) {
    const char* where = std::getenv(kLaterStart);
    if (!where) GTEST_SKIP() << "played by DesktopStart.ASecondStartBringsTheRunningMainWindowForward";
    const std::string folders = where;
    const std::size_t cut = folders.find('\n');
    ASSERT_NE(cut, std::string::npos);
    os::App.SetPath(folders.substr(0, cut));
    os::App.SetLockFolder(folders.substr(cut + 1));
    AnswerMsgBox(ui::vbOK, "eNotra is already running.");
    EXPECT_FALSE(::Main());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, "eNotra is already running.");
    // The window manager keeps a window of this fresh process below the
    // main window it just brought forward: unless the box is asked in front
    // it waits there unseen, and this process with it.
    EXPECT_NE(Boxes()[0].flags & ui::vbMsgBoxSetForeground, 0) << "the box is not asked to stand in front";
    EXPECT_TRUE(ui::Forms().empty());
}

}  // namespace
}  // namespace programtest
