// Another program writing to the records while eNotra runs, as the README
// allows any SQLite client to: the user finds its records by Go to, the
// records list and the moves; a record the user adds takes a number of its
// own and leaves the other program's rows as they were; and a change the
// other program's hold on the file keeps from being saved is said to the
// user, never only to the log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "db/recstore.h"
#include "main_window_start.h"
#include "mainwin/goto_dialog.h"
#include "platform/dao/dao.h"

namespace programtest {
namespace {

class OtherWriter : public MainWindowStart {
protected:
    void TearDown() override {
        if (other_) sqlite3_close(other_);
        dao::DBEngine.SetLockWait(2000);
        MainWindowStart::TearDown();
    }
    // The first start, text records 2 .. 4 made between two runs, and the
    // program started again on record 4.
    mainwin::Form1Form& StartOnFourRecords() {
        StartProgram(true);
        Exit(true);
        const char* titles[] = {"Storks of the Marsh", "Hedgehogs at Dusk", "Garden Frogs"};
        for (int n = 2; n <= 4; ++n)
            Sql("INSERT INTO Imports (DocNum, Title, SectionName, ForumName, [File Date], Text1) VALUES (" +
                std::to_string(n) + ", '" + titles[n - 2] + "', 'https://example.org/" + std::to_string(n) +
                "', ' ', 41061, 'Text of " + titles[n - 2] + "')");
        Sql("UPDATE UserSelections SET LastCurrentRec = 4");
        mainwin::Form1Form& f = StartProgram(false);
        EXPECT_TRUE(SettleUntil([&] { return Shows(f, 4) && StartEnded(); }, 5000)) << f.txtRecNum.Text();
        return f;
    }
    // Another program's statements on the file, on a connection of its own
    // that stays open while eNotra runs.
    void Other(const std::string& sql) {
        if (!other_) ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &other_), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(other_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    static bool Shows(mainwin::Form1Form& f, int docNum) { return f.txtRecNum.Text() == std::to_string(docNum); }
    static int Current() { return vb::CLng(records::Rst()->Value("DocNum")); }
    // Edit > Go to a Record, the number typed and entered.
    void GoTo(const std::string& number) {
        QAction* go = MenuBarItem("mnuEditGoto");
        ASSERT_NE(go, nullptr);
        go->trigger();
        QWidget* box = nullptr;
        ASSERT_TRUE(SettleUntil([&] {
            box = mainwin::frmGoto.IsLoaded() ? W(mainwin::frmGoto->txtGotoRec) : nullptr;
            return box && box->isVisible() && QApplication::focusWidget() == box;
        }, 3000));
        KeyIn(box, number);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The number of the record the records list has selected.
    static std::string ListSelection(mainwin::Form1Form& f) {
        const int row = f.lstAllRecs.SelectedRow();
        return row < 0 ? std::string() : vb::CStr(f.Data2.BoundRowValue(row, "DocNum"));
    }

    sqlite3* other_ = nullptr;
};

// The trial's steps: records 1 to 4, a record 5 added from outside, Go to 5,
// then a new text record, which takes 6 and leaves 5 as it came.
TEST_F(OtherWriter, ItsRecordIsFoundAndANewRecordTakesTheNextNumber) {
    mainwin::Form1Form& f = StartOnFourRecords();
    f.lstAllRecs.Visible(true);
    Other("INSERT INTO Imports (DocNum, Title, SectionName, ForumName, Text1) VALUES "
          "(5, 'Written Elsewhere', 'https://example.org/shell', 'its notes', 'Text the shell wrote')");

    GoTo("5");
    ASSERT_TRUE(SettleUntil([&] { return Shows(f, 5) && f.txtTitle.Text() == "Written Elsewhere"; }, 5000))
        << f.txtRecNum.Text() << " " << f.txtTitle.Text();
    EXPECT_FALSE(Shown("was not found"));
    EXPECT_EQ(ListSelection(f), "5");
    if (mainwin::frmGoto.IsLoaded()) mainwin::frmGoto->Unload();

    child::frmChildForm* made = AddTextRecordFromTheMenu();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return Shows(f, 6); }, 5000)) << f.txtRecNum.Text();
    EXPECT_EQ(f.txtTitle.Text(), "Record #6");
    EXPECT_EQ(Stored("Title", 6), "Record #6");
    EXPECT_EQ(Stored("Title", 5), "Written Elsewhere");
    EXPECT_EQ(Stored("SectionName", 5), "https://example.org/shell");
    EXPECT_EQ(Stored("Text1", 5), "Text the shell wrote");
    EXPECT_EQ(ListSelection(f), "6");
    EXPECT_EQ(ListRows(f.lstAllRecs).size(), 6u);
    EXPECT_EQ(Rows("SELECT count(*) FROM Imports"), 6);
}

// Records another program adds and removes while eNotra runs are there for
// the moves (Next, Last) and the records list once they are made; one it
// removed is stepped over.
TEST_F(OtherWriter, TheMovesAndTheListFollowWhatItWrote) {
    mainwin::Form1Form& f = StartOnFourRecords();
    f.lstAllRecs.Visible(true);
    Other("INSERT INTO Imports (DocNum, Title) VALUES (7, 'Seventh'); DELETE FROM Imports WHERE DocNum = 3");
    // The list shows it as it is, without a move.
    EXPECT_TRUE(SettleUntil([&] {
        const std::vector<std::string> rows = ListRows(f.lstAllRecs);
        return rows.size() == 4u && rows.back() == "Seventh";
    }, 3000));
    // From the tutorial record, Next twice: 2, then 4 (3 is gone).
    PressButton(f, 1);
    ASSERT_TRUE(SettleUntil([&] { return Shows(f, 1) && !records::gfRecSwitching; }, 5000));
    PressButton(f, 3);
    ASSERT_TRUE(SettleUntil([&] { return Shows(f, 2) && !records::gfRecSwitching; }, 5000)) << f.txtRecNum.Text();
    PressButton(f, 3);
    ASSERT_TRUE(SettleUntil([&] { return Shows(f, 4) && !records::gfRecSwitching; }, 5000)) << f.txtRecNum.Text();
    PressButton(f, 4);
    ASSERT_TRUE(SettleUntil([&] { return Shows(f, 7) && f.txtTitle.Text() == "Seventh"; }, 5000)) << f.txtRecNum.Text();
    EXPECT_EQ(ListSelection(f), "7");
    const std::vector<std::string> rows = ListRows(f.lstAllRecs);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back(), "Seventh");
}

// While another program holds the file for writing, neither a new record
// nor a title typed into the header is saved, and the user is told so each
// time (where the routine that met it kept quiet); nothing half-made is
// left behind, and once the file is free the same steps save.
TEST_F(OtherWriter, AChangeItsHoldKeepsFromTheFileIsSaidToTheUser) {
    dao::DBEngine.SetLockWait(200);
    mainwin::Form1Form& f = StartOnFourRecords();
    Other("BEGIN IMMEDIATE");

    // No record is added, and no window is left for one.
    AnswerMsgBox(ui::vbOK, "could not");
    QAction* add = MenuBarItem("mnuEditAddRecord");
    ASSERT_NE(add, nullptr);
    add->trigger();
    ASSERT_TRUE(SettleUntil([&] { return Shown("another program is writing to the database"); }, 8000));
    Settle(500);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(f.txtRecNum.Text(), "4");
    for (int slot = 1; slot <= child::UBoundMDI(); ++slot)
        if (child::frmChildForm* c = child::MDI(slot); c && !child::fState(slot).Deleted && c->Visible())
            EXPECT_EQ(vb::CStr(c->Text1.Tag()), "4") << "the window of slot " << slot;
    // What comes the moment the box is answered is the same trouble.
    Settle(1600);

    // The title typed, and the box left.
    const std::size_t before = Boxes().size();
    AnswerMsgBox(ui::vbOK, "could not");
    QWidget* title = W(f.txtTitle);
    ASSERT_NE(title, nullptr);
    Click(title, title->rect().center());
    ASSERT_TRUE(SettleUntil([] { return ui::FocusedControl() == &Form().txtTitle; }, 2000));
    QTest::keyClick(title, Qt::Key_End);
    KeyIn(title, " by the pond");
    QWidget* notes = W(f.txtSource);
    Click(notes, notes->rect().center());
    ASSERT_TRUE(SettleUntil([&] { return Boxes().size() > before; }, 5000));
    EXPECT_NE(Boxes().back().prompt.find("another program is writing to the database"), std::string::npos)
        << Boxes().back().prompt;
    EXPECT_EQ(Stored("Title", 4), "Garden Frogs");

    // The file free again, the title the header still holds is saved.
    Other("ROLLBACK");
    Settle(1600);
    Click(title, title->rect().center());
    ASSERT_TRUE(SettleUntil([] { return ui::FocusedControl() == &Form().txtTitle; }, 2000));
    QTest::keyClick(title, Qt::Key_End);
    KeyIn(title, "s");
    Click(notes, notes->rect().center());
    EXPECT_TRUE(SettleUntil([&] { return Stored("Title", 4) == "Garden Frogs by the ponds"; }, 5000))
        << Stored("Title", 4);
}

}  // namespace
}  // namespace programtest
