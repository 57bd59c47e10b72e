// Transactions of the workspace and of one database: what a failure midway
// rolls back, what a commit keeps, and a commit the engine itself made
// impossible.
#include <sqlite3.h>

#include <functional>

#include "fixture.h"
#include "platform/dao/core.h"
#include "support/child_process.h"

namespace daotest {
namespace {

// The titles of Imports in record order, read afresh.
std::string Titles(const dao::DatabasePtr& db) {
    auto rs = db->OpenRecordset("SELECT Title FROM Imports ORDER BY DocNum", dao::dbOpenSnapshot);
    std::string out;
    for (; !rs->EOF_(); rs->MoveNext()) out += vb::CStr(rs->Value("Title")) + "|";
    return out;
}

std::string Keywords(const dao::DatabasePtr& db) {
    auto rs = db->OpenRecordset("SELECT KeyWord FROM KeyWords ORDER BY KeyWord", dao::dbOpenSnapshot);
    std::string out;
    for (; !rs->EOF_(); rs->MoveNext()) out += vb::CStr(rs->Value("KeyWord")) + "|";
    return out;
}

class Transactions : public ::testing::Test {
protected:
    void SetUp() override {
        a = MakeRecordsDb(dir / "a.mdb", 3);
        b = MakeRecordsDb(dir / "b.mdb", 2);
        a->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('old', 1)");
    }
    void TearDown() override { dao::DBEngine.Workspaces(0).Close(); }
    TempDir dir;
    dao::DatabasePtr a, b;
    const std::string titlesA = "Record #1|Record #2|Record #3|", titlesB = "Record #1|Record #2|";
};

TEST_F(Transactions, AFailureMidwayLeavesEveryDatabaseAsItWas) {
    auto& ws = dao::DBEngine.Workspaces(0);
    auto rs = a->OpenRecordset("Imports", dao::dbOpenDynaset);
    ws.BeginTrans();
    // Changes by query, by recordset and in the second database ...
    a->Execute("UPDATE Imports SET Title = 'changed' WHERE DocNum = 1");
    rs->FindFirst("DocNum = 2");
    rs->Edit();
    rs->Fields("Title") = vb::Variant(std::string("edited"));
    rs->Update();
    b->Execute("DELETE FROM Imports WHERE DocNum = 2");
    a->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('new', 1)");
    // ... then a step that fails: the pair is already there.
    EXPECT_EQ(ErrorOf([&] { a->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('old', 1)"); }),
              vb::err::DuplicateKey);
    ws.Rollback();
    EXPECT_EQ(Titles(a), titlesA);
    EXPECT_EQ(Titles(b), titlesB);
    EXPECT_EQ(Keywords(a), "old|");
    // And so they are on disk, for the next program that opens them.
    a->Close();
    b->Close();
    EXPECT_EQ(Titles(dao::DBEngine.OpenDatabase(dir / "a.mdb")), titlesA);
    EXPECT_EQ(Titles(dao::DBEngine.OpenDatabase(dir / "b.mdb")), titlesB);
}

TEST_F(Transactions, ACommitKeepsAllAndNestedLevelsStandApart) {
    auto& ws = dao::DBEngine.Workspaces(0);
    ws.BeginTrans();
    a->Execute("UPDATE Imports SET Title = 'outer' WHERE DocNum = 1");
    ws.BeginTrans();
    b->Execute("UPDATE Imports SET Title = 'inner' WHERE DocNum = 1");
    ws.Rollback();  // the inner level only
    EXPECT_EQ(Titles(b), titlesB);
    EXPECT_EQ(Titles(a), "outer|Record #2|Record #3|");
    ws.BeginTrans();
    b->Execute("UPDATE Imports SET Title = 'kept' WHERE DocNum = 2");
    ws.CommitTrans();
    ws.CommitTrans();
    a->Close();
    b->Close();
    EXPECT_EQ(Titles(dao::DBEngine.OpenDatabase(dir / "a.mdb")), "outer|Record #2|Record #3|");
    EXPECT_EQ(Titles(dao::DBEngine.OpenDatabase(dir / "b.mdb")), "Record #1|kept|");
}

TEST_F(Transactions, CommitOrRollbackWithoutBeginIsRefused) {
    auto& ws = dao::DBEngine.Workspaces(0);
    EXPECT_EQ(ErrorOf([&] { ws.CommitTrans(); }), dao::err::NoTransaction);
    EXPECT_EQ(ErrorOf([&] { ws.Rollback(); }), dao::err::NoTransaction);
    EXPECT_EQ(ErrorOf([&] { a->CommitTrans(); }), dao::err::NoTransaction);
    ws.BeginTrans();
    ws.CommitTrans();
    EXPECT_EQ(ErrorOf([&] { ws.CommitTrans(); }), dao::err::NoTransaction);
}

TEST_F(Transactions, ADatabaseOpenedAfterTheBeginIsNotPartOfIt) {
    auto& ws = dao::DBEngine.Workspaces(0);
    ws.BeginTrans();
    auto c = MakeRecordsDb(dir / "c.mdb", 1);
    c->Execute("UPDATE Imports SET Title = 'mine' WHERE DocNum = 1");
    a->Execute("UPDATE Imports SET Title = 'gone' WHERE DocNum = 1");
    ws.Rollback();
    EXPECT_EQ(Titles(c), "mine|");
    EXPECT_EQ(Titles(a), titlesA);
}

TEST_F(Transactions, AFullDiskMidwayIsRaisedAndRolledBack) {
    // A database that may not grow: the next page it needs is "disk full".
    sqlite3* raw = a->Core()->db;
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA page_count", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const int pages = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_exec(raw, ("PRAGMA max_page_count = " + std::to_string(pages + 1)).c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    auto& ws = dao::DBEngine.Workspaces(0);
    ws.BeginTrans();
    a->Execute("UPDATE Imports SET Title = 'lost' WHERE DocNum = 1");
    b->Execute("UPDATE Imports SET Title = 'undone' WHERE DocNum = 1");
    EXPECT_EQ(ErrorOf([&] { a->Execute("UPDATE Imports SET Text1 = ? WHERE DocNum = 2", 0, {std::string(300000, 'x')}); }),
              dao::err::DiskFull);
    ws.Rollback();
    EXPECT_EQ(Titles(a), titlesA);
    EXPECT_EQ(Titles(b), titlesB);
}

TEST_F(Transactions, ACommitAfterTheEngineGaveUpTheTransactionSaysSoAndKeepsNothing) {
    auto& ws = dao::DBEngine.Workspaces(0);
    ws.BeginTrans();
    a->Execute("UPDATE Imports SET Title = 'lost' WHERE DocNum = 1");
    b->Execute("UPDATE Imports SET Title = 'undone' WHERE DocNum = 1");
    // What the engine does by itself after an I/O error: the whole
    // transaction of that connection goes.
    ASSERT_EQ(sqlite3_exec(a->Core()->db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(ErrorOf([&] { ws.CommitTrans(); }), dao::err::DiskError);
    EXPECT_EQ(Titles(a), titlesA);
    EXPECT_EQ(Titles(b), titlesB);
    EXPECT_FALSE(a->InTransaction());
    EXPECT_FALSE(b->InTransaction());
    // Both go on working, in and out of transactions.
    ws.BeginTrans();
    a->Execute("UPDATE Imports SET Title = 'after' WHERE DocNum = 3");
    b->Execute("UPDATE Imports SET Title = 'after' WHERE DocNum = 2");
    ws.CommitTrans();
    EXPECT_EQ(Titles(a), "Record #1|Record #2|after|");
    EXPECT_EQ(Titles(b), "Record #1|after|");
}

// Another program's write to the file, made at once or refused at once.
int OtherProgramWrites(const std::string& path, const std::string& title) {
    sqlite3* other = nullptr;
    sqlite3_open(path.c_str(), &other);
    sqlite3_busy_timeout(other, 0);
    const std::string sql = "UPDATE Imports SET Title = '" + title + "' WHERE DocNum = 3";
    const int rc = sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return rc;
}

std::string OtherProgramReads(const std::string& path) {
    sqlite3* other = nullptr;
    sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(other, "SELECT group_concat(Title, '|') FROM (SELECT Title FROM Imports ORDER BY DocNum)", -1,
                       &s, nullptr);
    std::string out = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
    sqlite3_finalize(s);
    sqlite3_close(other);
    return out + "|";
}

// An edit whose commit the disk refuses (the file may not grow: a full
// disk) leaves the connection in no transaction: once there is room the
// next edit is on disk, where another program reads it. Left inside the
// transaction the refused commit began, every later edit went into it,
// read by no one and lost at the close.
TEST_F(Transactions, AnEditWhoseCommitTheDiskRefusedLeavesTheNextEditOnDisk) {
    const auto size = static_cast<long long>(std::filesystem::file_size(dir / "a.mdb"));
    const std::string path = dir / "a.mdb";
    const int rc = testproc::InChildProcess([&] {
        auto rs = a->OpenRecordset("Imports", dao::dbOpenDynaset);
        rs->FindFirst("DocNum = 2");
        rs->Edit();
        rs->Fields("Text1") = vb::Variant(std::string(300000, 'x'));
        if (!testproc::LimitFileSize(size + 4096)) return 1;
        // Refused as a full disk is (the limit is met as a failed write).
        const int refused = ErrorOf([&] { rs->Update(); });
        if (refused != dao::err::DiskFull && refused != dao::err::DiskError) return 2;
        rs->CancelUpdate();
        if (!testproc::LimitFileSize(-1)) return 3;
        if (!sqlite3_get_autocommit(a->Core()->db)) return 4;
        rs->Edit();
        rs->Fields("Title") = vb::Variant(std::string("kept"));
        rs->Update();
        return OtherProgramReads(path) == "Record #1|kept|Record #3|" ? 0 : 5;
    });
    EXPECT_EQ(rc, 0);
}

// Reads held together come from one read of the file, which they keep
// until they end (another program's write waits meanwhile); a nested group
// leaves them to the outer one; End lets the file go before a wait.
TEST_F(Transactions, ReadsTogetherReadTheFileOnceUntilTheyEnd) {
    const std::string path = dir / "a.mdb";
    {
        dao::ReadsTogether reads;
        EXPECT_EQ(Titles(a), titlesA);
        EXPECT_EQ(OtherProgramWrites(path, "theirs"), SQLITE_BUSY);
        {
            dao::ReadsTogether inner;
            EXPECT_EQ(Titles(a), titlesA);
        }
        EXPECT_EQ(OtherProgramWrites(path, "theirs"), SQLITE_BUSY);
        reads.End();
        EXPECT_EQ(OtherProgramWrites(path, "theirs"), SQLITE_OK);
        EXPECT_EQ(Titles(a), "Record #1|Record #2|theirs|");
    }
    // Without a group each read lets the file go at once.
    EXPECT_EQ(Titles(a), "Record #1|Record #2|theirs|");
    EXPECT_EQ(OtherProgramWrites(path, "again"), SQLITE_OK);
}

// A write among reads held together, on their connection or another of the
// same file, neither waits for them nor is held back until they end: it is
// on disk at once, and the reads after it see it (and hold the file again).
TEST_F(Transactions, AWriteAmongReadsTogetherIsMadeAtOnceAndSeen) {
    const std::string path = dir / "a.mdb";
    dao::DatabasePtr second = dao::DBEngine.OpenDatabase(path);
    dao::ReadsTogether reads;
    EXPECT_EQ(Titles(a), titlesA);
    EXPECT_EQ(Titles(second), titlesA);
    struct Write {
        const char* how;
        std::function<void()> apply;
        std::string titles;
    } writes[] = {
        {"a statement", [&] { a->Execute("UPDATE Imports SET Title = 'one' WHERE DocNum = 1"); },
         "one|Record #2|Record #3|"},
        {"an edit of a recordset of the other connection",
         [&] {
             auto rs = second->OpenRecordset("Imports", dao::dbOpenDynaset);
             rs->FindFirst("DocNum = 2");
             rs->Edit();
             rs->Fields("Title") = vb::Variant(std::string("two"));
             rs->Update();
         },
         "one|two|Record #3|"},
        {"a transaction",
         [&] {
             a->BeginTrans();
             a->Execute("UPDATE Imports SET Title = 'three' WHERE DocNum = 3");
             // A read of the other connection meanwhile is let go before
             // the commit, which would wait for it.
             EXPECT_EQ(Titles(second), "one|two|Record #3|");
             a->CommitTrans();
         },
         "one|two|three|"},
        {"a new row",
         [&] {
             auto rs = second->OpenRecordset("Imports", dao::dbOpenDynaset);
             rs->AddNew();
             rs->Fields("DocNum") = vb::Variant(4);
             rs->Fields("Title") = vb::Variant(std::string("four"));
             rs->Update();
         },
         "one|two|three|four|"},
        {"a deleted row",
         [&] {
             auto rs = a->OpenRecordset("Imports", dao::dbOpenDynaset);
             rs->FindFirst("DocNum = 4");
             rs->Delete();
         },
         "one|two|three|"},
    };
    for (const Write& w : writes) {
        EXPECT_NO_THROW(w.apply()) << w.how;
        EXPECT_EQ(OtherProgramReads(path), w.titles) << w.how;
        EXPECT_EQ(Titles(a), w.titles) << w.how;
        EXPECT_EQ(Titles(second), w.titles) << w.how;
        EXPECT_EQ(OtherProgramWrites(path, "theirs"), SQLITE_BUSY) << w.how;
    }
    reads.End();
    second->Close();
}

}  // namespace
}  // namespace daotest
