// The record header as its user edits it on the desktop, from the program's
// own start: a field left by Tab is stored into its record once (the child's
// caption tells of the save, the records list shows a new title), a record
// switch by the toolbar stores what is pending into the record it was typed
// for, titles stay distinct, the limits count characters, and keywords are
// added from the entry box and deleted, a keyword the record has already
// (in any letter case) refused.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <sqlite3.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QToolBar>
#include <QWidget>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/globals.h"
#include "app/capture_state.h"
#include "app/uistate.h"
#include "db/recstore.h"
#include "mainwin/flags.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "gui/view.h"
#include "header/mouse.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/navigation.h"
#include "mainwin/wp_commands.h"
#include "platform/ui/data_object.h"
#include "platform/ui/menu.h"
#include "platform/vb/strings.h"

namespace programtest {
namespace {

class HeaderFields : public MainWindowStart {
protected:
    // Two text records after the tutorial, the first of them current at
    // the next start, and a log of every change of a header column.
    void Records() {
        StartProgram(true);
        Exit(true);
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north')");
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Lakes', 'Lakes of the south')");
        Sql("UPDATE UserSelections SET LastCurrentRec = 2");
        Raw("CREATE TABLE HeaderWrites (DocNum INTEGER, Col TEXT)");
        for (const char* col : {"Title", "ForumName", "SectionName"})
            Raw(std::string("CREATE TRIGGER Log") + col + " AFTER UPDATE ON Imports WHEN OLD.[" + col +
                "] IS NOT NEW.[" + col + "] BEGIN INSERT INTO HeaderWrites VALUES (NEW.DocNum, '" + col + "'); END");
    }
    // The program started again, past its first seconds (the program's own
    // writes of the start are over).
    mainwin::Form1Form& Start() {
        mainwin::Form1Form& f = StartProgram(false);
        EXPECT_TRUE(SettleUntil([] { return !gfStartup; }, 10000));
        return f;
    }
    // How often a column of a record changed since the log began.
    long Writes(int docNum, const char* col) {
        return Rows("SELECT COUNT(*) FROM HeaderWrites WHERE DocNum = " + std::to_string(docNum) + " AND Col = '" +
                    col + "'");
    }
    std::vector<std::string> StoredKeywords(int docNum) {
        std::vector<std::string> out;
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string(), false, true);
        auto rs = d->OpenRecordset("SELECT KeyWord FROM KeyWords WHERE DocNum = " + std::to_string(docNum) +
                                   " ORDER BY KeyWord");
        for (; !rs->EOF_(); rs->MoveNext()) out.push_back(vb::CStr(rs->Value("KeyWord")));
        d->Close();
        return out;
    }
    // The user clicks into a box, puts the caret at its end (or selects it
    // all, to type over it) and types.
    void TypeInto(const ui::Control& box, const std::string& text, bool replace = false) {
        QWidget* w = W(box);
        ASSERT_NE(w, nullptr);
        Click(w, QPoint(w->width() - 4, w->height() / 2));
        if (replace) QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        else QTest::keyClick(w, Qt::Key_End);
        KeyIn(w, text);
        SettleStep();
    }
    void Key(const ui::Control& box, Qt::Key key) {
        QTest::keyClick(W(box), key);
        SettleStep();
    }
    // A toolbar button as the user clicks it: the button takes no focus.
    void ToolbarClick(mainwin::Form1Form& f, int index) {
        auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
        ASSERT_NE(bar, nullptr);
        QWidget* b = bar->widgetForAction(bar->actions()[index - 1]);
        ASSERT_NE(b, nullptr);
        const std::string was = f.txtRecNum.Text();
        QTest::mouseClick(b, Qt::LeftButton);
        // Every button used here moves to another record.
        EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() != was && !records::gfRecSwitching; }, 10000));
    }
    static std::vector<std::string> KeywordList(mainwin::Form1Form& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.lstKeys.ListCount(); ++i) out.push_back(f.lstKeys.List(i));
        return out;
    }
    static std::string Repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
};

// At the user's pace: a title left with a click into the Notes box shows
// the saving notice in the record window's title for its time, and the user typing on
// in the notes meanwhile does not keep it there: the window's title is the
// record's again once the notice's time is up.
TEST_F(HeaderFields, TheSavingNoticeEndsOnTimeWhileTheUserTypesOn) {
    Records();
    mainwin::Form1Form& f = Start();
    AtUsersPace();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    QWidget* window = gui::View::Instance().WindowOf(*c);
    ASSERT_NE(window, nullptr);
    TypeInto(f.txtTitle, " of the north");
    QWidget* notes = W(f.txtSource);
    ASSERT_NE(notes, nullptr);
    Click(notes, QPoint(notes->width() - 4, notes->height() / 2));
    ASSERT_TRUE(SettleUntil([&] { return window->windowTitle() == "Saving Record #2"; }, 2000))
        << window->windowTitle().toStdString();
    QElapsedTimer since;
    since.start();
    std::vector<std::string> seen;
    // Typing on in the notes, a key every tenth of a second.
    for (char ch : std::string("notes typed while the notice shows")) {
        QTest::keyClick(notes, ch);
        Settle(100);
        if (since.elapsed() > 2000) seen.push_back(window->windowTitle().toStdString());
    }
    ASSERT_GT(since.elapsed(), 2500);
    for (const std::string& t : seen) EXPECT_EQ(t, "Rivers of the north") << "the notice outlasted its time";
    EXPECT_EQ(f.txtSource.Text(), "notes typed while the notice shows");

    // Back in the title, typing on: the notes just left give their notice
    // its time, and the title shows as it is typed once it is up.
    QWidget* title = W(f.txtTitle);
    Click(title, QPoint(title->width() - 4, title->height() / 2));
    QTest::keyClick(title, Qt::Key_End);
    since.restart();
    seen.clear();
    std::string typed = "Rivers of the north";
    for (char ch : std::string(" and the far south")) {
        QTest::keyClick(title, ch);
        typed += ch;
        Settle(100);
        if (since.elapsed() > 2000) seen.push_back(window->windowTitle().toStdString() + " | " + typed);
    }
    for (const std::string& t : seen) {
        const std::string shown = t.substr(0, t.find(" | ")), now = t.substr(t.find(" | ") + 3);
        EXPECT_EQ(shown, now) << "the window's title while the title is typed";
    }
}

TEST_F(HeaderFields, ATitleLeftByTabIsStoredOnceWithTheSavingCaptionAndTheListShowsIt) {
    Records();
    mainwin::Form1Form& f = Start();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    std::vector<std::string> captions;
    QWidget* window = gui::View::Instance().WindowOf(*c);
    ASSERT_NE(window, nullptr);
    QObject::connect(window, &QWidget::windowTitleChanged,
                     [&captions](const QString& t) { captions.push_back(t.toStdString()); });

    TypeInto(f.txtTitle, " of the north");
    EXPECT_TRUE(gfRecChanged);
    EXPECT_EQ(Stored("Title", 2), "Rivers");  // typing alone stores nothing
    Key(f.txtTitle, Qt::Key_Tab);
    EXPECT_TRUE(SettleUntil([&] { return !gfRecChanged && Stored("Title", 2) == "Rivers of the north"; }, 5000));
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Saving Record #2"), captions.end());
    EXPECT_EQ(Stored("Title", 2), "Rivers of the north");
    EXPECT_EQ(Writes(2, "Title"), 1);
    EXPECT_FALSE(gfRecChanged);
    Click(f.cmdAllRecs);
    const auto rows = ListRows(f.lstAllRecs);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Rivers of the north"), rows.end());

    // The next record and the exit find nothing more to store.
    ToolbarClick(f, 3);
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    Exit(true);
    EXPECT_EQ(Writes(2, "Title"), 1);
    EXPECT_EQ(Writes(3, "Title"), 0);
}

TEST_F(HeaderFields, NotesTypedAndLeftByTheToolbarsNextLandInTheRecordTheyWereTypedFor) {
    Records();
    mainwin::Form1Form& f = Start();
    TypeInto(f.txtSource, "river notes");
    ToolbarClick(f, 3);  // the caret stays in the Notes box
    ASSERT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_EQ(Stored("ForumName", 2), "river notes");
    // Leaving the box now, on record 3, writes nothing into record 3.
    Click(f.txtTitle);
    // The Notes box's leaving has run once the title box holds the focus.
    EXPECT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &f.txtTitle; }, 5000));
    EXPECT_EQ(Writes(3, "ForumName"), 0);
    EXPECT_EQ(Writes(2, "ForumName"), 1);
    EXPECT_NE(Stored("ForumName", 3), "river notes");
    Exit(true);
}

// Notes typed in the program's first seconds, while its own start-up writes
// are still passed over, and left by the toolbar's Next: they are the user's
// and land in their record.
TEST_F(HeaderFields, NotesTypedRightAfterTheStartAndLeftByNextAreKept) {
    Records();
    ASSERT_TRUE(::Main());
    mainwin::Form1Form& f = Form();
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    ASSERT_TRUE(gfStartup);
    QWidget* notes = W(f.txtSource);
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return notes->isVisible(); }, 3000));
    QTest::mouseClick(notes, Qt::LeftButton, {}, QPoint(notes->width() - 4, notes->height() / 2));
    QTest::keyClick(notes, Qt::Key_End);
    KeyIn(notes, "early notes");
    ASSERT_EQ(f.txtSource.Text(), "early notes");
    ASSERT_TRUE(gfStartup);  // still the first seconds
    ToolbarClick(f, 3);
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_EQ(Stored("ForumName", 2), "early notes");
    Exit(true);
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    mainwin::Form1Form& g = Start();
    ASSERT_EQ(g.txtRecNum.Text(), "2");
    EXPECT_EQ(g.txtSource.Text(), "early notes");
    EXPECT_EQ(Stored("ForumName", 3), "(null)");
    Exit(true);
}

TEST_F(HeaderFields, ATitleTakenByAnotherRecordIsMadeDistinctOnce) {
    Records();
    Sql("UPDATE UserSelections SET LastCurrentRec = 3");
    mainwin::Form1Form& f = Start();
    ASSERT_EQ(f.txtRecNum.Text(), "3");
    TypeInto(f.txtTitle, "Rivers", true);
    Key(f.txtTitle, Qt::Key_Tab);
    // The record titled now takes the mark; record 2 keeps the title it had.
    EXPECT_TRUE(SettleUntil([&] { return !gfRecChanged && Stored("Title", 3) == "Rivers  #3"; }, 5000));
    EXPECT_EQ(f.txtTitle.Text(), "Rivers  #3");
    EXPECT_EQ(Stored("Title", 2), "Rivers");
    // Leaving the title again, edited back to the same text, marks nothing
    // twice.
    TypeInto(f.txtTitle, "x");
    Key(f.txtTitle, Qt::Key_Backspace);
    Key(f.txtTitle, Qt::Key_Tab);
    EXPECT_TRUE(SettleUntil([&] { return !gfRecChanged; }, 5000));
    EXPECT_EQ(Stored("Title", 3), "Rivers  #3");
    EXPECT_EQ(Stored("Title", 2), "Rivers");
    Exit(true);
}

TEST_F(HeaderFields, LimitsCountCharactersOfAnyScript) {
    Records();
    mainwin::Form1Form& f = Start();
    AnswerMsgBox(ui::vbOK, "Notes field can only hold");
    TypeInto(f.txtSource, Repeat("\xC3\xA9", 256), true);  // 256 times "é"
    EXPECT_EQ(vb::Len(f.txtSource.Text()), 255);
    int tooLong = 0;
    for (const auto& b : Boxes())
        if (b.title == "         Notes Are Too Long") {
            ++tooLong;
            EXPECT_NE(b.prompt.find("Tricks > eNotra Favorites Tips. "), std::string::npos);
        }
    EXPECT_EQ(tooLong, 1);
    TypeInto(f.txtTitle, Repeat("\xC3\xBC", 250), true);  // 250 times "ü"
    EXPECT_EQ(vb::Len(f.txtTitle.Text()), 245) << "the box takes no more than a title keeps";
    Key(f.txtTitle, Qt::Key_Tab);
    EXPECT_TRUE(SettleUntil([&] { return !gfRecChanged && vb::Len(Stored("Title", 2)) == 245; }, 5000));
    const std::string title = Stored("Title", 2);
    EXPECT_EQ(vb::Len(title), 245);
    EXPECT_EQ(title, Repeat("\xC3\xBC", 245));
    const std::string notes = Stored("ForumName", 2);
    EXPECT_EQ(notes, Repeat("\xC3\xA9", 255));
    // The older combined column: 245 characters of the notes, U+0000, the date.
    const std::string combined = Stored("FileName", 2);
    ASSERT_GE(combined.size(), 490u + 1);
    EXPECT_EQ(combined.substr(0, 490), Repeat("\xC3\xA9", 245));
    EXPECT_EQ(combined[490], '\0');
    EXPECT_EQ(combined.substr(491), f.txtDate.Text());
    Exit(true);
}

TEST_F(HeaderFields, KeywordsAreAddedFromTheEntryBoxDeletedAndRefusedTwiceInAnyLetterCase) {
    Records();
    mainwin::Form1Form& f = Start();
    const std::string ete = "\xC3\xA9t\xC3\xA9", ETE = "\xC3\x89T\xC3\x89";  // "été", "ÉTÉ"
    for (const std::string& k : {std::string("Tides"), ete}) {
        TypeInto(f.txtAddKey, k, true);
        Key(f.txtAddKey, Qt::Key_Return);
    }
    EXPECT_EQ(KeywordList(f), (std::vector<std::string>{"Tides", ete}));
    // The box keeps the keyword just added, all of it selected.
    EXPECT_EQ(f.txtAddKey.Text(), ete);
    EXPECT_EQ(f.txtAddKey.SelLength(), 3);

    struct Refused {
        std::string typed, box;
    };
    const Refused refused[] = {{"tides", "You already used \r  \"tides\"\r as a keyword."},
                               {ETE, "You already used \r  \"" + ETE + "\"\r as a keyword."},
                               // Counted before the trim: 254 letters and two blanks.
                               {" " + Repeat("\xC3\x84", 254) + " ", "This keyword is too long."}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.typed);
        const std::size_t before = Boxes().size();
        AnswerMsgBox(ui::vbOK, r.box.substr(0, 12));
        TypeInto(f.txtAddKey, r.typed, true);
        Key(f.txtAddKey, Qt::Key_Return);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_NE(Boxes().back().prompt.find(r.box), std::string::npos) << Boxes().back().prompt;
        EXPECT_EQ(f.txtAddKey.Text(), r.typed);  // the text stays for mending
    }
    EXPECT_EQ(KeywordList(f), (std::vector<std::string>{"Tides", ete}));
    // Exactly 255 letters are a keyword.
    TypeInto(f.txtAddKey, Repeat("\xC3\x84", 255), true);
    Click(f.cmdAddKey);
    EXPECT_EQ(f.lstKeys.ListCount(), 3);

    // Delete: the keyword chosen in the list goes, and waits in the entry
    // box to be added again.
    auto* list = qobject_cast<QListWidget*>(W(f.lstKeys));
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems("Tides", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    Click(list->viewport(), list->visualItemRect(items.front()).center());
    // While a page is being saved the keyword stays.
    gfSaveWebPage = true;
    Click(f.cmdDelKey);
    gfSaveWebPage = false;
    EXPECT_EQ(KeywordList(f).size(), 3u);
    Click(f.cmdDelKey);
    EXPECT_EQ(KeywordList(f).size(), 2u);
    EXPECT_EQ(f.txtAddKey.Text(), "Tides");
    Exit(true);
    EXPECT_EQ(StoredKeywords(2), (std::vector<std::string>{Repeat("\xC3\x84", 255), ete}));
}

// The program sends the focus to its status light now and then (a click on
// the light, a capture's end, the picture viewer closing) and looks again a
// moment later. A user who clicked into the keyword box in that moment goes
// on typing there: the look again leaves the box the focus.
TEST_F(HeaderFields, AKeywordTypedWhileTheFocusIsDueBackAtTheStatusLightIsKept) {
    Records();
    mainwin::Form1Form& f = Start();
    ui::Timer& focusReturn = mainwin::Form1a->Timer39;
    ASSERT_TRUE(SettleUntil([&] { return !focusReturn.Enabled(); }, 5000));
    QWidget* light = W(f.Picture1);
    ASSERT_NE(light, nullptr);
    Click(light, light->rect().center());
    ASSERT_TRUE(SettleUntil([&] { return focusReturn.Enabled(); }, 3000)) << "the light took no focus";
    QWidget* box = W(f.txtAddKey);
    ASSERT_NE(box, nullptr);
    Click(box, box->rect().center());
    Type(box, "estu");
    ASSERT_TRUE(focusReturn.Enabled()) << "the look again came before the typing: the machine is too slow for this case";
    ASSERT_TRUE(SettleUntil([&] { return !focusReturn.Enabled(); }, 5000));
    // The user's keys go where the focus is.
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_EQ(typedInto, box) << (typedInto ? typedInto->objectName().toStdString() : std::string("no widget"));
    Type(typedInto, "ary");
    QTest::keyClick(typedInto, Qt::Key_Return);
    EXPECT_TRUE(SettleUntil([&] { return KeywordList(f) == std::vector<std::string>{"estuary"}; }, 5000))
        << ::testing::PrintToString(KeywordList(f));
    Exit(true);
    EXPECT_EQ(StoredKeywords(2), std::vector<std::string>{"estuary"});
}

TEST_F(HeaderFields, AWordSelectedInATextRecordBecomesAKeyword) {
    Records();
    mainwin::Form1Form& f = Start();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    // "Rivers of the north": the user selects "north" and chooses the item
    // of the text's popup menu (run as the popup runs its items).
    c->Text1.SelStart(14);
    c->Text1.SelLength(5);
    // While a page is being saved the selection gives no keyword.
    gfSaveWebPage = true;
    c->RunItem("AddtoKeywords");
    gfSaveWebPage = false;
    EXPECT_TRUE(KeywordList(f).empty());
    c->RunItem("AddtoKeywords");
    SettleUntil([&] { return !KeywordList(f).empty(); }, 5000);
    EXPECT_EQ(KeywordList(f), (std::vector<std::string>{"north"}));
    Exit(true);
    EXPECT_EQ(StoredKeywords(2), (std::vector<std::string>{"north"}));
}

// Escape puts the stored notes back over an edit, and with them the record
// as stored: nothing is left to save, so leaving the box neither writes nor
// tells of a save; the title names the record's window as it is typed.
TEST_F(HeaderFields, EscapeRestoresTheStoredNotesAndTheTitleNamesTheWindowAsTyped) {
    Records();
    Sql("UPDATE Imports SET ForumName = 'river notes' WHERE DocNum = 2");
    mainwin::Form1Form& f = Start();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    QWidget* window = gui::View::Instance().WindowOf(*c);
    ASSERT_NE(window, nullptr);
    auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
    ASSERT_NE(bar, nullptr);
    QAction* save = bar->actions()[16];
    const long notesWritten = Writes(2, "ForumName");
    TypeInto(f.txtSource, " changed");
    ASSERT_EQ(f.txtSource.Text(), "river notes changed");
    EXPECT_TRUE(save->isEnabled()) << "an edit shows nothing to save";
    // The caret moved back into the words before Escape stays there.
    auto* notes = qobject_cast<QLineEdit*>(W(f.txtSource));
    ASSERT_NE(notes, nullptr);
    notes->setCursorPosition(5);
    Key(f.txtSource, Qt::Key_Escape);
    EXPECT_EQ(f.txtSource.Text(), "river notes");
    EXPECT_EQ(notes->cursorPosition(), 5);
    EXPECT_FALSE(save->isEnabled()) << "the record as stored still shows something to save";
    TypeInto(f.txtTitle, " north");
    EXPECT_EQ(window->windowTitle().toStdString(), "Rivers north");
    Exit(true);
    EXPECT_EQ(Writes(2, "ForumName"), notesWritten);
    EXPECT_EQ(Stored("ForumName", 2), "river notes");
    EXPECT_EQ(Stored("Title", 2), "Rivers north");
}

// Escape in the title box after the notes were edited and left (stored
// then): the title as stored comes back and is not written again, the
// notes keep their edit.
TEST_F(HeaderFields, EscapeInTheTitleBoxTakesBackOnlyTheTitle) {
    Records();
    Sql("UPDATE Imports SET ForumName = 'river notes' WHERE DocNum = 2");
    mainwin::Form1Form& f = Start();
    auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
    ASSERT_NE(bar, nullptr);
    QAction* save = bar->actions()[16];
    TypeInto(f.txtSource, " kept");
    TypeInto(f.txtTitle, " north");
    ASSERT_EQ(f.txtTitle.Text(), "Rivers north");
    EXPECT_TRUE(save->isEnabled());
    Key(f.txtTitle, Qt::Key_Escape);
    EXPECT_EQ(f.txtTitle.Text(), "Rivers");
    EXPECT_FALSE(save->isEnabled());
    TypeInto(f.txtURL, "");
    Exit(true);
    EXPECT_EQ(Writes(2, "Title"), 0);
    EXPECT_EQ(Stored("Title", 2), "Rivers");
    EXPECT_EQ(Stored("ForumName", 2), "river notes kept");
}

// Maximize Workspace (F11) while the user is in the title box: the header
// goes, and the keys typed next reach the record's window, not a box the
// user no longer sees.
TEST_F(HeaderFields, MaximizeWorkspaceHandsTheKeyboardToTheRecordsWindow) {
    Records();
    mainwin::Form1Form& f = Start();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    QWidget* title = W(f.txtTitle);
    ASSERT_NE(title, nullptr);
    Click(title, QPoint(title->width() - 4, title->height() / 2));
    ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &f.txtTitle; }, 5000));
    QAction* item = MenuBarItem("mnuToolsMaxWorkspace");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(SettleUntil([&] { return !f.HeaderShown(); }, 3000));
    QWidget* window = gui::View::Instance().WindowOf(*c);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SettleUntil(
        [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == window || window->isAncestorOf(focus));
        },
        3000))
        << "the keyboard is with "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nobody");
    Exit(true);
}

// Leaving a record whose title is blank names it by its number without
// counting as an edit of the user's; the tutorial record gets its own title
// back; while a capture is making a record the check leaves the title be.
TEST_F(HeaderFields, ABlankTitleIsRepairedWhenTheRecordIsLeft) {
    Records();
    Sql("UPDATE Imports SET Title = '   ' WHERE DocNum = 2");
    Sql("UPDATE Imports SET Title = '' WHERE DocNum = 1");
    mainwin::Form1Form& f = Start();
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    ToolbarClick(f, 3);  // Next
    ASSERT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_EQ(Stored("Title", 2), "Record #2");
    EXPECT_FALSE(gfRecChanged);
    ToolbarClick(f, 1);  // First: the tutorial, its title box empty
    ASSERT_EQ(f.txtRecNum.Text(), "1");
    ToolbarClick(f, 3);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    EXPECT_EQ(Stored("Title", 1), "eNotra Scrivlet Tutorial");

    // A capture under way: the title box as it stands, quotes and all.
    f.txtTitle.Text("  \"Tides\"  ");
    gfAddSelection = true;
    mainwin::CheckTitle();
    gfAddSelection = false;
    EXPECT_EQ(f.txtTitle.Text(), "  \"Tides\"  ");
    EXPECT_EQ(Stored("Title", 2), "Record #2");
    mainwin::CheckTitle();
    EXPECT_EQ(f.txtTitle.Text(), "'Tides'");
    Exit(true);
}

// A new record's title, notes and keyword, the caret still in the entry box
// at the close: the next start shows all three.
TEST_F(HeaderFields, ANewRecordsHeaderIsThereAtTheNextStart) {
    StartProgram(true);
    Exit(true);
    Sql("UPDATE Imports SET ForumName = NULL WHERE DocNum = 1");
    mainwin::Form1Form& f = Start();
    // Record 1's notes are never empty.
    EXPECT_EQ(Stored("ForumName", 1), " ");
    ToolbarClick(f, 5);
    const std::string n = f.txtRecNum.Text();
    ASSERT_NE(n, "1");
    // The new window shows the text windows' picture, not the toolkit's.
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    QWidget* window = gui::View::Instance().WindowOf(*c);
    ASSERT_NE(window, nullptr);
    const QImage shown = window->windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage textPicture = QIcon(QString::fromStdString(gsAppPath + "/child2.ico"))
                                   .pixmap(16, 16)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(textPicture.isNull());
    EXPECT_EQ(shown, textPicture);
    TypeInto(f.txtTitle, "Harbour log", true);
    TypeInto(f.txtSource, "tide tables", true);
    TypeInto(f.txtAddKey, "Tides", true);
    Key(f.txtAddKey, Qt::Key_Return);
    TypeInto(f.txtSource, ", spring");
    Exit(true);

    mainwin::Form1Form& g = Start();
    EXPECT_EQ(g.txtRecNum.Text(), n);
    EXPECT_EQ(g.txtTitle.Text(), "Harbour log");
    EXPECT_EQ(g.txtSource.Text(), "tide tables, spring");
    EXPECT_EQ(KeywordList(g), (std::vector<std::string>{"Tides"}));
    Exit(true);
}

// What the desktop's drag session saw of a drag, and where it dropped it.
struct DragSeen {
    int runs = 0;
    Qt::DropActions allowed;
    QString text;
};

// The user's pointer path of a drag: the offscreen desktop has no drag
// session of its own (its drags end at once), so this one carries the drag
// to `target` at `at` as the desktop's would, or lets it go nowhere.
class PointerDragTo {
public:
    PointerDragTo(QWidget* target, QPoint at, DragSeen& seen) {
        gui::View::Instance().SetDragSession([target, at, &seen](QDrag& drag, Qt::DropActions allowed) {
            ++seen.runs;
            seen.allowed = allowed;
            seen.text = drag.mimeData()->text();
            return target ? DropOn(target, at, drag.mimeData(), allowed) : Qt::IgnoreAction;
        });
    }
    ~PointerDragTo() { gui::View::Instance().SetDragSession(nullptr); }
};

// A point on the character at `pos` of a one-line box (left of its middle).
QPoint OnCharacter(QLineEdit* w, int pos) {
    for (int x = 0; x < w->width(); ++x)
        if (w->cursorPositionAt(QPoint(x, w->height() / 2)) > pos) return QPoint(x - 1, w->height() / 2);
    return QPoint(w->width() - 2, w->height() / 2);
}

QLineEdit* LineOf(const ui::Control& c) { return qobject_cast<QLineEdit*>(gui::View::Instance().WidgetOf(c)); }

class HeaderDrag : public HeaderFields {
protected:
    // The user presses at `from` in the box, moves the pointer down out of
    // the box and lets go.
    void PressMoveRelease(QLineEdit* w, QPoint from, QPoint to) {
        QTest::mouseMove(w, from);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(w, from + (to - from) * i / 4);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        SettleStep();
    }
    // The user selects "Riv" of the title "Rivers" and drags it to `at` over
    // `target` (nowhere when null).
    void DragRiv(QLineEdit* title, QWidget* target, QPoint at, DragSeen& seen) {
        title->setSelection(0, 3);
        SettleStep();
        PointerDragTo to(target, at, seen);
        PressMoveRelease(title, OnCharacter(title, 1), OnCharacter(title, 1) + QPoint(0, 40));
    }
};

// Press-and-move selects as in any text box; only a press on the selection
// drags it, and the drag carries a copy of the selected text.
TEST_F(HeaderDrag, MovingThePressedMouseSelectsAndOnlyASelectionIsDragged) {
    Records();
    mainwin::Form1Form& f = Start();
    QLineEdit* title = LineOf(f.txtTitle);
    QLineEdit* notes = LineOf(f.txtSource);
    ASSERT_TRUE(title && notes);
    ASSERT_EQ(title->text(), "Rivers");
    Click(title, OnCharacter(title, 5));
    DragSeen seen;
    {
        PointerDragTo nowhere(nullptr, QPoint(), seen);
        PressMoveRelease(title, OnCharacter(title, 0), OnCharacter(title, 3));
    }
    EXPECT_EQ(seen.runs, 0);
    EXPECT_EQ(title->selectedText(), "Riv");
    EXPECT_EQ(f.txtTitle.SelText(), "Riv");

    // From a press on "Riv" the text goes with the pointer, as a copy only.
    {
        PointerDragTo onNotes(notes, QPoint(8, notes->height() / 2), seen);
        PressMoveRelease(title, OnCharacter(title, 1), OnCharacter(title, 1) + QPoint(0, 40));
    }
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.allowed, Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(seen.text, "Riv");
    EXPECT_EQ(title->text(), "Rivers");
    EXPECT_EQ(notes->text(), "Riv");

    // A press on the selection that does not move is a click: the caret goes
    // there and nothing is dragged.
    title->setSelection(0, 3);
    SettleStep();
    ASSERT_EQ(f.txtTitle.SelLength(), 3);
    {
        PointerDragTo nowhere(nullptr, QPoint(), seen);
        PressMoveRelease(title, OnCharacter(title, 2), OnCharacter(title, 2));
    }
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(f.txtTitle.SelLength(), 0);
    EXPECT_EQ(f.txtTitle.SelStart(), 2);
    Exit(true);
}

// Text dropped into a box goes in at the drop point as typed; the end of a
// drag from a header box stores the Source and Notes at once while an edit
// is pending, and nothing while none is.
TEST_F(HeaderDrag, ADropGoesInWhereItIsDroppedAndTheDragsEndStoresThePendingNotes) {
    Records();
    Sql("UPDATE Imports SET ForumName = 'north notes', SectionName = 'http://example.org/rivers' WHERE DocNum = 2");
    mainwin::Form1Form& f = Start();
    QLineEdit* title = LineOf(f.txtTitle);
    QLineEdit* notes = LineOf(f.txtSource);
    ASSERT_TRUE(title && notes);
    Click(title, OnCharacter(title, 5));

    // No edit pending: a drag that is let go nowhere stores nothing.
    auto writes = [this] { return Writes(2, "ForumName") + Writes(2, "SectionName") + Writes(2, "Title"); };
    const long before = writes();
    DragSeen seen;
    DragRiv(title, nullptr, QPoint(), seen);
    ASSERT_EQ(seen.runs, 1);
    EXPECT_FALSE(gfRecChanged);
    EXPECT_EQ(writes(), before);

    // Onto the Notes box between "north" and " notes": the notes show it
    // there and are in the record as soon as the drag ends, the title as it
    // was.
    DragRiv(title, notes, OnCharacter(notes, 5), seen);
    EXPECT_EQ(notes->text(), "northRiv notes");
    EXPECT_EQ(title->text(), "Rivers");
    EXPECT_EQ(Stored("ForumName", 2), "northRiv notes");
    EXPECT_EQ(Stored("FileName", 2).substr(0, 15), std::string("northRiv notes") + '\0');
    EXPECT_EQ(Stored("SectionName", 2), "http://example.org/rivers");
    EXPECT_EQ(Stored("Title", 2), "Rivers");

    // Within the Title box, onto its own end: a copy goes there and the
    // dragged text stays; leaving the box stores the title.
    DragRiv(title, title, QPoint(title->width() - 4, title->height() / 2), seen);
    EXPECT_EQ(title->text(), "RiversRiv");
    Key(f.txtTitle, Qt::Key_Tab);
    EXPECT_TRUE(SettleUntil([&] { return !gfRecChanged && Stored("Title", 2) == "RiversRiv"; }, 5000));
    Exit(true);
}

// Which drags the Title box refuses (a selection begun left of the press by
// more than two characters), and the boxes that take no drop.
TEST_F(HeaderDrag, TheTitleRefusesADragBegunLeftOfThePressAndTheLockedBoxesTakeNoDrop) {
    Records();
    mainwin::Form1Form& f = Start();
    f.txtTitle.Text("Rivers of the north");
    struct Case {
        int selStart;
        bool drags;
    } const cases[] = {{8, true}, {7, false}, {12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selStart);
        mainwin::giSelStart = 10;
        f.txtTitle.SelStart(c.selStart);
        f.txtTitle.SelLength(3);
        ui::DataObject data;
        const int allowed = f.txtTitle.UserStartDrag(data);
        EXPECT_EQ(allowed, c.drags ? ui::vbDropEffectCopy : ui::vbDropEffectNone);
        EXPECT_EQ(data.GetFormat(ui::vbCFText), c.drags);
        if (c.drags) EXPECT_EQ(data.GetText(), vb::Mid(f.txtTitle.Text(), c.selStart + 1, 3));
    }
    for (const ui::TextBox* b : {&f.txtDate, &f.txtRecNum, &f.txtSize}) EXPECT_FALSE(W(*b)->acceptDrops()) << b->Name();
    for (const ui::TextBox* b : {&f.txtTitle, &f.txtURL, &f.txtSource}) EXPECT_TRUE(W(*b)->acceptDrops()) << b->Name();
    Exit(true);
}

// Text dropped on the keyword entry box becomes a keyword of the record,
// from a header box or another program, its lines joined by a blank; a
// dropped file is refused.
TEST_F(HeaderDrag, TextDroppedOnTheEntryBoxBecomesAKeywordAndAFileIsRefused) {
    Records();
    mainwin::Form1Form& f = Start();
    QLineEdit* title = LineOf(f.txtTitle);
    QWidget* entry = W(f.txtAddKey);
    ASSERT_TRUE(title && entry);
    Click(title, OnCharacter(title, 5));
    DragSeen seen;
    DragRiv(title, entry, QPoint(8, entry->height() / 2), seen);
    ASSERT_EQ(seen.runs, 1);
    EXPECT_EQ(KeywordList(f), std::vector<std::string>{"Riv"});

    QMimeData lines;
    lines.setText("tide\r\ntables");
    EXPECT_EQ(DropOn(entry, QPoint(8, entry->height() / 2), &lines, Qt::CopyAction), Qt::CopyAction);
    SettleUntil([&] { return KeywordList(f).size() == 2; }, 5000);
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/tmp/tide-tables.txt")});
    EXPECT_EQ(DropOn(entry, QPoint(8, entry->height() / 2), &file, Qt::CopyAction), Qt::IgnoreAction);
    SettleStep();
    EXPECT_EQ(KeywordList(f), (std::vector<std::string>{"Riv", "tide tables"}));
    Exit(true);
    EXPECT_EQ(StoredKeywords(2), (std::vector<std::string>{"Riv", "tide tables"}));
}

// The entry box's four words: with the box holding exactly one of them, each
// release of Shift flips its switch, which the status bar shows; nothing is
// added as a keyword.
TEST_F(HeaderFields, ShiftReleasedOnASwitchWordFlipsItAndTheStatusBarSaysSo) {
    Records();
    mainwin::Form1Form& f = Start();
    QWidget* entry = W(f.txtAddKey);
    auto panel = [&f] { return f.StatusBar1.Panels(vb::Variant(1)).Text(); };
    const bool goog = gbSkipGoog, facebook = gbAllowFacebook, pagead = gbSkipPagead;

    TypeInto(f.txtAddKey, "goog", true);
    QTest::keyClick(entry, Qt::Key_Shift);
    SettleStep();
    EXPECT_EQ(gbSkipGoog, !goog);
    EXPECT_EQ(panel(), std::string("gbSkipGoog = ") + (!goog ? "True" : "False"));
    // Typed in capitals with Shift held: the release after the last letter.
    TypeInto(f.txtAddKey, "", true);
    QTest::keyPress(entry, Qt::Key_Shift);
    for (const char* k : {"G", "O", "O", "G"}) {
        const auto key = static_cast<Qt::Key>(k[0]);  // Qt's letter keys are their capitals
        QTest::simulateEvent(entry, true, key, Qt::ShiftModifier, k, false);
        QTest::simulateEvent(entry, false, key, Qt::ShiftModifier, k, false);
    }
    EXPECT_EQ(gbSkipGoog, !goog);  // not before the release
    QTest::keyRelease(entry, Qt::Key_Shift);
    SettleStep();
    EXPECT_EQ(f.txtAddKey.Text(), "GOOG");
    EXPECT_EQ(gbSkipGoog, goog);
    EXPECT_EQ(panel(), std::string("gbSkipGoog = ") + (goog ? "True" : "False"));

    // A blank after the word: nothing flips.
    TypeInto(f.txtAddKey, "goog ", true);
    QTest::keyClick(entry, Qt::Key_Shift);
    SettleStep();
    EXPECT_EQ(gbSkipGoog, goog);

    TypeInto(f.txtAddKey, "AllowFacebook", true);
    QTest::keyClick(entry, Qt::Key_Shift);
    SettleStep();
    EXPECT_EQ(gbAllowFacebook, !facebook);
    QTest::keyClick(entry, Qt::Key_Shift);
    SettleStep();
    EXPECT_EQ(gbAllowFacebook, facebook);
    EXPECT_EQ(panel(), std::string("gbAllowFacebook = ") + (facebook ? "True" : "False"));
    EXPECT_EQ(gbSkipGoog, goog);
    EXPECT_EQ(gbSkipPagead, pagead);
    EXPECT_EQ(f.lstKeys.ListCount(), 0);
    Exit(true);
    EXPECT_TRUE(StoredKeywords(2).empty());
}

// A move makes its record current before it fills the header. A box edited
// for record 2 and left in that moment (the current row already record 3)
// writes nothing into record 3: the edit is record 2's, and record 2 has
// it once it is stored.
TEST_F(HeaderFields, ABoxLeftWhileAMoveHasMadeAnotherRecordCurrentWritesNothingThere) {
    Records();
    mainwin::Form1Form& f = Start();
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    struct Case {
        ui::TextBox& box;
        const char* column;
    };
    for (const Case& c : {Case{f.txtSource, "ForumName"}, Case{f.txtURL, "SectionName"}}) {
        SCOPED_TRACE(c.column);
        TypeInto(c.box, " typed for two");
        ASSERT_TRUE(gfRecChanged);
        records::Rst()->FindFirst("[DocNum] = ?", {vb::Variant(std::int32_t{3})});
        Key(c.box, Qt::Key_Tab);
        ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() != &c.box; }, 5000)) << "the box was left";
        EXPECT_EQ(Writes(3, c.column), 0);
        records::Rst()->FindFirst("[DocNum] = ?", {vb::Variant(std::int32_t{2})});
        if (gfRecChanged) records::SaveChanges();
        EXPECT_NE(Stored(c.column, 2).find(" typed for two"), std::string::npos);
        EXPECT_EQ(Writes(3, c.column), 0);
    }
    Exit(true);
}

// What a click on the Source box opens: an address from its first character
// on, of the web's own kinds; nothing else the box may hold.
TEST(SourceLink, OnlyAWebAddressAtTheStartOpens) {
    struct Case {
        const char* text;
        const char* opens;
    };
    const Case cases[] = {
        {"http://example.org/tides.htm", "http://example.org/tides.htm"},
        {"  HTTPS://example.org/a?b=c  ", "HTTPS://example.org/a?b=c"},
        {"ftp://files.example.org/pub/", "ftp://files.example.org/pub/"},
        {"feed://example.org/rss", "http://example.org/rss"},
        {"feed:https://example.org/rss", "https://example.org/rss"},
        {"see http://example.org", ""},
        {"javascript:alert(1)//http://x", ""},
        {"file:///etc/passwd?http", ""},
        {"data:text/html,<b>http</b>", ""},
        {"http://", ""},
        {"http://exa mple.org", ""},
        {"/home/user/notes.txt", ""},
        {"feed", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(header::SourceLinkAddress(c.text), c.opens) << c.text;
}

}  // namespace
}  // namespace programtest
