#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/dao/core.h"
#include "platform/vb/error.h"

namespace dao {

Engine DBEngine;

using detail::Ctx;
using detail::QuoteIdent;

namespace {

// Marks our database files (the header's application id, "eNot").
constexpr int kApplicationId = 0x654E6F74;

[[noreturn]] void InUse(const std::string& path) {
    vb::Raise(vb::err::DbAlreadyOpenExclusive,
              "Could not use '" + path + "'; file already in use by another user or program.");
}

// A new empty file beside `near` for work that is moved into place later.
std::string WorkFile(const std::string& near) {
    std::filesystem::path p(near);
    std::string tmpl = (p.parent_path() / ("." + p.filename().string() + ".work-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0)
        vb::Raise(err::DiskError, "Cannot create a work file beside '" + near + "': " + std::strerror(errno) + ".");
    close(fd);
    return std::string(buf.data());
}

void SyncFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
};

std::string OneText(sqlite3* db, const std::string& sql, Ctx ctx) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    detail::Stmt stmt(s);
    if (rc != SQLITE_OK) detail::RaiseSqlite(db, rc, ctx, sql);
    rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) detail::RaiseSqlite(db, rc, ctx, sql);
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    return t ? t : "";
}

// The check a copy must pass before it replaces or becomes a database.
void VerifyCopy(const std::string& path) {
    Connection c;
    c.db = detail::OpenConnection(path, true);
    const std::string r = OneText(c.db, "PRAGMA integrity_check", Ctx::Query);
    if (r != "ok") vb::Raise(vb::err::DbCorrupt, "The new copy of the database failed its check: " + r);
}

std::vector<std::string> UserTables(sqlite3* db) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       (std::string("SELECT name FROM sqlite_master WHERE type = 'table' AND ") + detail::kOwnTablesOnly +
                        " ORDER BY rowid").c_str(),
                       -1, &s, nullptr);
    detail::Stmt stmt(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    if (rc != SQLITE_DONE) detail::RaiseSqlite(db, rc, Ctx::Query, "sqlite_master");
    return out;
}

long long CountRows(sqlite3* db, const std::string& table) {
    return std::atoll(OneText(db, "SELECT count(*) FROM " + QuoteIdent(table), Ctx::Query).c_str());
}

// Puts a finished work file at target; fails when target exists.
void MoveIntoPlace(const std::string& work, const std::string& target, bool replace) {
    SyncFile(work);
    if (replace) {
        if (rename(work.c_str(), target.c_str()) != 0)
            vb::Raise(err::DiskError, "Cannot replace '" + target + "': " + std::strerror(errno) + ".");
    } else {
        if (link(work.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) vb::Raise(err::DatabaseExists, "Database '" + target + "' already exists.");
            // A file system without hard links: rename, having checked the name is free.
            if (std::filesystem::exists(target)) vb::Raise(err::DatabaseExists, "Database '" + target + "' already exists.");
            if (rename(work.c_str(), target.c_str()) != 0)
                vb::Raise(err::DiskError, "Cannot write '" + target + "': " + std::strerror(errno) + ".");
            return;
        }
        unlink(work.c_str());
    }
}

}  // namespace

Workspace& Engine::Workspaces(int index) {
    if (index != 0) vb::Raise(vb::err::ItemNotFound, "Item not found in this collection: workspace " + std::to_string(index) + ".");
    return ws_;
}

DatabasePtr Workspace::OpenDatabase(const std::string& path, bool exclusive, bool readOnly) {
    detail::CheckDatabaseFile(path);
    auto core = std::make_shared<detail::DbCore>();
    core->path = path;
    core->readOnly = readOnly;
    core->exclusive = exclusive;
    switch (core->lock.Acquire(LockFilePath(path), exclusive, path)) {
        case detail::LockHold::Result::Held: break;
        case detail::LockHold::Result::Busy:
            if (exclusive) InUse(path);
            vb::Raise(vb::err::DbCannotOpen, "The database engine cannot open the file '" + path +
                                                 "'. It is already opened exclusively by another user.");
        case detail::LockHold::Result::NoAccess:
            // A read-only open of a file in a folder we may not write to goes on unlocked.
            if (!readOnly)
                vb::Raise(vb::err::DbCannotOpen, "The database engine cannot open the file '" + path +
                                                     "'. You need permission to create its lock file.");
            break;
    }
    core->db = detail::OpenConnection(path, readOnly);
    // A file the user may not write is opened for reading alone: its
    // recordsets then refuse an edit at once, as they do for a read-only open.
    if (sqlite3_db_readonly(core->db, "main") == 1) core->readOnly = true;
    try {
        // Reading the schema is what tells a database from another file and a damaged one.
        OneText(core->db, "SELECT count(*) FROM sqlite_master", Ctx::Open);
    } catch (...) {
        core->Close();
        throw;
    }
    DatabasePtr db(new Database(core));
    std::erase_if(open_, [](const std::weak_ptr<Database>& w) { return w.expired(); });
    open_.push_back(db);
    return db;
}

DatabasePtr Workspace::CreateDatabase(const std::string& path, const std::string&, int) {
    if (path.empty()) vb::Raise(err::InvalidArgument, "Invalid argument: no database file name.");
    if (std::filesystem::exists(path)) vb::Raise(err::DatabaseExists, "Database '" + path + "' already exists.");
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent))
        vb::Raise(vb::err::PathNotFound, "'" + path + "' is not a valid path: the folder does not exist.");
    {
        Connection c;
        c.db = detail::OpenConnection(path, false, true);
        // Writing the header makes the file a database of its own (never 0 bytes).
        char* msg = nullptr;
        int rc = sqlite3_exec(c.db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(), nullptr,
                              nullptr, &msg);
        sqlite3_free(msg);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(c.db);
            c.db = nullptr;
            std::filesystem::remove(path);
            detail::RaiseSqlite(nullptr, rc, Ctx::Save, path);
        }
    }
    return OpenDatabase(path);
}

void Workspace::Close() {
    for (auto& w : open_)
        if (auto db = w.lock()) db->Close();
    open_.clear();
    trans_.clear();
}

void Workspace::BeginTrans() {
    std::vector<std::weak_ptr<Database>> level;
    try {
        for (auto& w : open_) {
            auto db = w.lock();
            if (!db || !db->IsOpen()) continue;
            db->BeginTrans();
            level.push_back(db);
        }
    } catch (...) {
        for (auto& w : level)
            if (auto db = w.lock()) db->Rollback();
        throw;
    }
    trans_.push_back(std::move(level));
}

void Workspace::CommitTrans() {
    if (trans_.empty()) detail::NoTransaction();
    std::vector<std::weak_ptr<Database>> level = std::move(trans_.back());
    trans_.pop_back();
    for (std::size_t i = 0; i < level.size(); ++i) {
        auto db = level[i].lock();
        if (!db || !db->IsOpen()) continue;
        try {
            db->CommitTrans();
        } catch (...) {
            // What is not yet committed goes back, this database included
            // when its transaction is still open.
            for (std::size_t j = i; j < level.size(); ++j) {
                auto other = level[j].lock();
                if (!other || !other->IsOpen()) continue;
                try {
                    if (other->InTransaction()) other->Rollback();
                } catch (const vb::Error&) {
                }
            }
            throw;
        }
    }
}

void Workspace::Rollback() {
    if (trans_.empty()) detail::NoTransaction();
    std::vector<std::weak_ptr<Database>> level = std::move(trans_.back());
    trans_.pop_back();
    std::exception_ptr first;
    for (auto& w : level) {
        auto db = w.lock();
        if (!db || !db->IsOpen()) continue;
        try {
            db->Rollback();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void Engine::CompactDatabase(const std::string& source, const std::string& target, const std::string&, int) {
    if (std::filesystem::exists(target)) vb::Raise(err::DatabaseExists, "Database '" + target + "' already exists.");
    detail::CheckDatabaseFile(source);
    detail::LockHold hold;
    if (hold.Acquire(LockFilePath(source), true, source) != detail::LockHold::Result::Held) InUse(source);
    const std::string work = WorkFile(target);
    try {
        Connection src;
        src.db = detail::OpenConnection(source, true);
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(src.db, "VACUUM INTO ?1", -1, &s, nullptr);
        detail::Stmt vac(s);
        if (rc != SQLITE_OK) detail::RaiseSqlite(src.db, rc, Ctx::Query, source);
        sqlite3_bind_text(s, 1, work.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) detail::RaiseSqlite(src.db, rc, Ctx::Query, source);
        vac = detail::Stmt();
        // The copy replaces a database that is its owner's alone.
        chmod(work.c_str(), 0600);
        VerifyCopy(work);
        // Every row must have arrived.
        Connection copy;
        copy.db = detail::OpenConnection(work, true);
        for (const auto& t : UserTables(src.db))
            if (CountRows(src.db, t) != CountRows(copy.db, t))
                vb::Raise(vb::err::DbCorrupt, "The compacted copy lost rows of table '" + t + "'.");
        MoveIntoPlace(work, target, false);
    } catch (...) {
        unlink(work.c_str());
        throw;
    }
}

namespace {

// Copies the rows of one table that can still be read. Past a damaged page it
// reads the table from its other end, then probes the gap between for rows on
// sound pages; rows keep their keys, so the stored order stays.
void SalvageRows(sqlite3* from, sqlite3* to, const std::string& table) {
    const std::string q = QuoteIdent(table);
    auto prepare = [&](const std::string& order) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(from,
                               ("SELECT _rowid_, * FROM " + q + " WHERE _rowid_ > ?1 AND _rowid_ < ?2 ORDER BY _rowid_ " + order)
                                   .c_str(),
                               -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return detail::Stmt();
        }
        return detail::Stmt(s);
    };
    detail::Stmt up = prepare("ASC"), down = prepare("DESC");
    if (!up || !down) {
        // A table without row keys: copy its rows in order up to the first damage.
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(from, ("SELECT * FROM " + q).c_str(), -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return;  // the table cannot be read at all: it stays empty
        }
        detail::Stmt all(s);
        const int n = sqlite3_column_count(s);
        std::string marks = "?";
        for (int i = 1; i < n; ++i) marks += ", ?";
        sqlite3_stmt* w = nullptr;
        if (sqlite3_prepare_v2(to, ("INSERT OR IGNORE INTO " + q + " VALUES (" + marks + ")").c_str(), -1, &w,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(w);
            detail::RaiseSqlite(to, sqlite3_errcode(to), Ctx::Save, table);
        }
        detail::Stmt write(w);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) sqlite3_bind_value(w, i + 1, sqlite3_column_value(s, i));
            if (sqlite3_step(w) != SQLITE_DONE) detail::RaiseSqlite(to, sqlite3_errcode(to), Ctx::Save, table);
            sqlite3_reset(w);
        }
        return;
    }
    const int n = sqlite3_column_count(up.get()) - 1;
    std::string marks = "?", names = "_rowid_";
    for (int i = 0; i < n; ++i) {
        marks += ", ?";
        names += ", " + QuoteIdent(sqlite3_column_name(up.get(), i + 1));
    }
    sqlite3_stmt* w = nullptr;
    int rc = sqlite3_prepare_v2(to, ("INSERT OR IGNORE INTO " + q + " (" + names + ") VALUES (" + marks + ")").c_str(),
                                -1, &w, nullptr);
    detail::Stmt write(w);
    if (rc != SQLITE_OK) detail::RaiseSqlite(to, rc, Ctx::Save, table);
    // Reads rows with keys in (lo, hi) in one direction; returns true when it
    // got to the end without an error. `edge` follows the last key read.
    auto run = [&](sqlite3_stmt* s, std::int64_t lo, std::int64_t hi, std::int64_t& edge, bool& any) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, lo);
        sqlite3_bind_int64(s, 2, hi);
        any = false;
        int r;
        while ((r = sqlite3_step(s)) == SQLITE_ROW) {
            any = true;
            edge = sqlite3_column_int64(s, 0);
            for (int i = 0; i <= n; ++i) sqlite3_bind_value(w, i + 1, sqlite3_column_value(s, i));
            if (sqlite3_step(w) != SQLITE_DONE) detail::RaiseSqlite(to, sqlite3_errcode(to), Ctx::Save, table);
            sqlite3_reset(w);
        }
        return r == SQLITE_DONE;
    };
    std::int64_t low = INT64_MIN, high = INT64_MAX;
    bool any = false;
    if (run(up.get(), low, high, low, any)) return;
    if (run(down.get(), low, high, high, any)) return;
    // Both ends are read; probe the gap (low, high) with growing steps.
    std::int64_t probe = low, step = 1;
    for (int tries = 0; tries < 200 && probe < high; ++tries) {
        probe = (probe > high - step) ? high : probe + step;
        std::int64_t edge = probe;
        if (run(up.get(), probe, high, edge, any)) return;
        if (any) {
            probe = edge;
            step = 1;
        } else {
            step = step < (INT64_C(1) << 40) ? step * 2 : step;
        }
    }
}

}  // namespace

void Engine::RepairDatabase(const std::string& path) {
    detail::CheckDatabaseFile(path, true);
    detail::LockHold hold;
    if (hold.Acquire(LockFilePath(path), true, path) != detail::LockHold::Result::Held) InUse(path);
    const std::string work = WorkFile(path);
    unlink(work.c_str());  // SQLite makes the new file itself
    try {
        Connection src, dst;
        src.db = detail::OpenConnection(path, true);
        dst.db = detail::OpenConnection(work, false, true);
        // The schema must be readable, or there is nothing to rebuild from.
        struct Entry {
            std::string type, name, sql;
        };
        std::vector<Entry> schema;
        {
            sqlite3_stmt* s = nullptr;
            int rc = sqlite3_prepare_v2(src.db,
                                        "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                        "substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid",
                                        -1, &s, nullptr);
            detail::Stmt st(s);
            if (rc != SQLITE_OK) detail::RaiseSqlite(src.db, rc, Ctx::Open, path);
            while ((rc = sqlite3_step(s)) == SQLITE_ROW)
                schema.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                  reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                  reinterpret_cast<const char*>(sqlite3_column_text(s, 2))});
            if (rc != SQLITE_DONE) {
                try {
                    detail::RaiseSqlite(src.db, rc, Ctx::Open, path);
                } catch (const vb::Error& e) {
                    throw vb::Error(e.Number(), "The database '" + path +
                                                    "' is too badly damaged to be repaired: its list of tables "
                                                    "cannot be read (" + e.Description() + ").");
                }
            }
        }
        auto exec = [&](const std::string& sql) {
            char* msg = nullptr;
            int rc = sqlite3_exec(dst.db, sql.c_str(), nullptr, nullptr, &msg);
            sqlite3_free(msg);
            if (rc != SQLITE_OK) detail::RaiseSqlite(dst.db, rc, Ctx::Schema, sql);
        };
        // A full-text index is made anew over the salvaged rows: its shadow
        // tables are SQLite's own and are never copied.
        std::set<std::string> virtualTables, shadowTables;
        {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(src.db,
                                   "SELECT name, type FROM pragma_table_list WHERE schema = 'main' AND type IN "
                                   "('virtual', 'shadow')",
                                   -1, &s, nullptr) == SQLITE_OK) {
                detail::Stmt st(s);
                while (sqlite3_step(s) == SQLITE_ROW) {
                    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                    const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                    (kind == "virtual" ? virtualTables : shadowTables).insert(name);
                }
            } else {
                sqlite3_finalize(s);
            }
        }
        std::erase_if(schema, [&](const Entry& e) { return shadowTables.count(e.name) > 0; });
        exec("PRAGMA application_id = " + OneText(src.db, "PRAGMA application_id", Ctx::Query));
        exec("PRAGMA user_version = " + OneText(src.db, "PRAGMA user_version", Ctx::Query));
        exec("BEGIN");
        // Tables and their indexes first, so that a unique rule drops duplicates of damaged rows.
        for (const auto& e : schema)
            if (e.type == "table") exec(e.sql);
        for (const auto& e : schema)
            if (e.type == "index") exec(e.sql);
        for (const auto& e : schema)
            if (e.type == "table" && !virtualTables.count(e.name)) SalvageRows(src.db, dst.db, e.name);
        for (const auto& e : schema)
            if (e.type == "view" || e.type == "trigger") exec(e.sql);
        // An index over another table's column is fed by the triggers of
        // whoever writes that table, which may hand it the column changed
        // (rich text as it reads, say): made from the column as it stands
        // it would hold what they never gave it. It is left empty, for its
        // owner to fill again; any other index is made from its own rows.
        for (const auto& e : schema) {
            if (!virtualTables.count(e.name)) continue;
            std::string sql = e.sql;
            for (char& c : sql) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            bool fedByOthers = false;
            for (std::size_t at = sql.find("content"); at != std::string::npos && !fedByOthers;
                 at = sql.find("content", at + 1)) {
                const std::size_t next = sql.find_first_not_of(' ', at + 7);
                fedByOthers = next != std::string::npos && sql[next] == '=';
            }
            exec("INSERT INTO " + QuoteIdent(e.name) + " (" + QuoteIdent(e.name) + ") VALUES ('" +
                 (fedByOthers ? "delete-all" : "rebuild") + "')");
        }
        // The counters of AUTOINCREMENT tables.
        {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(src.db, "SELECT name, seq FROM sqlite_sequence", -1, &s, nullptr) == SQLITE_OK) {
                detail::Stmt st(s);
                while (sqlite3_step(s) == SQLITE_ROW) {
                    sqlite3_stmt* w = nullptr;
                    sqlite3_prepare_v2(dst.db, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1", -1, &w,
                                       nullptr);
                    detail::Stmt ws(w);
                    sqlite3_bind_value(w, 1, sqlite3_column_value(s, 0));
                    sqlite3_bind_value(w, 2, sqlite3_column_value(s, 1));
                    sqlite3_step(w);
                }
            } else {
                sqlite3_finalize(s);
            }
        }
        exec("COMMIT");
        sqlite3_close_v2(dst.db);
        dst.db = nullptr;
        sqlite3_close_v2(src.db);
        src.db = nullptr;
        VerifyCopy(work);
        MoveIntoPlace(work, path, true);
        // A journal left beside the old file belongs to it, not to the new one.
        unlink((path + "-journal").c_str());
    } catch (...) {
        unlink(work.c_str());
        unlink((work + "-journal").c_str());
        throw;
    }
}

}  // namespace dao
