// The program started on the desktop as its user starts it, with the steps
// the main window's tests share: the first start's two questions, a start
// with the favourites pane, the exit, rows written to or read from the
// database between runs, a control's widget and a menu bar item by name.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/vb/strings.h"

namespace programtest {

// The names of a shown form's controls that its window cuts off: a part
// of them lies outside the window's inside as the desktop draws it.
inline std::vector<std::string> ControlsCutOff(const ui::Form& form) {
    std::vector<std::string> out;
    gui::View& view = gui::View::Instance();
    QWidget* window = view.WindowOf(form);
    if (!window || !window->isVisible()) return {"(the window is not shown)"};
    QWidget* inside = window;
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget()) inside = main->centralWidget();
    for (ui::Control* c : form.Controls()) {
        QWidget* w = view.WidgetOf(*c);
        if (!w || !w->isVisible() || w->parentWidget() != inside) continue;
        if (!inside->rect().contains(w->geometry())) out.push_back(c->Name());
    }
    return out;
}

// The names of a shown form's controls whose caption the desktop draws
// cut off: wider than the control on one line or taller than it, or
// wrapped at its width and taller than it.
inline std::vector<std::string> CaptionsCutOff(const ui::Form& form) {
    std::vector<std::string> out;
    gui::View& view = gui::View::Instance();
    auto fits = [](const QWidget* w, QString text, int room, int height) {
        text.replace(QRegularExpression("&(.)"), "\\1");
        const QFontMetrics fm(w->font());
        if (text.isEmpty()) return true;
        if (fm.horizontalAdvance(text) <= room) return fm.height() <= height;
        return height >= 2 * fm.height() &&
               fm.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, text).height() <= height;
    };
    for (ui::Control* c : form.Controls()) {
        QWidget* w = view.WidgetOf(*c);
        if (!w || !w->isVisible()) continue;
        bool whole = true;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // The label's own layout of its text at its width.
            whole = label->text().isEmpty() || !label->wordWrap()
                        ? fits(label, label->text(), label->contentsRect().width(), label->contentsRect().height())
                                                                  : label->heightForWidth(label->width()) <= label->height();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->icon().isNull()) {
            const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
            const bool box = radio || qobject_cast<QCheckBox*>(button) != nullptr;
            QStyle* st = button->style();
            // A button's caption may run into its margins, up to its frame.
            const int indent = !box ? 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button)
                                    : st->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                                      nullptr, button) +
                                          st->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                                : QStyle::PM_CheckBoxLabelSpacing,
                                                          nullptr, button);
            auto* wrapped = button->findChild<QLabel*>("wrappedCaption", Qt::FindDirectChildrenOnly);
            if (wrapped && wrapped->isVisible())
                whole = fits(wrapped, wrapped->text(), wrapped->width(), wrapped->height());
            else
                whole = fits(button, button->text(), button->width() - indent, button->height());
        }
        if (!whole) out.push_back(c->Name());
    }
    return out;
}

// What keeps a shown form's title bar from showing its caption whole, or
// nothing: the title bar is to show the caption without the blanks that
// padded it, offer no button the form has none of, and the window is to be
// as wide as the caption in the desktop's font made bold (as title bars
// draw it) beside its icon and buttons, each about as wide as the bar is
// high.
inline std::string TitleCutOff(const ui::Form& form) {
    QWidget* window = gui::View::Instance().WindowOf(form);
    if (!window || !window->isVisible()) return "the window is not shown";
    const QString caption = QString::fromStdString(form.Caption()).trimmed();
    if (window->windowTitle() != caption) return "title \"" + window->windowTitle().toStdString() + "\"";
    // Unless told which buttons a window has (the hints customised), an X
    // window manager gives it every one.
    const Qt::WindowFlags flags = window->windowFlags();
    const bool told = flags.testFlag(Qt::CustomizeWindowHint);
    if (!form.MaxButton() && (!told || (flags & Qt::WindowMaximizeButtonHint))) return "a maximise button";
    if (!form.MinButton() && (!told || (flags & Qt::WindowMinimizeButtonHint))) return "a minimise button";
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The icon and three buttons: some window managers draw all of them.
    const int need = fm.horizontalAdvance(caption) + 4 * fm.height();
    if (window->width() < need)
        return std::to_string(window->width()) + " px wide for a title that needs " + std::to_string(need);
    return {};
}

class MainWindowStart : public DesktopStart {
protected:
    // A statement straight on the file (our database layer keeps to the
    // statements the program itself uses: triggers, for one, are not among them).
    void Raw(const std::string& sql) {
        sqlite3* d = nullptr;
        ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &d), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(d, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(d);
    }
    // A field of a record as stored, "(null)" for Null.
    std::string Stored(const char* field, int docNum) {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string(), false, true);
        auto rs = d->OpenRecordset("SELECT [" + std::string(field) + "] FROM Imports WHERE DocNum = " +
                                   std::to_string(docNum));
        vb::Variant v = rs->Value(field);
        d->Close();
        return v.IsNull() ? std::string("(null)") : vb::CStr(v);
    }
    long Rows(const std::string& sql) {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string(), false, true);
        auto rs = d->OpenRecordset(sql);
        long n = vb::CLng(rs->Fields(0).Value());
        d->Close();
        return n;
    }
    // A records list's texts as the desktop draws them (the view asks its
    // model for each row it shows); none while the list is not shown.
    static std::vector<std::string> ListRows(const ui::Control& list) {
        std::vector<std::string> out;
        auto* view = qobject_cast<QAbstractItemView*>(W(list));
        if (!view || !view->isVisible() || !view->model()) return out;
        for (int i = 0; i < view->model()->rowCount(); ++i)
            out.push_back(view->model()->index(i, 0).data().toString().toStdString());
        return out;
    }
    // Types text into the widget key by key, each character as the text of
    // a key event (as an input method gives it): the test library has keys
    // for few characters, and none for the letters of a localised folder.
    static void KeyIn(QWidget* w, const std::string& text) {
        for (QChar ch : QString::fromStdString(text))
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // An address typed into the address box, over what it held, and
    // entered, as the user does; the caller waits for what it opens.
    void EnterAddress(const std::string& address) {
        auto* box = qobject_cast<QComboBox*>(W(Form().txtAddress));
        ASSERT_NE(box, nullptr);
        Click(box, box->rect().center());
        ASSERT_TRUE(SettleUntil([] { return ui::FocusedControl() == &Form().txtAddress; }, 2000));
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        KeyIn(box->lineEdit(), address);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    // The action a menu (or the menu bar) shows for an item, by its name.
    static QAction* MenuAction(QWidget* menu, const std::string& name) {
        for (QAction* a : menu->actions()) {
            auto* item = static_cast<ui::Menu*>(a->data().value<void*>());
            if (item && item->Name() == name && !a->menu()) return a;
            if (a->menu())
                if (QAction* found = MenuAction(a->menu(), name)) return found;
        }
        return nullptr;
    }
    // The main window's menu-bar item of that name, found and enabled.
    static QAction* MenuBarItem(const std::string& name) {
        auto* window = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(Form()));
        QAction* item = window ? MenuAction(window->menuBar(), name) : nullptr;
        EXPECT_NE(item, nullptr) << name;
        if (item) EXPECT_TRUE(item->isEnabled()) << name;
        return item;
    }
    // Presses a toolbar button as the user does, on the bar's own widget
    // (1 to 4: First, Previous, Next, Last).
    void PressButton(mainwin::Form1Form& f, int index) {
        auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
        ASSERT_NE(bar, nullptr);
        ASSERT_LE(index, bar->actions().size());
        QWidget* button = bar->widgetForAction(bar->actions()[index - 1]);
        ASSERT_NE(button, nullptr);
        DesktopStart::Click(button, button->rect().center());
    }
    // Edit > Add New Record chosen from the menu bar: the new text record's
    // window once it is the active one, or null.
    child::frmChildForm* AddTextRecordFromTheMenu() {
        QAction* add = MenuBarItem("mnuEditAddRecord");
        if (!add) return nullptr;
        add->trigger();
        const bool shown = SettleUntil(
            [&] { return child::ActiveChild() && child::fState(child::giMDI).Icon == "rtb"; }, 10000);
        EXPECT_TRUE(shown) << "no new text record's window came";
        return shown ? child::ActiveChild() : nullptr;
    }
};

}  // namespace programtest
