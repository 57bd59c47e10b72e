// Controls of the other layers in the desktop view: the rich-text box shows
// its own document, a browser runs on Qt WebEngine.
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <QTest>
#include <QTemporaryDir>
#include <QTextEdit>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <QWebEngineView>

#include "gui/webengine/desktop_browser_engine.h"
#include "gui_fixture.h"
#include "platform/rtf/qt_access.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/web/web_browser.h"

namespace {

using guitest::GuiTest;

struct Viewer : ui::Form {
    rtf::RichTextBox Text1{this, "Text1"};
    web::WebBrowser WebBrowser1{this, "WebBrowser1"};
    int changes = 0;
    Viewer() : Form("frmViewer") {
        Text1.Move(120, 120, 4000, 1500);
        WebBrowser1.Move(120, 1800, 4000, 2000);
        Text1.Change = [this] { ++changes; };
    }
};

// The viewer shown with "Hello" in its box.
class RichTextShown : public GuiTest {
protected:
    Viewer f;
    // The box's editor.
    QTextEdit* ShownWithHello() {
        f.Text1.Text("Hello");
        f.Show();
        Settle();
        return qobject_cast<QTextEdit*>(W(f.Text1));
    }
};

TEST_F(RichTextShown, TheRichTextBoxShowsItsOwnDocumentAndTypingRaisesChange) {
    QTextEdit* edit = ShownWithHello();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->document(), rtf::QtDocument(f.Text1));
    EXPECT_EQ(edit->toPlainText(), "Hello");
    f.changes = 0;
    f.Text1.SelStart(5);
    QTest::keyClicks(edit, " you");
    EXPECT_EQ(f.Text1.Text(), "Hello you");
    EXPECT_GT(f.changes, 0);
    // Selecting in the widget selects in the box.
    QTextCursor cur = edit->textCursor();
    cur.setPosition(0);
    cur.setPosition(5, QTextCursor::KeepAnchor);
    edit->setTextCursor(cur);
    EXPECT_EQ(f.Text1.SelStart(), 0);
    EXPECT_EQ(f.Text1.SelLength(), 5);
    EXPECT_EQ(f.Text1.SelText(), "Hello");
}

// A text the program puts in anew (the next record in the same window)
// starts with the caret at its start, drawn there too, where the next key
// goes; as plain text, as rich text and from a file alike.
TEST_F(RichTextShown, ATextPutInAnewShowsItsCaretWhereTheNextKeyGoes) {
    QTextEdit* edit = ShownWithHello();
    ASSERT_NE(edit, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "note.txt";
    std::ofstream(file) << "From a file";
    const std::vector<std::pair<std::string, std::function<void()>>> puts = {
        {"text", [&] { f.Text1.Text("Good morning"); }},
        {"rich text", [&] { f.Text1.TextRTF("{\\rtf1\\ansi Good {\\b evening}\\par}"); }},
        {"file", [&] { f.Text1.LoadFile(file.string(), 1); }},
    };
    for (const auto& [how, put] : puts) {
        ASSERT_EQ(f.Text1.SelStart(), 0) << how;
        put();
        Settle();
        EXPECT_EQ(edit->textCursor().position(), f.Text1.SelStart()) << how;
        const std::string before = f.Text1.Text();
        QTest::keyClicks(edit, "X");
        EXPECT_EQ(f.Text1.Text(), "X" + before) << how;
        f.Text1.SelStart(0);
    }
}

// Text given to a box the program hid (a record window's text while the
// window shows the page) is not laid out for the hidden box, and is all
// there, with its caret, when the box shows again; read while hidden it is
// the text given.
TEST_F(RichTextShown, AHiddenRichTextBoxLaysOutItsTextOnlyWhenItShows) {
    QTextEdit* edit = ShownWithHello();
    ASSERT_NE(edit, nullptr);
    QTextDocument* doc = rtf::QtDocument(f.Text1);
    f.Text1.Visible(false);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " of the page's words.\r\n";
    text += "The end.";
    f.Text1.Text(text);
    f.Text1.SelStart(5);
    Settle();
    EXPECT_TRUE(doc->findChildren<QAbstractTextDocumentLayout*>().isEmpty()) << "laid out while hidden";
    EXPECT_EQ(f.Text1.Text(), text);
    f.Text1.Visible(true);
    Settle();
    EXPECT_EQ(edit->document(), doc);
    EXPECT_TRUE(edit->toPlainText().endsWith("The end."));
    EXPECT_EQ(edit->toPlainText().count('\n'), 200);
    EXPECT_EQ(edit->textCursor().position(), 5);
    EXPECT_GT(edit->document()->documentLayout()->documentSize().height(), 100);
}

TEST_F(GuiTest, AShownBrowserRunsOnQtWebEngine) {
    Viewer f;
    ASSERT_NE(f.WebBrowser1.Headless(), nullptr);
    f.Show();
    Settle();
    auto* view = qobject_cast<QWebEngineView*>(W(f.WebBrowser1));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(f.WebBrowser1.Headless(), nullptr);
    auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&f.WebBrowser1.engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(view->page(), engine->page());
    // Shown again after an unload, the browser keeps the engine it has.
    f.Unload();
    Settle();
    f.Show();
    Settle();
    EXPECT_EQ(&f.WebBrowser1.engine(), engine);
}

// A browser shown before anything was loaded into it (a new record window
// in the middle of a capture) starts no page of its own, and so no renderer
// process beside the one the capture reads; once it loads, its page is
// shown and drawn as any other.
TEST_F(GuiTest, ABrowserShownBeforeItLoadsStartsNoPageUntilItDoes) {
    Viewer f;
    f.Show();
    Settle(300);
    auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&f.WebBrowser1.engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->page()->isVisible());
    EXPECT_EQ(engine->page()->renderProcessPid(), 0);

    const std::string dir = ::testing::TempDir() + "quietview";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/red.htm";
    std::ofstream(file) << "<html><body style=\"background:#d00000\">Red</body></html>";
    f.WebBrowser1.Navigate(file);
    auto* view = qobject_cast<QWebEngineView*>(W(f.WebBrowser1));
    ASSERT_NE(view, nullptr);
    const auto red = [&] {
        const QImage shot = view->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2) == QColor(0xd0, 0, 0);
    };
    QElapsedTimer t;
    t.start();
    while (!red() && t.elapsed() < 20000) Settle(20);
    EXPECT_TRUE(red()) << "the page was not drawn";
    EXPECT_TRUE(engine->page()->isVisible());
    EXPECT_GT(engine->page()->renderProcessPid(), 0);

    // Hidden and shown again, it is drawn as before.
    f.Hide();
    Settle();
    EXPECT_FALSE(engine->page()->isVisible());
    f.Show();
    Settle();
    EXPECT_TRUE(engine->page()->isVisible());
    std::filesystem::remove_all(dir);
}

}  // namespace
