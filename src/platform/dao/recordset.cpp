#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "platform/dao/core.h"
#include "platform/dao/jet_sql.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;
using detail::Use;

using detail::Lower;

namespace {

// ---- keys shared among recordsets of one file

// What tells that nobody wrote to a database file: its identity, the change
// counter the engine moves at every commit, its time of change and size.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    std::uint32_t counter = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the connection's main file as it stands; false for a
// database in memory or a file that cannot be read.
bool ReadStamp(sqlite3* db, FileStamp& out) {
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name) return false;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    struct stat st {};
    if (::stat(name, &st) != 0) return false;
    // Bytes 18 and 19 say how the file is written (1: through a rollback
    // journal, where every commit moves the counter at bytes 24 to 27).
    unsigned char h[10] = {};
    if (file->pMethods->xRead(file, h, sizeof h, 18) != SQLITE_OK || h[0] != 1 || h[1] != 1) return false;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.counter = (std::uint32_t{h[6]} << 24) | (std::uint32_t{h[7]} << 16) | (std::uint32_t{h[8]} << 8) | h[9];
    out.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.size = static_cast<std::int64_t>(st.st_size);
    return true;
}

// Keys read lately, while some recordset still holds them.
struct SharedKeys {
    FileStamp stamp;
    std::string share;
    bool sorted = true;
    std::weak_ptr<std::vector<std::int64_t>> keys;
};
std::mutex gSharedLock;
std::vector<SharedKeys> gShared;

void ForgetShared(const std::vector<std::int64_t>* keys) {
    std::lock_guard<std::mutex> hold(gSharedLock);
    std::erase_if(gShared, [&](const SharedKeys& e) {
        auto k = e.keys.lock();
        return !k || k.get() == keys;
    });
}

std::shared_ptr<std::vector<std::int64_t>> FindShared(const FileStamp& stamp, const std::string& share, bool& sorted) {
    std::lock_guard<std::mutex> hold(gSharedLock);
    for (const SharedKeys& e : gShared)
        if (e.stamp == stamp && e.share == share)
            if (auto k = e.keys.lock()) {
                sorted = e.sorted;
                return k;
            }
    return nullptr;
}

void OfferShared(const FileStamp& stamp, const std::string& share, bool sorted,
                 const std::shared_ptr<std::vector<std::int64_t>>& keys) {
    std::lock_guard<std::mutex> hold(gSharedLock);
    std::erase_if(gShared, [&](const SharedKeys& e) { return e.keys.expired() || e.share == share; });
    if (gShared.size() >= 16) gShared.erase(gShared.begin());
    gShared.push_back({stamp, share, sorted, keys});
}

// The keys a key query gives, with the stamp of the file they belong to.
struct KeysRead {
    std::shared_ptr<std::vector<std::int64_t>> keys;
    bool ascending = true;
    bool stamped = false;
    FileStamp stamp;
};

KeysRead ReadKeys(detail::DbCore& db, const std::string& sql, const Params& params, const std::string& source,
                  bool stamp, std::size_t expected) {
    KeysRead out;
    out.keys = std::make_shared<std::vector<std::int64_t>>();
    out.keys->reserve(expected);
    detail::Stmt s = db.Prepare(sql, Ctx::Query, source);
    detail::BindAll(s.get(), params);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        // While the statement runs nobody can commit to the file: the stamp
        // read now belongs to these keys.
        if (stamp && !out.stamped) out.stamped = ReadStamp(db.db, out.stamp);
        const std::int64_t k = sqlite3_column_int64(s.get(), 0);
        if (!out.keys->empty() && k <= out.keys->back()) out.ascending = false;
        out.keys->push_back(k);
    }
    if (rc != SQLITE_DONE) detail::RaiseSqlite(db.db, rc, Ctx::Query, source);
    return out;
}

// The first column of a whole-table index whose scan the engine uses, as is,
// for "ORDER BY" that column: the short way to every key of the table.
std::string ScanOrder(detail::DbCore& db, const std::string& tableName) {
    auto table = db.Table(tableName);
    if (!table) return {};
    if (table->scanOrder) return *table->scanOrder;
    std::string found;
    std::vector<std::string> columns;
    {
        detail::Stmt s = db.Prepare(
            "SELECT ii.name FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
            "WHERE il.partial = 0 AND ii.seqno = 0 AND ii.name IS NOT NULL ORDER BY il.\"unique\" DESC",
            Ctx::Schema, tableName);
        sqlite3_bind_text(s.get(), 1, table->name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    }
    for (const std::string& column : columns) {
        const std::string order = QuoteIdent(column);
        detail::Stmt plan = db.Prepare("EXPLAIN QUERY PLAN SELECT _rowid_ FROM " + QuoteIdent(table->name) +
                                           " ORDER BY " + order,
                                       Ctx::Schema, tableName);
        bool covering = false, sorts = false;
        while (sqlite3_step(plan.get()) == SQLITE_ROW) {
            const char* d = reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
            const std::string detail = d ? d : "";
            covering = covering || detail.find("COVERING INDEX") != std::string::npos;
            sorts = sorts || detail.find("TEMP B-TREE") != std::string::npos;
        }
        if (covering && !sorts) {
            found = order;
            break;
        }
    }
    table->scanOrder = found;
    return found;
}

// An ORDER BY list of plain columns of `table` in one spelling (lower-case
// names, "desc" kept), so that "Imports.Docnum" and "[DocNum]" name the same
// order; "" when a term is anything else.
std::string CanonicalOrder(std::string_view order, const detail::TableState& table) {
    std::string out;
    std::size_t at = 0;
    while (at <= order.size()) {
        std::size_t comma = order.find(',', at);
        if (comma == std::string_view::npos) comma = order.size();
        std::string term = Lower(order.substr(at, comma - at));
        at = comma + 1;
        auto trim = [](std::string& t) {
            const std::size_t b = t.find_first_not_of(" \t\r\n");
            const std::size_t e = t.find_last_not_of(" \t\r\n");
            t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
        };
        trim(term);
        bool desc = false;
        for (const char* dir : {" asc", " desc"}) {
            const std::string d(dir);
            if (term.size() > d.size() && term.compare(term.size() - d.size(), d.size(), d) == 0) {
                desc = d == " desc";
                term.resize(term.size() - d.size());
                trim(term);
            }
        }
        auto unquote = [](std::string t) -> std::string {
            if (t.size() >= 2 && ((t.front() == '"' && t.back() == '"') || (t.front() == '[' && t.back() == ']') ||
                                  (t.front() == '`' && t.back() == '`')))
                t = t.substr(1, t.size() - 2);
            return t;
        };
        std::string column = term;
        if (const std::size_t dot = term.find('.'); dot != std::string::npos) {
            if (unquote(term.substr(0, dot)) != Lower(table.name)) return {};
            column = term.substr(dot + 1);
        }
        column = unquote(column);
        bool known = false;
        for (const auto& f : table.fields) known = known || Lower(f.name) == column;
        if (!known || column.find_first_of("\"[]`()' ") != std::string::npos) return {};
        out += (out.empty() ? "" : ",") + column + (desc ? " desc" : "");
        if (comma == order.size()) break;
    }
    return out;
}

}  // namespace

std::vector<std::int64_t>& detail::KeyList::Own() {
    if (!keys_) keys_ = std::make_shared<std::vector<std::int64_t>>();
    else if (keys_.use_count() > 1) keys_ = std::make_shared<std::vector<std::int64_t>>(*keys_);
    else ForgetShared(keys_.get());  // changed in place: no longer what the file holds
    return *keys_;
}

// ---- opening

Recordset::~Recordset() = default;

void Recordset::Open(const std::shared_ptr<detail::DbCore>& db, const std::string& source, int type,
                     const Params& params) {
    db_ = db;
    source_ = source;
    params_ = params;
    std::shared_ptr<detail::TableState> table;
    if (auto name = jet::BareTableName(source)) {
        table = db->Table(*name);
        if (!table)
            vb::Raise(vb::err::TableNotFound,
                      "The database engine cannot find the input table or query '" + *name + "'.");
    }
    if (type == dbOpenDefault) type = (table && !table->isView) ? dbOpenTable : dbOpenDynaset;
    if (type != dbOpenTable && type != dbOpenDynaset && type != dbOpenSnapshot)
        vb::Raise(err::InvalidArgument, "Invalid argument: recordset type " + std::to_string(type) + ".");
    if (type == dbOpenTable && (!table || table->isView))
        vb::Raise(err::InvalidOperation, "Invalid operation: a table recordset needs the name of a table.");
    type_ = type;
    readOnly_ = db->readOnly || type == dbOpenSnapshot;

    auto addColumn = [&](FieldInfo info, std::string base) {
        colIndex_.emplace(Lower(info.name), static_cast<int>(cols_.size()));
        cols_.push_back({std::move(info), std::move(base)});
    };

    if (table && !table->isView) {
        // A whole table.
        table_ = table->name;
        fromPart_ = QuoteIdent(table->name);
        for (const auto& f : table->fields) addColumn(f, f.name);
        if (type != dbOpenSnapshot) {
            keyed_ = true;
            keySql_ = "SELECT _rowid_ FROM " + fromPart_ + " ORDER BY " + table->DefaultOrder();
            const std::string order = CanonicalOrder(table->DefaultOrder(), *table);
            keyShare_ = order.empty() ? "s\n" + keySql_ : "t\n" + Lower(table->name) + "\n\n" + order;
            storedOrder_ = table->primaryKey.empty();
            wholeTable_ = true;
            PrepareRowReads();
        } else {
            allSql_ = "SELECT * FROM " + fromPart_ + " ORDER BY " + table->DefaultOrder();
        }
    } else {
        const std::string query = table ? "SELECT * FROM " + QuoteIdent(table->name) : source;
        auto shape = jet::AnalyzeSelect(query);
        if (!shape)
            vb::Raise(vb::err::SyntaxError, "Invalid SQL statement; expected a SELECT or a table name: '" + source + "'.");
        std::shared_ptr<detail::TableState> base;
        if (type == dbOpenDynaset && !shape->distinct && !shape->grouped && !shape->singleTable.empty() &&
            shape->selectList.find('?') == std::string::npos) {
            base = db->Table(shape->singleTable);
            if (base && base->isView) base.reset();
        }
        if (base) {
            // A dynaset over one table: every column must come straight from it.
            rowSql_ = "SELECT " + shape->selectList + " FROM " + shape->fromPart + " WHERE _rowid_ = ?1";
            detail::Stmt probe = db->Prepare(rowSql_, Ctx::Query, source);
            const int n = sqlite3_column_count(probe.get());
            bool direct = true;
            for (int i = 0; i < n && direct; ++i) {
                const char* t = sqlite3_column_table_name(probe.get(), i);
                const char* o = sqlite3_column_origin_name(probe.get(), i);
                direct = t && o && detail::NameEquals(t, base->name);
            }
            if (direct) {
                keyed_ = true;
                table_ = base->name;
                fromPart_ = shape->fromPart;
                for (int i = 0; i < n; ++i) {
                    const std::string origin = sqlite3_column_origin_name(probe.get(), i);
                    FieldInfo info;
                    info.typed = false;
                    for (const auto& f : base->fields)
                        if (detail::NameEquals(f.name, origin)) info = f;
                    info.name = sqlite3_column_name(probe.get(), i);
                    addColumn(info, origin);
                }
                keySql_ = "SELECT _rowid_ FROM " + shape->fromPart;
                if (!shape->where.empty()) keySql_ += " WHERE " + shape->where;
                keySql_ += " ORDER BY " + (shape->orderBy.empty() ? base->DefaultOrder() : shape->orderBy);
                // One table's keys in one order are the same keys however the
                // query spells them; a condition is kept as written, with the
                // FROM part whose names it may use.
                const std::string order =
                    CanonicalOrder(shape->orderBy.empty() ? base->DefaultOrder() : shape->orderBy, *base);
                if (order.empty()) keyShare_ = "s\n" + keySql_;
                else if (shape->where.empty()) keyShare_ = "t\n" + Lower(base->name) + "\n\n" + order;
                else keyShare_ = "f\n" + shape->fromPart + "\n" + shape->where + "\n" + order;
                storedOrder_ = shape->where.empty() && shape->orderBy.empty() && base->primaryKey.empty();
                wholeTable_ = shape->where.empty() && params.empty();
                PrepareRowReads();
            } else {
                rowSql_.clear();
            }
        }
        if (!keyed_) {
            // Rows of a join, DISTINCT, a grouping or computed columns: held in memory, read-only.
            readOnly_ = true;
            allSql_ = jet::Translate(query);
            detail::Stmt probe = db->Prepare(allSql_, Ctx::Query, source);
            const int n = sqlite3_column_count(probe.get());
            if (n == 0) vb::Raise(vb::err::SyntaxError, "The statement returns no rows: '" + source + "'.");
            for (int i = 0; i < n; ++i) {
                const char* decl = sqlite3_column_decltype(probe.get(), i);
                const char* name = sqlite3_column_name(probe.get(), i);
                FieldInfo info = detail::FieldFromDecl(name ? name : "", decl ? decl : "", false);
                const char* o = sqlite3_column_origin_name(probe.get(), i);
                addColumn(info, o ? o : "");
            }
        }
    }
    open_ = true;
    Load();
    pos_ = RecordCount() > 0 ? 0 : -1;
}

std::pair<std::int64_t, std::int64_t> Recordset::DataVersion() const {
    // The file's version moves when another connection commits; this
    // connection's count of changes when it writes itself. Inside a
    // transaction there is none: a rollback takes changes back without a
    // trace. A read held together is no such transaction: nothing is written
    // in it (a write ends it first).
    if (!sqlite3_get_autocommit(db_->db) && !db_->inReads) return {-1, -1};
    std::int64_t version = -1;
    sqlite3_stmt* s = db_->Cached("PRAGMA data_version", Ctx::Query, source_);
    Use use(s);
    if (sqlite3_step(s) == SQLITE_ROW) version = sqlite3_column_int64(s, 0);
    return {version, sqlite3_total_changes64(db_->db)};
}

void Recordset::Load() {
    const std::size_t had = keys_.size();
    keys_.clear();
    rows_.clear();
    keyPos_.clear();
    keyPosValid_ = false;
    sorted_ = true;
    rowLoaded_ = false;
    deleted_ = false;
    mode_ = Mode::None;
    if (keyed_) {
        loadedVersion_ = DataVersion();
        // Another recordset of this file may hold these very keys, read since
        // the last commit to the file: they are taken, not read again. The
        // stamp is taken after this connection's version, so that a commit
        // in between makes the next Requery read the keys anew.
        const bool shareable = !keyShare_.empty() && params_.empty() && loadedVersion_.first >= 0;
        FileStamp stamp;
        if (shareable && ReadStamp(db_->db, stamp))
            if (auto shared = FindShared(stamp, keyShare_, sorted_)) {
                keys_.Use(std::move(shared));
                return;
            }
        // Every row in stored order is every key in ascending order: read
        // from an index, a tenth of the table's size, rather than from the
        // table's own pages. In the usual file the index's order is the
        // stored order, and the keys serve a list in that order too.
        const std::string indexOrder = storedOrder_ ? ScanOrder(*db_, table_) : std::string();
        KeysRead read = ReadKeys(*db_, indexOrder.empty() ? keySql_
                                                         : "SELECT _rowid_ FROM " + QuoteIdent(table_) +
                                                               " ORDER BY " + indexOrder,
                                 params_, source_, shareable, had);
        if (!indexOrder.empty()) {
            auto table = db_->Table(table_);
            const std::string order = table ? CanonicalOrder(indexOrder, *table) : std::string();
            if (read.stamped && !order.empty())
                OfferShared(read.stamp, "t\n" + Lower(table_) + "\n\n" + order, read.ascending, read.keys);
            if (!read.ascending) {
                read.keys = std::make_shared<std::vector<std::int64_t>>(*read.keys);
                std::sort(read.keys->begin(), read.keys->end());
                read.ascending = true;
            }
        }
        sorted_ = read.ascending;
        keys_.Use(read.keys);
        if (read.stamped) OfferShared(read.stamp, keyShare_, sorted_, read.keys);
    } else {
        detail::Stmt s = db_->Prepare(allSql_, Ctx::Query, source_);
        detail::BindAll(s.get(), params_);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            std::vector<vb::Variant> row;
            row.reserve(cols_.size());
            for (std::size_t i = 0; i < cols_.size(); ++i)
                row.push_back(detail::Read(s.get(), static_cast<int>(i), cols_[i].info));
            rows_.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) detail::RaiseSqlite(db_->db, rc, Ctx::Query, source_);
    }
}

// Rows another connection (another program) added or removed since the keys
// were read join or leave a recordset of a whole table before it moves or
// searches, so that a record written elsewhere is found and moved to as soon
// as it is there. The current row stays current; one removed meanwhile is
// left as a deleted row in its place, after the row it followed.
// Only a commit of another connection moves the file's version: this
// connection's own writes keep the keys in step themselves, and a recordset
// of some rows (a search's) keeps the rows its query gave until it is run
// again.
void Recordset::FollowOtherWriters() {
    if (!keyed_ || !wholeTable_ || deleted_ || loadedVersion_.first < 0) return;
    const std::int64_t version = DataVersion().first;
    if (version < 0 || version == loadedVersion_.first) return;
    const detail::KeyList before = keys_;
    const long at = pos_;
    Load();
    const long n = RecordCount();
    if (at < 0) {
        pos_ = -1;
    } else if (at >= static_cast<long>(before.size())) {
        pos_ = n;
    } else if (const long p = PositionOfKey(before[static_cast<std::size_t>(at)]); p >= 0) {
        pos_ = p;
    } else {
        // The current row went: it stands just after the last row before it
        // that is still there (rows another program adds come at the end).
        long previous = -1;
        for (long i = at - 1; i >= 0 && previous < 0; --i) previous = PositionOfKey(before[static_cast<std::size_t>(i)]);
        pos_ = previous + 1;
        deleted_ = true;
    }
    Changed();
}

void Recordset::Close() {
    open_ = false;
    keys_.clear();
    rows_.clear();
    keyPos_.clear();
    row_.clear();
    buf_.clear();
    mode_ = Mode::None;
    db_.reset();
}

void Recordset::CheckOpen() const {
    if (!open_ || !db_ || !db_->IsOpen())
        vb::Raise(err::ObjectInvalid, "Object invalid or no longer set: the recordset is closed.");
}

bool Recordset::Updatable() const { return open_ && !readOnly_; }

}  // namespace dao
