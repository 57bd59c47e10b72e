// Two children in the frame's MDI area: the active one switched, the
// frame's menu bar following it, and what the screen shows.
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <set>

#include "fixture.h"
#include "platform/ui/menu.h"

namespace desktoptest {
namespace {

QStringList BarTexts(QMainWindow* w) {
    QStringList out;
    for (QAction* a : w->menuBar()->actions())
        if (a->isVisible()) out << a->text();
    return out;
}

// The captions of the child's visible menus on the bar, as the view should
// show them.
QStringList ModelBar(child::frmChildForm& c) {
    QStringList out;
    for (ui::Menu* m : c.Menus())
        if (!m->ParentMenu() && m->Visible()) out << QString::fromStdString(m->Caption());
    return out;
}

// The entries of the Window menu's list, as the menu shows them when opened,
// and the one checked.
QString CheckedWindow(QMainWindow* w, QStringList* listed) {
    QString checked;
    for (QAction* a : w->menuBar()->actions()) {
        QMenu* menu = a->menu();
        if (!menu || a->text() != "&Window") continue;
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (!item->property("enotraWindowList").toBool() || item->isSeparator()) continue;
            listed->append(item->text());
            if (item->isChecked()) checked = item->text();
        }
        emit menu->aboutToHide();
    }
    return checked;
}

int Colours(const QImage& image, const QRect& region) {
    std::set<QRgb> seen;
    QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST_F(DesktopTest, TwoChildrenShareTheFrameAndItsMenuBarFollowsTheActiveOne) {
    store.records = {{1, "Record One"}, {2, "Record Two"}};
    // Placed side by side as they open.
    child::frmChildForm& a = MakeChild("rtb", "1", {0, 0, 6600, 8400});
    a.Text1.Text("The first record's notes.");
    child::frmChildForm& b = MakeChild("rtb", "2", {6600, 0, 6600, 8400});
    b.Text1.Text("The second record, shown beside the first.");

    auto* main = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(*frame));
    ASSERT_NE(main, nullptr);
    QMdiArea* area = gui::View::Instance().MdiArea();
    ASSERT_NE(area, nullptr);
    WaitFor([&] { return area->activeSubWindow() == gui::View::Instance().WindowOf(b); }, 2000);
    ASSERT_EQ(area->subWindowList().size(), 2);
    ASSERT_EQ(area->activeSubWindow(), gui::View::Instance().WindowOf(b));
    EXPECT_EQ(gui::View::Instance().WindowOf(a)->windowTitle(), "Record One");
    EXPECT_EQ(frame->ActiveForm(), &b);

    // The bar holds the active child's menus: its File menu first, nine in all.
    QStringList bar = BarTexts(main);
    EXPECT_EQ(bar, ModelBar(b));
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(bar.front(), QString::fromStdString(b.Item("mnuFile")->Caption()));
    EXPECT_EQ(bar.size(), 9);
    QStringList listed;
    // The Window menu names each record's window with its record's number.
    EXPECT_EQ(CheckedWindow(main, &listed), "&2 Record Two  (Record #2)");
    EXPECT_EQ(listed, (QStringList{"&1 Record One  (Record #1)", "&2 Record Two  (Record #2)"}));

    // A menu of the inactive child changes: the bar does not show it.
    a.Item("mnuTools")->Caption("&Tools of One");
    Settle();
    EXPECT_FALSE(BarTexts(main).contains("&Tools of One"));

    // The user picks the first child in the MDI area.
    area->setActiveSubWindow(static_cast<QMdiSubWindow*>(gui::View::Instance().WindowOf(a)));
    ASSERT_TRUE(WaitFor([&] { return frame->ActiveForm() == &a; }, 2000));
    Settle();
    EXPECT_EQ(child::giMDI, 1);
    // The activation made its record current and had the header show it.
    EXPECT_EQ(store.Cur().DocNum, 1);
    EXPECT_EQ(store.title, "Record One");
    bar = BarTexts(main);
    EXPECT_EQ(bar, ModelBar(a));
    EXPECT_TRUE(bar.contains("&Tools of One"));
    listed.clear();
    EXPECT_EQ(CheckedWindow(main, &listed), "&1 Record One  (Record #1)");

    // And back through the model (the Window menu's list does this).
    b.UserActivate();
    Settle();
    EXPECT_EQ(area->activeSubWindow(), gui::View::Instance().WindowOf(b));
    EXPECT_FALSE(BarTexts(main).contains("&Tools of One"));

    // The screen: both windows drawn in the MDI area, not a blank client.
    main->resize(900, 650);
    WaitFor([&] { return main->size() == QSize(900, 650); }, 2000);
    Settle();
    QImage shot = main->grab().toImage();
    const QString dir = QString(ENOTRA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/two_children.png"));
    const QRect mdi(area->mapTo(main, QPoint(0, 0)), area->size());
    EXPECT_GT(Colours(shot, mdi), 8) << "the MDI area looks blank";
    // Each child's own window has content of its own (its title bar and text).
    for (QWidget* w : {gui::View::Instance().WindowOf(a), gui::View::Instance().WindowOf(b)}) {
        const QRect r(w->mapTo(main, QPoint(0, 0)), w->size());
        EXPECT_GT(Colours(shot, r), 4);
    }
}

}  // namespace
}  // namespace desktoptest
