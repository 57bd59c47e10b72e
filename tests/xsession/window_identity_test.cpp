// The main window the user sees at the start is the one they keep: its
// first page view (the record's page shown at every start) does not make
// the desktop build the window anew, which gives it another identity on
// the X server and has the window manager map it afresh, so that a tool, a
// window rule or a click aimed at the window in that instant misses it.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "x_session.h"

namespace xsession {
namespace {

// Whether the area shows the tutorial page's own background over a good
// part of it: the page has been drawn.
bool ShowsTheTutorialPage(const QImage& shot) {
    const QRgb page = qRgb(0xf8, 0xf6, 0xf0);
    int count = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if ((shot.pixel(x, y) & 0xffffffu) == (page & 0xffffffu)) ++count;
    return count > 2000;
}

TEST(WindowIdentity, TheMainWindowOfTheStartIsTheOneWithTheFirstPage) {
    Desktop desktop;
    std::string why;
    if (!desktop.Start(1400, 1000, &why)) GTEST_SKIP() << why;
    Program program(desktop);
    ASSERT_TRUE(program.FirstStart()) << program.Output();
    ASSERT_TRUE(program.Exit()) << program.Output();

    // A start as every later one is: the first record's page comes into the
    // main window's record window.
    ASSERT_TRUE(program.Start()) << program.Output();
    const WindowId first = program.MainWindow();
    std::set<WindowId> seen{first};
    ASSERT_TRUE(Desktop::Until([&] {
        if (const WindowId now = program.MainWindow()) seen.insert(now);
        const WindowId now = program.MainWindow();
        return now && ShowsTheTutorialPage(desktop.Grab(desktop.Geometry(now)));
    }, 60000)) << program.Output();
    desktop.SaveShot("window_identity.png");
    EXPECT_EQ(program.MainWindow(), first) << "the main window was made anew";
    EXPECT_EQ(seen.size(), 1u) << "the main window had " << seen.size() << " identities";
    EXPECT_TRUE(desktop.Mapped(first));
    ASSERT_TRUE(program.CloseTip()) << program.Output();
    EXPECT_EQ(program.MainWindow(), first);
    EXPECT_TRUE(program.Exit()) << program.Output();
}

}  // namespace
}  // namespace xsession
