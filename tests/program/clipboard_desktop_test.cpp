// Copying and pasting as the user does it through the desktop's clipboard:
// a selection of the program's own browser into a text record, and a text
// record's words out to programs that take only markup (browsers, web mail).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <string>

#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "desktop_clipboard.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "support/http/test_server.h"

namespace programtest {
namespace {

class Clipboard : public MainWindowStart {
protected:
    void TearDown() override {
        ui::SetServices(&Services());
        MainWindowStart::TearDown();
    }
    // Where the caret stands in the editor's text.
    static QTextCharFormat FormatOf(QTextEdit* edit, const QString& word) {
        QTextCursor cur(edit->document());
        cur.setPosition(edit->toPlainText().indexOf(word) + 1);
        return cur.charFormat();
    }
    static QTextBlock BlockOf(QTextDocument* doc, const QString& words) {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.text().contains(words)) return b;
        return {};
    }
};

// A page of the web shown in the program's browser, all of it selected and
// copied with the Edit menu (opened with Alt+E in the page), and pasted with
// the Edit menu into a new text
// record: its heading, bold and italic words and its list arrive as such.
// Copied back out of the record, the words go as markup too, formats and
// all, for the programs that read no rich text.
TEST_F(Clipboard, APageCopiedInTheBrowserPastesWithItsFormatsAndATextRecordCopiesAsMarkup) {
    testhttp::Server server;
    server.Page("/herons.htm",
                "<html><body><h1>Heron survey</h1><p>Counted <b>seven</b> and <i>three</i> herons.</p>"
                "<ul><li>North pond</li><li>South pond</li></ul></body></html>");
    StartProgram(true);
    DesktopClipboard services;
    ui::SetServices(&services);
    services.AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    EnterAddress(server.Url("/herons.htm"));
    child::frmChildForm* page = nullptr;
    ASSERT_TRUE(SettleUntil(
        [&] {
            page = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return page && PageText(page->WebBrowser1).find("South pond") != std::string::npos;
        },
        15000));
    auto* view = qobject_cast<QWebEngineView*>(W(page->WebBrowser1));
    ASSERT_NE(view, nullptr);
    // A click on the page gives it the keys; Edit > Select All and Edit >
    // Copy, chosen by their underlined letters.
    Click(view, QPoint(view->width() / 2, view->height() - 10));
    ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &page->WebBrowser1; }, 3000));
    auto choose = [&](Qt::Key item) {
        PressKeyHere(Qt::Key_E, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "Alt+E opened no menu";
        ASSERT_EQ(menu->menuAction()->text().toStdString(), "&Edit");
        PressKeyHere(item);
    };
    choose(Qt::Key_S);
    ASSERT_TRUE(SettleUntil([&] { return view->page()->hasSelection(); }, 5000));
    choose(Qt::Key_C);
    ASSERT_TRUE(SettleUntil(
        [] { return QGuiApplication::clipboard()->text().contains("South pond"); }, 5000));

    child::frmChildForm* note = AddTextRecordFromTheMenu();
    ASSERT_NE(note, nullptr);
    auto* edit = qobject_cast<QTextEdit*>(W(note->Text1));
    ASSERT_NE(edit, nullptr);
    Click(edit, edit->rect().center());
    choose(Qt::Key_P);
    ASSERT_TRUE(SettleUntil([&] { return edit->toPlainText().contains("South pond"); }, 5000))
        << edit->toPlainText().toStdString();
    EXPECT_TRUE(ShowsBold(edit, "seven"));
    EXPECT_FALSE(ShowsBold(edit, "Counted"));
    EXPECT_TRUE(FormatOf(edit, "three").fontItalic());
    EXPECT_GT(FormatOf(edit, "Heron survey").fontPointSize(), FormatOf(edit, "Counted").fontPointSize())
        << "the heading's size";
    const QTextBlock north = BlockOf(edit->document(), "North pond");
    ASSERT_TRUE(north.isValid());
    EXPECT_NE(north.textList(), nullptr) << "the list's items";

    // The record's words copied out, by the menu and by Ctrl+C: the markup
    // beside the text and the rich text carries the bold word as bold.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+C" : "Edit > Copy");
        QGuiApplication::clipboard()->clear();
        QTextCursor cur(edit->document());
        cur.setPosition(edit->toPlainText().indexOf("Counted"));
        cur.setPosition(edit->toPlainText().indexOf("herons.") + 7, QTextCursor::KeepAnchor);
        edit->setTextCursor(cur);
        SettleStep();
        if (byKey) {
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        } else {
            choose(Qt::Key_C);
        }
        SettleStep();
        const QMimeData* out = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->text().toStdString(), "Counted seven and three herons.");
        ASSERT_TRUE(out->hasHtml());
        QTextDocument read;
        read.setHtml(out->html());
        QTextCursor bold(&read);
        bold.setPosition(read.toPlainText().indexOf("seven") + 1);
        EXPECT_GE(bold.charFormat().fontWeight(), QFont::Bold) << out->html().toStdString();
        EXPECT_TRUE(out->hasFormat("text/rtf"));
    }
    ui::SetServices(&Services());
    Exit(true);
}

}  // namespace
}  // namespace programtest
