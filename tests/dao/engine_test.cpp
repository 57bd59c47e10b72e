/*
 * Drives the engine through `dao::DBEngine` on real files in a fresh `TempDir` per test, and
 * judges each call by the error number it raises, by the rows it gives back and by what is left on
 * disk. Files are compared byte for byte and folders counted, because a failed call must leave
 * neither a changed source nor a stray work or lock file. Locking between processes needs a second
 * process, which `Child` forks and holds at a known point while the parent tries its own opens.
 * Databases are closed before a fork, a file comparison or a folder count, since an open one keeps
 * its lock file in the folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "platform/dao/dao.h"
#include "platform/dao/lock_file.h"

using namespace daotest;

namespace {

// Runs body in a child process that holds its result in the exit code; the
// parent waits for the child to signal "ready" through a pipe first.
class Child {
public:
    template <class F>
    explicit Child(F&& body) {
        // `up` carries the child's "ready" byte to the parent, `down` carries the parent's
        // "finish" byte back. The constructor returns only after the child has called `ready`, so
        // whatever the body did before that call already holds for the parent.
        int up[2], down[2];
        EXPECT_EQ(pipe(up), 0);
        EXPECT_EQ(pipe(down), 0);
        pid_ = fork();
        if (pid_ == 0) {
            // Each side closes the ends it does not use. If the child kept `down[1]`, its own copy
            // would keep the pipe open and its read could not end when the parent goes away.
            close(up[0]);
            close(down[1]);
            int code = body([&] {
                char c = 'r';
                (void)!write(up[1], &c, 1);
                (void)!read(down[0], &c, 1);  // wait until told to finish
            });
            // `_exit` ends the child without unwinding the test's stack, so the child's copy of
            // `TempDir` does not delete the folder the parent still uses, and the child's copy of
            // gtest reports nothing.
            _exit(code);
        }
        // Without this close the read below would wait forever if the child ended before calling
        // `ready`, because the parent itself would still hold a write end.
        close(up[1]);
        close(down[0]);
        toChild_ = down[1];
        char c;
        (void)!read(up[0], &c, 1);
        close(up[0]);
    }
    // Lets `ready` return in the child, then waits for the process to end, so its locks are
    // settled when this returns. Gives the body's result, or -1 if a signal ended the child. Call
    // it once per `Child`, as it closes the pipe and reaps the process.
    int Finish() {
        char c = 'q';
        (void)!write(toChild_, &c, 1);
        close(toChild_);
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
};

TEST(Engine, BadFilesGiveTheirErrorsAndStayUntouched) {
    TempDir dir;
    WriteAll(dir / "text.mdb", "Standard Jet DB, or anything else that is no database at all........"
                               "................................................................");
    // SQLite by itself takes a file of zero bytes for a new, empty database; the engine has to
    // refuse it.
    WriteAll(dir / "empty.mdb", "");
    {
        auto db = MakeRecordsDb(dir / "good.mdb", 50);
    }
    const std::string good = ReadAll(dir / "good.mdb");
    // Drops one whole page and 100 bytes of the next, so the header stays good but the length no
    // longer fits it. From ten pages, 40960 bytes, 36764 are left: eight pages and 3996 bytes.
    // That is why this case expects a corrupt database and not "no database".
    WriteAll(dir / "cut.mdb", good.substr(0, good.size() - 4096 - 100));
    struct Case {
        const char* name;
        int error;
    };
    for (const Case& c : {Case{"missing.mdb", vb::err::DbFileNotFound}, Case{"text.mdb", vb::err::NotADatabase},
                          Case{"empty.mdb", vb::err::NotADatabase}, Case{"cut.mdb", vb::err::DbCorrupt}}) {
        // `ReadAll` gives an empty string for a file that does not exist, so missing.mdb can go
        // through the same comparison.
        const std::string before = ReadAll(dir / c.name);
        try {
            dao::DBEngine.OpenDatabase(dir / c.name);
            ADD_FAILURE() << c.name << " opened";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), c.error) << c.name;
            EXPECT_NE(e.Description().find(c.name), std::string::npos) << e.Description();
        }
        EXPECT_EQ(ReadAll(dir / c.name), before) << c.name;
        EXPECT_FALSE(fs::exists(dao::LockFilePath(dir / c.name))) << c.name;
    }
}

TEST(Engine, LockFileIsHeldWhileOpenAndRemovedAfterTheLastClose) {
    TempDir dir;
    const std::string ldb = dir / "eNotra.ldb";
    EXPECT_EQ(dao::LockFilePath(dir / "eNotra.mdb"), ldb);
    auto db = MakeRecordsDb(dir / "eNotra.mdb");
    EXPECT_TRUE(fs::exists(ldb));
    EXPECT_TRUE(dao::IsLockFileHeld(ldb));
    EXPECT_FALSE(dao::RemoveStaleLockFile(ldb)) << "a live lock is never removed";
    EXPECT_TRUE(fs::exists(ldb));
    // Both opens are in one process and share one lock file, so the first close must not give up
    // the lock.
    auto second = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb");
    db->Close();
    EXPECT_TRUE(dao::IsLockFileHeld(ldb)) << "the second open still holds it";
    second->Close();
    EXPECT_FALSE(fs::exists(ldb));
    // A lock file left by a crash is no obstacle and can be removed.
    WriteAll(ldb, "stale");
    EXPECT_FALSE(dao::IsLockFileHeld(ldb));
    // The exclusive open is the strictest check here: it would fail if the leftover file counted
    // as a holder.
    auto again = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb", true);
    again->Close();
    // Written anew so that the removal below has a file to act on, whatever the close did with the
    // first one.
    WriteAll(ldb, "stale");
    EXPECT_TRUE(dao::RemoveStaleLockFile(ldb));
    EXPECT_FALSE(fs::exists(ldb));
}

TEST(Engine, AnotherProcessHoldingTheDatabaseBlocksAnExclusiveOpen) {
    TempDir dir;
    // Closed before the fork, because an SQLite connection must not be carried into a child
    // process.
    MakeRecordsDb(dir / "eNotra.mdb")->Close();
    Child holder([&](auto ready) {
        auto db = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb");
        ready();
        db->Close();
        return 0;
    });
    EXPECT_TRUE(dao::IsLockFileHeld(dir / "eNotra.ldb"));
    // An exclusive open that meets a shared holder gets this error, and so does compaction, which
    // needs the source to itself. The opposite case below, a shared open that meets an exclusive
    // holder, gives `DbCannotOpen`.
    EXPECT_EQ(ErrorOf([&] { dao::DBEngine.OpenDatabase(dir / "eNotra.mdb", true); }), vb::err::DbAlreadyOpenExclusive);
    EXPECT_EQ(ErrorOf([&] { dao::DBEngine.CompactDatabase(dir / "eNotra.mdb", dir / "c.mdb"); }),
              vb::err::DbAlreadyOpenExclusive);
    EXPECT_FALSE(fs::exists(dir / "c.mdb"));
    // A shared open alongside is fine.
    dao::DBEngine.OpenDatabase(dir / "eNotra.mdb")->Close();
    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_FALSE(dao::IsLockFileHeld(dir / "eNotra.ldb"));

    // An exclusive holder keeps every other open out.
    Child exclusive([&](auto ready) {
        auto db = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb", true);
        ready();
        return 0;
    });
    EXPECT_EQ(ErrorOf([&] { dao::DBEngine.OpenDatabase(dir / "eNotra.mdb"); }), vb::err::DbCannotOpen);
    EXPECT_EQ(exclusive.Finish(), 0);
    // The child died holding it: the lock is free again.
    dao::DBEngine.OpenDatabase(dir / "eNotra.mdb", true)->Close();
}

TEST(Engine, WorkspaceCloseEndsEveryDatabase) {
    TempDir dir;
    auto a = MakeRecordsDb(dir / "a.mdb");
    auto b = MakeRecordsDb(dir / "b.mdb");
    auto rs = a->OpenRecordset("Imports");
    dao::DBEngine.Workspaces(0).Close();
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    EXPECT_FALSE(rs->IsOpen());
    // `a`, `b` and `rs` still exist as objects here, so an exclusive open succeeds only if closing
    // the workspace released the file itself. It also shows that the engine can open databases
    // again afterwards.
    dao::DBEngine.OpenDatabase(dir / "a.mdb", true)->Close();
}

TEST(Engine, CreateDatabaseMakesANonEmptyFileAndRefusesAnExistingOne) {
    TempDir dir;
    dao::DBEngine.CreateDatabase(dir / "fav.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0")->Close();
    // SQLite leaves a new file at zero bytes until something is written, and the engine refuses an
    // empty file as no database. Creation therefore has to write something even though there are
    // no tables yet.
    EXPECT_GT(fs::file_size(dir / "fav.mdb"), 0u);
    EXPECT_EQ(ErrorOf([&] { dao::DBEngine.CreateDatabase(dir / "fav.mdb"); }), dao::err::DatabaseExists);
    EXPECT_EQ(dao::DBEngine.OpenDatabase(dir / "fav.mdb")->TableDefs().Count(), 0);
}

TEST(Engine, CompactionWritesAVerifiedCopyAndLeavesTheSourceAlone) {
    TempDir dir;
    {
        auto db = MakeRecordsDb(dir / "eNotra.mdb", 300);
        // Records 1 to 100 of 300 stay, which leaves unused space in the source for the copy to do
        // without.
        db->Execute("DELETE FROM Imports WHERE DocNum > 100");
        db->Close();
    }
    const std::string before = ReadAll(dir / "eNotra.mdb");
    dao::DBEngine.CompactDatabase(dir / "eNotra.mdb", dir / "eNotraCom.mdb");
    EXPECT_EQ(ReadAll(dir / "eNotra.mdb"), before);
    EXPECT_LE(fs::file_size(dir / "eNotraCom.mdb"), before.size());
    auto copy = dao::DBEngine.OpenDatabase(dir / "eNotraCom.mdb");
    EXPECT_EQ(copy->TableDefs("Imports")->RecordCount(), 100);
    // The declared size must survive the copy, and the table is found under a name in other case.
    EXPECT_EQ(copy->TableDefs("imports")->Fields("Title").Size(), 245);
    copy->Close();
    // The target must not exist; a damaged source gives no target.
    EXPECT_EQ(ErrorOf([&] { dao::DBEngine.CompactDatabase(dir / "eNotra.mdb", dir / "eNotraCom.mdb"); }),
              dao::err::DatabaseExists);
    // Two pages of 4096 bytes: the header is intact but most of the database is gone. Which error
    // comes is left open, only that there is one.
    WriteAll(dir / "bad.mdb", before.substr(0, 8192));
    EXPECT_NE(ErrorOf([&] { dao::DBEngine.CompactDatabase(dir / "bad.mdb", dir / "out.mdb"); }), 0);
    EXPECT_FALSE(fs::exists(dir / "out.mdb"));
    // The three are eNotra.mdb, eNotraCom.mdb and bad.mdb. Lock files would count too, which is
    // why `copy` is closed first.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
        << "no work file is left behind";
}

// Overwrites the header (kind and cell count) of page number `page` (1-based).
void DamageOnePage(const std::string& path, std::size_t page) {
    std::string bytes = ReadAll(path);
    // Page 2, for example, has bytes 4096 to 4107 overwritten. 0x5A is no page kind that SQLite
    // knows, so reading the page fails instead of giving wrong rows. `page` must lie within the
    // file, as the bytes are indexed without a check, and page 1 would lose the file header
    // instead.
    for (std::size_t i = (page - 1) * 4096; i < (page - 1) * 4096 + 12; ++i) bytes[i] = '\x5A';
    WriteAll(path, bytes);
}

TEST(Engine, RepairKeepsEveryReadableRowAndReplacesTheFile) {
    TempDir dir;
    {
        auto db = MakeRecordsDb(dir / "eNotra.mdb", 400);
        db->Execute("CREATE TABLE Settings (k TEXT(20) PRIMARY KEY, v LONG) WITHOUT ROWID");
        db->Execute("INSERT INTO Settings VALUES ('a', 1), ('b', 2)");
        db->Close();
    }
    // A sound database keeps every row, also of a table without row keys.
    dao::DBEngine.RepairDatabase(dir / "eNotra.mdb");
    {
        auto db = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb");
        EXPECT_EQ(db->TableDefs("Imports")->RecordCount(), 400);
        EXPECT_EQ(db->TableDefs("UserSelections")->RecordCount(), 1);
        EXPECT_EQ(db->TableDefs("Settings")->RecordCount(), 2);
        db->Close();
    }
    // The records' leaf pages come last: damage the one before the last.
    const auto pages = fs::file_size(dir / "eNotra.mdb") / 4096;
    // With 20 pages this is page 19, starting at byte 73728. A page before the last leaves rows on
    // both sides of the gap.
    DamageOnePage(dir / "eNotra.mdb", pages - 1);
    long damagedCount = -1;
    {
        // The open itself succeeds; the damage shows only when the rows are read. Both reading
        // calls stand inside the lambda, so either may be the one that meets the bad page.
        auto db = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb");
        EXPECT_EQ(ErrorOf([&] {
                      auto rs = db->OpenRecordset("SELECT * FROM Imports", dao::dbOpenSnapshot);
                      damagedCount = rs->RecordCount();
                  }),
                  vb::err::DbCorrupt);
        db->Close();
    }
    dao::DBEngine.RepairDatabase(dir / "eNotra.mdb");
    auto db = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb");
    auto rs = db->OpenRecordset("SELECT * FROM Imports", dao::dbOpenSnapshot);
    EXPECT_GT(rs->RecordCount(), 280) << "only the rows of the damaged page (about 100) are lost";
    // Fewer than 400 shows that the damage really cost rows, so the lower bound above is not met
    // by an untouched table.
    EXPECT_LT(rs->RecordCount(), 400);
    rs->MoveLast();
    EXPECT_EQ(vb::CLng(rs->Fields("DocNum").Value()), 400) << "rows after the damaged page are recovered too";
    EXPECT_EQ(db->TableDefs("KeyWords")->Fields().Count(), 2);
}

TEST(Engine, RepairOfNoDatabaseFailsAndLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string junk(10000, '\x01');
    WriteAll(dir / "eNotra.mdb", junk);
    EXPECT_EQ(ErrorOf([&] { dao::DBEngine.RepairDatabase(dir / "eNotra.mdb"); }), vb::err::NotADatabase);
    EXPECT_EQ(ReadAll(dir / "eNotra.mdb"), junk);
    EXPECT_EQ(ErrorOf([&] { dao::DBEngine.RepairDatabase(dir / "none.mdb"); }), vb::err::DbFileNotFound);
    // Only eNotra.mdb is left: no work file, no lock file, and none.mdb was not created by the
    // attempt.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace

namespace {

// Reads the first field of the first row without moving, so the query must give at least one row,
// as `count(*)` does.
long CountOf(dao::Database& d, const std::string& sql) {
    auto rs = d.OpenRecordset(sql, dao::dbOpenSnapshot);
    return vb::CLng(rs->Fields(0).Value());
}

}  // namespace

// The triggers a file keeps for the engine's connections: every connection
// makes them when it opens (they may call the engine's own functions), other
// SQLite clients never see them, and a row that would make anything but a
// trigger of the connection's own, in one statement, is passed over.
TEST(Engine, EveryConnectionMakesTheTriggersTheFileKeepsForIt) {
    TempDir dir;
    const std::string path = dir / "t.mdb";
    {
        auto d = dao::DBEngine.CreateDatabase(path);
        d->ExecuteNative("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body TEXT)");
        d->ExecuteNative("CREATE TABLE Seen (Body TEXT)");
        d->ExecuteNative(std::string("CREATE TABLE ") + dao::kConnectionTriggers +
                         " (Name TEXT PRIMARY KEY, Definition TEXT NOT NULL)");
        // Only "kept" qualifies. "lasting" lacks TEMP and would be stored in the file for every
        // client; "two" carries a second statement that would drop `Seen`.
        const std::pair<const char*, const char*> rows[] = {
            {"kept", "CREATE TEMP TRIGGER IF NOT EXISTS kept AFTER INSERT ON main.Notes BEGIN "
                     "INSERT INTO Seen VALUES (shown_text(new.Body)); END"},
            {"lasting", "CREATE TRIGGER lasting AFTER INSERT ON Notes BEGIN INSERT INTO Seen VALUES ('lasting'); END"},
            {"two", "CREATE TEMP TRIGGER two AFTER INSERT ON main.Notes BEGIN INSERT INTO Seen VALUES ('two'); END; "
                    "DROP TABLE Seen"},
        };
        for (const auto& [name, sql] : rows) {
            auto rs = d->OpenRecordset(dao::kConnectionTriggers, dao::dbOpenTable);
            rs->AddNew();
            rs->Fields("Name").SetValue(vb::Variant(name));
            rs->Fields("Definition").SetValue(vb::Variant(sql));
            rs->Update();
        }
    }
    // Triggers are made when a connection opens, and the rows were added after the first one had
    // opened, so a new connection is needed to see them work.
    auto d = dao::DBEngine.OpenDatabase(path);
    d->Execute("INSERT INTO Notes (Body) VALUES ('{\\rtf1\\ansi plain words\\par}')");
    auto seen = d->OpenRecordset("SELECT Body FROM Seen", dao::dbOpenSnapshot);
    ASSERT_FALSE(seen->EOF_());
    EXPECT_EQ(vb::CStr(seen->Fields(0).Value()), "plain words");
    seen->MoveNext();
    EXPECT_TRUE(seen->EOF_()) << "a row other than a single trigger of the connection's own was made";
    // `sqlite_master` lists what is stored in the file; temporary triggers are not in it. Zero
    // shows that none was made lasting.
    EXPECT_EQ(CountOf(*d, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), 0);
    d->Close();

    // SQLite's own connection writes the same table without the function.
    sqlite3* other = nullptr;
    // This connection has no `shown_text`, so a trigger stored in the file would make the insert
    // below fail.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO Notes (Body) VALUES ('by another client')", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    d = dao::DBEngine.OpenDatabase(path);
    // Still the one row from the engine's own insert, while `Notes` has two: the other client's
    // insert fired no trigger, and making the trigger again does not act on rows already there.
    EXPECT_EQ(CountOf(*d, "SELECT count(*) FROM Seen"), 1);
    EXPECT_EQ(CountOf(*d, "SELECT count(*) FROM Notes"), 2);
}
