// The program's text follows the desktop's font: at a desktop font of 14
// points the header's boxes, the favourites tree and the records list show
// their text about as large as the desktop's own text (its menus and
// boxes), where they kept the small size the windows were designed at.
// Read from the text's own pixels in grabs. The desktop's font is the Qt
// application's, made with it: the case plays in a process of its own.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "desktop_fixture.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "own_process.h"

namespace programtest {
namespace {

constexpr char kPlay[] = "ENOTRA_TEST_FONT_PLAY";

// The height of what is drawn in `area` of the grab over its background
// (the colour most of it shows): the text's own pixels, from the top of its
// tallest letter to the foot of its lowest.
int InkHeight(const QImage& shot, const QRect& area) {
    const QRect r = area.intersected(shot.rect());
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[shot.pixel(x, y)];
    if (counts.empty()) return 0;
    const QColor behind(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first);
    auto ink = [&](QRgb p) {
        const QColor c(p);
        return std::abs(c.lightness() - behind.lightness()) > 100;
    };
    int top = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ink(shot.pixel(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// The same text's height in the desktop's own font.
int DesktopInkHeight(const QString& text) { return QFontMetrics(QApplication::font()).tightBoundingRect(text).height(); }

class DesktopFont : public MainWindowStart {};

TEST_F(DesktopFont, TheHeaderTheTreeAndTheListShowTheirTextAtTheDesktopsSize) {
    if (!std::getenv(kPlay)) GTEST_SKIP() << "played by DesktopFonts.OfFourteenPoints";
    ASSERT_EQ(QApplication::font().pointSizeF(), 14);
    StartProgram(true);
    // A folder to see in the favourites tree.
    Exit(true);
    Sql("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES ('0_', 'kTrips', 'Trips', 1, 2)");
    mainwin::Form1Form& again = StartProgram(false);
    LaidOut(again);

    // The title box: its text as the desktop draws its own.
    QWidget* title = W(again.txtTitle);
    ASSERT_NE(title, nullptr);
    const QString titleText = QString::fromStdString(again.txtTitle.Text());
    ASSERT_FALSE(titleText.isEmpty());
    const QImage titleShot = title->grab().toImage();
    SaveShot(titleShot, "title_at_14_points.png");
    const int titleInk = InkHeight(titleShot, title->rect());
    EXPECT_GE(titleInk, DesktopInkHeight(titleText) * 0.8)
        << "the title's text is " << titleInk << " pixels high, the desktop's " << DesktopInkHeight(titleText);

    QTreeWidget* tree = Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return !tree->findItems("Trips", Qt::MatchExactly).isEmpty(); }, 5000));
    QTreeWidgetItem* folder = tree->findItems("Trips", Qt::MatchExactly).front();
    tree->clearSelection();
    SettleStep();
    const QImage treeShot = tree->viewport()->grab().toImage();
    QRect row = tree->visualItemRect(folder);
    // The words, not the folder's picture before them.
    row.setLeft(row.left() + tree->iconSize().width() + 4);
    const int treeInk = InkHeight(treeShot, row);
    EXPECT_GE(treeInk, DesktopInkHeight("Trips") * 0.8)
        << "the tree's text is " << treeInk << " pixels high, the desktop's " << DesktopInkHeight("Trips");

    Click(again.cmdAllRecs);
    SettleStep();
    auto* list = qobject_cast<QAbstractItemView*>(W(again.lstAllRecs));
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_TRUE(SettleUntil([&] { return list->model() && list->model()->rowCount() > 0; }, 5000));
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    SettleStep();
    const QModelIndex first = list->model()->index(0, 0);
    const QImage listShot = list->viewport()->grab().toImage();
    const int listInk = InkHeight(listShot, list->visualRect(first));
    const QString listText = first.data().toString();
    EXPECT_GE(listInk, DesktopInkHeight(listText) * 0.8)
        << "the list's text is " << listInk << " pixels high, the desktop's " << DesktopInkHeight(listText);
    Exit(true);
}

TEST(DesktopFonts, OfFourteenPoints) {
    QProcessEnvironment env;
    env.insert(kPlay, "1");
    env.insert("ENOTRA_TEST_DESKTOP_FONT_POINTS", "14");
    // A screen that holds the windows at that size.
    env.insert("QT_QPA_PLATFORM", OffscreenScreen(1400, 1000));
    const CaseRun run =
        RunCaseInItsOwnProcess("DesktopFont.TheHeaderTheTreeAndTheListShowTheirTextAtTheDesktopsSize", env);
    EXPECT_TRUE(run.passed) << run.output;
}

}  // namespace
}  // namespace programtest
