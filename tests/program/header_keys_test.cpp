// The record header's boxes as the user types into them on the desktop, from
// the program's own start: each key goes to the widget that has the focus,
// as the desktop delivers it. Over a saved page (one that moves the focus to
// its own search box as it loads), a PDF and a text record every box takes
// what is typed; the tutorial's title refuses it and keeps the caret where
// the user had it; over the online browser the header, which then takes no
// keys, shows so; and once that browser's window is closed, the window in
// front is the record the header edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/program_state.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "gui/view.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/ui/control.h"
#include "support/http/test_server.h"

namespace programtest {
namespace {

class HeaderKeys : public MainWindowStart {
protected:
    // Keys typed one by one to whichever widget has the focus, as the
    // desktop delivers them; each taken before the next.
    void TypeAtFocus(const std::string& text) {
        for (QChar ch : QString::fromStdString(text)) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "no widget has the keyboard";
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            SettleStep();
        }
    }
    void KeyAtFocus(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard";
        QTest::keyClick(focus, key);
        SettleStep();
    }
    // A click at the end of a box's text, where the user adds to it.
    void ClickAtEnd(const ui::Control& box) {
        QWidget* w = W(box);
        ASSERT_NE(w, nullptr);
        Click(w, QPoint(w->width() - 4, w->height() / 2));
        KeyAtFocus(Qt::Key_End);
    }
    static std::string FocusName() {
        ui::Control* c = ui::FocusedControl();
        return c ? c->Name() : "nobody";
    }
    // How dark the darkest text the main window shows in a box is (the
    // lightness of its darkest pixel inside the frame): black text on white
    // is near 0, greyed text well above it.
    static int Darkest(const ui::Control& box) {
        QWidget* w = W(box);
        QWidget* window = w ? w->window() : nullptr;
        if (!window) return -1;
        const QImage shot = window->grab().toImage();
        const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(3, 3, -3, -3);
        int darkest = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                darkest = std::min(darkest, QColor(shot.pixel(x, y)).lightness());
        return darkest;
    }
    // A page of the user's notes site opened from the address box in the
    // online browser: its window, once the page shows, or null.
    child::frmChildForm* OpenLivePage(testhttp::Server& server) {
        server.Page("/notes/index.html",
                    "<!DOCTYPE html><html><head><title>Field notes</title></head><body><h1>Field notes</h1>"
                    "<p>Rivers of the north</p><form><input name=q></form></body></html>");
        child::frmChildForm* before = child::ActiveChild();
        AnswerMsgBox(ui::vbNo, "Drop Target");
        EnterAddress(server.Url("/notes/index.html"));
        child::frmChildForm* live = nullptr;
        const bool shown = SettleUntil(
            [&] {
                live = child::ActiveChild();
                return live && live != before &&
                       PageText(live->WebBrowser1).find("Rivers of the north") != std::string::npos;
            },
            10000);
        EXPECT_TRUE(shown) << "the page did not show in the online browser";
        return shown ? live : nullptr;
    }
    // The toolbar's Next, as the user clicks it: on to the next record, its
    // window and header shown.
    void Next(mainwin::Form1Form& f) {
        auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
        ASSERT_NE(bar, nullptr);
        QWidget* b = bar->widgetForAction(bar->actions()[2]);
        ASSERT_NE(b, nullptr);
        const std::string was = f.txtRecNum.Text();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() != was && !records::gfRecSwitching; }, 10000));
    }
};

// A saved news page whose script puts the focus into its search box as it
// loads, a PDF and a text record, each gone to with Next: the user clicks
// into the record, then into each box of the header, and types; every box
// shows what was typed, and the record shown stores it.
TEST_F(HeaderKeys, EveryHeaderBoxTakesTheKeysTypedOverASavedPageAPdfAndATextRecord) {
    StartFirstRun();
    Exit(true);
    AddSavedPageRecord(
        2,
        {{"index.html",
          "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>River news</title>"
          "<script>addEventListener('load', function () { document.getElementById('q').focus(); });</script>"
          "</head><body><header><form role=\"search\"><input id=\"q\" name=\"q\" autofocus "
          "placeholder=\"Search\"></form></header><main><h1>Spring floods</h1>"
          "<p>The rivers of the north run fast in spring.</p></main></body></html>"}},
        "Title = 'River news', SectionName = 'https://news.example/rivers'", false);
    std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    AddSavedPageRecord(3, {{"paper.pdf", pdf}}, "Title = 'Paper', SectionName = 'https://papers.example/p.pdf'", false);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (4, 'Lakes', 'Lakes of the south')");
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 10000));

    struct Kind {
        int docNum;
        const char* title;
        bool page;  // shown in the record window's browser
    };
    const std::vector<Kind> kinds = {{2, "River news", true}, {3, "Paper", true}, {4, "Lakes", false}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.title);
        Next(f);
        ASSERT_EQ(f.txtRecNum.Text(), std::to_string(k.docNum));
        child::frmChildForm* c = child::ActiveChild();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->WebBrowser1.Visible(), k.page);
        // The user reads the record first: a click into it.
        QWidget* record = k.page ? W(c->WebBrowser1) : W(c->Text1);
        ASSERT_NE(record, nullptr);
        Click(record->focusProxy() ? record->focusProxy() : record, QPoint(40, 40));

        // Typed fast, as the record shows (while its switch keeps its guard
        // up, the title is stored later, by the record's save), and on with
        // Tab: the source is a link a click opens.
        ClickAtEnd(f.txtTitle);
        ASSERT_EQ(FocusName(), "txtTitle");
        ASSERT_TRUE(gfDBNav) << "the record's switch is over before the user typed";
        ASSERT_TRUE(TypeQueued(QApplication::focusWidget(), " in spring\t"));
        EXPECT_EQ(f.txtTitle.Text(), std::string(k.title) + " in spring");
        ASSERT_EQ(FocusName(), "txtURL");
        KeyAtFocus(Qt::Key_End);
        TypeAtFocus("#top");
        ClickAtEnd(f.txtSource);
        ASSERT_EQ(FocusName(), "txtSource");
        TypeAtFocus("read twice");
        EXPECT_EQ(f.txtSource.Text(), "read twice");
        ClickAtEnd(f.txtAddKey);
        ASSERT_EQ(FocusName(), "txtAddKey");
        TypeAtFocus("floods");
        EXPECT_EQ(f.txtAddKey.Text(), "floods");
        KeyAtFocus(Qt::Key_Return);
        EXPECT_TRUE(SettleUntil([&] { return f.lstKeys.ListCount() == 1 && f.lstKeys.List(0) == "floods"; }, 3000))
            << "the keyword typed was not added";
    }
    Exit(true);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.title);
        EXPECT_EQ(Stored("Title", k.docNum), std::string(k.title) + " in spring");
        EXPECT_EQ(Stored("ForumName", k.docNum), "read twice");
        EXPECT_NE(Stored("SectionName", k.docNum).find("#top"), std::string::npos) << Stored("SectionName", k.docNum);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE KeyWord = 'floods' AND DocNum = " +
                       std::to_string(k.docNum)),
                  1);
    }
}

// The tutorial's title is fixed: each key typed into it is taken back at
// once, and the caret stays where the user put it, as for any key a box
// refuses. Its notes take the keys.
TEST_F(HeaderKeys, TheTutorialsTitleRefusesTypingAndKeepsTheCaretWhereTheUserHadIt) {
    StartFirstRun();
    mainwin::Form1Form& f = Form();
    auto* title = qobject_cast<QLineEdit*>(W(f.txtTitle));
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(f.txtTitle.Text(), "eNotra Scrivlet Tutorial");
    ClickAtEnd(f.txtTitle);
    TypeAtFocus("abc");
    EXPECT_EQ(title->text().toStdString(), "eNotra Scrivlet Tutorial");
    EXPECT_EQ(FocusName(), "txtTitle");
    EXPECT_EQ(title->cursorPosition(), title->text().size()) << "the caret left the place the user typed at";
    // In the words, too.
    title->setCursorPosition(7);
    TypeAtFocus("x");
    EXPECT_EQ(title->cursorPosition(), 7);
    ClickAtEnd(f.txtSource);
    TypeAtFocus("tour notes");
    EXPECT_EQ(vb::Trim(f.txtSource.Text()), "tour notes");
    Exit(true);
    EXPECT_EQ(Stored("Title", 1), "eNotra Scrivlet Tutorial");
    EXPECT_EQ(vb::Trim(Stored("ForumName", 1)), "tour notes");
}

// A page opened in the online browser: the header (still the record's)
// takes no keys then, and shows it, its text greyed; back in the record's
// window it takes them again and its text is dark.
TEST_F(HeaderKeys, OverTheOnlineBrowserTheHeaderShowsThatItTakesNoKeys) {
    testhttp::Server server{DataFolder()};
    StartFirstRun();
    mainwin::Form1Form& f = Form();
    child::frmChildForm* tutorial = child::ActiveChild();
    ASSERT_NE(tutorial, nullptr);
    const std::vector<const ui::Control*> boxes = {&f.txtTitle, &f.txtURL, &f.txtDate, &f.txtRecNum, &f.txtSize};
    std::vector<int> dark;
    for (const ui::Control* b : boxes) dark.push_back(Darkest(*b));
    for (std::size_t i = 0; i < boxes.size(); ++i) ASSERT_LT(dark[i], 80) << boxes[i]->Name() << " shows no dark text";

    ASSERT_NE(OpenLivePage(server), nullptr);
    SettleStep();
    ASSERT_FALSE(f.txtTitle.Enabled());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_GT(Darkest(*boxes[i]), dark[i] + 60) << boxes[i]->Name() << " looks as if it took keys";
    const std::string notes = f.txtSource.Text();
    ClickAtEnd(f.txtSource);
    TypeAtFocus("lost");
    EXPECT_EQ(f.txtSource.Text(), notes);

    Click(gui::View::Instance().WindowOf(*tutorial), QPoint(100, 100));
    ASSERT_TRUE(SettleUntil([&] { return child::ActiveChild() == tutorial && f.txtTitle.Enabled(); }, 5000));
    SettleStep();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_LT(Darkest(*boxes[i]), 80) << boxes[i]->Name() << " still greyed";
    ClickAtEnd(f.txtSource);
    TypeAtFocus("kept");
    EXPECT_EQ(vb::Trim(f.txtSource.Text()), "kept");
    Exit(true);
}

// A page opened from a text record in the online browser, and its window
// closed: the record window in front is the one the header shows, and what
// the user types into the title goes into that record.
TEST_F(HeaderKeys, AfterTheOnlineBrowserIsClosedTheHeaderEditsTheRecordInFront) {
    testhttp::Server server{DataFolder()};
    StartFirstRun();
    mainwin::Form1Form& f = Form();
    child::frmChildForm* text = AddTextRecordFromTheMenu();
    ASSERT_NE(text, nullptr);
    const std::string docNum = f.txtRecNum.Text();
    ASSERT_NE(docNum, "1");
    child::frmChildForm* live = OpenLivePage(server);
    ASSERT_NE(live, nullptr);
    QWidget* window = gui::View::Instance().WindowOf(*live);
    ASSERT_NE(window, nullptr);
    window->close();  // its title bar's Close
    auto* area = gui::View::Instance().WindowOf(f)->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    auto front = [&]() -> std::string {
        QMdiSubWindow* sub = area->activeSubWindow();
        return sub ? sub->windowTitle().toStdString() : "none";
    };
    ASSERT_TRUE(SettleUntil([&] { return child::ActiveChild() == text && f.txtTitle.Enabled(); }, 5000));
    SettleStep();
    EXPECT_EQ(front(), text->Caption()) << "the window in front is another record's than the header's " << docNum;
    EXPECT_EQ(f.txtRecNum.Text(), docNum);
    const std::string title = f.txtTitle.Text();
    ClickAtEnd(f.txtTitle);
    TypeAtFocus(" of rivers");
    EXPECT_EQ(front(), title + " of rivers") << "the window in front is not the record typed into";
    Exit(true);
    EXPECT_EQ(Stored("Title", std::stoi(docNum)), title + " of rivers");
    EXPECT_EQ(Stored("Title", 1), "eNotra Scrivlet Tutorial");
}

}  // namespace
}  // namespace programtest
