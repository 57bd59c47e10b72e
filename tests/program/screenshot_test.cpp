// The start on the desktop view: the main window as the user first sees it,
// saved as a picture for a look by eye.
#include <gtest/gtest.h>

#include "app/errlog.h"
#include "app/startup.h"
#include "desktop_fixture.h"
#include "mainwin/form1.h"

namespace programtest {
namespace {

TEST_F(DesktopStart, MainWindowIsDrawnWithItsHeaderAndRecordWindow) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    QWidget* win = gui::View::Instance().WindowOf(*f);
    ASSERT_NE(win, nullptr);
    // The window drawn, its record window and header filled in.
    QImage shot;
    SettleUntil(
        [&] {
            if (!win->isVisible() || !win->windowTitle().startsWith("eNotra Scrivlet")) return false;
            shot = win->grab().toImage();
            return Colours(shot, shot.rect()) > 8;
        },
        10000);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle().toStdString().rfind("eNotra Scrivlet", 0), 0u);

    ASSERT_TRUE(SaveShot(shot, "main_window.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 400);
    EXPECT_GE(shot.height(), 300);
    // Not blank: the whole window and the header's title box show more
    // than a background colour.
    EXPECT_GT(Colours(shot, shot.rect()), 8);
    QWidget* title = gui::View::Instance().WidgetOf(f->txtTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    const QRect box(title->mapTo(win, QPoint(0, 0)), title->size());
    EXPECT_GT(Colours(shot, box), 2);

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

}  // namespace
}  // namespace programtest
