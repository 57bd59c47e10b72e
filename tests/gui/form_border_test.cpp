// The window-style helper on a real window of the desktop view: dragging the
// window by its client area, the window's own menu, and the frame drawn
// again after a change of its styles.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "app/classes.h"
#include "gui_fixture.h"
#include "platform/ui/control.h"
#include "support/qt_wait.h"

namespace {

using guitest::GuiTest;

struct Plain : ui::Form {
    Plain() : Form("frmPlain") { Caption("Plain"); }
};

// The widget inside the window that receives the mouse presses. Win() gives the window itself,
// whose position and flags the tests read.
QWidget* Client(const ui::Form& f) { return gui::View::Instance().ClientOf(f); }

// Counts the paint events of the widget it is installed on. It returns false so that the event
// still reaches the widget and painting goes on as usual.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Waits up to a second for the window menu to be the active popup and returns null if it never is,
// so callers assert on the result. The object name keeps another popup from being taken for it.
QMenu* OpenWindowMenu() {
    QMenu* menu = nullptr;
    testwait::Until(
        [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (m && m->objectName() == "WindowMenu") menu = m;
            return menu != nullptr;
        },
        1000);
    return menu;
}

// The menu's items as "text" or "text (greyed)", separators as "-".
QStringList Items(const QMenu& m) {
    QStringList out;
    for (QAction* a : m.actions())
        out << (a->isSeparator() ? QString("-") : a->text() + (a->isEnabled() ? "" : " (greyed)"));
    return out;
}

// WindowMoves() is a running log of the drags started, by form name. It stays empty until the one
// permitted drag and must then stay at one entry, through the greyed Move and the change of
// client.
TEST_F(GuiTest, AFormBorderDragsTheWindowByItsClientAreaOnlyWhenAskedAndMoveable) {
    Plain f;
    f.Show();
    Settle();
    CFormBorder border;
    border.Client(&f);
    QWidget* client = Client(f);
    ASSERT_NE(client, nullptr);

    // Each press is followed by its release, so that no button is still held when the next step
    // begins.
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(services.WindowMoves().empty()) << "AutoDrag is off";

    border.AutoDrag = true;
    QTest::mousePress(client, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(client, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(services.WindowMoves().empty()) << "only the left button drags";

    // The window follows the pointer while the button is held.
    const QPoint before = Win(f)->pos();
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(20, 20));
    // The drag is logged at the press, before the pointer has moved.
    ASSERT_EQ(services.WindowMoves(), std::vector<std::string>{"frmPlain"});
    // From (20, 20) to (60, 50) is 40 across and 30 down, the distance the window must have moved.
    // Settle() runs while the button is still down, so what the move queued is handled before the
    // release.
    QTest::mouseMove(client, QPoint(60, 50));
    Settle();
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(Win(f)->pos() - before, QPoint(40, 30));

    border.Moveable(false);
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(services.WindowMoves().size(), 1u) << "a window whose Move is greyed is not dragged";

    // Once it has another client, the first form's presses reach nothing.
    border.Moveable(true);
    Plain other;
    // Loading without showing is enough to make this form a client. The presses below still go to
    // the first form's widget.
    other.Load();
    border.Client(&other);
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(services.WindowMoves().size(), 1u);
    f.Unload();
    other.Unload();
}

// The menu is opened in two ways, by ShowSysMenu at a given point and by a right click with
// AutoSysMenu on. The state set beforehand decides what it shows: Moveable(false) and
// MaxButton(false) grey their items, and RemoveMenuItem takes one out.
TEST_F(GuiTest, TheWindowsOwnMenuOpensAtThePointShowingWhatIsGreyedAndItsCommandsAct) {
    Plain f;
    f.Show();
    Settle();
    CFormBorder border;
    border.Client(&f);
    border.Moveable(false);
    border.MaxButton(false);
    border.ShowSysMenu(130, 140);
    QMenu* menu = OpenWindowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Items(*menu), (QStringList{"&Restore (greyed)", "&Move (greyed)", "&Size", "Mi&nimize",
                                         "Ma&ximize (greyed)", "-", "&Close\tAlt+F4"}));
    EXPECT_EQ(menu->pos(), QPoint(130, 140));
    // Counting from 0, the items are Restore, Move, Size, Minimize, so index 3 is Minimize.
    // trigger() runs the command but does not close the popup, hence the close() after it.
    menu->actions().at(3)->trigger();  // Minimize
    menu->close();
    Settle();
    EXPECT_EQ(f.WindowState(), ui::vbMinimized);
    // The window has to be back in its normal state before its client area is clicked below.
    f.WindowState(ui::vbNormal);
    Settle();

    // AutoSysMenu: a right-button release in the client area opens it at the
    // pointer; without Close in the menu, it offers no Close.
    border.RemoveMenuItem(CFormBorder::SC_CLOSE);
    border.AutoSysMenu = true;
    QWidget* client = Client(f);
    QTest::mousePress(client, Qt::RightButton, {}, QPoint(30, 25));
    QTest::mouseRelease(client, Qt::RightButton, {}, QPoint(30, 25));
    menu = OpenWindowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Items(*menu).contains("&Close\tAlt+F4"));
    // The menu is expected at the mouse cursor's screen position, not at (30, 25), which is a
    // point within the client widget.
    EXPECT_EQ(menu->pos(), QCursor::pos());
    menu->close();
    Settle();
    f.Unload();
}

TEST_F(GuiTest, TheFrameIsDrawnAgainAndShowsTheStylesGiven) {
    Plain f;
    f.Show();
    Settle();
    CFormBorder border;
    border.Client(&f);
    PaintCounter counter;
    Client(f)->installEventFilter(&counter);
    Settle();
    // Paints left over from showing the form have been counted by now. Starting from zero after
    // Settle() means that a later paint comes from Redraw().
    counter.paints = 0;
    border.Redraw();
    // A repaint may arrive only through the event loop, so the test waits for it, two seconds at
    // most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));

    border.WhatsThisButton(true);
    Settle();
    QWidget* w = Win(f);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(border.WhatsThisButton());
    // Without a caption there is no caption button either, the help
    // button included.
    border.Titlebar(false);
    // The help button setting is left on while the title bar goes. It is only held back, as the
    // check after the title bar's return shows.
    border.ToolWindow(true);
    Settle();
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    // The whole type is compared, not one flag, because Qt::Tool includes the bit of Qt::Window
    // and a test for that bit would pass for both.
    EXPECT_EQ(w->windowType(), Qt::Tool);
    // Qt hides a widget when its window flags are set, so the window must have been shown again
    // after the change.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(border.Titlebar());
    border.Titlebar(true);
    border.ToolWindow(false);
    Settle();
    EXPECT_EQ(w->windowType(), Qt::Window);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    Client(f)->removeEventFilter(&counter);
    f.Unload();
}

}  // namespace
