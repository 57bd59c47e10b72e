// The state shared by a database and everything opened on it: the SQLite
// connection, its lock-file hold, prepared statements kept for reuse and what
// is known of each table.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/lock_file.h"
#include "platform/dao/sqlite_util.h"

namespace dao::detail {

struct TableState {
    std::string name;      // as stored
    bool isView = false;
    std::vector<FieldInfo> fields;
    std::vector<std::string> primaryKey;  // in key order
    std::string rowidAlias;               // the INTEGER PRIMARY KEY column, which is the row key
    std::string DefaultOrder() const;     // the primary key, else the stored order
    // A column whose index gives every row's key in one short scan, as an
    // ORDER BY list ("" when there is none); looked up once.
    std::optional<std::string> scanOrder;
};

// A statement taken from the cache; reset and unbound when it goes.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

struct DbCore {
    sqlite3* db = nullptr;
    std::string path;
    bool readOnly = false;
    bool exclusive = false;
    LockHold lock;
    long changes = 0;
    long nativeRuns = 0;  // statements run through ExecuteNative
    int transDepth = 0;
    int savepointSeq = 0;
    bool inReads = false;  // holds a read of a ReadsTogether (its BEGIN)
    std::map<std::string, sqlite3_stmt*> cache;
    std::vector<std::weak_ptr<Recordset>> recordsets;
    std::map<std::string, std::shared_ptr<TableState>, NameLess> tables;

    DbCore() = default;
    DbCore(const DbCore&) = delete;
    DbCore& operator=(const DbCore&) = delete;
    ~DbCore() { Close(); }

    bool IsOpen() const { return db != nullptr; }
    void Check() const;  // 3420 once closed
    void Close();

    // A statement kept for reuse (the cache is emptied when it grows large).
    sqlite3_stmt* Cached(const std::string& sql, Ctx ctx, std::string_view what);
    // A statement of one's own.
    Stmt Prepare(const std::string& sql, Ctx ctx, std::string_view what);
    // Runs a statement with no result rows.
    void Exec(const std::string& sql, Ctx ctx = Ctx::Execute);
    // Steps a statement to its end, raising the engine's error on failure.
    void StepDone(sqlite3_stmt* s, Ctx ctx, std::string_view what);
    // A statement about to run: a read joins the reads held together (when
    // some are, and the connection is in no transaction of its own), a write
    // ends them first.
    void BeforeRun(sqlite3_stmt* s);
    // Ends this connection's part in the reads held together.
    void LeaveReads();

    // What is known of a table or view; nullptr when there is none by that name.
    std::shared_ptr<TableState> Table(std::string_view name);
    void SchemaChanged();
};

// Ends the reads held together on every connection of this thread, before
// a write (see dao::ReadsTogether).
void EndReads();

// Undoes a savepoint that failed, its release included: the connection is
// left as it was before the savepoint began.
void UndoSavepoint(DbCore& core, const std::string& name, bool outermost);

// Runs body inside a savepoint: a failure rolls back what it did, then
// rethrows. Outside a transaction the savepoint's release is the commit,
// which a full disk can refuse; the whole of it is then undone, so the
// connection never stays inside a transaction that nothing commits (every
// later write would go into it, seen by no one and lost at the close).
template <class F>
void InSavepoint(DbCore& core, F&& body) {
    const std::string name = "dao_sp" + std::to_string(++core.savepointSeq);
    core.Check();
    EndReads();
    const bool outermost = sqlite3_get_autocommit(core.db) != 0;
    core.Exec("SAVEPOINT " + name);
    try {
        body();
        core.Exec("RELEASE " + name);
    } catch (...) {
        UndoSavepoint(core, name, outermost);
        throw;
    }
}

// Runs a change through the engine: a refusal for want of the file or for
// another program's lock or edit is told to the listener
// (dao::SetWriteRefusedListener) as it leaves, then raised on.
// A change that fails inside another (an Update inside Execute's
// savepoint, a database's commit inside the workspace's) is told once, by
// the outermost.
void TellWriteRefused(const vb::Error& e);
class WriteDepth {
public:
    WriteDepth();
    ~WriteDepth();
    WriteDepth(const WriteDepth&) = delete;
    WriteDepth& operator=(const WriteDepth&) = delete;
    bool Outermost() const;
};
template <class F>
decltype(auto) AsWrite(F&& change) {
    WriteDepth depth;
    try {
        return change();
    } catch (const vb::Error& e) {
        if (depth.Outermost()) TellWriteRefused(e);
        throw;
    }
}

// 3034: a commit or rollback with no transaction begun.
[[noreturn]] void NoTransaction();

// Validates a database file before anything opens it: 3024 missing, 3343 not
// a database, 3049 damaged (a header that does not fit the file, as after a
// truncation). With headerOnly, only the first two checks are made.
void CheckDatabaseFile(const std::string& path, bool headerOnly = false);

// Opens an SQLite connection with the engine's settings and functions.
sqlite3* OpenConnection(const std::string& path, bool readOnly, bool create = false);
// Makes the connection's own triggers kept in the file (kConnectionTriggers);
// one that cannot be made is passed over.
void MakeConnectionTriggers(sqlite3* db);

}  // namespace dao::detail
