// A second start of the program while it runs: the running program's main
// window comes to the front, restored from the task bar, the running
// program says "eNotra is already running." over it, and the second start
// ends at once, waiting for nobody. The second start is a process of its
// own, this test program started again for the one case below that plays
// it. How a window manager stacks and focuses the windows is checked on a
// real X display (tests/xsession).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "app/globals.h"
#include "app/startup.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "own_process.h"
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

    QProcessEnvironment env;
    env.insert(kLaterStart, QString::fromStdString(os::App.Path() + "\n" + os::App.LockFolder()));
    // This program answers the later start while it waits for it.
    const CaseRun later = RunCaseInItsOwnProcess("LaterStart.SaysTheProgramRunsOverItsWindow", env, [&](QProcess& p) {
        return SettleUntil([&] { return p.state() == QProcess::NotRunning; }, 30000);
    });
    EXPECT_TRUE(later.passed) << later.output;

    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(f.WindowState(), ui::vbNormal);
    EXPECT_EQ(ui::ActiveWindow(), &f);
    // The running program says it runs, in a box that holds nothing: the
    // program goes on while it is up. (Its place over the main window is
    // the desktop's to keep: tests/xsession.)
    const auto& said = Services().Records();
    const auto notice = std::find_if(said.begin(), said.end(), [](const auto& r) { return r.kind == "Notice"; });
    ASSERT_NE(notice, said.end()) << "the running program did not say it runs";
    EXPECT_EQ(notice->prompt, "eNotra is already running.");
    EXPECT_EQ(notice->title, "eNotra");
    EXPECT_EQ(notice->flags, ui::vbOKOnly | ui::vbInformation);
    other.close();
    Exit();
}

// The later start itself, run by the case above in a process of its own:
// the program's start on the running program's folder asks that program
// forward and ends, with no box of its own to wait on.
class LaterStart : public harness::ProgramTest {};

TEST_F(LaterStart, SaysTheProgramRunsOverItsWindow) {
    const char* where = std::getenv(kLaterStart);
    if (!where) GTEST_SKIP() << "played by DesktopStart.ASecondStartBringsTheRunningMainWindowForward";
    const std::string folders = where;
    const std::size_t cut = folders.find('\n');
    ASSERT_NE(cut, std::string::npos);
    os::App.SetPath(folders.substr(0, cut));
    os::App.SetLockFolder(folders.substr(cut + 1));
    EXPECT_FALSE(::Main());
    EXPECT_TRUE(Boxes().empty()) << "the later start waits on a box: " << Boxes()[0].prompt;
    EXPECT_TRUE(ui::Forms().empty());
}

}  // namespace
}  // namespace programtest
