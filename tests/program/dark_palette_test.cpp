// Under a dark desktop palette every text the user must read stands out
// from what is drawn behind it: where the program fixes a background (the
// Tip of the Day's white box and beige window, the colour schemes'
// buttons in Preferences) its text is not the palette's light text. Read
// from grabs of the windows; pictures saved for a look by eye.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTreeWidget>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>

#include "desktop_fixture.h"
#include "dialogs/frm_prefs.h"
#include "dialogs/frm_tip.h"
#include "gui/view.h"
#include "main_window_start.h"
#include "mainwin/form1.h"

namespace programtest {
namespace {

double Luminance(QColor c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(QColor a, QColor b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// How well the text in `region` of a grab stands out: the contrast between
// the colour most of the region shows (what is behind the text) and the
// pixel that differs from it most (the text's strokes). 1 for a region
// that shows one colour only.
double TextContrast(const QImage& shot, const QRect& region) {
    const QRect r = region.intersected(shot.rect());
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[shot.pixel(x, y)];
    if (counts.empty()) return 1;
    const QColor behind(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first);
    double best = 1;
    for (const auto& [rgb, n] : counts) best = std::max(best, Contrast(behind, QColor(rgb)));
    return best;
}

// The area of a control's text in the window's grab: a check box's caption
// without its box.
QRect TextArea(QWidget* window, const ui::Control& c) {
    QWidget* w = gui::View::Instance().WidgetOf(c);
    if (!w) return {};
    QRect inside = w->rect();
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton o;
        o.initFrom(box);
        o.text = box->text();
        inside = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, box);
    }
    return QRect(w->mapTo(window, inside.topLeft()), inside.size());
}

// A dark palette and a larger font, as a dark desktop theme gives them, for
// the whole case.
class DarkDesktop : public MainWindowStart {
protected:
    void SetUp() override {
        MainWindowStart::SetUp();
        palette_ = QApplication::palette();
        font_ = QApplication::font();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(49, 54, 59));
        dark.setColor(QPalette::WindowText, QColor(239, 240, 241));
        dark.setColor(QPalette::Base, QColor(35, 38, 41));
        dark.setColor(QPalette::AlternateBase, QColor(49, 54, 59));
        dark.setColor(QPalette::Text, QColor(239, 240, 241));
        dark.setColor(QPalette::Button, QColor(49, 54, 59));
        dark.setColor(QPalette::ButtonText, QColor(239, 240, 241));
        dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
        dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
        dark.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
        dark.setColor(QPalette::ToolTipText, QColor(239, 240, 241));
        QApplication::setPalette(dark);
        QFont larger = font_;
        larger.setPointSizeF(13);
        QApplication::setFont(larger);
    }
    void TearDown() override {
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
        MainWindowStart::TearDown();
    }
    QPalette palette_;
    QFont font_;
};

TEST_F(DarkDesktop, TextOnTheProgramsOwnBackgroundsStandsOut) {
    StartProgram(true);
    Exit(true);
    StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return frmTip.IsLoaded() && frmTip->Visible(); }, 5000));
    LaidOut(*frmTip);
    QWidget* tip = gui::View::Instance().WindowOf(*frmTip);
    ASSERT_NE(tip, nullptr);
    const QImage tipShot = tip->grab().toImage();
    SaveShot(tipShot, "tip_dark.png");
    for (const ui::Control* c : std::initializer_list<const ui::Control*>{
             &frmTip->Label1, &frmTip->lblTipText, &frmTip->Label2, &frmTip->chkLoadTipsAtStartup})
        EXPECT_GE(TextContrast(tipShot, TextArea(tip, *c)), 4.5) << c->Name();
    frmTip->Unload();
    SettleStep();

    bool shown = false;
    OnModal("frmPrefs", [&](ui::Form& form) {
        auto& p = dynamic_cast<frmPrefsForm&>(form);
        LaidOut(p);
        QWidget* win = gui::View::Instance().WindowOf(p);
        ASSERT_TRUE(win && win->isVisible());
        p.SSTab1.UserSelectTab(6);
        SettleStep();
        const QImage shot = win->grab().toImage();
        SaveShot(shot, "preferences_colors_dark.png");
        for (const ui::Control* c : std::initializer_list<const ui::Control*>{
                 &p.cmdDefaultColors, &p.cmdBeige, &p.cmdGrey, &p.cmdXPscheme, &p.lblForeColor})
            EXPECT_GE(TextContrast(shot, TextArea(win, *c)), 4.5) << c->Name();
        shown = true;
        p.cmdOK.UserClick();
    });
    ChooseMenu(Form().mnuOptionsPreferences);
    EXPECT_TRUE(shown);
    Exit();
}

// The favourites tree and the records list draw a record in the program's
// own dark blue, over the palette's background: on a dark one it stays
// blue, light enough to read, and so do the folders the program colours.
TEST_F(DarkDesktop, RecordsInTheFavouritesAndTheRecordsListStandOut) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES ('0_', 'kTrips', 'Trips', 1, 2)");
    Sql("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES ('kTrips', 'kRec1', 'Tutorial', 3, 3)");
    Sql("INSERT INTO tvdocnum ([key], docnum) VALUES ('kRec1', 1)");
    mainwin::Form1Form& f = StartProgram(false);
    QTreeWidget* tree = Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return !tree->findItems("Tutorial", Qt::MatchExactly | Qt::MatchRecursive).isEmpty(); },
                            5000));
    QTreeWidgetItem* record = tree->findItems("Tutorial", Qt::MatchExactly | Qt::MatchRecursive).front();
    record->parent()->setExpanded(true);
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    SettleStep();
    const QImage shot = tree->viewport()->grab().toImage();
    SaveShot(shot, "favourites_dark.png");
    // A row's words, not its picture (a white page, which stands out on
    // any background): where the tree's style puts an item's text.
    auto words = [&](QTreeWidgetItem* item) {
        QStyleOptionViewItem o;
        o.initFrom(tree->viewport());
        o.rect = tree->visualItemRect(item);
        o.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        o.text = item->text(0);
        o.icon = item->icon(0);
        const int small = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
        o.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(small, small);
        o.font = tree->font();
        o.fontMetrics = QFontMetrics(o.font);
        o.showDecorationSelected = true;
        o.widget = tree;
        return tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, tree);
    };
    EXPECT_GE(TextContrast(shot, words(record)), 4.5);
    // Still the records' blue: the hue the program gave them, made light.
    const QColor shown = record->foreground(0).color();
    EXPECT_GT(shown.blue(), shown.red() + 40) << shown.name().toStdString();
    EXPECT_GE(TextContrast(shot, words(record->parent())), 4.5);

    // The records list, in the same blue, from its pane button; the
    // tutorial's row is not the current record's, which the list marks.
    ChooseMenu(f.mnuEditAddRecord);
    SettleStep();
    Click(f.cmdAllRecs);
    SettleStep();
    auto* list = qobject_cast<QAbstractItemView*>(W(f.lstAllRecs));
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_TRUE(SettleUntil([&] { return list->model() && list->model()->rowCount() > 1; }, 5000));
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    SettleStep();
    const QImage listShot = list->viewport()->grab().toImage();
    SaveShot(listShot, "records_list_dark.png");
    EXPECT_GE(TextContrast(listShot, list->visualRect(list->model()->index(0, 0))), 4.5);
    Exit();
}

}  // namespace
}  // namespace programtest
