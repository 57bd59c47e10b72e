#include <filesystem>

#include "app/errlog.h"
#include "db/backup.h"
#include "db/dbtest.h"
#include "fixture.h"
#include "platform/dao/jet_sql.h"
#include "platform/os/shell.h"
#include "platform/rtf/document.h"

using dbtest::DbTest;
using dbtest::MakeDatabase;
namespace fs = std::filesystem;

namespace {

class BackupTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        MakeDatabase([](dao::Database& d) { dbtest::AddRecords(d, 3); });
        fs::create_directories(Data("Backup"));
    }
    std::string Folder() { return Data("Backup") + "/"; }
    void Age(const std::string& path, int days) {
        fs::last_write_time(path, fs::last_write_time(Data("eNotra.mdb")) - std::chrono::hours(24 * days));
    }
};

}  // namespace

TEST_F(BackupTest, ASnapshotCarryingTheDatabasesTimeUnderTheNameENotraMdb) {
    ASSERT_TRUE(FirstOpenDB());  // open while it is copied, as from the menu
    EXPECT_TRUE(BackupDB(Folder() + "whatever.name"));
    const std::string copy = Folder() + "eNotra.mdb";
    EXPECT_EQ(dbtest::SqlText(copy, "SELECT count(*) FROM Imports"), "3");
    EXPECT_EQ(dbtest::SqlText(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(Data("eNotra.mdb")));
    EXPECT_TRUE(window.Called("CloseProgress"));
}

// A backup taken while another connection (a second program on the same
// data folder) is half-way through a write copies no page of that write:
// with the write's pages already in the file, the backup waits for it and
// then gives up, leaving the old backup as it was; once the write is rolled
// back, the backup holds the committed rows.
TEST_F(BackupTest, AWriteHalfWayIsNeverCopied) {
    ASSERT_TRUE(FirstOpenDB());
    const std::string target = Folder() + "eNotra.mdb";
    S().WriteFile(target, "old backup");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(Data("eNotra.mdb").c_str(), &writer), SQLITE_OK);
    dao::jet::RegisterFunctions(writer);  // the text index's triggers call them, as on every connection of ours
    auto exec = [&](const std::string& sql) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, &msg);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
        sqlite3_free(msg);
    };
    // A small page cache makes the write's pages go to the file before its
    // commit, as any large write does.
    exec("PRAGMA cache_size = 4");
    exec("BEGIN");
    exec("UPDATE Imports SET Text1 = 'half-way'");
    exec("CREATE TABLE Filler (b)");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
         "INSERT INTO Filler SELECT randomblob(4000) FROM n");
    ASSERT_TRUE(fs::exists(Data("eNotra.mdb-journal")));

    AnswerMsgBox(1, "to back up your database:");
    EXPECT_FALSE(BackupDB(target));
    EXPECT_EQ(dbtest::ReadBytes(target), "old backup");
    EXPECT_FALSE(fs::exists(target + ".part"));

    exec("ROLLBACK");
    sqlite3_close(writer);
    ASSERT_TRUE(BackupDB(target));
    EXPECT_EQ(dbtest::SqlText(target, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(dbtest::SqlText(target, "SELECT count(*) FROM Imports WHERE Text1 = 'half-way'"), "0");
    EXPECT_EQ(dbtest::SqlText(target, "SELECT count(*) FROM Imports"), "3");
}

TEST_F(BackupTest, SecondGenerationWhileTheDatabaseIsSuspect) {
    struct Case {
        bool suspect;
        int secondAge;  // days the old second generation is older than the backup; -1: none
        bool rotated;   // the old backup became the second generation
    };
    const Case cases[] = {{false, 30, false}, {true, -1, true}, {true, 7, true}, {true, 6, false}};
    const std::string target = Folder() + "eNotra.mdb", second = Folder() + "eNotra01.mdb";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.suspect) + " " + std::to_string(c.secondAge));
        fs::remove(second);
        S().WriteFile(target, "old backup");
        fs::last_write_time(target, fs::last_write_time(Data("eNotra.mdb")));
        if (c.secondAge >= 0) {
            S().WriteFile(second, "old second");
            Age(second, c.secondAge);
        }
        gfDBSuspect = c.suspect;
        ASSERT_TRUE(BackupDB(target));
        EXPECT_EQ(dbtest::SqlText(target, "SELECT count(*) FROM Imports"), "3");
        if (c.rotated) {
            EXPECT_EQ(dbtest::ReadBytes(second), "old backup");
        } else if (c.secondAge >= 0) {
            EXPECT_EQ(dbtest::ReadBytes(second), "old second");
        }
    }
    // The rotation renames the file in its own folder, whatever the folder
    // is called.
    const std::string folder = Data("eNotra.mdb copies");
    fs::create_directories(folder);
    S().WriteFile(folder + "/eNotra.mdb", "old backup");
    gfDBSuspect = true;
    ASSERT_TRUE(BackupDB(folder + "/eNotra.mdb"));
    EXPECT_EQ(dbtest::ReadBytes(folder + "/eNotra01.mdb"), "old backup");
    EXPECT_EQ(dbtest::SqlText(folder + "/eNotra.mdb", "SELECT count(*) FROM Imports"), "3");
}

// The copy is made whole, but the place it is to take cannot be given up
// (a folder of that name, holding a file): no backup was made, and the
// user is told so; what was in the way is kept, and no half-named copy
// is left beside it.
TEST_F(BackupTest, ACopyThatCannotTakeTheBackupsPlaceIsReportedAsNoBackup) {
    ASSERT_TRUE(FirstOpenDB());
    const std::string target = Folder() + "eNotra.mdb";
    fs::create_directories(target);
    S().WriteFile(target + "/kept.txt", "the user's file");
    AnswerMsgBox(1, "to back up your database:");
    EXPECT_FALSE(BackupDB(target));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().title, "              Backup Error");
    EXPECT_EQ(dbtest::ReadBytes(target + "/kept.txt"), "the user's file");
    EXPECT_FALSE(fs::exists(target + ".part"));
    EXPECT_NE(Log().find("BackupDB"), std::string::npos);
    EXPECT_TRUE(window.Called("CloseProgress"));
}

TEST_F(BackupTest, AMissingFolderOrAFailedCopyIsReported) {
    AnswerMsgBox(1, "wasn't found.");
    EXPECT_FALSE(BackupDB(Data("Nowhere") + "/eNotra.mdb"));
    EXPECT_FALSE(fs::exists(Data("Nowhere")));
    fs::remove(Data("eNotra.mdb"));
    AnswerMsgBox(1, "to back up your database:");
    EXPECT_FALSE(BackupDB(Folder() + "eNotra.mdb"));
    EXPECT_EQ(Boxes().back().title, "              Backup Error");
    EXPECT_NE(Log().find("BackupDB"), std::string::npos);
}

namespace {

class ReportTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        opener = std::make_shared<os::RecordingOpener>();
        os::SetOpener(opener);
    }
    void TearDown() override {
        os::SetOpener(nullptr);
        DbTest::TearDown();
    }
    // The report's text, read back from the file that was opened: rich
    // text, as its name says, whose lines are the report's.
    std::string Opened(std::size_t i = 0) {
        EXPECT_GT(opener->opened.size(), i);
        if (opener->opened.size() <= i) return {};
        const std::string bytes = dbtest::ReadBytes(opener->opened[i]);
        EXPECT_TRUE(rtf::IsRtf(bytes)) << bytes.substr(0, 80);
        rtf::Document doc;
        doc.SetRtf(bytes);
        return doc.Text();
    }
    std::shared_ptr<os::RecordingOpener> opener;
};

}  // namespace

TEST_F(ReportTest, ASoundDatabase) {
    MakeDatabase([](dao::Database& d) {
        d.Execute("UPDATE UserSelections SET Pref16 = False, LastCurrentRec = 7");
        dbtest::AddRecords(d, 12);
    });
    ASSERT_TRUE(FirstOpenDB());
    TestDatabase();
    const std::string text = Opened();
    EXPECT_EQ(text.rfind(" Database Error Report  ", 0), 0u);
    EXPECT_NE(text.find("\r\n\r\n No evidence of database corruption was found.\r\n\r\n\r\n\r\n No required fields "
                        "were missing any data. 12 database records and 60 database fields were tested."),
              std::string::npos)
        << text;
    EXPECT_EQ(vb::CLng(rst->Value("DocNum")), 7);
    EXPECT_FALSE(gfDBSuspect);
}

TEST_F(ReportTest, MissingValuesAreListedOnceEachAndTheNameOfASecondRunIsNumbered) {
    MakeDatabase([](dao::Database& d) {
        d.Execute("UPDATE UserSelections SET Pref16 = False");
        dbtest::AddRecords(d, 5);
        d.Execute("UPDATE Imports SET SectionName = '   ' WHERE DocNum = 2");  // a page with blanks for a source
        d.Execute("UPDATE Imports SET SectionName = NULL WHERE DocNum = 3");   // a page without a source
        d.Execute("UPDATE Imports SET SectionName = '', WebRoot = NULL WHERE DocNum = 4");  // a text record
        d.Execute("UPDATE Imports SET Title = NULL, ForumName = NULL WHERE DocNum = 5");
    });
    ASSERT_TRUE(FirstOpenDB());
    TestDatabase();
    const std::string text = Opened();
    EXPECT_NE(text.find(" 5 database records and 25 database fields were tested.\r\n\r\n   SUMMARY\r\n"
                        "1. Record #2 has no Source.\r\n2. Record #3 has no Source.\r\n3. Record #5 has no Title.\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("4. "), std::string::npos);
    EXPECT_NE(text.find("No evidence of database corruption"), std::string::npos);
    TestDatabase();
    ASSERT_EQ(opener->opened.size(), 2u);
    EXPECT_EQ(opener->opened[1].substr(0, opener->opened[1].size() - 6), opener->opened[0].substr(0, opener->opened[0].size() - 4));
    EXPECT_EQ(opener->opened[1].substr(opener->opened[1].size() - 6), "_1.rtf");
}

TEST_F(ReportTest, UniqueNames) {
    fs::create_directories(Data("Reports"));
    EXPECT_EQ(GetUniqueReportFile("ErrorReport_26-12-15.rtf"), "ErrorReport_26-12-15_1.rtf");
    S().WriteFile(Data("Reports/ErrorReport_26-12-15_1.rtf"), "x");
    EXPECT_EQ(GetUniqueReportFile("ErrorReport_26-12-15.rtf"), "ErrorReport_26-12-15_2.rtf");
}
