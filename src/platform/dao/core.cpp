/*
 * Manages one SQLite connection for the objects opened on it: checking and opening the file,
 * preparing statements, describing tables and closing in order. Cached and Prepare pass each
 * statement through BeforeRun, which lets reads share one transaction while a ReadsTogether is
 * alive and ends that transaction before a write. The list of connections in such reads is kept
 * per thread. Statements and table descriptions are kept for reuse until Close or SchemaChanged
 * drops them, so SchemaChanged has to follow a change of tables.
 */
#include "platform/dao/core.h"
#include "platform/vb/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/dao/jet_sql.h"
#include "platform/vb/error.h"

namespace dao::detail {

namespace {

// The reads held together on this thread: how many ReadsTogether are alive,
// and the connections holding a read for them.
struct Reads {
    int depth = 0;
    std::vector<DbCore*> holding;
};
// holding has plain pointers. Close calls LeaveReads, which takes the connection off the list of
// the calling thread, so a connection has to be closed on the thread where it joined the reads.
thread_local Reads gReads;

}  // namespace

void EndReads() {
    // Each leaves the list as it goes.
    while (!gReads.holding.empty()) gReads.holding.back()->LeaveReads();
}

void DbCore::LeaveReads() {
    // A connection is on the list exactly while inReads is set. EndReads depends on it: an entry
    // with the flag unset would return here without leaving the list, and its loop would not end.
    if (!inReads) return;
    inReads = false;
    std::erase(gReads.holding, this);
    // Only reads were made in it: the commit just lets the lock go. Should it
    // fail, the rollback lets it go all the same.
    if (db && !sqlite3_get_autocommit(db) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void UndoSavepoint(DbCore& core, const std::string& name, bool outermost) {
    if (!core.db || sqlite3_get_autocommit(core.db)) return;  // the engine undid it all by itself
    // A plain ROLLBACK ends the whole transaction that the outermost savepoint opened. An inner
    // one must leave the outer transaction running; ROLLBACK TO undoes the work but keeps the
    // savepoint, hence the RELEASE after it. Results are ignored because InSavepoint is already
    // passing on the first error.
    if (outermost) {
        sqlite3_exec(core.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    sqlite3_exec(core.db, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
}

void DbCore::BeforeRun(sqlite3_stmt* s) {
    // A write ends the reads of all connections on this thread, not just this one, since a read
    // lock held by another connection to the same file can block it.
    if (!sqlite3_stmt_readonly(s)) {
        EndReads();
        return;
    }
    // BEGIN fails inside a transaction, so a connection that already has one is left alone.
    if (gReads.depth == 0 || inReads || transDepth > 0 || !sqlite3_get_autocommit(db)) return;
    // A plain BEGIN takes no lock yet; the read that follows takes it, and it then lasts until
    // LeaveReads. If BEGIN fails, the read simply runs by itself.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    inReads = true;
    gReads.holding.push_back(this);
}

}  // namespace dao::detail

namespace dao {

// No connection is touched here; each joins at its first read, in BeforeRun.
ReadsTogether::ReadsTogether() { ++detail::gReads.depth; }

ReadsTogether::~ReadsTogether() {
    if (!open_) return;
    open_ = false;
    // A nested one leaves the reads to the outermost.
    if (--detail::gReads.depth == 0) detail::EndReads();
}

// Ends the reads at once, even when nested. An outer object still counts in depth, so a later read
// opens a new transaction for it. Clearing open_ keeps the destructor from counting down again.
void ReadsTogether::End() {
    if (!open_) return;
    open_ = false;
    --detail::gReads.depth;
    detail::EndReads();
}

}  // namespace dao

namespace dao::detail {

std::string TableState::DefaultOrder() const {
    if (primaryKey.empty()) return "_rowid_";
    std::string out;
    for (const auto& k : primaryKey) {
        if (!out.empty()) out += ", ";
        out += QuoteIdent(k);
    }
    return out;
}

void DbCore::Check() const {
    if (!db) vb::Raise(err::ObjectInvalid, "Object invalid or no longer set: the database is closed.");
}

void DbCore::Close() {
    // Comes first because its COMMIT needs the open connection. Recordsets are closed before the
    // cached statements are finalized, and the lock is let go only once the connection is closed.
    LeaveReads();
    for (auto& w : recordsets)
        if (auto rs = w.lock()) rs->Close();
    recordsets.clear();
    for (auto& [sql, s] : cache) sqlite3_finalize(s);
    cache.clear();
    tables.clear();
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    lock.Release();
}

sqlite3_stmt* DbCore::Cached(const std::string& sql, Ctx ctx, std::string_view what) {
    Check();
    // The cache owns the statement, so the caller must reset it, as Use does, and never finalize
    // it. BeforeRun is needed on a hit too, as reads may have been opened or ended since the last
    // run.
    if (auto it = cache.find(sql); it != cache.end()) {
        BeforeRun(it->second);
        return it->second;
    }
    // Emptying the cache makes statements handed out earlier invalid, so a caller must be done
    // with one before asking for another.
    if (cache.size() >= 96) {
        for (auto& [k, s] : cache) sqlite3_finalize(s);
        cache.clear();
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        RaiseSqlite(db, rc, ctx, what.empty() ? std::string_view(sql) : what);
    }
    cache.emplace(sql, s);
    BeforeRun(s);
    return s;
}

Stmt DbCore::Prepare(const std::string& sql, Ctx ctx, std::string_view what) {
    Check();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        RaiseSqlite(db, rc, ctx, what.empty() ? std::string_view(sql) : what);
    }
    // SQLite reports success with a null statement for text that is empty or only a comment.
    if (!s) vb::Raise(vb::err::SyntaxError, "The statement is empty.");
    // SQLite prepares only the first statement and points tail behind it. "SELECT 1; " passes,
    // while "SELECT 1; SELECT 2" is refused instead of losing its second half unnoticed.
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
            // No Stmt owns the statement yet, so it is finalized by hand before the raise.
            sqlite3_finalize(s);
            vb::Raise(vb::err::SyntaxError, "Characters found after end of SQL statement.");
        }
    BeforeRun(s);
    return Stmt(s);
}

void DbCore::Exec(const std::string& sql, Ctx ctx) {
    Check();
    EndReads();  // a savepoint, a transaction's end or a change of tables
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK) RaiseSqlite(db, rc, ctx, sql);
}

void DbCore::StepDone(sqlite3_stmt* s, Ctx ctx, std::string_view what) {
    int rc;
    // Rows are passed over. The statement is not reset here; that is left to its owner.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The extended code of a failed step is the statement's; read it before reset.
        int ext = sqlite3_extended_errcode(db);
        RaiseSqlite(db, ext ? ext : rc, ctx, what);
    }
}

std::shared_ptr<TableState> DbCore::Table(std::string_view name) {
    Check();
    const std::string key(name);
    if (auto it = tables.find(key); it != tables.end()) return it->second;
    auto t = std::make_shared<TableState>();
    {
        // Each cached statement is done with before the next is taken: taking
        // one may empty the cache.
        sqlite3_stmt* s = Cached(
            "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE "
            "AND substr(name, 1, 7) <> 'sqlite_'",
            Ctx::Schema, name);
        Use use(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(s);
        // A missing name is not remembered, so a table made later is found.
        if (rc == SQLITE_DONE) return nullptr;
        if (rc != SQLITE_ROW) RaiseSqlite(db, rc, Ctx::Schema, name);
        t->name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        t->isView = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "view") == 0;
    }
    sqlite3_stmt* info = Cached("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", Ctx::Schema, name);
    Use useInfo(info);
    sqlite3_bind_text(info, 1, t->name.data(), static_cast<int>(t->name.size()), SQLITE_TRANSIENT);
    std::vector<std::pair<int, std::string>> pk;
    std::string pkDecl;
    int rc;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        t->fields.push_back(FieldFromDecl(n ? n : "", d ? d : "", sqlite3_column_int(info, 2) != 0));
        // pk is the column's place in the key, counted from 1, and 0 outside it. For columns a, b,
        // c with PRIMARY KEY (c, a), a has 2 and c has 1; the sort below gives c, a.
        if (int k = sqlite3_column_int(info, 3); k > 0) {
            pk.emplace_back(k, n ? n : "");
            pkDecl = d ? d : "";
        }
    }
    if (rc != SQLITE_DONE) RaiseSqlite(db, rc, Ctx::Schema, name);
    std::sort(pk.begin(), pk.end());
    for (auto& [k, n] : pk) t->primaryKey.push_back(n);
    // SQLite makes a single key column the row number only when its type is INTEGER; INT does not
    // count. pkDecl holds the type of the last key column read, which is the right one only for a
    // key of one column.
    if (pk.size() == 1 && sqlite3_stricmp(pkDecl.c_str(), "INTEGER") == 0 && !t->isView) t->rowidAlias = pk[0].second;
    // Stored only when complete, so an error above leaves no half-filled entry.
    tables.emplace(key, t);
    return t;
}

// No cached statement may be in use at this point. Callers holding a TableState keep their old
// description, as it is shared.
void DbCore::SchemaChanged() {
    tables.clear();
    // Statements that named a dropped table would fail; start afresh.
    for (auto& [sql, s] : cache) sqlite3_finalize(s);
    cache.clear();
}

namespace {

std::uint32_t BigEndian(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    // The bytes 0x10 0x00 give 0x1000, which is 4096.
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

void CheckDatabaseFile(const std::string& path, bool headerOnly) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        vb::Raise(vb::err::DbFileNotFound, "Could not find file '" + path + "'.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        vb::Raise(vb::err::DbCannotOpen, "The database engine cannot open the file '" + path +
                                             "'. You need permission to view its data.");
    unsigned char h[100] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // The 16 bytes compared include the zero that ends the literal, which is part of the file's
    // signature. An empty file is refused here too.
    if (in.gcount() < 100 || std::memcmp(h, "SQLite format 3", 16) != 0)
        vb::Raise(vb::err::NotADatabase, "Unrecognized database format '" + path + "'.");
    if (headerOnly) return;
    std::uint32_t pageSize = BigEndian(h + 16, 2);
    // 65536 does not fit in the two bytes, so the format stores it as 1.
    if (pageSize == 1) pageSize = 65536;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const bool pageSizeOk = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const std::uint32_t counter = BigEndian(h + 24, 4);
    const std::uint32_t pages = BigEndian(h + 28, 4);
    const std::uint32_t validFor = BigEndian(h + 92, 4);
    // The page size is tested first, so a stored size of 0 never reaches the division.
    bool damaged = !pageSizeOk || size % pageSize != 0 || size < pageSize;
    // The page count is used only when the two counters agree, since otherwise it may be out of
    // date. Ten pages of 4096 bytes need 40960; a file cut to 36864 still divides evenly and is
    // caught only here. A file longer than its count passes.
    if (!damaged && pages != 0 && counter == validFor && static_cast<std::uint64_t>(pages) * pageSize > size)
        damaged = true;
    if (damaged)
        vb::Raise(vb::err::DbCorrupt, "The database '" + path +
                                          "' is damaged (its file is shorter than its header says, as after "
                                          "a broken copy). Repair it to recover what can be read.");
}

sqlite3* OpenConnection(const std::string& path, bool readOnly, bool create) {
    sqlite3* db = nullptr;
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    // A database the engine makes is its owner's alone from its first
    // moment, whatever the umask (the engine takes an empty file for a new
    // database); its journals take the same rights from it.
    struct stat before {};
    if (create && stat(path.c_str(), &before) != 0) {
        const int fd = vb::own::OpenFile(path, O_WRONLY | O_EXCL);
        // A negative descriptor is no error here: sqlite3_open_v2 then makes or refuses the file
        // itself.
        if (fd >= 0) close(fd);
    }
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. A failed open
        // can still leave a handle to be closed.
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        try {
            RaiseSqlite(nullptr, rc, Ctx::Open, path);
        } catch (const vb::Error& e) {
            throw vb::Error(e.Number(), e.Description() + ": " + msg);
        }
    }
    sqlite3_extended_result_codes(db, 1);
    // Set before the triggers are read below, so that read waits for another program's lock too.
    sqlite3_busy_timeout(db, DBEngine.LockWait());
    jet::RegisterFunctions(db);
    MakeConnectionTriggers(db);
    return db;
}

void MakeConnectionTriggers(sqlite3* db) {
    // The definitions are collected first, so the reading statement is finalized before a trigger
    // is made.
    std::vector<std::string> definitions;
    {
        sqlite3_stmt* s = nullptr;
        // A file without the table (most files) has none to make.
        if (sqlite3_prepare_v2(db, (std::string("SELECT Definition FROM main.") + kConnectionTriggers + " ORDER BY rowid").c_str(),
                               -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return;
        }
        Stmt st(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(s, 0)) definitions.emplace_back(reinterpret_cast<const char*>(t));
    }
    static const char kForm[] = "CREATE TEMP TRIGGER ";
    for (const std::string& sql : definitions) {
        // Only triggers of the connection's own, one statement each: a row
        // can make nothing that outlives the connection.
        if (sql.size() < sizeof kForm - 1 || sqlite3_strnicmp(sql.c_str(), kForm, sizeof kForm - 1) != 0) continue;
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s, &tail) != SQLITE_OK || !s) {
            sqlite3_finalize(s);
            continue;
        }
        Stmt st(s);
        while (tail && *tail && std::isspace(static_cast<unsigned char>(*tail))) ++tail;
        // The semicolons inside a trigger's body belong to the one statement; text behind its END
        // makes the row be passed over.
        if (tail && *tail && *tail != ';') continue;
        sqlite3_step(s);
    }
}

}  // namespace dao::detail
