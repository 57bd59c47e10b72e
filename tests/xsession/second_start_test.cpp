// A second start while the program runs, on a desktop whose window manager
// stacks and focuses the windows as a user's does: the second start ends at
// once, and the running program comes forward and says it runs in a box
// over its own window, which the user can answer or leave.
#include <gtest/gtest.h>

#include <QProcess>

#include "x_session.h"

namespace xsession {
namespace {

TEST(SecondStart, EndsAtOnceAndTheRunningProgramSaysItRunsOverItsWindow) {
    Desktop desktop;
    std::string why;
    if (!desktop.Start(1400, 1000, &why)) GTEST_SKIP() << why;
    Program program(desktop);
    ASSERT_TRUE(program.FirstStart()) << program.Output();
    const WindowId main = program.MainWindow();

    // The user works in another program, over the main window.
    OtherProgram other(desktop);
    ASSERT_TRUE(other.Shown());
    ASSERT_TRUE(desktop.ClickInto(other.Window(), 40, 40));
    ASSERT_TRUE(Desktop::Until([&] { return desktop.Active() == other.Window(); }, 10000));
    ASSERT_TRUE(desktop.StandsAbove(other.Window(), main));

    // ... and starts the program again from the menu.
    QProcess later;
    later.setProcessEnvironment(program.Environment());
    later.setProcessChannelMode(QProcess::MergedChannels);
    later.start(QStringLiteral(ENOTRA_PROGRAM_DIR "/enotra"), {});
    ASSERT_TRUE(later.waitForStarted(20000));
    // At once: a start takes a second or two here, a box waiting for OK
    // holds it for ever.
    const bool ended = later.waitForFinished(15000);
    const std::string said = later.readAll().toStdString();
    if (!ended) {
        later.kill();
        later.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the second start waits for something: " << program.Output();
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0) << said;

    // The running program's box, in front of everything, its own main
    // window brought above the other program.
    WindowId notice = 0;
    ASSERT_TRUE(Desktop::Until([&] {
        for (const Window& w : desktop.WindowsOf(program.Pid()))
            if (w.title == "eNotra") notice = w.id;
        return notice != 0;
    }, 15000)) << "the running program did not say it runs";
    EXPECT_TRUE(Desktop::Until([&] { return desktop.Active() == notice; }, 10000))
        << "active: " << desktop.Title(desktop.Active());
    EXPECT_TRUE(desktop.StandsAbove(notice, main));
    desktop.SaveShot("second_start_notice.png");
    EXPECT_TRUE(desktop.StandsAbove(main, other.Window())) << "the running program's window stayed behind";

    // OK puts it away; the program goes on in its window.
    ASSERT_TRUE(desktop.Keys("Return"));
    EXPECT_TRUE(Desktop::Until([&] { return !desktop.Mapped(notice); }, 10000))
        << "active: " << desktop.Title(desktop.Active()) << "; " << desktop.SaveShot("second_start_after_ok.png") << program.Output();
    EXPECT_TRUE(Desktop::Until([&] { return desktop.Active() == main; }, 10000));
    EXPECT_TRUE(program.Exit()) << program.Output();
}

}  // namespace
}  // namespace xsession
