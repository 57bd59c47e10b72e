// The start on the desktop view: the main window as the user first sees it,
// its record window's page and its header's title read back from the
// screen, and saved as a picture for a look by eye.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/errlog.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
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
    child::frmChildForm* record = nullptr;
    auto pageArea = [&] {
        QWidget* page = record ? W(record->WebBrowser1) : nullptr;
        return page && page->isVisible() ? QRect(page->mapTo(win, QPoint(0, 0)), page->size()) : QRect();
    };
    // The window drawn, its record window showing the tutorial's page: its
    // words in the page, its heading's colour on the screen where the page
    // lies.
    const QColor heading(0x2e, 0x7d, 0x9b);
    QImage shot;
    SettleUntil(
        [&] {
            record = child::MDI(child::giMDI);
            if (!win->isVisible() || !win->windowTitle().startsWith("eNotra Scrivlet") || !record) return false;
            if (PageText(record->WebBrowser1).find("Welcome to eNotra") == std::string::npos) return false;
            shot = win->grab().toImage();
            return ShowsColour(shot, pageArea(), heading);
        },
        15000);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle().toStdString().rfind("eNotra Scrivlet", 0), 0u);
    ASSERT_TRUE(SaveShot(shot, "main_window.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 400);
    EXPECT_GE(shot.height(), 300);
    ASSERT_NE(record, nullptr) << "no record window";
    EXPECT_NE(PageText(record->WebBrowser1).find("Welcome to eNotra"), std::string::npos) << "the page is not the tutorial's";
    ASSERT_FALSE(pageArea().isEmpty()) << "the record window shows no page";
    EXPECT_TRUE(ShowsColour(shot, pageArea(), heading)) << "the page's area does not show the page";

    // The header's title box shows the tutorial's title: its text, drawn
    // from the box's left as wide as the title runs in the box's font.
    auto* title = qobject_cast<QLineEdit*>(W(f->txtTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text().toStdString(), "eNotra Scrivlet Tutorial");
    std::string why;
    EXPECT_TRUE(ShowsTextAsWide(shot, title, win, title->text(), &why)) << why;

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

}  // namespace
}  // namespace programtest
