// The word processor's commands on the desktop, from the program's own
// start: a text record made bold, italic, a font size and centred through
// the menus and the toolbar, copied, cut, pasted and undone, found step by
// step with the text finder, turned into plain text; and a saved page found
// in, highlighted and unhighlighted, read back from the page and its file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextList>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "app/globals.h"
#include "child/main_hooks.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/page_events.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "gui/view.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "main_window_start.h"
#include "mainwin/common.h"
#include "mainwin/find_dialog.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/data_object.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

constexpr const char* kRiversRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Rivers of the north and the south\\par}";

class WordProcessor : public MainWindowStart {
protected:
    // A start on record 2, a text record holding `rtf`.
    child::frmChildForm* StartOnText(const char* rtf) {
        StartProgram(true);
        Exit(true);
        Sql(std::string("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', '") + rtf + "')");
        Sql("UPDATE UserSelections SET LastCurrentRec = 2");
        StartProgram(false);
        child::frmChildForm* c = child::MDI(child::giMDI);
        if (c) Editor(*c)->setFocus();
        if (c) SettleUntil([&] { return ui::FocusedControl() == &c->Text1; }, 3000);
        return c;
    }
    static QTextEdit* Editor(child::frmChildForm& c) { return qobject_cast<QTextEdit*>(W(c.Text1)); }
    static QMenuBar* Bar() {
        auto* w = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(Form()));
        return w ? w->menuBar() : nullptr;
    }
    // The user selects the first `word` in the editor, as a drag over it.
    void SelectWord(QTextEdit* edit, const QString& word, int from = 0) {
        const int at = edit->toPlainText().indexOf(word, from);
        ASSERT_GE(at, 0) << word.toStdString();
        ClickInto(edit);
        QTextCursor cur(edit->document());
        cur.setPosition(at);
        cur.setPosition(at + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
        edit->setTextCursor(cur);
        SettleStep();
    }
    // The user clicks into the editor, which takes the focus.
    void ClickInto(QTextEdit* edit) {
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(edit->viewport()->width() - 4, 4));
        SettleUntil([&] { return edit->hasFocus(); }, 3000);
    }
    void CaretToEnd(QTextEdit* edit) {
        ClickInto(edit);
        QTextCursor cur(edit->document());
        cur.setPosition(static_cast<int>(edit->toPlainText().trimmed().size()));
        edit->setTextCursor(cur);
        SettleStep();
    }
    // The user opens the bar's menu that holds the item and chooses it;
    // whether the item was there and enabled.
    bool Choose(const std::string& item) {
        QAction* a = Bar() ? MenuAction(Bar(), item) : nullptr;
        if (!a) return false;
        if (auto* menu = qobject_cast<QMenu*>(a->parent())) emit menu->aboutToShow();
        SettleStep();
        if (!a->isEnabled()) return false;
        a->trigger();
        SettleStep();
        return true;
    }
    static QTextCharFormat FormatOf(QTextEdit* edit, const QString& word) {
        QTextCursor cur(edit->document());
        cur.setPosition(edit->toPlainText().indexOf(word) + 1);
        return cur.charFormat();
    }
};

TEST_F(WordProcessor, ATextRecordIsFormattedEditedAndFoundThroughTheMenusAndTheToolbar) {
    child::frmChildForm* c = StartOnText(kRiversRtf);
    ASSERT_NE(c, nullptr);
    mainwin::Form1Form& f = Form();
    QTextEdit* edit = Editor(*c);
    ASSERT_NE(edit, nullptr);

    // Bold and italic from the Format menu, a size from the toolbar's
    // drop-down, and centred.
    SelectWord(edit, "Rivers");
    ASSERT_TRUE(Choose("mnuFormatBold"));
    ASSERT_TRUE(Choose("mnuFormatItalic"));
    f.Toolbar1.UserClickButtonMenu(22, 6);
    SettleStep();
    ASSERT_TRUE(Choose("mnuFormatCenter"));
    EXPECT_TRUE(ShowsBold(edit, "Rivers"));
    EXPECT_TRUE(FormatOf(edit, "Rivers").fontItalic());
    EXPECT_EQ(FormatOf(edit, "Rivers").fontPointSize(), 14);
    EXPECT_FALSE(ShowsBold(edit, "north"));
    EXPECT_TRUE(edit->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_EQ(vb::CStr(mainwin::PrefValue("PrefText19", true)), "center");
    // Bold again on a selection that is partly bold leaves it as it is.
    SelectWord(edit, "Rivers of");
    ASSERT_TRUE(Choose("mnuFormatBold"));
    EXPECT_TRUE(ShowsBold(edit, "Rivers"));
    EXPECT_FALSE(ShowsBold(edit, "of"));
    // Nothing selected: Bullets puts the caret's line in a list, and takes
    // it out again.
    CaretToEnd(edit);
    ASSERT_TRUE(Choose("mnuFormatBullets"));
    EXPECT_NE(edit->textCursor().block().textList(), nullptr);
    ASSERT_TRUE(Choose("mnuFormatBullets"));
    EXPECT_EQ(edit->textCursor().block().textList(), nullptr);
    EXPECT_FALSE(Shown("First select some text in"));

    // Copy puts text and rich text on the clipboard; Paste brings the bold
    // word in with its format.
    SelectWord(edit, "Rivers");
    ASSERT_TRUE(Choose("mnuEditCopy"));
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFText), "Rivers");
    EXPECT_TRUE(ui::Clipboard().GetFormat(ui::vbCFRTF));
    CaretToEnd(edit);
    ASSERT_TRUE(Choose("mnuEditPaste"));
    EXPECT_TRUE(edit->toPlainText().trimmed().endsWith("the southRivers")) << edit->toPlainText().toStdString();
    {
        // The pasted word is bold, the word before it is not.
        QTextCursor cur(edit->document());
        cur.setPosition(edit->toPlainText().indexOf("southRivers") + 7);
        EXPECT_GE(cur.charFormat().fontWeight(), QFont::Bold);
        cur.setPosition(edit->toPlainText().indexOf("southRivers") + 2);
        EXPECT_LT(cur.charFormat().fontWeight(), QFont::Bold);
    }
    // Cut takes the word out; Undo brings it back.
    SelectWord(edit, "north ");
    ASSERT_TRUE(Choose("mnuEditCut"));
    EXPECT_EQ(edit->toPlainText().indexOf("north"), -1);
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFText), "north ");
    ASSERT_TRUE(Choose("mnuEditUndo"));
    EXPECT_GE(edit->toPlainText().indexOf("north and"), 0) << edit->toPlainText().toStdString();
    EXPECT_TRUE(gfRecChanged);

    // The finder finds "the" twice, then says it found no more, then starts
    // again at the beginning.
    ASSERT_TRUE(Choose("mnuSearchFindText"));
    ASSERT_TRUE(mainwin::frmFind.IsLoaded());
    mainwin::frmFind->cboFind.UserSetText("the");
    SettleStep();
    const int first = edit->toPlainText().indexOf("the");
    const int second = edit->toPlainText().indexOf("the", first + 1);
    mainwin::frmFind->cmdFindNext.UserClick();
    SettleStep();
    EXPECT_EQ(edit->textCursor().selectedText().toStdString(), "the");
    EXPECT_EQ(edit->textCursor().selectionStart(), first);
    mainwin::frmFind->cmdFindNext.UserClick();
    SettleStep();
    EXPECT_EQ(edit->textCursor().selectionStart(), second);
    AnswerMsgBox(ui::vbOK, "was not found.");
    mainwin::frmFind->cmdFindNext.UserClick();
    SettleStep();
    EXPECT_TRUE(Shown("\"the\"\rwas not found."));
    mainwin::frmFind->cmdFindNext.UserClick();
    SettleStep();
    EXPECT_EQ(edit->textCursor().selectionStart(), first);
    mainwin::frmFind->cmdCancel.UserClick();
    SettleStep();
    EXPECT_FALSE(mainwin::frmFind.IsLoaded());

    // Stored with its formats as the program closes, and shown so again.
    // Each start notes the empty favourites tree in the event log.
    Exit(true);
    const std::string stored = Stored("Text1", 2);
    EXPECT_EQ(stored.rfind("{\\rtf", 0), 0u) << stored;
    EXPECT_NE(stored.find("\\b"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\\fs28"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\\qc"), std::string::npos) << stored;
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    StartProgram(false);
    child::frmChildForm* again = child::MDI(child::giMDI);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ShowsBold(Editor(*again), "Rivers"));
    EXPECT_EQ(FormatOf(Editor(*again), "Rivers").fontPointSize(), 14);
    // Each start notes the empty favourites tree in the event log.
    Exit(true);
}

// A text record of five megabytes, 63 686 lines: Ctrl+End shows its last
// line with the scroll bar at its end, the scroll bar reaches the whole
// text, and what is typed there is stored at the text's end.
TEST_F(WordProcessor, AFiveMegabyteTextRecordShowsAndScrollsToItsLastLine) {
    StartProgram(true);
    Exit(true);
    constexpr int kLines = 63686;
    std::string text;
    text.reserve(kLines * 82);
    for (int n = 1; n <= kLines; ++n)
        text += "Line " + std::to_string(n) + " of the long notes, kept as the user wrote them down, line by line...........\r\n";
    ASSERT_GT(text.size(), 5000000u);
    {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
        d->Execute("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Long notes', ?)", 0, {vb::Variant(text)});
        d->Close();
    }
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    StartProgram(false);
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    QTextEdit* edit = Editor(*c);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return edit->isVisible() && edit->document()->blockCount() >= kLines; }, 20000));
    ClickInto(edit);
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    // The text's last line shows in the box, the bar at its end. The box
    // lays a long text out a part at a time after it is shown: until it is
    // through, the last line may read as in view while the bar's range is
    // still growing under it, far past where the view stands.
    QScrollBar* bar = edit->verticalScrollBar();
    auto lastLineShown = [&] {
        QTextCursor last(edit->document()->findBlockByNumber(kLines - 1));
        return last.block().text().startsWith(QString("Line %1 ").arg(kLines)) &&
               edit->viewport()->rect().contains(edit->cursorRect(last)) &&
               bar->value() >= bar->maximum() - edit->fontMetrics().height();
    };
    EXPECT_TRUE(SettleUntil(lastLineShown, 15000))
        << edit->cursorForPosition(QPoint(4, 4)).block().text().toStdString() << " at " << bar->value() << " of "
        << bar->maximum();
    // The scroll bar's range holds every line: halfway down shows the middle
    // (once the box has taken in the whole text's height, which a busy
    // machine hands it late).
    std::string middle;
    auto middleShown = [&] {
        bar->setValue(bar->maximum() / 2);
        middle = edit->cursorForPosition(QPoint(4, 4)).block().text().toStdString();
        const int shown = std::atoi(middle.c_str() + 5);
        return shown > kLines / 2 - 1000 && shown < kLines / 2 + 1000;
    };
    EXPECT_TRUE(SettleUntil(middleShown, 5000)) << middle;
    // Typed at the end, stored at the end.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    SettleStep();
    KeyIn(edit, "THE END");
    SettleStep();
    EXPECT_EQ(edit->document()->lastBlock().text().toStdString().substr(0, 7), "THE END");
    Exit(true);
    const std::string stored = Stored("Text1", 2);
    EXPECT_NE(stored.rfind("THE END"), std::string::npos);
    EXPECT_GT(stored.rfind("THE END"), stored.rfind("Line " + std::to_string(kLines) + " "));
}

TEST_F(WordProcessor, PlainTextConversionAndPasteTableKeepTheUsersClipboard) {
    child::frmChildForm* c = StartOnText(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Rivers of the {\\b north}\\par}");
    ASSERT_NE(c, nullptr);
    QTextEdit* edit = Editor(*c);
    ui::Clipboard().Clear();
    ui::Clipboard().SetText("Name\tDepth\r\nNile\t11");
    ASSERT_TRUE(Choose("mnuToolsPlainText"));
    EXPECT_EQ(edit->toPlainText().trimmed().toStdString(), "Rivers of the north");
    EXPECT_FALSE(ShowsBold(edit, "north"));
    // Stored at once as plain text, and the clipboard is the user's still.
    EXPECT_EQ(vb::Trim(vb::CStr(records::Rst()->Value("Text1"))), "Rivers of the north");
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFText), "Name\tDepth\r\nNile\t11");

    CaretToEnd(edit);
    ASSERT_TRUE(Choose("mnuEditPasteTable"));
    EXPECT_NE(edit->toPlainText().toStdString().find("north  Name\tDepth"), std::string::npos)
        << edit->toPlainText().toStdString();
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFText), "Name\tDepth\r\nNile\t11");

    // The user edits the title and clicks on into the notes: the title is
    // stored, and when the word processor next takes the focus (as the
    // program's own moves give it) the focus goes back to the notes, once;
    // the keyword box's mark goes; the user's next click stays in the editor.
    QWidget* title = W(Form().txtTitle);
    QWidget* notes = W(Form().txtSource);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(notes, nullptr);
    Click(Form().txtTitle);
    ASSERT_TRUE(SettleUntil([&] { return title->hasFocus(); }, 3000));
    QTest::keyClick(title, Qt::Key_End);
    Type(title, " edited");
    Click(Form().txtSource);
    ASSERT_TRUE(SettleUntil([&] { return notes->hasFocus(); }, 3000));
    EXPECT_NE(Stored("Title", child::Rec().DocNum).find(" edited"), std::string::npos);
    edit->setFocus();
    EXPECT_TRUE(SettleUntil([&] { return notes->hasFocus(); }, 3000));
    EXPECT_FALSE(child::gfReturnFocus);
    ::gbAddKeyFocus = true;
    ClickInto(edit);
    EXPECT_TRUE(SettleUntil([&] { return edit->hasFocus(); }, 3000));
    EXPECT_FALSE(::gbAddKeyFocus);
    EXPECT_EQ(gsLastFocus, "Text1");
    // Each start notes the empty favourites tree in the event log.
    Exit(true);
}

// With no record window open the main window's own bar keeps the word
// processor's items: the Format menu, Edit > Paste Table and Select All,
// the plain-text items of Tools and Search > Find Next, each doing its work.
TEST_F(WordProcessor, WithNoRecordWindowOpenTheMainBarKeepsTheWordProcessorsItems) {
    mainwin::Form1Form& f = StartProgram(true);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    for (int i = 1; i <= child::UBoundMDI(); ++i)
        if (child::MDI(i))
            if (QWidget* w = gui::View::Instance().WindowOf(*child::MDI(i))) w->close();
    ASSERT_TRUE(SettleUntil([] { return child::ActiveChild() == nullptr; }, 5000));
    ASSERT_NE(Bar(), nullptr);
    for (const char* item : {"mnuFormatBold", "mnuFormatItalic", "mnuFormatUnderline", "mnuRTBFontsize",
                             "mnuFormatFont", "mnuFormatBullets", "mnuFormatLeft", "mnuFormatCenter",
                             "mnuFormatRight", "mnuFormatMargin1", "mnuFormatMargin5", "mnuFormatMargin0",
                             "mnuEditPasteTable", "mnuSelectAll", "mnuToolsPlainText", "mnuToolsNoRichText",
                             "mnuSearchFindNext"})
        EXPECT_NE(MenuAction(Bar(), item), nullptr) << item;

    // Select All takes the whole of the address box the user is in.
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_NE(box, nullptr);
    Click(box, box->rect().center());
    box->lineEdit()->setText("http://example.org/rivers.htm");
    box->lineEdit()->setCursorPosition(3);
    ASSERT_TRUE(Choose("mnuSelectAll"));
    EXPECT_EQ(box->lineEdit()->selectedText(), box->lineEdit()->text());
    // Find Next runs the finder, which tells that it needs a text to search.
    AnswerMsgBox(ui::vbOK, "You must have an open word");
    ASSERT_TRUE(Choose("mnuSearchFindNext"));
    EXPECT_TRUE(SettleUntil([&] { return Shown("You must have an open word"); }, 3000));
    Exit(true);
}

// Words dragged in the record's text: showing the record again while the
// drag runs or has just ended keeps what the box shows, not the stored text.
TEST_F(WordProcessor, ARecordShownDuringADragOfItsTextKeepsTheTextTheBoxShows) {
    child::frmChildForm* c = StartOnText(kRiversRtf);
    ASSERT_NE(c, nullptr);
    QTextEdit* edit = Editor(*c);
    SelectWord(edit, "north");
    ui::DataObject out;
    c->Text1.UserStartDrag(out);
    ASSERT_EQ(out.GetText(), "north");
    // The words land at the end of the text, as the drop puts them there.
    CaretToEnd(edit);
    edit->textCursor().insertText(" and north again");
    ASSERT_TRUE(SettleUntil([&] { return c->Text1.Text().find("north again") != std::string::npos; }, 2000));
    records::ShowFields();
    EXPECT_NE(edit->toPlainText().toStdString().find("north again"), std::string::npos);
    c->Text1.UserCompleteDrag(ui::vbDropEffectCopy);
    records::ShowFields();
    EXPECT_NE(edit->toPlainText().toStdString().find("north again"), std::string::npos)
        << edit->toPlainText().toStdString();
    Exit(true);
}

// A double click on a word adds it to the record's keywords, once; the
// user's clipboard stays. The right button opens the word processor's
// popup, whose Bold acts on the selection.
TEST_F(WordProcessor, ADoubleClickedWordBecomesAKeywordAndTheRightButtonOpensThePopup) {
    child::frmChildForm* c = StartOnText(kRiversRtf);
    ASSERT_NE(c, nullptr);
    QTextEdit* edit = Editor(*c);
    ui::Clipboard().Clear();
    ui::Clipboard().SetText("the user's own");
    ClickInto(edit);
    auto doubleClick = [&](const QString& word, const std::function<bool()>& done) {
        QTextCursor cur(edit->document());
        cur.setPosition(edit->toPlainText().indexOf(word) + 2);
        QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, edit->cursorRect(cur).center());
        SettleUntil(done, 5000);
    };
    doubleClick("north", [&] {
        return ListRows(Form().lstKeys) == std::vector<std::string>{"north"} && edit->textCursor().selectedText().isEmpty();
    });
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 2 AND KeyWord = 'north'"), 1);
    EXPECT_EQ(ListRows(Form().lstKeys), std::vector<std::string>{"north"});
    EXPECT_EQ(edit->textCursor().selectedText().toStdString(), "");
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFText), "the user's own");
    AnswerMsgBox(ui::vbOK, "You already added");
    doubleClick("north", [&] { return Shown("\"north\""); });
    EXPECT_TRUE(Shown("\"north\""));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 2 AND KeyWord = 'north'"), 1);

    SelectWord(edit, "south");
    ChoosePopupItem("mnuRTBBold");
    QTest::mousePress(edit->viewport(), Qt::RightButton, {}, QPoint(4, 4));
    QTest::mouseRelease(edit->viewport(), Qt::RightButton, {}, QPoint(4, 4));
    SettleUntil([&] { return ShowsBold(edit, "south"); }, 5000);
    EXPECT_TRUE(ShowsBold(edit, "south"));
    Exit(true);
}

class SavedPageTools : public WordProcessor {
protected:
    static constexpr const char* kPage =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Birds</title></head>\n"
        "<body><p id=\"p\">Alpha beta gamma.</p>\n<p>The heron stands in the reeds.</p></body></html>\n";
    fs::path PageFile() const { return DataFolder() / "Web" / "2" / "page.htm"; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The user selects `word` in the page.
    void SelectInPage(child::frmChildForm& c, const std::string& word) {
        auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&c.WebBrowser1.engine());
        ASSERT_NE(engine, nullptr);
        bool selected = false;
        engine->page()->runJavaScript(
            QString::fromStdString("window.getSelection().removeAllRanges(); window.find('" + word +
                                   "'); window.getSelection().toString();"),
            [&](const QVariant& v) { selected = v.toString().toStdString() == word; });
        ASSERT_TRUE(SettleUntil([&] { return selected; }, 5000));
    }
    static std::string PageSelection(child::frmChildForm& c) {
        web::DocumentPtr doc = c.WebBrowser1.Document();
        return doc ? doc->selection()->createRange()->text() : std::string("(no document)");
    }
};

TEST_F(SavedPageTools, ASavedPageIsSearchedHighlightedAndUnhighlightedInItsFile) {
    StartProgram(true);
    Exit(true);
    fs::create_directories(PageFile().parent_path());
    std::ofstream(PageFile(), std::ios::binary) << kPage;
    Sql("INSERT INTO Imports (DocNum, Title, WebRoot) VALUES (2, 'Birds', 'page.htm')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    StartProgram(false);
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("heron") != std::string::npos; }, 15000));

    // Find Text on a page opens the page's find bar; it selects the match.
    ASSERT_TRUE(Choose("mnuSearchFindText"));
    ASSERT_TRUE(mainwin::frmFindPage.IsLoaded());
    mainwin::frmFindPage->txtFind.Text("heron");
    mainwin::frmFindPage->cmdFindNext.UserClick();
    EXPECT_TRUE(SettleUntil([&] { return PageSelection(*c) == "heron"; }, 5000));
    EXPECT_EQ(PageSelection(*c), "heron");
    mainwin::frmFindPage->cmdCancel.UserClick();
    SettleStep();

    // Yellow highlight from the page's popup: one span in the file, shown
    // after the reload.
    SelectInPage(*c, "gamma");
    c->RunItem("YellowHighlight");
    const std::string highlighted = Read(PageFile());
    EXPECT_EQ(highlighted, std::string(kPage).replace(std::string(kPage).find("gamma"), 5,
                                                      "<span style=\"background-color: #FFFF00\">gamma</span>"));
    EXPECT_TRUE(gbPageMenuBlocked);
    ASSERT_TRUE(SettleUntil(
        [&] {
            web::DocumentPtr doc = c->WebBrowser1.Document();
            web::ElementPtr body = doc ? doc->body() : nullptr;
            return body && body->innerHTML().find("#FFFF00\">gamma") != std::string::npos &&
                   PageText(c->WebBrowser1).find("gamma") != std::string::npos;
        },
        15000))
        << PageText(c->WebBrowser1) << " at " << c->WebBrowser1.LocationURL();

    // A word that occurs twice is refused, and the file stays.
    SelectInPage(*c, "e");
    AnswerMsgBox(ui::vbOK, "too complex to highlight");
    c->RunItem("BlueHighlight");
    EXPECT_TRUE(Shown("There are duplicate values of"));
    EXPECT_EQ(Read(PageFile()), highlighted);

    // Remove Highlight gives back the file as it was, byte for byte.
    SelectInPage(*c, "gamma");
    c->RunItem("RemoveHighlight");
    EXPECT_EQ(Read(PageFile()), kPage);
    // Each start notes the empty favourites tree in the event log.
    Exit(true);
}

// The key many editors give Redo runs Don't Save Rich Text: it asks first,
// says what it does, and the record's formatting stays, in the window and
// in the stored row, until the user says Yes.
TEST_F(WordProcessor, CtrlYAsksBeforeTheRecordLosesItsFormattingAndKeepsItOnNo) {
    child::frmChildForm* c = StartOnText(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Rivers of the \\b\\fs32 north\\b0\\fs20  and the south\\par}");
    ASSERT_NE(c, nullptr);
    QTextEdit* edit = Editor(*c);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(ShowsBold(edit, "north"));
    const std::string before = Stored("Text1", 2);
    ASSERT_NE(before.find("\\b"), std::string::npos) << before;

    ClickInto(edit);
    AnswerMsgBox(ui::vbNo, "Don't Save Rich Text for this Session");
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(SettleUntil([&] { return Shown("Don't Save Rich Text for this Session"); }, 5000));
    SettleStep();
    EXPECT_TRUE(Shown("cannot be undone")) << "the question says what the command does";
    EXPECT_EQ(Stored("Text1", 2), before) << "No leaves the stored row as it was";
    EXPECT_TRUE(ShowsBold(edit, "north"));
    EXPECT_FALSE(records::gfNoRichText);

    // The choice lasts for the program's run: the next case's run starts
    // without it, as a new start of the program does.
    struct RunEnds {
        ~RunEnds() { records::gfNoRichText = false; }
    } runEnds;
    AnswerMsgBox(ui::vbYes, "Don't Save Rich Text for this Session");
    ClickInto(edit);
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(SettleUntil([&] { return Stored("Text1", 2).find("{\\rtf") == std::string::npos; }, 5000))
        << Stored("Text1", 2);
    EXPECT_NE(Stored("Text1", 2).find("Rivers of the north and the south"), std::string::npos);
    EXPECT_FALSE(ShowsBold(edit, "north"));
    EXPECT_TRUE(records::gfNoRichText);
}

// A size chosen from the toolbar's list is for the text typed next: the
// keys go into the record, not to the toolbar.
TEST_F(WordProcessor, TextTypedAfterASizeFromTheToolbarGoesIntoTheRecord) {
    child::frmChildForm* c = StartOnText(kRiversRtf);
    ASSERT_NE(c, nullptr);
    QTextEdit* edit = Editor(*c);
    ASSERT_NE(edit, nullptr);
    CaretToEnd(edit);
    auto* bar = qobject_cast<QToolBar*>(W(Form().Toolbar1));
    ASSERT_NE(bar, nullptr);
    auto* sizes = qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions()[mainwin::kButtonCount - 1]));
    ASSERT_NE(sizes, nullptr);
    ASSERT_NE(sizes->defaultAction()->menu<QMenu*>(), nullptr);
    // A click on the button's arrow opens the list, and a click on its
    // sixth size chooses it, as the user makes them.
    bool chosen = false;
    std::function<void()> pick = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().size() <= 5) {
            QTimer::singleShot(50, pick);
            return;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[5]).center());
        chosen = true;
    };
    QTimer::singleShot(50, pick);
    QTest::mouseClick(sizes, Qt::LeftButton, {}, QPoint(sizes->width() - 3, sizes->height() / 2));
    ASSERT_TRUE(SettleUntil([&] { return chosen && !QApplication::activePopupWidget(); }, 5000));
    ASSERT_TRUE(SettleUntil([&] { return edit->hasFocus(); }, 5000))
        << "the focus went back to the text, not to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    Type(edit, " wide");
    EXPECT_TRUE(SettleUntil([&] { return edit->toPlainText().contains("south wide"); }, 5000))
        << edit->toPlainText().toStdString();
    QTextCursor cur(edit->document());
    cur.setPosition(edit->toPlainText().indexOf("wide") + 1);
    EXPECT_EQ(cur.charFormat().fontPointSize(), 14) << "the chosen size";
}

}  // namespace
}  // namespace programtest
