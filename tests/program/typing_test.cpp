// What a user types is kept: typed into a text record's window and into the
// title box on the desktop, then another record, an exit and a new start,
// the record's row and its windows carry both edits. The record is a
// word-processor record, shown by the start's first window as rich text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolBar>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <stdexcept>
#include <string>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "desktop_fixture.h"
#include "main_window_start.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace programtest {
namespace {

constexpr const char* kRiversRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Rivers of the {\\b north}\\par}";

class TypingKept : public MainWindowStart {
protected:
    static QTextEdit* Editor(child::frmChildForm& c) { return qobject_cast<QTextEdit*>(W(c.Text1)); }
    // The user clicks into a box and types at its end.
    void TypeAtEnd(QWidget* w, const QString& text) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 4, w->height() / 2));
        SettleUntil([&] { return w->hasFocus(); }, 3000);
        QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w, text);
        SettleUntil(
            [&] {
                if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText().contains(text);
                if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text().contains(text);
                return true;
            },
            3000);
    }
    // A toolbar button pressed as the user presses it, and the record the
    // press moves to shown in its window; the test goes on at once, while
    // the program is still finishing the switch.
    QTextEdit* MoveTo(mainwin::Form1Form& f, int button, int docNum) {
        auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
        if (!bar) return nullptr;
        QWidget* b = bar->widgetForAction(bar->actions()[button - 1]);
        if (!b) return nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
        const std::string tag = std::to_string(docNum);
        QTextEdit* shown = nullptr;
        SettleUntil(
            [&] {
                child::frmChildForm* c = child::ActiveChild();
                shown = c && vb::Trim(vb::CStr(c->Text1.Tag())) == tag ? Editor(*c) : nullptr;
                return f.txtRecNum.Text() == tag && !records::gfRecSwitching && shown && shown->isVisible() &&
                       !shown->toPlainText().trimmed().isEmpty();
            },
            10000);
        return shown;
    }
};

TEST_F(TypingKept, TextAndTitleTypedOnTheDesktopAreThereAfterARestart) {
    // The tutorial record, filed in a folder of the favourites tree: a click
    // on it switches to it.
    mainwin::Form1Form& first = StartProgram(true);
    Click(first.cmdNewTV);
    ClickNode("(new folder)");
    Click(first.cmdAddTV);
    Exit(true);
    // A word-processor record, current when the program last closed.
    Sql(std::string("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', '") + kRiversRtf + "')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");

    mainwin::Form1Form& f = StartProgram(false);
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(f.txtTitle.Text(), "Rivers");
    QTextEdit* edit = Editor(*c);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    // Shown as rich text: its words, in their own style, and no codes.
    EXPECT_EQ(edit->toPlainText().trimmed().toStdString(), "Rivers of the north");
    EXPECT_TRUE(ShowsBold(edit, "north"));
    EXPECT_FALSE(gfRecChanged);  // showing it is no edit

    TypeAtEnd(edit, " and south");
    EXPECT_TRUE(gfRecChanged);
    EXPECT_EQ(child::giChangedMDI, child::giMDI);
    EXPECT_NE(edit->toPlainText().toStdString().find("north and south"), std::string::npos)
        << edit->toPlainText().toStdString();
    TypeAtEnd(W(f.txtTitle), ", revised");
    EXPECT_EQ(f.txtTitle.Text(), "Rivers, revised");
    EXPECT_TRUE(gfRecChanged);

    // Another record: the edits are stored as the window moves on.
    ClickNode("(new folder)");
    ClickNode("eNotra Scrivlet Tutorial");
    EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "1" && !records::gfRecSwitching; }, 10000));
    EXPECT_EQ(f.txtRecNum.Text(), "1");
    EXPECT_EQ(Stored("Title", 2), "Rivers, revised");
    EXPECT_EQ(IndexedRecords("north and south"), std::vector<long>{2}) << "the text index holds the words typed";
    Exit();

    EXPECT_EQ(Stored("Title", 2), "Rivers, revised");
    const std::string text = Stored("Text1", 2);
    EXPECT_EQ(text.rfind("{\\rtf", 0), 0u) << text;
    EXPECT_NE(text.find("and south"), std::string::npos) << text;

    // The next start shows both, back on the record.
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    mainwin::Form1Form& g = StartProgram(false);
    child::frmChildForm* again = child::MDI(child::giMDI);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(g.txtTitle.Text(), "Rivers, revised");
    ASSERT_NE(Editor(*again), nullptr);
    EXPECT_EQ(Editor(*again)->toPlainText().trimmed().toStdString(), "Rivers of the north and south");
    EXPECT_TRUE(ShowsBold(Editor(*again), "north"));
    Exit();
}

// The user empties a text record's window: the record's stored text comes
// back, and a stored text that itself shows empty (a paragraph mark and
// nothing else) leaves the window empty instead of refilling it for ever.
TEST_F(TypingKept, AnEmptiedTextRecordGetsItsStoredTextBack) {
    struct Case {
        const char* stored;
        const char* shownAfter;
    };
    const Case cases[] = {
        {kRiversRtf, "Rivers of the north"},
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\par}", ""},
    };
    StartProgram(true);
    Exit(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        Sql("DELETE FROM Imports WHERE DocNum = 2");
        Sql(std::string("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', '") + k.stored + "')");
        Sql("UPDATE UserSelections SET LastCurrentRec = 2");
        StartProgram(false);
        child::frmChildForm* c = child::MDI(child::giMDI);
        ASSERT_NE(c, nullptr);
        QTextEdit* edit = Editor(*c);
        TypeAtEnd(edit, "x");
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        // The refill runs within the key's own change event.
        SettleUntil([&] { return edit->toPlainText().trimmed().toStdString() == k.shownAfter; }, 5000);
        EXPECT_EQ(edit->toPlainText().trimmed().toStdString(), k.shownAfter);
        // Each start notes the empty favourites tree in the event log.
        Exit(true);
    }
}

// The user's own edits count from the moment a text record shows, while
// the program still finishes its switch to it (and passes over its own
// filling of the window): a paste, a window emptied, a format and typing
// right after Previous are each kept when the user moves on or quits. The
// clipboard's keys work in the window as in every editor.
TEST_F(TypingKept, EditsMadeTheMomentATextRecordShowsAreKept) {
    StartProgram(true);
    Exit(true);
    Sql(std::string("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', '") + kRiversRtf + "')");
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Lakes', "
        "'{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Lakes of the west\\par}')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 3");
    mainwin::Form1Form& f = StartProgram(false);
    auto text = [](QTextEdit* e) { return e->toPlainText().trimmed().toStdString(); };
    // Each edit is made while the switch is under way, as a quick user's is.
    auto during = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(gfDBNav) << "the edit came after the switch had ended";
    };

    QTextEdit* edit = MoveTo(f, 2, 2);  // Previous
    ASSERT_NE(edit, nullptr);
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(" and the lakes");
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    during("paste");
    EXPECT_EQ(text(edit), "Rivers of the north and the lakes");
    ASSERT_NE(MoveTo(f, 3, 3), nullptr);  // Next
    EXPECT_NE(Stored("Text1", 2).find("north and the lakes"), std::string::npos) << Stored("Text1", 2);

    // Emptied: the stored text comes back at once.
    edit = MoveTo(f, 2, 2);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    during("delete");
    EXPECT_TRUE(SettleUntil([&] { return text(edit) == "Rivers of the north and the lakes"; }, 3000)) << text(edit);

    // Made bold from the toolbar: still bold when the record shows again.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->widgetForAction(bar->actions()[18]), Qt::LeftButton);
    during("bold");
    ASSERT_NE(MoveTo(f, 3, 3), nullptr);
    edit = MoveTo(f, 2, 2);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(ShowsBold(edit, "lakes"));

    // Pasted from the Edit menu.
    ASSERT_NE(MoveTo(f, 3, 3), nullptr);
    edit = MoveTo(f, 2, 2);
    ASSERT_NE(edit, nullptr);
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(", ponds");
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QAction* paste = MenuBarItem("mnuEditPaste");
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    during("menu paste");
    EXPECT_EQ(text(edit), "Rivers of the north and the lakes, ponds");
    ASSERT_NE(MoveTo(f, 3, 3), nullptr);
    EXPECT_NE(Stored("Text1", 2).find("lakes, ponds"), std::string::npos) << Stored("Text1", 2);

    // Pasted with the toolbar's button.
    edit = MoveTo(f, 2, 2);
    ASSERT_NE(edit, nullptr);
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(" and fens");
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::mouseClick(bar->widgetForAction(bar->actions()[8]), Qt::LeftButton);
    during("toolbar paste");
    EXPECT_EQ(text(edit), "Rivers of the north and the lakes, ponds and fens");
    ASSERT_NE(MoveTo(f, 3, 3), nullptr);
    EXPECT_NE(Stored("Text1", 2).find("ponds and fens"), std::string::npos) << Stored("Text1", 2);

    // Typed over everything, then quit at once.
    edit = MoveTo(f, 2, 2);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    during("typing");
    Type(edit, "Ponds");
    EXPECT_EQ(text(edit), "Ponds");
    Exit();
    EXPECT_FALSE(Shown("Your changes could not be saved"));
    const std::string stored = Stored("Text1", 2);
    EXPECT_NE(stored.find("Ponds"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Rivers"), std::string::npos) << stored;
}

}  // namespace
}  // namespace programtest
