// The import progress window as its user watches it on the desktop: the bar
// fills from the left up to its percent, and its figure stays readable,
// inverted where the bar covers it.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "app/errlog.h"
#include "app/startup.h"
#include "capture/common/import_prog.h"
#include "desktop_fixture.h"
#include "mainwin/form1.h"

namespace programtest {
namespace {

bool Dark(QRgb c) { return qGray(c) < 128; }

// What a grab of the bar shows: how far its fill reaches along a row above
// the figure, and the dark and light pixels of the rows of the figure on
// either side of `split` (a column).
struct BarShot {
    int filled = 0, width = 0;
    int darkLeft = 0, lightLeft = 0, darkRight = 0, lightRight = 0;
};

BarShot Read(const QImage& shot, int split) {
    BarShot b;
    b.width = shot.width();
    for (int x = 0; x < shot.width(); ++x) b.filled += Dark(shot.pixel(x, 1));
    for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const bool dark = Dark(shot.pixel(x, y));
            if (x < split) (dark ? b.darkLeft : b.lightLeft)++;
            else (dark ? b.darkRight : b.lightRight)++;
        }
    return b;
}

TEST_F(DesktopStart, TheImportBarShowsItsPercentAndFillsToIt) {
    StartProgram(true);
    capture::frmImportProgForm& p = capture::frmImportProg.Get();
    p.Show();
    LaidOut(p);
    QWidget* bar = W(p.Picture1);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->width(), 100);

    // Nothing done: no fill, the figure ("%") dark on the bar's white.
    p.CustProgBar(0);
    SettleStep();
    BarShot s = Read(bar->grab().toImage(), bar->width() / 2);
    EXPECT_EQ(s.filled, 0);
    EXPECT_GT(s.darkLeft + s.darkRight, 0) << "no figure";

    // A little done: the fill reaches 7 of 100 along the bar, the figure
    // beyond it still dark on white.
    const int seventh = bar->width() * 7 / 100;
    p.CustProgBar(7);
    SettleStep();
    s = Read(bar->grab().toImage(), seventh);
    EXPECT_NEAR(s.filled, seventh, 1);
    EXPECT_EQ(s.lightLeft, 0) << "the fill shows light pixels";
    EXPECT_GT(s.darkRight, 0) << "no figure beside the fill";

    // Half: the figure straddles the fill's end, light on the fill and
    // dark on the white.
    p.CustProgBar(50);
    SettleStep();
    s = Read(bar->grab().toImage(), bar->width() / 2);
    EXPECT_NEAR(s.filled, bar->width() / 2, 1);
    EXPECT_GT(s.lightLeft, 0) << "the figure's half on the fill is not shown";
    EXPECT_GT(s.darkRight, 0) << "the figure's half beside the fill is not shown";

    // All done: the whole bar filled and the figure light on it.
    p.CustProgBar(100);
    SettleStep();
    s = Read(bar->grab().toImage(), bar->width());
    EXPECT_EQ(s.filled, bar->width());
    EXPECT_GT(s.lightLeft, 0) << "a full bar hides its figure";

    p.Unload();
    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    f->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

}  // namespace
}  // namespace programtest
