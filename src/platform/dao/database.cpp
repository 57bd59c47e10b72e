/*
 * Runs SQL against one open SQLite database and hands out its recordsets, table definitions and
 * query definitions. The state lives in a DbCore shared with those objects: the connection, the
 * read-only flag, the change count, the transaction depth and the count of native runs. Execute
 * translates its text or takes the SELECT INTO path, while ExecuteNative passes its text on
 * untranslated; both work inside a savepoint and tell the core when the schema may have changed.
 * Transactions are numbered savepoints, so they nest, and the innermost has to be committed or
 * rolled back first.
 */
#include <filesystem>

#include "platform/dao/core.h"
#include "platform/dao/jet_sql.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;

// The two collections get the same core as the database, so they see the same connection and open
// state.
Database::Database(std::shared_ptr<detail::DbCore> core) : core_(std::move(core)) {
    tabledefs_.db_ = core_;
    querydefs_.db_ = core_;
}

Database::~Database() = default;

const std::string& Database::Name() const { return core_->path; }
bool Database::IsOpen() const { return core_->IsOpen(); }
void Database::Close() { core_->Close(); }
long Database::RecordsAffected() const { return core_->changes; }

// The core keeps only a weak reference, so the caller's pointer decides how long the recordset
// lives. One whose Open raises is never listed.
RecordsetPtr Database::OpenRecordset(const std::string& source, int type, const Params& params) {
    core_->Check();
    RecordsetPtr rs(new Recordset());
    rs->Open(core_, source, type, params);
    // Forget recordsets that are gone, keep the live ones for Close.
    auto& list = core_->recordsets;
    std::erase_if(list, [](const std::weak_ptr<Recordset>& w) { return w.expired(); });
    list.push_back(rs);
    return rs;
}

// Calls `row` once for each row in the table's default order. The vector passed is the same one
// each time and is overwritten by the next row, so a callback that keeps values must copy or move
// them out. Views are refused like missing tables.
void Database::ReadRows(std::string_view table, const std::vector<std::string_view>& fields,
                        const std::function<void(std::vector<vb::Variant>&)>& row) {
    core_->Check();
    std::shared_ptr<detail::TableState> t = core_->Table(table);
    if (!t || t->isView)
        vb::Raise(vb::err::TableNotFound,
                  "The database engine cannot find the input table or query '" + std::string(table) + "'.");
    // These point into t->fields; the shared pointer `t` keeps them valid until the last row is
    // read.
    std::vector<const FieldInfo*> infos;
    std::string list;
    for (std::string_view name : fields) {
        const FieldInfo* found = nullptr;
        // A string_view need not end in a zero byte, so the lengths are compared first and the
        // comparison is bounded: "Name" does not match a field "Names".
        for (const FieldInfo& f : t->fields)
            if (f.name.size() == name.size() && sqlite3_strnicmp(f.name.c_str(), name.data(), static_cast<int>(name.size())) == 0)
                found = &f;
        if (!found)
            vb::Raise(vb::err::ItemNotFound, "Item not found in this collection: no field '" + std::string(name) + "'.");
        infos.push_back(found);
        if (!list.empty()) list += ", ";
        list += QuoteIdent(found->name);
    }
    detail::Stmt s = core_->Prepare("SELECT " + list + " FROM " + QuoteIdent(t->name) + " ORDER BY " + t->DefaultOrder(),
                                    Ctx::Query, table);
    std::vector<vb::Variant> values(infos.size());
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        for (std::size_t i = 0; i < infos.size(); ++i) values[i] = detail::Read(s.get(), static_cast<int>(i), *infos[i]);
        row(values);
    }
    // The loop stops at the first result that is not a row, and only SQLITE_DONE means the table
    // was read to its end. Rows handed over before an error are not taken back.
    if (rc != SQLITE_DONE) detail::RaiseSqlite(core_->db, rc, Ctx::Query, table);
}

namespace {

// Compares the first run of letters, after blanks and opening parentheses, as a whole word and
// without regard to case: " (select 1)" gives "select", while "DROPPED" does not match DROP. Text
// with no leading word matches nothing.
bool StartsWithWord(const std::string& sql, std::initializer_list<const char*> words) {
    std::size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    std::size_t j = i;
    while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
    const std::string w = sql.substr(i, j - i);
    for (const char* x : words)
        if (sqlite3_stricmp(w.c_str(), x) == 0) return true;
    return false;
}

// SELECT ... INTO [t] [IN 'file'] FROM ...: a new table made of the rows of a
// query, in this database or in another database file.
void SelectInto(detail::DbCore& core, const jet::SelectInto& q, const Params& params) {
    std::string schema = "main";
    // Declared at function level so that the hold on the other file outlasts the try block and the
    // detach.
    detail::LockHold hold;
    bool attached = false;
    if (q.inFile) {
        detail::CheckDatabaseFile(*q.inFile);
        if (hold.Acquire(LockFilePath(*q.inFile), false, *q.inFile) == detail::LockHold::Result::Busy)
            vb::Raise(vb::err::DbCannotOpen, "The database engine cannot open the file '" + *q.inFile +
                                                 "'. It is already opened exclusively by another user.");
        detail::EndReads();  // no file is attached inside a transaction
        sqlite3_stmt* at = nullptr;
        sqlite3_prepare_v2(core.db, "ATTACH DATABASE ?1 AS dao_into", -1, &at, nullptr);
        detail::Stmt atStmt(at);
        sqlite3_bind_text(at, 1, q.inFile->c_str(), -1, SQLITE_TRANSIENT);
        core.StepDone(at, Ctx::Open, *q.inFile);
        attached = true;
        schema = "dao_into";
    }
    // SQLite will not detach a database that a running statement still uses. The statements below
    // are local to the try block, so they are finalized before this runs, on success and on
    // failure.
    auto detach = [&] {
        if (attached) sqlite3_exec(core.db, "DETACH DATABASE dao_into", nullptr, nullptr, nullptr);
        attached = false;
    };
    try {
        // The target must not exist yet.
        {
            detail::Stmt chk = core.Prepare("SELECT 1 FROM " + schema +
                                                ".sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                                                "COLLATE NOCASE",
                                            Ctx::Schema, q.target);
            sqlite3_bind_text(chk.get(), 1, q.target.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(chk.get()) == SQLITE_ROW)
                vb::Raise(vb::err::TableExists, "Table '" + q.target + "' already exists.");
        }
        std::string select = "SELECT " + q.selectList + " " + q.fromRest;
        // Rows of one table keep their stored order in the copy.
        if (q.keepStoredOrder) select += " ORDER BY _rowid_";
        // Prepared only to learn the column names and declared types; it is never stepped, so it
        // needs no parameter values.
        detail::Stmt sel = core.Prepare(select, Ctx::Query, select);
        // The new table's columns take the declared types of the columns they come from.
        std::string create = "CREATE TABLE " + schema + "." + QuoteIdent(q.target) + " (";
        std::string names;
        const int n = sqlite3_column_count(sel.get());
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(sel.get(), i);
            // Null for a computed column, which is then created without a type. With Name declared
            // VARCHAR(50), selecting Name and Count(*) AS N gives one column declared VARCHAR(50)
            // and a bare N.
            const char* decl = sqlite3_column_decltype(sel.get(), i);
            if (i) {
                create += ", ";
                names += ", ";
            }
            create += QuoteIdent(name ? name : "");
            names += QuoteIdent(name ? name : "");
            if (decl && *decl) {
                create += " ";
                create += decl;
                auto f = detail::FieldFromDecl(name ? name : "", decl, false);
                if (f.typed && (f.type == DataType::Text || f.type == DataType::Memo)) create += " COLLATE NOCASE";
            }
        }
        create += ")";
        sel = detail::Stmt();
        // Creation and filling share one savepoint, so a failed INSERT does not leave an empty
        // table behind. The INSERT can only be prepared once the table exists.
        detail::InSavepoint(core, [&] {
            core.Exec(create, Ctx::Schema);
            detail::Stmt ins = core.Prepare("INSERT INTO " + schema + "." + QuoteIdent(q.target) + " (" + names +
                                                ") " + select,
                                            Ctx::Execute, select);
            detail::BindAll(ins.get(), params);
            core.StepDone(ins.get(), Ctx::Execute, select);
            core.changes = sqlite3_changes(core.db);
        });
    } catch (...) {
        detach();
        throw;
    }
    detach();
    core.SchemaChanged();
}

}  // namespace

void Database::Execute(const std::string& sql, int options, const Params& params) {
    detail::AsWrite([&] { Run(sql, options, params); });
}

// The options argument is ignored. The change count is cleared first, so a statement that fails to
// prepare or run does not leave the count of an earlier one.
void Database::Run(const std::string& sql, int, const Params& params) {
    core_->Check();
    core_->changes = 0;
    if (auto into = jet::ParseSelectInto(sql)) {
        // With a target in another file this database is only read, so its read-only flag does not
        // matter.
        if (core_->readOnly && !into->inFile)
            vb::Raise(err::ReadOnly, "Cannot update. Database or object is read-only.");
        SelectInto(*core_, *into, params);
        return;
    }
    const std::string text = jet::Translate(sql);
    const bool drop = StartsWithWord(text, {"DROP"});
    detail::Stmt s = core_->Prepare(text, drop ? Ctx::Schema : Ctx::Execute, sql);
    // Both tests are needed: an INSERT with a RETURNING clause has columns but writes, so it is
    // let through, and the loop below discards its rows.
    if (sqlite3_stmt_readonly(s.get()) && sqlite3_column_count(s.get()) > 0)
        vb::Raise(err::CannotExecuteSelect, "Cannot execute a select query: '" + sql + "'.");
    detail::BindAll(s.get(), params);
    // Whatever does not begin with one of these words counts as a schema change, even an INSERT
    // behind a WITH clause; that costs a needless refresh but misses no change.
    const bool schema = !StartsWithWord(text, {"INSERT", "UPDATE", "DELETE", "REPLACE"});
    try {
        detail::InSavepoint(*core_, [&] {
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                const std::string msg = sqlite3_errmsg(core_->db);
                // In "no such table: Foo" the colon is at index 13, so the text from index 15 on
                // is the name, Foo.
                if (drop && msg.find("no such table") != std::string::npos)
                    vb::Raise(err::TableDoesNotExist, "Table '" + msg.substr(msg.find(':') + 2) + "' does not exist.");
                detail::RaiseSqlite(core_->db, rc, Ctx::Execute, sql);
            }
            core_->changes = sqlite3_changes(core_->db);
        });
    } catch (...) {
        if (schema) core_->SchemaChanged();
        throw;
    }
    if (schema) core_->SchemaChanged();
}

void Database::ExecuteNative(const std::string& sql) {
    detail::AsWrite([&] { RunNative(sql); });
}

void Database::RunNative(const std::string& sql) {
    core_->Check();
    // Counted before the run, so OwnChangesMark differs afterwards even when the SQL fails.
    ++core_->nativeRuns;
    try {
        detail::InSavepoint(*core_, [&] { core_->Exec(sql, Ctx::Execute); });
    } catch (...) {
        core_->SchemaChanged();
        throw;
    }
    // Native SQL is not examined, so the schema is taken as changed on success as well as on
    // failure.
    core_->SchemaChanged();
}

void Database::MakeConnectionTriggers() {
    core_->Check();
    ++core_->nativeRuns;
    detail::MakeConnectionTriggers(core_->db);
    core_->SchemaChanged();
}

// Joins three numbers, such as "2:5:14": native runs, data_version, which moves when another
// connection commits, and schema_version. Ordinary row changes made through Execute do not alter
// it. Marks are only good for comparing with others from this same open database.
std::string Database::OwnChangesMark() const {
    core_->Check();
    std::string mark = std::to_string(core_->nativeRuns);
    for (const char* pragma : {"PRAGMA data_version", "PRAGMA schema_version"}) {
        sqlite3_stmt* s = core_->Cached(pragma, Ctx::Query, pragma);
        detail::Use use(s);
        mark += ":" + std::to_string(sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1);
    }
    return mark;
}

// At depth 0 this opens dao_trans1, and a nested call opens dao_trans2. The depth goes up only
// after SQLite has accepted the savepoint, so the two stay in step.
void Database::BeginTrans() {
    core_->Check();
    core_->Exec("SAVEPOINT dao_trans" + std::to_string(core_->transDepth + 1));
    ++core_->transDepth;
}

void detail::NoTransaction() {
    vb::Raise(err::NoTransaction,
              "You tried to commit or rollback a transaction without first beginning a transaction.");
}

bool Database::Updatable() const { return core_->IsOpen() && !core_->readOnly; }

bool Database::InTransaction() const { return core_->IsOpen() && core_->transDepth > 0; }

void Database::CommitTrans() {
    detail::AsWrite([&] { Commit(); });
}

// Releasing an inner savepoint only merges it into the one around it; the release of the outermost
// writes to disk.
void Database::Commit() {
    core_->Check();
    if (core_->transDepth == 0) detail::NoTransaction();
    // A full disk or an I/O error inside the transaction can make the engine
    // undo all of it by itself: then there is nothing left to commit, and
    // saying so is the only honest answer.
    if (sqlite3_get_autocommit(core_->db)) {
        core_->transDepth = 0;
        core_->SchemaChanged();
        vb::Raise(err::DiskError, "The transaction was rolled back after an error: nothing of it was saved.");
    }
    try {
        core_->Exec("RELEASE dao_trans" + std::to_string(core_->transDepth), Ctx::Save);
    } catch (...) {
        // Autocommit back on means the engine dropped the transaction, so every level is gone.
        // Otherwise it is still open and the depth stays, leaving the caller free to commit again
        // or roll back.
        if (sqlite3_get_autocommit(core_->db)) {
            core_->transDepth = 0;
            core_->SchemaChanged();
        }
        throw;
    }
    --core_->transDepth;
}

// Unlike Commit, this does not raise when the engine has already undone everything, as that is
// what the caller asked for.
void Database::Rollback() {
    core_->Check();
    if (core_->transDepth == 0) detail::NoTransaction();
    if (sqlite3_get_autocommit(core_->db)) {
        // The engine has undone the whole transaction already.
        core_->transDepth = 0;
    } else {
        const std::string n = "dao_trans" + std::to_string(core_->transDepth);
        // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; the RELEASE removes
        // it. At depth 2 this ends dao_trans2 and leaves dao_trans1 open.
        core_->Exec("ROLLBACK TO " + n + "; RELEASE " + n);
        --core_->transDepth;
    }
    // Tables made or dropped inside the transaction have reverted, so what the core knows of the
    // schema may be out of date.
    core_->SchemaChanged();
}

TableDefCollection& Database::TableDefs() {
    core_->Check();
    return tabledefs_;
}

QueryDefCollection& Database::QueryDefs() {
    core_->Check();
    return querydefs_;
}

}  // namespace dao
