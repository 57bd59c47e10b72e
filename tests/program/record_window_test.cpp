// A record window opens as its user left the last one: maximised when it
// was, else at the size they gave it with its frame; and a new user's first
// record window fills the main window's workspace, within it.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "child/frmchild.h"
#include "child/manager.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/form1.h"

namespace programtest {
namespace {

QMdiSubWindow* RecordWindow() {
    child::frmChildForm* c = child::ActiveChild();
    return c ? qobject_cast<QMdiSubWindow*>(gui::View::Instance().WindowOf(*c)) : nullptr;
}

TEST_F(DesktopStart, TheRecordWindowOpensAsTheUserLeftIt) {
    StartProgram(true);
    QMdiArea* area = gui::View::Instance().MdiArea();
    QMdiSubWindow* sub = RecordWindow();
    ASSERT_TRUE(area && sub);
    ASSERT_TRUE(SettleUntil([&] { return sub->isVisible(); }, 5000));
    const QRect room = area->viewport()->rect();
    EXPECT_TRUE(room.contains(sub->geometry()))
        << sub->width() << "x" << sub->height() << " in " << room.width() << "x" << room.height();
    EXPECT_GE(sub->width(), room.width() - 4) << "a new user's record window does not fill the workspace";
    EXPECT_GE(sub->height(), room.height() - 4);

    // The user makes it smaller with its frame.
    const QSize given(room.width() / 2, room.height() / 2);
    sub->resize(given);
    SettleStep();
    Exit();
    StartProgram(false);
    sub = RecordWindow();
    ASSERT_TRUE(sub && SettleUntil([&] { return sub->isVisible(); }, 5000));
    EXPECT_LE(std::abs(sub->width() - given.width()), 2) << sub->width() << " for " << given.width();
    EXPECT_LE(std::abs(sub->height() - given.height()), 2) << sub->height() << " for " << given.height();

    // ... and maximised from its button, it comes back maximised.
    sub->showMaximized();
    ASSERT_TRUE(SettleUntil([&] { return child::ActiveChild()->WindowState() == ui::vbMaximized; }, 5000));
    Exit();
    StartProgram(false);
    sub = RecordWindow();
    ASSERT_TRUE(sub);
    EXPECT_TRUE(SettleUntil([&] { return sub->isMaximized(); }, 5000));
    EXPECT_EQ(child::ActiveChild()->WindowState(), ui::vbMaximized);
    // Put back, it has the size the user gave it.
    sub->showNormal();
    ASSERT_TRUE(SettleUntil([&] { return !sub->isMaximized(); }, 5000))
        << "model state " << child::ActiveChild()->WindowState() << " qt " << sub->windowState();
    EXPECT_LE(std::abs(sub->width() - given.width()), 2) << sub->width() << " for " << given.width();
    Exit();
}

}  // namespace
}  // namespace programtest
