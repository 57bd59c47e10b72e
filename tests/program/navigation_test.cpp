// Moving through the records on the desktop, from the program's own start:
// the toolbar's record buttons show each record in the title box and in
// its window, a click in the records list makes its record current, and a
// deleted record leaves the list, its folder and its window behind.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "db/shown_page_check.h"
#include "main_window_start.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/date_dialog.h"
#include "mainwin/form1.h"
#include "mainwin/goto_dialog.h"
#include "mainwin/navigation.h"
#include "platform/dao/dao.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "support/savedcopy/saved_copy.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class Navigation : public MainWindowStart {
protected:
    // The records the header's Record box names from its making on, each
    // once in turn, as the box's own event reports them; the watch ends
    // with it.
    class RecordBoxWatch {
    public:
        explicit RecordBoxWatch(mainwin::Form1Form& f) {
            f.txtRecNum.Change.Connect([shown = shown_, on = on_] {
                mainwin::Form1Form* main = mainwin::Form1.IfLoaded();
                if (!*on || !main) return;
                const std::string n = main->txtRecNum.Text();
                if (!n.empty() && (shown->empty() || shown->back() != n)) shown->push_back(n);
            });
        }
        ~RecordBoxWatch() { *on_ = false; }
        const std::vector<std::string>& Seen() const { return *shown_; }

    private:
        std::shared_ptr<std::vector<std::string>> shown_ = std::make_shared<std::vector<std::string>>();
        std::shared_ptr<bool> on_ = std::make_shared<bool>(true);
    };
    static QAction* Button(int index) {
        auto* bar = qobject_cast<QToolBar*>(W(Form().Toolbar1));
        if (!bar || index < 1 || index > bar->actions().size()) return nullptr;
        return bar->actions()[index - 1];
    }
    void Press(int index) {
        QAction* a = Button(index);
        ASSERT_NE(a, nullptr) << index;
        ASSERT_TRUE(a->isEnabled()) << "button " << index;
        Watch();
        a->trigger();
        SettleMove();
        ExpectHeaderKeptUpWithTheWindow("button " + std::to_string(index));
    }
    // What the user sees at every turn of the loop while a move runs (it
    // lets events run while the record's page loads): the header's record
    // number and title, and the caption of the active record window.
    struct Seen {
        std::string recNum, title, window;
    };
    std::vector<Seen> seen_;
    QTimer sampler_;
    void Watch() {
        seen_.clear();
        sampler_.disconnect();
        QObject::connect(&sampler_, &QTimer::timeout, [this] {
            auto* recNum = qobject_cast<QLineEdit*>(W(Form().txtRecNum));
            auto* title = qobject_cast<QLineEdit*>(W(Form().txtTitle));
            child::frmChildForm* c = Active();
            QWidget* window = c ? gui::View::Instance().WindowOf(*c) : nullptr;
            if (!recNum || !title || !window) return;
            seen_.push_back({recNum->text().toStdString(), title->text().toStdString(),
                             window->windowTitle().toStdString()});
        });
        sampler_.start(0);
    }
    // Once the record window the user looks at names the record reached,
    // the header shows that record too: never the record left while the
    // window already shows the new one.
    void ExpectHeaderKeptUpWithTheWindow(const std::string& what) {
        sampler_.stop();
        const std::string recNum = Form().txtRecNum.Text(), title = Form().txtTitle.Text();
        for (const Seen& s : seen_)
            if (s.window == title && s.window != s.title) {
                ADD_FAILURE() << what << ": while the window showed \"" << s.window << "\" the header showed record "
                              << s.recNum << " \"" << s.title << "\"";
                break;
            }
        for (const Seen& s : seen_)
            if (s.window == title && s.recNum != recNum) {
                ADD_FAILURE() << what << ": while the window showed \"" << s.window << "\" the header named record "
                              << s.recNum << ", not " << recNum;
                break;
            }
    }
    // Text records 3, 5 and 9 beside the tutorial's, `current` the record
    // the program starts on; deletions ask no question.
    mainwin::Form1Form& StartWithNotes(int current) {
        StartProgram(true);
        Exit(true);
        for (int n : {3, 5, 9})
            Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (" + std::to_string(n) + ", 'Note " +
                std::to_string(n) + "', 'Text " + std::to_string(n) + "')");
        Sql("UPDATE UserSelections SET LastCurrentRec = " + std::to_string(current) + ", Pref07 = False");
        return StartProgram(false);
    }
    // Until the move a press or click began has ended and the header shows
    // the record it reached.
    void SettleMove() {
        SettleUntil([] { return !records::gfRecSwitching && records::HeaderDocNum() != 0; }, 5000);
    }
    static std::vector<std::string> ListShown() { return ListRows(Form().lstAllRecs); }
    void ClickListRow(const std::string& text) {
        auto* list = qobject_cast<QAbstractItemView*>(W(Form().lstAllRecs));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        QAbstractItemModel* model = list->model();
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data().toString().toStdString() == text) {
                list->scrollTo(model->index(i, 0));
                QRect r = list->visualRect(model->index(i, 0));
                Watch();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                SettleMove();
                ExpectHeaderKeptUpWithTheWindow("row " + text);
                return;
            }
        FAIL() << "no row " << text;
    }
    // The active record window: its caption and what it shows.
    static child::frmChildForm* Active() { return child::MDI(child::giMDI); }
    static std::string ActiveText() {
        child::frmChildForm* c = Active();
        return c ? vb::Trim(c->Text1.Text()) : std::string();
    }
};

TEST_F(Navigation, ButtonsAndListShowEachRecordAndADeletedRecordLeavesListAndFolder) {
    StartProgram(true);
    Exit(true);
    // Two more records: a text record and a saved page with its folder.
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north')");
    Sql("INSERT INTO Imports (DocNum, Title, Text1, WebRoot) VALUES (3, 'Mountains', 'Mountains high', "
        "'index.html')");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('peaks', 3)");
    const fs::path folder = DataFolder() / "Web" / "3";
    fs::create_directories(folder);
    std::ofstream(folder / "index.html") << "<html><head><title>Mountains</title></head><body>Mountains high</body></html>";
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, Pref07 = True");

    mainwin::Form1Form& f = StartProgram(false);
    // The records list, by its pane button.
    QWidget* allRecs = W(f.cmdAllRecs);
    ASSERT_NE(allRecs, nullptr);
    QTest::mouseClick(allRecs, Qt::LeftButton, {}, allRecs->rect().center());
    SettleUntil([&] { return W(f.lstAllRecs)->isVisible(); }, 5000);
    ASSERT_TRUE(W(f.lstAllRecs)->isVisible());
    EXPECT_EQ(f.txtRecCount.Caption(), "3");
    EXPECT_EQ(ListShown(), (std::vector<std::string>{"eNotra Scrivlet Tutorial", "Rivers", "Mountains"}));
    EXPECT_EQ(f.txtRecNum.Text(), "1");

    // Next, Next: each record in the title box and in the record window.
    Press(3);
    EXPECT_EQ(f.txtRecNum.Text(), "2");
    EXPECT_EQ(f.txtTitle.Text(), "Rivers");
    ASSERT_NE(Active(), nullptr);
    EXPECT_TRUE(W(Active()->Text1)->isVisible());
    EXPECT_EQ(ActiveText(), "Rivers of the north");
    Press(3);
    EXPECT_EQ(f.txtTitle.Text(), "Mountains");
    ASSERT_NE(Active(), nullptr);
    EXPECT_TRUE(W(Active()->WebBrowser1)->isVisible());
    EXPECT_EQ(f.lstKeys.ListCount(), 1);
    // Next on the last record says so and stays.
    AnswerMsgBox(ui::vbOK, "You're on the last record.");
    Press(3);
    EXPECT_TRUE(Shown("You're on the last record."));
    EXPECT_EQ(f.txtTitle.Text(), "Mountains");
    // Previous goes back; First and Last reach the ends.
    Press(2);
    EXPECT_EQ(f.txtTitle.Text(), "Rivers");
    EXPECT_EQ(ActiveText(), "Rivers of the north");
    Press(1);
    EXPECT_EQ(f.txtRecNum.Text(), "1");
    Press(4);
    EXPECT_EQ(f.txtTitle.Text(), "Mountains");
    EXPECT_FALSE(gfNavAtEnd);

    // A click in the records list makes its record current.
    ClickListRow("Rivers");
    EXPECT_EQ(f.txtRecNum.Text(), "2");
    EXPECT_EQ(ActiveText(), "Rivers of the north");
    ClickListRow("Mountains");
    EXPECT_EQ(f.txtRecNum.Text(), "3");

    // Deleting the saved page: asked first, then its rows, its folder and
    // its list entry go, and the record below it becomes current; the text
    // index forgets it.
    EXPECT_EQ(IndexedRecords("Mountains high"), std::vector<long>{3});
    AnswerMsgBox(ui::vbOK, "Delete Record #3 ?");
    Press(6);
    EXPECT_EQ(IndexedRecords("Mountains high"), std::vector<long>{});
    EXPECT_TRUE(Shown("You CANNOT undo this action."));
    EXPECT_EQ(f.txtRecNum.Text(), "2");
    EXPECT_EQ(f.txtTitle.Text(), "Rivers");
    EXPECT_EQ(ListShown(), (std::vector<std::string>{"eNotra Scrivlet Tutorial", "Rivers"}));
    EXPECT_EQ(f.txtRecCount.Caption(), "2");
    EXPECT_FALSE(fs::exists(folder));
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 3"), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 3"), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports"), 2);
}



// Record buttons pressed as fast as the user presses them, at the user's
// pace, are taken in order: each record shown in its turn, none lost and
// none piled up into a jump of several. The program quit on its last text
// record and started again on it, the display notices on. First goes to
// the tutorial's saved page; Next is pressed as soon as each record shows:
// to a short saved page missing a picture its server never sent, to a text
// record, to a saved page of which nothing is drawn (its repair's notice
// comes up), and on while that notice is up.
TEST_F(Navigation, RecordButtonsPressedWhileAPageIsShownAreTakenInOrder) {
    StartProgram(true);
    Exit(true);
    const std::string png = savedcopy::SolidPng(qRgb(40, 120, 200), 12);
    AddSavedPageRecord(2, {{"page.htm", "<!DOCTYPE html><html><body><p>A few words</p><img src=\"a.png\">"
                                        "<img src=\"b.png\"><img src=\"gone.png\"></body></html>"},
                           {"a.png", png}, {"b.png", png}},
                       "Title = 'Short page'", false);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Note 3', 'Text 3')");
    AddSavedPageRecord(4, {{"page.htm", "<!DOCTYPE html><html><body><div style=\"display:none\"><p>Hidden</p>"
                                        "<img src=\"a.png\"><img src=\"b.png\"></div></body></html>"},
                           {"a.png", png}, {"b.png", png}},
                       "Title = 'Undrawn page'", false);
    for (int n : {5, 9})
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (" + std::to_string(n) + ", 'Note " + std::to_string(n) +
            "', 'Text " + std::to_string(n) + "')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 9");
    mainwin::Form1Form& f = StartProgram(false);
    mainwin::StorePref("PrefText03", vb::Variant("False"));  // the display notices on, as a new collection has them
    AtUsersPace();
    ASSERT_TRUE(SettleUntil(StartEnded, 10000));
    bool noticeUp = false;
    const auto show = app::Startup().ShowMessage;
    app::Startup().ShowMessage = [&](const std::string& text, bool bold) {
        if (text.find("problem displaying") != std::string::npos) noticeUp = true;
        if (show) show(text, bold);
    };
    RecordBoxWatch shown(f);
    auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
    ASSERT_NE(bar, nullptr);
    auto press = [&](int button) {
        QWidget* w = bar->widgetForAction(bar->actions()[button - 1]);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };
    // Next as soon as the header names each of these, and on record 4 once
    // its notice is up.
    std::vector<std::string> nextOn{"1", "2", "3", "4", "5"};
    QTimer hand;
    hand.setInterval(1);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (nextOn.empty() || f.txtRecNum.Text() != nextOn.front()) return;
        if (nextOn.front() == "4" && !noticeUp) return;
        nextOn.erase(nextOn.begin());
        press(3);
    });
    hand.start();
    press(1);
    EXPECT_TRUE(SettleUntil([&] { return nextOn.empty() && f.txtRecNum.Text() == "9" && !mainwin::MoveRunning(); },
                            30000))
        << f.txtRecNum.Text();
    hand.stop();
    SettleUntil([] { return !records::ShownPageCheckPending(); }, 20000);
    SettleStep();
    app::Startup().ShowMessage = show;
    EXPECT_EQ(shown.Seen(), (std::vector<std::string>{"1", "2", "3", "4", "5", "9"}));
    EXPECT_TRUE(noticeUp);
    EXPECT_FALSE(Shown("This page seems to be having display")) << "asked about a page the user had left";
    EXPECT_EQ(ActiveText(), "Text 9");
    Exit(true);
}

// The record the program last showed opens in the first window by its
// kind: a text record with a folder of pictures as text, a saved page whose
// file is gone, or whose stored name leads out of its folder, blank and with
// the warning. Each kind from a start of its own.
class FirstWindow : public Navigation {
protected:
    // Starts the program on record `doc` of these and checks what its first
    // window shows.
    void StartsOn(int doc) {
        StartProgram(true);
        Exit(true);
        fs::create_directories(DataFolder() / "Web" / "2");
        std::ofstream(DataFolder() / "Web" / "2" / "photo.png") << "a picture of the record";
        fs::create_directories(DataFolder() / "Web" / "3");
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Notes', 'The words of the notes')");
        Sql("INSERT INTO Imports (DocNum, Title, WebRoot) VALUES (3, 'Gone page', 'index.htm')");
        Sql("INSERT INTO Imports (DocNum, Title, WebRoot) VALUES (4, 'Outside', '../2/photo.png')");
        Sql("UPDATE UserSelections SET LastCurrentRec = " + std::to_string(doc));
        const bool warned = doc != 2;
        if (warned) AnswerMsgBox(ui::vbOK, "may be corrupt");
        const size_t before = Boxes().size();
        mainwin::Form1Form* f = nullptr;
        if (warned) {
            // What is checked shows while the program starts. The case ends
            // before the start's display check comes due, whose refreshes
            // of a window that shows no page only pass time here.
            ASSERT_TRUE(::Main());
            mainwin::StorePref("PrefText03", vb::Variant("True"));
            f = &Form();
        } else {
            f = &StartProgram(false);
        }
        EXPECT_EQ(f->txtRecNum.Text(), std::to_string(doc));
        child::frmChildForm* first = child::MDI(child::giMDI);
        ASSERT_NE(first, nullptr);
        if (warned) {
            EXPECT_TRUE(Shown("may be corrupt"));
        } else {
            EXPECT_EQ(Boxes().size(), before);
            ASSERT_NE(W(first->Text1), nullptr);
            EXPECT_TRUE(W(first->Text1)->isVisible());
            EXPECT_EQ(vb::Trim(first->Text1.Text()), "The words of the notes");
        }
        Exit(true);
    }
};

TEST_F(FirstWindow, ATextRecordWithAFolderOfPicturesShowsAsText) { StartsOn(2); }
TEST_F(FirstWindow, ASavedPageWhoseFileIsGoneShowsWithTheWarning) { StartsOn(3); }
TEST_F(FirstWindow, ASavedPageWhoseNameLeadsOutOfItsFolderShowsWithTheWarning) { StartsOn(4); }

// A start with the records list chosen and no favourites yet: the pane
// shows the empty favourites tree, where the first folder is made, and
// "Total" with its count say that they count its entries. The records
// list, chosen again: the status bar tells of Shift+Click, the list's tip
// is the title of the row under the pointer, "Total" counts the records.
TEST_F(Navigation, AnEmptyFavouritesTreeIsShownAtTheStartAndTotalSaysWhatItCounts) {
    StartProgram(true);
    Exit(true);
    for (int n : {2, 3})
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (" + std::to_string(n) + ", 'Note " + std::to_string(n) +
            "', 'Text')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, Pref15 = False, Pref11 = True");
    mainwin::Form1Form& f = StartProgram(false);
    auto* list = qobject_cast<QAbstractItemView*>(W(f.lstAllRecs));
    ASSERT_NE(list, nullptr);
    QTreeWidget* tree = Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return tree->isVisible() && !list->isVisible(); }, 5000))
        << "tree " << tree->isVisible() << ", records list " << list->isVisible();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(f.picNav.Width(), 3000);
    auto* count = qobject_cast<QLabel*>(W(f.txtRecCount));
    QWidget* total = W(f.lblSearchTotal);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(count->text().toStdString(), "0");
    // What the count counts, over the label and over the number alike.
    auto tips = [&](const QString& tip) {
        for (QWidget* w : {total, static_cast<QWidget*>(count)}) {
            QTest::mouseMove(w, w->rect().center());
            if (!SettleUntil([&] { return w->toolTip() == tip; }, 3000)) return w->toolTip().toStdString();
        }
        return std::string();
    };
    EXPECT_EQ(tips("Total eNotra Favorites entries, including folders"), "");

    Click(f.cmdAllRecs);
    ASSERT_TRUE(SettleUntil([&] { return list->isVisible() && list->model() && list->model()->rowCount() == 3; }, 5000))
        << list->isVisible() << " " << (list->model() ? list->model()->rowCount() : -1);
    EXPECT_TRUE(SettleUntil([&] { return count->text() == "3"; }, 2000)) << count->text().toStdString();
    const QRect second = list->visualRect(list->model()->index(1, 0));
    ASSERT_TRUE(second.isValid());
    QTest::mouseMove(list->viewport(), second.center());
    EXPECT_TRUE(SettleUntil([&] { return list->toolTip() == "Note 2"; }, 3000)) << list->toolTip().toStdString();
    EXPECT_EQ(f.StatusBar1.Panels(vb::Variant(1)).Text(), "Press Left-Shift+Click to open a record in a NEW window");
    EXPECT_EQ(tips("Total records in database"), "");
    EXPECT_EQ(W(f.cmdAllRecs)->toolTip(), "Records List");
    Exit(true);
}

// The Go-to dialog's own tree rule: going to a record that is in no folder
// moves the favourites selection up to the folder of the node selected.
TEST_F(Navigation, GoingToARecordInNoFolderSelectsTheFolderOfTheSelectedNode) {
    mainwin::Form1Form& first = StartProgram(true);
    Click(first.cmdNewTV);
    ClickNode("(new folder)");
    Click(first.cmdAddTV);  // the tutorial record, filed in the folder
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Loose note', 'In no folder')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1");
    mainwin::Form1Form& f = StartProgram(false);
    QTreeWidget* tree = Tree();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* folder = tree->findItems("(new folder)", Qt::MatchExactly).value(0);
    ASSERT_TRUE(folder && folder->childCount() == 1);
    ClickNode(folder->child(0)->text(0));
    ASSERT_TRUE(SettleUntil([&] { return tree->currentItem() == folder->child(0); }, 3000));

    f.mnuEditGoto.UserClick();
    ASSERT_TRUE(SettleUntil([] { return mainwin::frmGoto.IsLoaded(); }, 3000));
    mainwin::frmGotoForm& g = mainwin::frmGoto.Get();
    g.txtGotoRec.Text("3");
    Click(g.cmdGotoRec);
    ASSERT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "3"; }, 5000));
    EXPECT_TRUE(SettleUntil([&] { return tree->currentItem() == folder; }, 3000))
        << (tree->currentItem() ? tree->currentItem()->text(0).toStdString() : "no selection");
    g.Unload();
    Exit();
}

// Edit > Go to a Record of the record window opens the dialog; each number
// typed into it is gone to or refused.
class GoTo : public Navigation {
protected:
    struct Case {
        const char* typed;
        const char* box;    // the message, "" for none
        const char* shown;  // the record number shown afterwards
    };
    mainwin::frmGotoForm* Open(mainwin::Form1Form& f) {
        auto* window = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(f));
        QAction* gotoItem = window ? MenuAction(window->menuBar(), "mnuEditGoto") : nullptr;
        if (!gotoItem || !gotoItem->isEnabled()) {
            ADD_FAILURE() << "no Go to a Record item to give";
            return nullptr;
        }
        gotoItem->trigger();
        if (!SettleUntil([] { return mainwin::frmGoto.IsLoaded(); }, 3000)) {
            ADD_FAILURE() << "the dialog did not open";
            return nullptr;
        }
        mainwin::frmGotoForm& g = mainwin::frmGoto.Get();
        EXPECT_TRUE(W(g.txtGotoRec) && W(g.txtGotoRec)->isVisible());
        return &g;
    }
    void Go(mainwin::Form1Form& f, mainwin::frmGotoForm& g, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            if (*c.box) AnswerMsgBox(ui::vbOK, c.box);
            const size_t before = Boxes().size();
            g.txtGotoRec.Text(c.typed);
            QWidget* b = W(g.cmdGotoRec);
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            SettleMove();
            EXPECT_EQ(f.txtRecNum.Text(), c.shown) << c.typed;
            if (*c.box)
                EXPECT_TRUE(Shown(c.box)) << c.typed;
            else
                EXPECT_EQ(Boxes().size(), before) << c.typed;
            if (std::string(c.shown) != "1") EXPECT_EQ(ActiveText(), std::string("Text ") + c.shown) << c.typed;
            // The guards end in their own time on every way out.
            SettleUntil([] { return !records::gfRecSwitching && !gfDBNav; }, 6000);
            EXPECT_FALSE(records::gfRecSwitching) << c.typed;
            EXPECT_FALSE(gfDBNav) << c.typed;
        }
    }
};

TEST_F(GoTo, WhatIsNoRecordNumberIsRefusedAndTheBannerShowsItsWords) {
    mainwin::Form1Form& f = StartWithNotes(1);
    mainwin::frmGotoForm* g = Open(f);
    ASSERT_NE(g, nullptr);
    // The banner's words fit on one line and show white on its blue.
    auto* words = qobject_cast<QLabel*>(W(g->Label1));
    QWidget* banner = W(g->picBanner);
    ASSERT_NE(words, nullptr);
    ASSERT_NE(banner, nullptr);
    EXPECT_LE(words->fontMetrics().horizontalAdvance(words->text()), words->contentsRect().width());
    const QImage drawn = banner->grab().toImage();
    const QPoint corner = words->geometry().topLeft() + QPoint(1, 1);
    EXPECT_EQ(drawn.pixelColor(corner * drawn.devicePixelRatio()), QColor(0, 0, 128))
        << "the label's own ground would hide its white words";
    Go(f, *g,
       {{"", "You didn't enter a Record Number.", "1"},
        {" ", "You didn't enter a Record Number.", "1"},
        {"12a", "You can only enter numbers here.", "1"},
        {"007", "Record Number 007 was not found.", "1"}});
    g->Unload();
    Exit(true);
}

TEST_F(GoTo, ARecordNumberGoesToItsRecordAndOneNotThereIsRefused) {
    mainwin::Form1Form& f = StartWithNotes(1);
    mainwin::frmGotoForm* g = Open(f);
    ASSERT_NE(g, nullptr);
    Go(f, *g,
       {{"005", "", "5"}, {"99999999999", "Record Number 99999999999 was not found.", "5"}, {"9", "", "9"}});
    g->Unload();
    Exit(true);
}

// The user's keys alone: Ctrl+G opens the dialog, a number and Enter go to
// its record, and the dialog, open for the next number, takes it at once;
// the number typed replaces the one before, whether the dialog kept the
// keys or Ctrl+G brought it back; Esc closes it.
TEST_F(GoTo, TheNextNumberTypedReplacesTheLastAndEscClosesTheDialog) {
    mainwin::Form1Form& f = StartWithNotes(1);
    Click(f.txtTitle);
    PressKeyHere(Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(SettleUntil([] { return mainwin::frmGoto.IsLoaded() && mainwin::frmGoto->Visible(); }, 3000));
    mainwin::frmGotoForm& g = mainwin::frmGoto.Get();
    const size_t boxes = Boxes().size();
    auto go = [&](const char* number, const char* shown) {
        ASSERT_EQ(KeysGoTo(), W(g.txtGotoRec)) << "before " << number;
        TypeHere(number);
        PressKeyHere(Qt::Key_Return);
        SettleMove();
        EXPECT_EQ(f.txtRecNum.Text(), shown) << number;
        EXPECT_EQ(ActiveText(), std::string("Text ") + shown) << number;
    };
    go("5", "5");
    go("9", "9");
    // Back from the record's window.
    Click(W(Active()->Text1), W(Active()->Text1)->rect().center());
    PressKeyHere(Qt::Key_G, Qt::ControlModifier);
    go("3", "3");
    EXPECT_EQ(Boxes().size(), boxes) << Boxes().back().prompt;
    PressKeyHere(Qt::Key_Escape);
    EXPECT_TRUE(SettleUntil([] { return !mainwin::frmGoto.IsLoaded(); }, 3000));
    EXPECT_EQ(ActiveText(), "Text 3");
    Exit(true);
}

// A number gone to while the record of the number before is still being
// shown (its page given its time) is gone to after it, never in the middle
// of it, whose last steps would then run on the other record: each record
// is shown in its turn, the header, the record window and the record made
// current all end on the second number, and what the user does next (a
// few words written into the record as soon as it shows, a keyword added)
// belongs to that record: gone to in the middle of the first, the words
// were kept as the first record's text. Record 2's page draws nothing, so
// its wait runs its whole time, at the user's pace; the second number
// comes while the first waits for its page.
TEST_F(GoTo, ANumberGoneToWhileAnotherIsStillShownIsGoneToAfterIt) {
    StartProgram(true);
    Exit(true);
    AddSavedPageRecord(2, {{"page.htm", "<!DOCTYPE html><html><body><div style=\"display:none\"><p>Hidden words</p>"
                                        "<img src=\"a.png\"><img src=\"b.png\"></div></body></html>"}},
                       "Title = 'Hidden page'", false);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Note 3', 'Text 3')");
    // The start on the tutorial, the display notices off.
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, PrefText03 = 'True'");
    mainwin::Form1Form& f = StartProgram(false);
    AtUsersPace();
    mainwin::frmGotoForm* g = Open(f);
    ASSERT_NE(g, nullptr);
    auto go = [&](const char* number) {
        g->txtGotoRec.Text(number);
        QWidget* b = W(g->cmdGotoRec);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    };
    RecordBoxWatch shown(f);
    bool second = false;
    QTimer hand;
    hand.setInterval(1);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (second || !records::gfRecSwitching || vb::CStr(records::Rst()->Value("DocNum")) != "2") return;
        second = true;
        go("3");
    });
    hand.start();
    go("2");
    // Record 3 shows, and the user writes in it at once: a click into its
    // window, behind the dialog, and a few words.
    ASSERT_TRUE(SettleUntil([&] { return second && f.txtRecNum.Text() == "3" && ActiveText() == "Text 3"; }, 20000));
    hand.stop();
    ASSERT_NE(Active(), nullptr);
    QWidget* text = W(Active()->Text1);
    ASSERT_TRUE(text && text->isVisible());
    Click(text, text->rect().center());
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    Type(text, " and thyme");
    ASSERT_TRUE(SettleUntil([&] { return !records::gfRecSwitching && !mainwin::MoveRunning(); }, 20000));
    SettleUntil([] { return !records::ShownPageCheckPending(); }, 20000);
    SettleStep();
    EXPECT_EQ(shown.Seen(), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_EQ(vb::CStr(records::Rst()->Value("DocNum")), "3");
    EXPECT_EQ(ActiveText(), "Text 3 and thyme");
    // A keyword added in the header is record 3's.
    f.txtAddKey.Text("saffron");
    Click(f.cmdAddKey);
    SettleStep();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE KeyWord = 'saffron' AND DocNum = 3"), 1);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE KeyWord = 'saffron' AND DocNum <> 3"), 0);
    if (mainwin::frmGoto.IsLoaded()) mainwin::frmGoto->Unload();
    Exit(true);
    // What was written into record 3 is record 3's, kept.
    EXPECT_NE(Stored("Text1", 3).find("Text 3 and thyme"), std::string::npos) << Stored("Text1", 3);
    EXPECT_EQ(Stored("Text1", 2).find("thyme"), std::string::npos);
}

TEST_F(Navigation, ADeletionLeavesTheNeighbourBelowAndTheRefusals) {
    mainwin::Form1Form& f = StartWithNotes(9);
    ASSERT_EQ(f.txtRecNum.Text(), "9");
    // Without the question, 9 goes at once and the nearest lower record, 5,
    // becomes current; then 5 leaves 3.
    Press(6);
    EXPECT_EQ(f.txtRecNum.Text(), "5");
    Press(6);
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    // A saved page's number not there: told; 0 or a path without a number:
    // nothing at all.
    AnswerMsgBox(ui::vbOK, "Record #4 was not found.");
    mainwin::NavToRecord("4");
    EXPECT_TRUE(Shown("It may have been deleted."));
    const size_t before = Boxes().size();
    mainwin::NavToRecord("0");
    mainwin::NavToRecord("/some/where/else/index.html");
    EXPECT_EQ(Boxes().size(), before);
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    // The tutorial record is never deleted.
    Press(1);
    AnswerMsgBox(ui::vbOK, "This record is a help file");
    Press(6);
    EXPECT_TRUE(Shown("and cannot be deleted."));
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports"), 2);
}

// What the database refuses leaves the record as it was: a record whose row
// cannot be deleted stays current with every file of its folder, and a date
// the record cannot take leaves no edit behind it (the record shows what is
// stored, and a later date goes in). With no record below the one deleted,
// the lowest one left becomes current.
TEST_F(Navigation, WhatTheDatabaseRefusesLeavesTheRecordAsItWas) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, WebRoot, Text1) VALUES (3, 'Kept page', 'index.html', 'Text 3')");
    Sql("INSERT INTO Imports (DocNum, Title, Text1, [File Date]) VALUES (5, 'Note 5', 'Text 5', #1/2/2003#)");
    const fs::path folder = DataFolder() / "Web" / "3";
    fs::create_directories(folder);
    std::ofstream(folder / "index.html") << "<html><body>Kept page</body></html>";
    Raw("CREATE TRIGGER keep3 BEFORE DELETE ON Imports WHEN old.DocNum = 3 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    Raw("CREATE TRIGGER nodate5 BEFORE UPDATE OF [File Date] ON Imports WHEN new.DocNum = 5 "
        "BEGIN SELECT RAISE(ABORT, 'no date'); END");
    Sql("UPDATE UserSelections SET LastCurrentRec = 3, Pref07 = False, Pref13 = True");
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_EQ(f.txtRecNum.Text(), "3");

    Press(6);
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 3"), 1);
    EXPECT_TRUE(fs::exists(folder / "index.html"));

    // Record 5: the header's date box, a date the record refuses.
    Press(3);
    ASSERT_EQ(f.txtRecNum.Text(), "5");
    const std::string shownDate = f.txtDate.Text();
    auto enterDate = [&](const std::string& typed, bool refused) {
        OnModal("frmDateChange", [&, typed, refused](ui::Form& form) {
            auto& dlg = static_cast<mainwin::frmDateChangeForm&>(form);
            dlg.txtDateChange.Text(typed);
            if (refused) AnswerMsgBox(ui::vbOK, "a valid date.");
            dlg.cmdOK.UserClick();
            if (refused) dlg.cmdCancel.UserClick();
        });
        QWidget* date = W(f.txtDate);
        ASSERT_NE(date, nullptr);
        QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
        ASSERT_TRUE(SettleUntil([] { return !mainwin::frmDateChange.IsLoaded(); }, 5000));
    };
    enterDate("12/31/2009", true);
    EXPECT_TRUE(Shown("You may not have entered"));
    EXPECT_EQ(vb::CDate(mainwin::Rst().Fields("File Date").Value()), vb::DateSerial(2003, 1, 2));
    EXPECT_EQ(f.txtDate.Text(), shownDate);
    Raw("DROP TRIGGER nodate5");
    enterDate("6/7/2008", false);
    EXPECT_EQ(vb::CDate(mainwin::Rst().Fields("File Date").Value()), vb::DateSerial(2008, 6, 7));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 5 AND [File Date] = #6/7/2008#"), 1);

    // Nothing below record 3 (the tutorial's row gone): the next record up
    // becomes current.
    Raw("DROP TRIGGER keep3");
    Sql("DELETE FROM Imports WHERE DocNum = 1");
    Press(2);
    ASSERT_EQ(f.txtRecNum.Text(), "3");
    Press(6);
    EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "5"; }, 5000)) << f.txtRecNum.Text();
    EXPECT_FALSE(fs::exists(folder));
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports"), 1);
}

// With no record window open the main window's own menus show: New > Open
// New Window with opens further windows on records, and the Window menu
// lays them out side by side.
TEST_F(Navigation, OpenNewWindowWithAndTheWindowMenu) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1");
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_NE(Active(), nullptr);
    auto* window = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(f));
    ASSERT_NE(window, nullptr);
    Active()->Unload();
    SettleUntil(
        [&] {
            QAction* a = MenuAction(window->menuBar(), "mnuNewOpenLast");
            return a && a->isEnabled();
        },
        5000);
    auto visibleWindows = [] {
        int n = 0;
        for (int i = 1; i <= child::UBoundMDI(); ++i)
            if (child::frmChildForm* c = child::MDI(i); c && c->Visible()) ++n;
        return n;
    };
    auto open = [&](const std::string& item, const std::function<bool()>& shown) {
        QAction* a = MenuAction(window->menuBar(), item);
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
        SettleUntil([&] { return !records::gfRecSwitching && shown(); }, 10000);
    };
    open("mnuNewOpenLast", [&] { return Active() && ActiveText() == "Rivers of the north"; });
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(ActiveText(), "Rivers of the north");
    EXPECT_EQ(f.txtTitle.Text(), "Rivers");
    open("mnuNewOpenFirst", [&] { return f.txtRecNum.Text() == "1" && visibleWindows() == 2; });
    EXPECT_EQ(f.txtRecNum.Text(), "1");
    std::vector<child::frmChildForm*> shown;
    for (int i = 1; i <= child::UBoundMDI(); ++i)
        if (child::frmChildForm* c = child::MDI(i); c && c->Visible()) shown.push_back(c);
    ASSERT_EQ(shown.size(), 2u);
    // Window > Tile Vertically: the two windows side by side, each half the
    // width, as the desktop shows them.
    QAction* tile = nullptr;
    for (QAction* a : window->menuBar()->actions())
        if (a->menu())
            for (QAction* b : a->menu()->actions()) {
                auto* item = static_cast<ui::Menu*>(b->data().value<void*>());
                if (item && item->Name() == "mnuWindowArrange" && item->Index() == 2) tile = b;
            }
    ASSERT_NE(tile, nullptr);
    QWidget* a = gui::View::Instance().WindowOf(*shown[0]);
    QWidget* b = gui::View::Instance().WindowOf(*shown[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    tile->trigger();
    SettleUntil(
        [&] { return a->geometry().top() == b->geometry().top() && a->geometry().left() != b->geometry().left(); },
        5000);
    EXPECT_EQ(a->geometry().top(), b->geometry().top());
    EXPECT_NE(a->geometry().left(), b->geometry().left());
    EXPECT_NEAR(a->geometry().width(), b->geometry().width(), 2);
    // The toolbar's new record: the next number after the last, named by it,
    // dated today, with no text.
    Press(5);
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_EQ(f.txtTitle.Text(), "Record #3");
    EXPECT_EQ(ActiveText(), "");
    EXPECT_EQ(f.txtDate.Text(), vb::FormatAsDate(vb::Now(), "m/d/yyyy"));
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 3"), 1);
}

// With two record windows open, a pane button whose view takes the place
// of the list holding the focus leaves the active record window in front:
// the window drawn on top of the others is the one whose record the
// header shows and edits.
TEST_F(Navigation, APaneButtonLeavesTheActiveRecordWindowInFrontWithTheRecordTheHeaderShows) {
    mainwin::Form1Form& f = StartProgram(true);
    auto* frame = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(f));
    ASSERT_NE(frame, nullptr);
    auto* area = frame->findChild<QMdiArea*>("MDIClient");
    ASSERT_NE(area, nullptr);
    // The record window drawn on top, and the active one's.
    auto front = [area]() -> QWidget* {
        const auto stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if ((*it)->isVisible()) return *it;
        return nullptr;
    };
    auto activeWindow = [] { return Active() ? gui::View::Instance().WindowOf(*Active()) : nullptr; };
    // The toolbar's new record opens a second window beside the tutorial's.
    Press(5);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    int shown = 0;
    for (int i = 1; i <= child::UBoundMDI(); ++i)
        if (child::frmChildForm* c = child::MDI(i); c && c->Visible()) ++shown;
    ASSERT_EQ(shown, 2);
    QWidget* second = activeWindow();
    ASSERT_NE(second, nullptr);
    const std::string title = f.txtTitle.Text();

    struct Case {
        const ui::Control& button;
        const char* box;  // the box the view's button brings, or none
    };
    for (const Case& c : {Case{f.cmdFavorites, nullptr}, Case{f.cmdIEFavs, nullptr},
                          Case{f.cmdSearchResults, "There are no search results."}}) {
        SCOPED_TRACE(c.button.Name());
        // The records list, and a click on the second record in it. The
        // next view's button raises the list's button, which gives the
        // list the focus just before the list is hidden.
        Click(f.cmdAllRecs);
        ClickListRow(title);
        ASSERT_EQ(f.txtRecNum.Text(), "2");
        ASSERT_EQ(front(), second);
        if (c.box) AnswerMsgBox(ui::vbOK, c.box);
        Click(c.button);
        EXPECT_FALSE(W(f.lstAllRecs)->isVisible());
        EXPECT_EQ(activeWindow(), second);
        EXPECT_EQ(area->activeSubWindow(), second);
        EXPECT_EQ(front(), second);
        EXPECT_EQ(f.txtRecNum.Text(), "2");
        EXPECT_EQ(child::GetChildDocNum(child::giMDI), 2);
    }
    Exit(true);
}

// Two record windows side by side: a click into the one behind makes its
// record current, as the header shows it, and what is typed into the
// header then goes to that record, not to the one whose window was active.
TEST_F(Navigation, AClickIntoAnotherRecordsWindowShowsItsRecordInTheHeaderAndTakesTheHeadersEdits) {
    mainwin::Form1Form& f = StartWithNotes(3);
    auto* frame = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(f));
    ASSERT_NE(frame, nullptr);
    child::frmChildForm* first = Active();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ActiveText(), "Text 3");
    QAction* last = MenuAction(frame->menuBar(), "mnuNewOpenLast");
    ASSERT_TRUE(last && last->isEnabled());
    last->trigger();
    SettleUntil([&] { return !records::gfRecSwitching && Active() != first && ActiveText() == "Text 9"; }, 10000);
    child::frmChildForm* second = Active();
    ASSERT_NE(second, first);
    auto* recNum = qobject_cast<QLineEdit*>(W(f.txtRecNum));
    auto* title = qobject_cast<QLineEdit*>(W(f.txtTitle));
    ASSERT_TRUE(recNum && title);
    ASSERT_EQ(recNum->text().toStdString(), "9");
    f.mnuWindowArrange2.UserClick();  // tiled: both in view
    QWidget* firstWindow = gui::View::Instance().WindowOf(*first);
    ASSERT_TRUE(SettleUntil([&] { return firstWindow->isVisible() && W(first->Text1)->isVisible(); }, 5000));

    // The user clicks into the first window's text.
    auto* edit = qobject_cast<QTextEdit*>(W(first->Text1));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(SettleUntil([&] { return Active() == first && recNum->text() == "3"; }, 5000))
        << "the header shows record " << recNum->text().toStdString();
    EXPECT_EQ(title->text().toStdString(), "Note 3");
    EXPECT_EQ(gui::View::Instance().MdiArea()->activeSubWindow(), firstWindow);

    // The title typed now is record 3's.
    Click(title, QPoint(title->width() - 4, title->height() / 2));
    QTest::keyClick(title, Qt::Key_End);
    KeyIn(title, " revised");
    SettleStep();
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 3 AND Title = 'Note 3 revised'"), 1);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 9 AND Title = 'Note 9'"), 1);
}

}  // namespace
}  // namespace programtest
