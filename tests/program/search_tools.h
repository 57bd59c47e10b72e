// The search tools as the user reaches them on the desktop: the toolbar's
// Search button or the Search menu opens the dialog, a click on a tab's
// caption shows it, words are typed key by key, and the hits are the rows
// the search-results pane shows.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QWindow>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <string>
#include <vector>

#include "db/recstore.h"
#include "gui/view.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "mainwin/search_dialog.h"

namespace programtest {

class SearchTools : public MainWindowStart {
protected:
    using DesktopStart::Click;
    using DesktopStart::Type;
    // The toolbar's Search button.
    void OpenSearchTools() {
        auto* bar = qobject_cast<QToolBar*>(W(Form().Toolbar1));
        ASSERT_NE(bar, nullptr);
        ASSERT_GE(bar->actions().size(), 11);
        QAction* search = bar->actions()[10];
        ASSERT_TRUE(search->isEnabled());
        search->trigger();
        ASSERT_TRUE(SettleUntil([] { return mainwin::frmSearch.IsLoaded(); }, 5000));
        ASSERT_NE(W(mainwin::frmSearch.Get().SSTab1), nullptr);
        ASSERT_TRUE(W(mainwin::frmSearch.Get().SSTab1)->isVisible());
    }
    // Search > Search All Records of the menu bar (the record window's).
    void OpenSearchToolsByMenu() {
        QAction* item = MenuBarItem("mnuSearchSearchAll");
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        ASSERT_TRUE(SettleUntil([] { return mainwin::frmSearch.IsLoaded(); }, 5000));
    }
    // A click on the tab's caption.
    void ShowTab(int tab) {
        QWidget* w = W(mainwin::frmSearch.Get().SSTab1);
        ASSERT_NE(w, nullptr);
        auto* bar = w->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        SettleUntil([&] { return mainwin::frmSearch.Get().SSTab1.Tab() == tab; }, 3000);
        ASSERT_EQ(mainwin::frmSearch.Get().SSTab1.Tab(), tab);
    }
    void Type(ui::Control& box, const std::string& text) {
        QWidget* w = W(box);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << box.Name();
        w->setFocus();
        KeyIn(w, text);
        SettleStep();
    }
    // A click on a button or box of the dialog, and the time its work takes.
    void Click(ui::Control& button) {
        QWidget* w = W(button);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << button.Name();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        // The search runs within the click; what it posted runs once after.
        SettleUntil([] { return !records::gfRecSwitching; }, 5000);
        QCoreApplication::processEvents();
    }
    static std::vector<std::string> Hits() { return ListRows(Form().lstSearchResults); }
    // The hit the results list draws highlighted, "" none.
    static std::string MarkedHit() {
        auto* list = qobject_cast<QAbstractItemView*>(W(Form().lstSearchResults));
        if (!list || !list->model()) return "?";
        QAbstractItemModel* model = list->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(Qt::BackgroundRole).isValid())
                return model->index(i, 0).data().toString().toStdString();
        return {};
    }
    void ClickHit(const std::string& text) {
        auto* list = qobject_cast<QAbstractItemView*>(W(Form().lstSearchResults));
        ASSERT_NE(list, nullptr);
        QAbstractItemModel* model = list->model();
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data().toString().toStdString() == text) {
                QRect r = list->visualRect(model->index(i, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                SettleUntil([&] { return Form().txtTitle.Text() == text && !records::gfRecSwitching; }, 10000);
                return;
            }
        FAIL() << "no hit " << text;
    }
    // The dialog's first keyword box, its window made active, and where
    // its edit part is in that window: the user's presses and releases go
    // through the window, as the desktop delivers them (once the box's
    // list is open, to the list).
    // A collection whose record 2, "Quarry", has the keyword "basalt" and
    // the tutorial "granite", the dialog open on one keyword.
    mainwin::frmSearchForm& OpenWithTwoKeywords() {
        StartProgram(true);
        Exit(true);
        Sql("UPDATE UserSelections SET NumberOfKeywords = 1, Pref23 = False");
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Quarry', 'Grey stone')");
        Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('basalt', 2)");
        Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('granite', 1)");
        StartProgram(false);
        OpenSearchTools();
        return mainwin::frmSearch.Get();
    }
    struct KeywordBox {
        QComboBox* box = nullptr;
        QWindow* window = nullptr;
        QPoint edit;
    };
    KeywordBox FirstKeywordBox() {
        KeywordBox k;
        k.box = qobject_cast<QComboBox*>(W(mainwin::frmSearch.Get().cbo1stKeyword));
        if (!k.box || !k.box->lineEdit()) return {};
        k.box->window()->activateWindow();
        if (!SettleUntil([&] { return k.box->window()->isActiveWindow(); }, 5000)) return {};
        k.window = k.box->window()->windowHandle();
        k.edit = k.box->lineEdit()->mapTo(k.box->window(), k.box->lineEdit()->rect().center());
        return k;
    }
};

}  // namespace programtest
