// What was typed survives a kill: the whole program runs on the desktop view
// in a process of its own, the user types into a text record's window or a
// header box and leaves it there, and the process is killed with SIGKILL a
// few seconds later. The next start offers the edit back with its record
// and time; Yes puts it into that record, whose window and header then show
// it, No lets it go. A text whose record another program took away in the
// meantime goes into no other record.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/unsaved_copy.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "platform/ui/services.h"
#include "support/own_process.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRiversText =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Rivers of the north\\par}";

// What the typing program does before it waits to be killed.
enum class TypedInto { Text, Title };

std::string CopyText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every box the typing program meets answered with its first button.
class AnsweredOnThrough : public ui::HeadlessServices {
public:
    int MsgBox(const ui::MessageBoxRequest& box) override {
        const auto a = box.Answers();
        return a.empty() ? ui::vbOK : a.front();
    }
};

class KilledEdit : public MainWindowStart {
protected:
    // A data folder with a text record, record 2, current at the last exit.
    void MakeCollection() {
        StartProgram(true);
        Exit(true);
        Sql(std::string("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', '") + kRiversText + "')");
        Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    }
    // The typing program makes `edit` of `words`; once the copy beside the
    // database holds them it is killed. How long after the last key the
    // copy held them.
    std::chrono::milliseconds TypeAndKill(TypedInto edit, const std::string& words);
    QTextEdit* Editor() {
        child::frmChildForm* c = child::ActiveChild();
        return c ? qobject_cast<QTextEdit*>(W(c->Text1)) : nullptr;
    }
};

// The typing program: started by the cases below in the same home, it
// starts the program, makes the edit, says so, and waits to be killed.
TEST_F(KilledEdit, TypingProgram) {
    const char* home = std::getenv("ENOTRA_EDIT_HOME");
    if (!home || !*home) GTEST_SKIP() << "started by the cases of KilledEdit";
    const fs::path h(home);
    testproc::TakeTheTestsHome(h, std::getenv("ENOTRA_EDIT_PROGRAM"), std::getenv("ENOTRA_EDIT_LOCKS"));
    static AnsweredOnThrough services;
    ui::SetServices(&services);
    NewRun();
    ASSERT_TRUE(::Main());
    ASSERT_TRUE(SettleUntil(StartEnded, 10000));
    mainwin::Form1Form& f = Form();
    const std::string words = std::getenv("ENOTRA_EDIT_WORDS");
    QWidget* box = std::string(std::getenv("ENOTRA_EDIT")) == "text" ? static_cast<QWidget*>(Editor()) : W(f.txtTitle);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    ASSERT_TRUE(SettleUntil([&] { return box->hasFocus(); }, 3000));
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    Type(box, QString::fromStdString(words));
    std::ofstream(h / "typed");
    SettleUntil([] { return false; }, 600000);
}

std::chrono::milliseconds KilledEdit::TypeAndKill(TypedInto edit, const std::string& words) {
    const fs::path typed = S().Home() / "typed";
    std::error_code ec;
    fs::remove(typed, ec);
    pid_t pid = testproc::SpawnCase("KilledEdit.TypingProgram",
                                    {"ENOTRA_EDIT_HOME=" + S().Home().string(),
                                     "ENOTRA_EDIT_PROGRAM=" + S().ProgramDir().string(),
                                     "ENOTRA_EDIT_LOCKS=" + (S().Root() / "typist-locks").string(),
                                     std::string("ENOTRA_EDIT=") + (edit == TypedInto::Text ? "text" : "title"),
                                     "ENOTRA_EDIT_WORDS=" + words});
    EXPECT_NE(pid, 0);
    if (!pid) return {};
    const fs::path copy = DataFolder() / records::kUnsavedCopy;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::chrono::steady_clock::time_point typedAt{};
    std::chrono::milliseconds took{-1};
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            ADD_FAILURE() << "the typing program ended by itself";
            break;
        }
        if (typedAt == std::chrono::steady_clock::time_point{} && fs::exists(typed)) typedAt = std::chrono::steady_clock::now();
        if (typedAt != std::chrono::steady_clock::time_point{} && CopyText(copy).find(words) != std::string::npos) {
            took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - typedAt);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_GE(took.count(), 0) << "the copy never held what was typed";
    return took;
}

TEST_F(KilledEdit, TextTypedBeforeAKillIsOfferedBackAndPutIntoItsRecord) {
    MakeCollection();
    const auto took = TypeAndKill(TypedInto::Text, " and the mill race");
    EXPECT_LT(took.count(), 4000) << "the copy lagged the keys by " << took.count() << " ms";
    EXPECT_EQ(Stored("Text1", 2), kRiversText) << "the text was saved before the kill";

    AnswerMsgBox(ui::vbYes, "Put them back into the records?");
    StartProgram(false);
    EXPECT_TRUE(Shown("Record #2  \"Rivers\"\r   its text\r"));
    EXPECT_TRUE(Shown("eNotra was stopped before these changes"));
    EXPECT_EQ(Form().txtRecNum.Text(), "2");
    QTextEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return edit->toPlainText().contains("north and the mill race"); }, 3000))
        << edit->toPlainText().toStdString();
    EXPECT_NE(Stored("Text1", 2).find("and the mill race"), std::string::npos);
    EXPECT_EQ(Stored("Title", 2), "Rivers");
    EXPECT_FALSE(fs::exists(DataFolder() / records::kUnsavedCopy));
    Exit(true);
}

TEST_F(KilledEdit, ATitleTypedBeforeAKillIsOfferedBackAndNoLetsItGo) {
    MakeCollection();
    TypeAndKill(TypedInto::Title, ", revised by hand");
    EXPECT_EQ(Stored("Title", 2), "Rivers");

    // Yes the first time: the header shows the title put back.
    {
        const std::string copy = CopyText(DataFolder() / records::kUnsavedCopy);
        AnswerMsgBox(ui::vbYes, "Put them back into the records?");
        StartProgram(false);
        EXPECT_TRUE(Shown("Record #2  \"Rivers, revised by hand\"\r   its title\r"));
        EXPECT_EQ(Form().txtTitle.Text(), "Rivers, revised by hand");
        EXPECT_EQ(Stored("Title", 2), "Rivers, revised by hand");
        EXPECT_EQ(Stored("Text1", 2), kRiversText);
        Exit(true);
        // The same copy again, as if that start too had been killed before
        // it could take the copy away: what it holds is stored, so nothing
        // is asked.
        std::ofstream(DataFolder() / records::kUnsavedCopy, std::ios::binary) << copy;
        StartProgram(false);
        EXPECT_FALSE(fs::exists(DataFolder() / records::kUnsavedCopy));
        Exit(true);
    }
    // No: the record keeps what it stores.
    Sql("UPDATE Imports SET Title = 'Rivers' WHERE DocNum = 2");
    TypeAndKill(TypedInto::Title, " again");
    AnswerMsgBox(ui::vbNo, "Put them back into the records?");
    StartProgram(false);
    EXPECT_EQ(Form().txtTitle.Text(), "Rivers");
    EXPECT_EQ(Stored("Title", 2), "Rivers");
    EXPECT_FALSE(fs::exists(DataFolder() / records::kUnsavedCopy));
    Exit(true);
}

// Another program deleted the record and made a new one of the same number
// before the start: the text goes into a file of the data folder, the user
// is told where, and the new record is left as it is.
TEST_F(KilledEdit, TextOfARecordAnotherProgramReplacedGoesIntoAFileNotIntoTheRecord) {
    MakeCollection();
    TypeAndKill(TypedInto::Text, " and the weir");
    Sql("DELETE FROM Imports WHERE DocNum = 2");
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Train times', 'The 8:15 is late.')");

    AnswerMsgBox(ui::vbYes, "Put them back into the records?");
    AnswerMsgBox(ui::vbOK, "no longer there");
    StartProgram(false);
    EXPECT_EQ(Stored("Text1", 2), "The 8:15 is late.");
    EXPECT_EQ(Stored("Title", 2), "Train times");
    const fs::path aside = DataFolder() / "Unsaved text of Record #2.rtf";
    EXPECT_TRUE(Shown(aside.string()));
    EXPECT_NE(CopyText(aside).find("and the weir"), std::string::npos);
    Exit(true);
}

}  // namespace
}  // namespace programtest
