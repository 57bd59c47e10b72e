// The error log is meant to be sent to the maker, and its boxes say it holds
// nothing personal: a keyword the database would not take is logged by its
// length, and a path by where it stands in the data folder, never by the
// user's words or home folder.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "main_window_start.h"
#include "mainwin/form1.h"

namespace programtest {
namespace {

class PrivateLog : public MainWindowStart {
protected:
    std::string LogText() const {
        std::ifstream in(DataFolder() / "eNotra.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(PrivateLog, AKeywordTheDatabaseRefusesIsLoggedByItsLengthOnly) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    {
        // A keyword table that takes nothing, as a full disk would.
        sqlite3* d = nullptr;
        ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &d), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(d, "CREATE TRIGGER NoKeys BEFORE INSERT ON KeyWords BEGIN SELECT RAISE(ABORT, 'full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(d);
    }
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 10000));
    AnswerMsgBox(ui::vbOK, "when trying to add a keyword.");
    QWidget* box = W(f.txtAddKey);
    ASSERT_NE(box, nullptr);
    Click(box, QPoint(box->width() - 4, box->height() / 2));
    KeyIn(box, "Ann's secret garden");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(SettleUntil([this] { return !Boxes().empty(); }, 5000));
    EXPECT_NE(Boxes().back().prompt.find("when trying to add a keyword."), std::string::npos) << Boxes().back().prompt;

    const std::string log = LogText();
    EXPECT_NE(log.find("Procedure    : cmdAdd_Key"), std::string::npos) << log;
    EXPECT_NE(log.find("Len(txtAddKey) = 19"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST_F(PrivateLog, PathsInAnErrorAreWrittenWithoutTheHomeFolder) {
    StartProgram(true);
    const char* homeVar = std::getenv("HOME");
    ASSERT_NE(homeVar, nullptr);
    const std::string home = homeVar;
    ASSERT_EQ(gsDataPath.rfind(home + "/", 0), 0u) << gsDataPath;
    LogErr("OpenPage", 53, "File not found: " + gsDataPath + "/Web/12/eNotra.htm", 0,
           "Copy = " + home + "/Downloads/notes.txt; Data = " + gsDataPath);
    const std::string log = LogText();
    EXPECT_NE(log.find("Error String : File not found: Web/12/eNotra.htm\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Other Info   : Copy = ~/Downloads/notes.txt; Data = .\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(home), std::string::npos) << log;
    Exit(true);
}

}  // namespace
}  // namespace programtest
