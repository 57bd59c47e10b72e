// The record header as its user edits it on the desktop, from the program's
// own start: a field left by Tab is stored into its record once (the child's
// caption tells of the save, the records list shows a new title), a record
// switch by the toolbar stores what is pending into the record it was typed
// for, titles stay distinct, the limits count characters, and keywords are
// added from the entry box and deleted, a keyword the record has already
// (in any letter case) refused.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QWidget>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/globals.h"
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
    // A statement straight on the closed file (our database layer keeps to
    // the statements the program itself uses).
    void Raw(const std::string& sql) {
        sqlite3* d = nullptr;
        ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &d), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(d, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(d);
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
        Settle(200);
    }
    void Key(const ui::Control& box, Qt::Key key) {
        QTest::keyClick(W(box), key);
        Settle(300);
    }
    // A toolbar button as the user clicks it: the button takes no focus.
    void ToolbarClick(mainwin::Form1Form& f, int index) {
        auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
        ASSERT_NE(bar, nullptr);
        QWidget* b = bar->widgetForAction(bar->actions()[index - 1]);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        Settle(1500);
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
    Settle(1500);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "   Saving Record #2"), captions.end());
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
    Settle(1500);
    EXPECT_EQ(Writes(3, "ForumName"), 0);
    EXPECT_EQ(Writes(2, "ForumName"), 1);
    EXPECT_NE(Stored("ForumName", 3), "river notes");
    Exit(true);
}

TEST_F(HeaderFields, ATitleTakenByAnotherRecordIsMadeDistinctOnce) {
    Records();
    Sql("UPDATE UserSelections SET LastCurrentRec = 3");
    mainwin::Form1Form& f = Start();
    ASSERT_EQ(f.txtRecNum.Text(), "3");
    TypeInto(f.txtTitle, "Rivers", true);
    Key(f.txtTitle, Qt::Key_Tab);
    Settle(1500);
    EXPECT_EQ(Stored("Title", 3), "Rivers");
    EXPECT_EQ(Stored("Title", 2), "Rivers  #2");
    // Leaving the title again, edited back to the same text, marks nothing
    // twice.
    TypeInto(f.txtTitle, "x");
    Key(f.txtTitle, Qt::Key_Backspace);
    Key(f.txtTitle, Qt::Key_Tab);
    Settle(1500);
    EXPECT_EQ(Stored("Title", 3), "Rivers");
    EXPECT_EQ(Stored("Title", 2), "Rivers  #2");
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
    EXPECT_EQ(vb::Len(f.txtTitle.Text()), 250);
    Key(f.txtTitle, Qt::Key_Tab);
    Settle(1500);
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
    Click(f.cmdDelKey);
    EXPECT_EQ(KeywordList(f).size(), 2u);
    EXPECT_EQ(f.txtAddKey.Text(), "Tides");
    Exit(true);
    EXPECT_EQ(StoredKeywords(2), (std::vector<std::string>{Repeat("\xC3\x84", 255), ete}));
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
    c->RunItem("AddtoKeywords");
    Settle(300);
    EXPECT_EQ(KeywordList(f), (std::vector<std::string>{"north"}));
    Exit(true);
    EXPECT_EQ(StoredKeywords(2), (std::vector<std::string>{"north"}));
}

// Escape puts the stored notes back over an edit; the title names the
// record's window as it is typed.
TEST_F(HeaderFields, EscapeRestoresTheStoredNotesAndTheTitleNamesTheWindowAsTyped) {
    Records();
    Sql("UPDATE Imports SET ForumName = 'river notes' WHERE DocNum = 2");
    mainwin::Form1Form& f = Start();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    QWidget* window = gui::View::Instance().WindowOf(*c);
    ASSERT_NE(window, nullptr);
    TypeInto(f.txtSource, " changed");
    ASSERT_EQ(f.txtSource.Text(), "river notes changed");
    Key(f.txtSource, Qt::Key_Escape);
    EXPECT_EQ(f.txtSource.Text(), "river notes");
    TypeInto(f.txtTitle, " north");
    EXPECT_EQ(window->windowTitle().toStdString(), "Rivers north");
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
