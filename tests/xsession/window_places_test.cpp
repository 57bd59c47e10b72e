// The main window opens as its user left it at every start, on a desktop
// whose window manager places, frames and sizes windows as a user's does:
// where the user put it and at the size they gave it; and a new user's
// window takes a good share of the screen, within it.
#include <gtest/gtest.h>

#include "x_session.h"

namespace xsession {
namespace {

TEST(WindowPlaces, TheMainWindowOpensWhereAndAsLargeAsTheUserLeftIt) {
    Desktop desktop;
    std::string why;
    if (!desktop.Start(1400, 1000, &why)) GTEST_SKIP() << why;
    Program program(desktop);
    ASSERT_TRUE(program.FirstStart()) << program.Output();
    WindowId main = program.MainWindow();
    const QRect first = desktop.FrameGeometry(main);
    EXPECT_TRUE(desktop.Screen().contains(first)) << first.x() << "," << first.y() << " " << first.width() << "x"
                                                 << first.height();
    // Four fifths of the screen, where the design's size was barely more
    // than half of this one.
    EXPECT_GE(first.width(), 1400 * 3 / 4);
    EXPECT_GE(first.height(), 1000 * 3 / 4);

    // The user puts it elsewhere, smaller.
    desktop.MoveResize(main, 160, 90, 900, 640);
    ASSERT_TRUE(Desktop::Until([&] {
        const QRect f = desktop.FrameGeometry(main);
        return f.topLeft() == QPoint(160, 90) && desktop.Geometry(main).size() == QSize(900, 640);
    }, 10000)) << desktop.FrameGeometry(main).x() << "," << desktop.FrameGeometry(main).y();
    const QRect left = desktop.FrameGeometry(main);
    ASSERT_TRUE(program.Exit()) << program.Output();

    ASSERT_TRUE(program.Start()) << program.Output();
    main = program.MainWindow();
    EXPECT_TRUE(Desktop::Until([&] { return desktop.FrameGeometry(main) == left; }, 10000))
        << "opened at " << desktop.FrameGeometry(main).x() << "," << desktop.FrameGeometry(main).y() << " "
        << desktop.FrameGeometry(main).width() << "x" << desktop.FrameGeometry(main).height() << ", left at "
        << left.x() << "," << left.y() << " " << left.width() << "x" << left.height();
    ASSERT_TRUE(program.CloseTip()) << program.Output();
    desktop.SaveShot("main_window_as_left.png");
    EXPECT_TRUE(program.Exit()) << program.Output();
}

}  // namespace
}  // namespace xsession
