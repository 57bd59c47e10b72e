#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/dao/core.h"
#include "platform/dao/jet_sql.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;
using detail::Use;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void NoCurrent() { vb::Raise(vb::err::NoCurrentRecord, "No current record."); }

bool SameValue(const vb::Variant& a, const vb::Variant& b) { return a.Raw() == b.Raw(); }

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

// The condition of a keys query made by Open ("SELECT _rowid_ FROM <from>
// WHERE <condition> ORDER BY <order>"); "" when it has none.
std::string KeyCondition(const std::string& keySql, const std::string& fromPart) {
    const std::string head = "SELECT _rowid_ FROM " + fromPart + " WHERE ";
    const std::size_t order = keySql.rfind(" ORDER BY ");
    if (keySql.compare(0, head.size(), head) != 0 || order == std::string::npos || order <= head.size()) return {};
    return keySql.substr(head.size(), order - head.size());
}

// Whether the query's plan finds its rows through an index or the row key
// alone, without a scan of the table.
bool SearchesByIndex(detail::DbCore& db, const std::string& sql, std::string_view what) {
    sqlite3_stmt* plan = db.Cached("EXPLAIN QUERY PLAN " + sql, Ctx::Criteria, what);
    Use use(plan);
    bool search = false, scan = false;
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        const std::string_view detail = d ? d : "";
        search = search || detail.substr(0, 7) == "SEARCH ";
        scan = scan || detail.substr(0, 5) == "SCAN ";
    }
    return search && !scan;
}

}  // namespace

std::vector<std::int64_t>& detail::KeyList::Own() {
    if (!keys_) keys_ = std::make_shared<std::vector<std::int64_t>>();
    else if (keys_.use_count() > 1) keys_ = std::make_shared<std::vector<std::int64_t>>(*keys_);
    else ForgetShared(keys_.get());  // changed in place: no longer what the file holds
    return *keys_;
}

// ---- fields of a row

vb::Variant Field::Value() const {
    if (!rs_) vb::Raise(err::InvalidOperation, "Invalid operation: the field '" + info_.name + "' has no row.");
    return rs_->GetValue(index_);
}

void Field::SetValue(const vb::Variant& v) const {
    if (!rs_) vb::Raise(err::InvalidOperation, "Invalid operation: the field '" + info_.name + "' has no row.");
    rs_->PutValue(index_, v);
}

Bookmark Bookmark::FromVariant(const vb::Variant& v) {
    if (!v.IsNumber()) vb::Raise(err::NotAValidBookmark, "Not a valid bookmark.");
    return {static_cast<std::int64_t>(vb::CDbl(v))};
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

// ---- position

long Recordset::RecordCount() const {
    CheckOpen();
    return static_cast<long>(keyed_ ? keys_.size() : rows_.size());
}

bool Recordset::BOF() const {
    CheckOpen();
    return RecordCount() == 0 || (pos_ < 0 && !deleted_);
}

bool Recordset::EOF_() const {
    CheckOpen();
    return RecordCount() == 0 || (pos_ >= RecordCount() && !deleted_);
}

void Recordset::CheckCurrent() const {
    CheckOpen();
    if (deleted_) vb::Raise(err::RecordIsDeleted, "Record is deleted.");
    if (pos_ < 0 || pos_ >= RecordCount()) NoCurrent();
}

void Recordset::SetPos(long pos) {
    const long n = RecordCount();
    pos_ = std::clamp(pos, -1L, n);
    deleted_ = false;
    rowLoaded_ = false;
    mode_ = Mode::None;
}

void Recordset::MoveFirst() {
    FollowOtherWriters();
    if (RecordCount() == 0) NoCurrent();
    SetPos(0);
}

void Recordset::MoveLast() {
    FollowOtherWriters();
    if (RecordCount() == 0) NoCurrent();
    SetPos(RecordCount() - 1);
}

void Recordset::MoveNext() {
    CheckOpen();
    FollowOtherWriters();
    if (deleted_) return SetPos(pos_);  // the row after the deleted one moved into its place
    if (EOF_()) NoCurrent();
    SetPos(pos_ + 1);
}

void Recordset::MovePrevious() {
    CheckOpen();
    FollowOtherWriters();
    if (deleted_) return SetPos(pos_ - 1);
    if (BOF()) NoCurrent();
    SetPos(pos_ - 1);
}

void Recordset::Move(long rows) {
    CheckOpen();
    FollowOtherWriters();
    if (rows == 0) {
        CheckCurrent();
        rowLoaded_ = false;
        mode_ = Mode::None;
        return;
    }
    long base;
    if (deleted_) base = rows > 0 ? pos_ - 1 : pos_;
    else if (pos_ < 0 && rows < 0) NoCurrent();
    else if (pos_ >= RecordCount() && rows > 0) NoCurrent();
    else base = pos_;
    SetPos(base + rows);
}

long Recordset::AbsolutePosition() const {
    CheckOpen();
    if (deleted_ || pos_ < 0 || pos_ >= RecordCount()) return -1;
    return pos_;
}

void Recordset::SetAbsolutePosition(long pos) {
    CheckOpen();
    if (pos < 0 || pos >= RecordCount())
        vb::Raise(err::InvalidArgument, "Invalid argument: position " + std::to_string(pos) + ".");
    SetPos(pos);
}

long Recordset::PositionOfKey(std::int64_t key) const {
    if (!keyed_) return (key >= 0 && key < static_cast<std::int64_t>(rows_.size())) ? static_cast<long>(key) : -1;
    if (sorted_) {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
        return (it != keys_.end() && *it == key) ? static_cast<long>(it - keys_.begin()) : -1;
    }
    if (!keyPosValid_) {
        keyPos_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i) keyPos_.emplace(keys_[i], static_cast<long>(i));
        keyPosValid_ = true;
    }
    auto it = keyPos_.find(key);
    return it == keyPos_.end() ? -1 : it->second;
}

Bookmark Recordset::GetBookmark() const {
    CheckCurrent();
    return {keyed_ ? keys_[static_cast<std::size_t>(pos_)] : pos_};
}

void Recordset::SetBookmark(const Bookmark& b) {
    CheckOpen();
    long p = PositionOfKey(b.key);
    // A row another program added, known to a list of another connection.
    if (p < 0) {
        FollowOtherWriters();
        p = PositionOfKey(b.key);
    }
    if (p < 0) vb::Raise(err::NotAValidBookmark, "Not a valid bookmark: the row is no longer in the recordset.");
    SetPos(p);
}

Bookmark Recordset::LastModified() const {
    CheckOpen();
    if (!haveLastModified_) vb::Raise(err::NotAValidBookmark, "Not a valid bookmark: no row was added or changed.");
    return {lastModified_};
}

void Recordset::Requery() {
    CheckOpen();
    // The keys of a table nobody wrote to since they were read are the keys
    // a new read would give: a list of a million rows is not read again for
    // a mere change of the current record.
    if (keyed_ && loadedVersion_.first >= 0 && DataVersion() == loadedVersion_) {
        rowLoaded_ = false;
        deleted_ = false;
        mode_ = Mode::None;
    } else {
        Load();
    }
    pos_ = RecordCount() > 0 ? 0 : -1;
    Changed();
}

Bookmark Recordset::BookmarkAt(long pos) const {
    CheckOpen();
    if (pos < 0 || pos >= RecordCount()) vb::Raise(err::InvalidArgument, "Invalid argument: row " + std::to_string(pos) + ".");
    return {keyed_ ? keys_[static_cast<std::size_t>(pos)] : pos};
}

long Recordset::PositionOf(const Bookmark& b) const {
    CheckOpen();
    return PositionOfKey(b.key);
}

std::vector<vb::Variant> Recordset::ColumnValues(std::string_view field, long first, long count) {
    CheckOpen();
    const int c = ColumnIndex(field);
    std::vector<vb::Variant> out;
    const long end = std::min(RecordCount(), first + std::max(0L, count));
    if (first < 0 || first >= end) return out;
    out.reserve(static_cast<std::size_t>(end - first));
    if (!keyed_) {
        for (long p = first; p < end; ++p) out.push_back(rows_[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)]);
        return out;
    }
    const auto& col = cols_[static_cast<std::size_t>(c)];
    // A page of a list is many reads of one row each: they take the file's
    // lock once.
    ReadsTogether reads;
    sqlite3_stmt* s = db_->Cached("SELECT " + QuoteIdent(col.base) + " FROM " + QuoteIdent(table_) +
                                      " WHERE _rowid_ = ?1",
                                  Ctx::Query, source_);
    Use use(s);
    for (long p = first; p < end; ++p) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, keys_[static_cast<std::size_t>(p)]);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) out.push_back(detail::Read(s, 0, col.info));
        else if (rc == SQLITE_DONE) out.push_back(vb::Null);  // deleted by another connection
        else detail::RaiseSqlite(db_->db, rc, Ctx::Query, source_);
    }
    return out;
}

std::vector<vb::Variant> Recordset::ColumnValues(std::string_view field) {
    CheckOpen();
    const int c = ColumnIndex(field);
    std::vector<vb::Variant> out;
    out.reserve(static_cast<std::size_t>(RecordCount()));
    if (!keyed_) {
        for (const auto& row : rows_) out.push_back(row[static_cast<std::size_t>(c)]);
        return out;
    }
    // One pass over the table's rows in key order, matched to the recordset's keys.
    const auto& col = cols_[static_cast<std::size_t>(c)];
    detail::Stmt s = db_->Prepare("SELECT _rowid_, " + QuoteIdent(col.base) + " FROM " + QuoteIdent(table_) +
                                      " ORDER BY _rowid_",
                                  Ctx::Query, source_);
    std::vector<std::pair<std::int64_t, vb::Variant>> byKey;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        byKey.emplace_back(sqlite3_column_int64(s.get(), 0), detail::Read(s.get(), 1, col.info));
    if (rc != SQLITE_DONE) detail::RaiseSqlite(db_->db, rc, Ctx::Query, source_);
    for (std::int64_t k : keys_) {
        auto it = std::lower_bound(byKey.begin(), byKey.end(), k,
                                   [](const auto& e, std::int64_t key) { return e.first < key; });
        out.push_back(it != byKey.end() && it->first == k ? it->second : vb::Null);
    }
    return out;
}

std::vector<std::vector<vb::Variant>> Recordset::TakeColumns(const std::vector<std::string_view>& fields) {
    CheckOpen();
    std::vector<std::vector<vb::Variant>> out;
    out.reserve(fields.size());
    if (keyed_) {
        for (std::string_view f : fields) out.push_back(ColumnValues(f));
    } else {
        std::vector<std::size_t> at;
        for (std::string_view f : fields) at.push_back(static_cast<std::size_t>(ColumnIndex(f)));
        out.resize(fields.size());
        for (auto& column : out) column.reserve(rows_.size());
        for (auto& row : rows_)
            for (std::size_t i = 0; i < at.size(); ++i) out[i].push_back(std::move(row[at[i]]));
    }
    Close();
    return out;
}

// ---- fields

int Recordset::FieldCount() const {
    CheckOpen();
    return static_cast<int>(cols_.size());
}

int Recordset::ColumnIndex(std::string_view name) const {
    auto it = colIndex_.find(Lower(name));
    if (it == colIndex_.end())
        vb::Raise(vb::err::ItemNotFound, "Item not found in this collection: no field '" + std::string(name) + "'.");
    return it->second;
}

Field Recordset::Fields(std::string_view name) {
    CheckOpen();
    const int i = ColumnIndex(name);
    return Field(cols_[static_cast<std::size_t>(i)].info, shared_from_this(), i);
}

Field Recordset::Fields(int index) {
    CheckOpen();
    if (index < 0 || index >= static_cast<int>(cols_.size()))
        vb::Raise(vb::err::ItemNotFound, "Item not found in this collection: field " + std::to_string(index) + ".");
    return Field(cols_[static_cast<std::size_t>(index)].info, shared_from_this(), index);
}

void Recordset::PrepareRowReads() {
    rowidCol_ = -1;
    if (auto t = db_->Table(table_); t && !t->rowidAlias.empty())
        for (std::size_t i = 0; i < cols_.size(); ++i)
            if (detail::NameEquals(cols_[i].base, t->rowidAlias)) rowidCol_ = static_cast<int>(i);
    // A row becomes current often and its long texts are read seldom: the short
    // columns are read in one go, each long text only when it is asked for.
    std::string all, small;
    const std::string tail = " FROM " + QuoteIdent(table_) + " WHERE _rowid_ = ?1";
    longSql_.assign(cols_.size(), {});
    smallCols_.clear();
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        const std::string col = QuoteIdent(cols_[i].base);
        all += (i ? ", " : "") + col;
        const auto& f = cols_[i].info;
        const bool isLong = !f.typed || f.type == DataType::Memo || f.type == DataType::LongBinary;
        if (isLong) {
            longSql_[i] = "SELECT " + col + tail;
        } else {
            small += (smallCols_.empty() ? "" : ", ") + col;
            smallCols_.push_back(static_cast<int>(i));
        }
    }
    rowSql_ = "SELECT " + all + tail;
    smallSql_ = smallCols_.empty() ? std::string() : "SELECT " + small + tail;
}

std::vector<vb::Variant> Recordset::ReadRowByKey(std::int64_t key) const {
    sqlite3_stmt* s = db_->Cached(rowSql_, Ctx::Query, source_);
    Use use(s);
    sqlite3_bind_int64(s, 1, key);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) vb::Raise(err::RecordIsDeleted, "Record is deleted: another user or recordset removed it.");
    if (rc != SQLITE_ROW) detail::RaiseSqlite(db_->db, rc, Ctx::Query, source_);
    std::vector<vb::Variant> row;
    row.reserve(cols_.size());
    for (std::size_t i = 0; i < cols_.size(); ++i) row.push_back(detail::Read(s, static_cast<int>(i), cols_[i].info));
    return row;
}

void Recordset::EnsureRow(int column) const {
    const std::int64_t key = keys_[static_cast<std::size_t>(pos_)];
    auto step = [&](sqlite3_stmt* s) {
        sqlite3_bind_int64(s, 1, key);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) vb::Raise(err::RecordIsDeleted, "Record is deleted: another user or recordset removed it.");
        if (rc != SQLITE_ROW) detail::RaiseSqlite(db_->db, rc, Ctx::Query, source_);
    };
    if (!rowLoaded_) {
        row_.assign(cols_.size(), vb::Null);
        rowHave_.assign(cols_.size(), 0);
        if (!smallSql_.empty()) {
            sqlite3_stmt* s = db_->Cached(smallSql_, Ctx::Query, source_);
            Use use(s);
            step(s);
            for (std::size_t k = 0; k < smallCols_.size(); ++k) {
                const auto i = static_cast<std::size_t>(smallCols_[k]);
                row_[i] = detail::Read(s, static_cast<int>(k), cols_[i].info);
                rowHave_[i] = 1;
            }
        }
        rowLoaded_ = true;
    }
    if (column < 0) {
        for (std::size_t i = 0; i < cols_.size(); ++i)
            if (!rowHave_[i]) EnsureRow(static_cast<int>(i));
        return;
    }
    const auto i = static_cast<std::size_t>(column);
    if (rowHave_[i]) return;
    sqlite3_stmt* s = db_->Cached(longSql_[i], Ctx::Query, source_);
    Use use(s);
    step(s);
    row_[i] = detail::Read(s, 0, cols_[i].info);
    rowHave_[i] = 1;
}

vb::Variant Recordset::GetValue(int i) const {
    CheckOpen();
    if (mode_ != Mode::None) return buf_[static_cast<std::size_t>(i)];
    CheckCurrent();
    if (!keyed_) return rows_[static_cast<std::size_t>(pos_)][static_cast<std::size_t>(i)];
    EnsureRow(i);
    return row_[static_cast<std::size_t>(i)];
}

void Recordset::PutValue(int i, const vb::Variant& v) {
    CheckOpen();
    if (mode_ == Mode::None) vb::Raise(vb::err::UpdateWithoutEdit);
    const Column& c = cols_[static_cast<std::size_t>(i)];
    if (c.base.empty())
        vb::Raise(err::FieldCannotBeUpdated, "Field '" + c.info.name + "' cannot be updated.");
    buf_[static_cast<std::size_t>(i)] = detail::Coerce(c.info, v, table_);
    dirty_[static_cast<std::size_t>(i)] = true;
}

// ---- changes

void Recordset::Edit() {
    detail::AsWrite([&] {
        CheckOpen();
        if (readOnly_) vb::Raise(err::ReadOnly, "Cannot update. Database or object is read-only.");
        CheckCurrent();
        // Edit what is stored now, every column of it.
        row_ = ReadRowByKey(keys_[static_cast<std::size_t>(pos_)]);
        rowHave_.assign(cols_.size(), 1);
        rowLoaded_ = true;
        buf_ = row_;
        original_ = row_;
        dirty_.assign(cols_.size(), false);
        editKey_ = keys_[static_cast<std::size_t>(pos_)];
        numberCol_ = -1;
        mode_ = Mode::Edit;
    });
}

void Recordset::AddNew() {
    detail::AsWrite([&] {
        CheckOpen();
        if (readOnly_) vb::Raise(err::ReadOnly, "Cannot update. Database or object is read-only.");
        buf_.assign(cols_.size(), vb::Null);
        dirty_.assign(cols_.size(), false);
        numberCol_ = -1;
        mode_ = Mode::Add;
    });
}

void Recordset::NumberOnUpdate(std::string_view field) {
    CheckOpen();
    if (mode_ != Mode::Add) vb::Raise(vb::err::UpdateWithoutEdit);
    const int i = ColumnIndex(field);
    if (cols_[static_cast<std::size_t>(i)].base.empty())
        vb::Raise(err::FieldCannotBeUpdated, "Field '" + cols_[static_cast<std::size_t>(i)].info.name + "' cannot be updated.");
    numberCol_ = i;
    buf_[static_cast<std::size_t>(i)] = vb::Null;
    dirty_[static_cast<std::size_t>(i)] = false;
}

void Recordset::CancelUpdate() {
    CheckOpen();
    if (mode_ == Mode::None) vb::Raise(vb::err::UpdateWithoutEdit);
    mode_ = Mode::None;
    numberCol_ = -1;
    rowLoaded_ = false;
}

void Recordset::Update() {
    detail::AsWrite([&] { StoreRow(); });
}

void Recordset::StoreRow() {
    CheckOpen();
    if (mode_ == Mode::None) vb::Raise(vb::err::UpdateWithoutEdit);
    // Checks the engine makes when a row is saved.
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        const auto& f = cols_[i].info;
        if (!f.typed) continue;
        const bool written = dirty_[i] || mode_ == Mode::Add;
        if (!written || (mode_ == Mode::Add && static_cast<int>(i) == numberCol_)) continue;
        const vb::Variant& v = buf_[i];
        if ((f.type == DataType::Text || f.type == DataType::Memo) && !f.allowZeroLength && v.IsString() &&
            v.StringPtr()->empty())
            vb::Raise(err::ZeroLengthNotAllowed,
                      "Field '" + table_ + "." + f.name + "' cannot be a zero-length string.");
        if (f.required && v.IsNull() && (dirty_[i] || mode_ == Mode::Add))
            vb::Raise(err::RequiredIsNull, "The field '" + table_ + "." + f.name +
                                               "' cannot contain a Null value because its Required property "
                                               "is set to True.");
    }
    if (mode_ == Mode::Edit) {
        std::string sets;
        std::vector<vb::Variant> values;
        for (std::size_t i = 0; i < cols_.size(); ++i) {
            if (!dirty_[i]) continue;
            if (!sets.empty()) sets += ", ";
            sets += QuoteIdent(cols_[i].base) + " = ?";
            values.push_back(buf_[i]);
        }
        if (!sets.empty()) {
            detail::InSavepoint(*db_, [&] {
                // Someone else may have changed the row since Edit read it.
                auto now = ReadRowByKey(editKey_);
                for (std::size_t i = 0; i < now.size(); ++i)
                    if (!SameValue(now[i], original_[i]))
                        vb::Raise(vb::err::ChangedByAnother,
                                  "The row was changed by another user or recordset since Edit; "
                                  "the change was not saved.");
                sqlite3_stmt* s = db_->Cached("UPDATE " + QuoteIdent(table_) + " SET " + sets + " WHERE _rowid_ = ?",
                                              Ctx::Save, table_);
                Use use(s);
                int k = 1;
                for (const auto& v : values) detail::Bind(s, k++, v);
                sqlite3_bind_int64(s, k, editKey_);
                db_->StepDone(s, Ctx::Save, table_);
            });
        }
        // A changed record number is a changed row key: follow it.
        if (rowidCol_ >= 0 && dirty_[static_cast<std::size_t>(rowidCol_)] &&
            !buf_[static_cast<std::size_t>(rowidCol_)].IsNull()) {
            const std::int64_t newKey = vb::CLng(buf_[static_cast<std::size_t>(rowidCol_)]);
            if (newKey != editKey_) {
                const long p = PositionOfKey(editKey_);
                std::vector<std::int64_t>& keys = keys_.Own();
                if (p >= 0) keys[static_cast<std::size_t>(p)] = newKey;
                sorted_ = std::is_sorted(keys.begin(), keys.end()) &&
                          std::adjacent_find(keys.begin(), keys.end()) == keys.end();
                keyPosValid_ = false;
                editKey_ = newKey;
            }
        }
        lastModified_ = editKey_;
    } else {
        std::string names, marks;
        std::vector<vb::Variant> values;
        auto add = [&](const std::string& name, const std::string& mark) {
            if (!names.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += name;
            marks += mark;
        };
        // The number comes from the table inside the insert itself: the
        // statement holds the file's write lock from its first read.
        if (numberCol_ >= 0) {
            const std::string col = QuoteIdent(cols_[static_cast<std::size_t>(numberCol_)].base);
            add(col, "COALESCE(MAX(" + col + "), 0) + 1");
        }
        for (std::size_t i = 0; i < cols_.size(); ++i) {
            if (!dirty_[i] || static_cast<int>(i) == numberCol_) continue;
            add(QuoteIdent(cols_[i].base), "?");
            values.push_back(buf_[i]);
        }
        const std::string table = QuoteIdent(table_);
        const std::string sql = names.empty()       ? "INSERT INTO " + table + " DEFAULT VALUES"
                                : numberCol_ >= 0 ? "INSERT INTO " + table + " (" + names + ") SELECT " + marks +
                                                          " FROM " + table
                                                    : "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        std::int64_t key = 0;
        auto insert = [&] {
            sqlite3_stmt* s = db_->Cached(sql, Ctx::Save, table_);
            {
                Use use(s);
                int k = 1;
                for (const auto& v : values) detail::Bind(s, k++, v);
                db_->StepDone(s, Ctx::Save, table_);
            }
            key = sqlite3_last_insert_rowid(db_->db);
        };
        if (numberCol_ < 0) {
            insert();
        } else {
            // A number beyond the field's range is no row at all.
            detail::InSavepoint(*db_, [&] {
                insert();
                const auto& col = cols_[static_cast<std::size_t>(numberCol_)];
                sqlite3_stmt* q = db_->Cached("SELECT " + QuoteIdent(col.base) + " FROM " + table + " WHERE _rowid_ = ?1",
                                              Ctx::Query, source_);
                Use use(q);
                sqlite3_bind_int64(q, 1, key);
                if (sqlite3_step(q) == SQLITE_ROW && col.info.typed)
                    detail::Coerce(col.info, vb::Variant(static_cast<double>(sqlite3_column_int64(q, 0))), table_);
            });
        }
        numberCol_ = -1;
        // A new row joins the end of the recordset, whatever its filter.
        if (!keys_.empty() && key <= keys_.back()) sorted_ = false;
        keys_.Own().push_back(key);
        if (keyPosValid_) keyPos_.emplace(key, static_cast<long>(keys_.size() - 1));
        lastModified_ = key;
    }
    haveLastModified_ = true;
    rowLoaded_ = false;
    mode_ = Mode::None;
    Changed();
}

void Recordset::Delete() {
    detail::AsWrite([&] { RemoveRow(); });
}

void Recordset::RemoveRow() {
    CheckOpen();
    if (readOnly_) vb::Raise(err::ReadOnly, "Cannot update. Database or object is read-only.");
    CheckCurrent();
    mode_ = Mode::None;
    const std::int64_t key = keys_[static_cast<std::size_t>(pos_)];
    sqlite3_stmt* s = db_->Cached("DELETE FROM " + QuoteIdent(table_) + " WHERE _rowid_ = ?", Ctx::Delete, table_);
    {
        Use use(s);
        sqlite3_bind_int64(s, 1, key);
        db_->StepDone(s, Ctx::Delete, table_);
    }
    std::vector<std::int64_t>& keys = keys_.Own();
    keys.erase(keys.begin() + pos_);
    keyPosValid_ = false;
    deleted_ = true;
    rowLoaded_ = false;
    Changed();
}

// ---- finding

void Recordset::FindFirst(const std::string& c, const Params& p) { Find(Dir::First, c, p); }
void Recordset::FindLast(const std::string& c, const Params& p) { Find(Dir::Last, c, p); }
void Recordset::FindNext(const std::string& c, const Params& p) { Find(Dir::Next, c, p); }
void Recordset::FindPrevious(const std::string& c, const Params& p) { Find(Dir::Previous, c, p); }

void Recordset::Find(Dir dir, const std::string& criteria, const Params& params) {
    CheckOpen();
    FollowOtherWriters();
    const long found = Locate(dir, criteria, params);
    mode_ = Mode::None;
    noMatch_ = found < 0;
    if (found >= 0) SetPos(found);
}

long Recordset::FirstPositionWhere(const std::string& criteria, const Params& params) {
    return Locate(Dir::First, criteria, params);
}

long Recordset::Locate(Dir dir, const std::string& criteria, const Params& params) {
    CheckOpen();
    if (criteria.find_first_not_of(" \t") == std::string::npos)
        vb::Raise(err::InvalidArgument, "Invalid argument: the search criterion is empty.");
    // A criterion is often used again (FindFirst, then FindNext): translate it once.
    if (criteria != lastCriteria_ || lastFindSql_.empty()) {
        const std::string expr = jet::Translate(criteria);
        if (keyed_) {
            lastFindSql_ = "SELECT _rowid_ FROM " + fromPart_ + " WHERE (" + expr + ")";
        } else {
            std::string cols;
            for (std::size_t i = 0; i < cols_.size(); ++i) {
                if (i) cols += ", ";
                // Texts compare without regard to case, as in the tables.
                cols += "?" + std::to_string(i + 1) + " COLLATE NOCASE AS " + QuoteIdent(cols_[i].info.name);
            }
            lastFindSql_ = "SELECT 1 FROM (SELECT " + cols + ") WHERE (" + expr + ")";
        }
        lastCriteria_ = criteria;
    }
    const long n = RecordCount();
    // Rows after `after` (Next) or before `before` (Previous) are candidates.
    long after = -1, before = n;
    if (dir == Dir::Next) after = deleted_ ? pos_ - 1 : std::min(pos_, n);
    if (dir == Dir::Previous) before = deleted_ ? pos_ : std::max(pos_, -1L);
    long found = -1;
    if (keyed_) {
        sqlite3_stmt* s = nullptr;
        enum class Way { Table, Keys, Condition } way = Way::Table;
        std::string condition = KeyCondition(keySql_, fromPart_);
        // A criterion an index answers (a record's number) is asked of the
        // table as it is: one row, and no list to build.
        if (!condition.empty() && SearchesByIndex(*db_, lastFindSql_, criteria)) condition.clear();
        // Some rows of a table, not many of them (a search's results): the
        // criterion is tried on the candidate rows alone, by key, in one
        // statement. Neither the rest of the table nor the condition that
        // chose them (a search's index query) is read again, and the rows
        // are the recordset's own whatever changed since.
        constexpr long kKeysTried = 50000;
        if (!condition.empty() && before - after - 1 <= kKeysTried) {
            s = db_->Cached(lastFindSql_ + " AND _rowid_ IN (SELECT value FROM json_each(?))", Ctx::Criteria,
                            criteria);
            if (sqlite3_bind_parameter_count(s) == static_cast<int>(params.size()) + 1) way = Way::Keys;
        }
        // Many of them, unchanged since their keys were read (as Requery
        // reasons): they are exactly the rows their condition gives now, and
        // the criterion is tried on those through whatever serves the
        // condition. Its values follow the criterion's, so only "?" marks
        // without a number can go together.
        if (way == Way::Table && !condition.empty() && loadedVersion_.first >= 0 && DataVersion() == loadedVersion_) {
            s = db_->Cached(lastFindSql_ + " AND (" + condition + ")", Ctx::Criteria, criteria);
            const int marks = sqlite3_bind_parameter_count(s);
            bool plain = marks == static_cast<int>(params.size() + params_.size());
            for (int i = 1; i <= marks && plain; ++i) plain = sqlite3_bind_parameter_name(s, i) == nullptr;
            if (plain) way = Way::Condition;
        }
        if (way == Way::Table) s = db_->Cached(lastFindSql_, Ctx::Criteria, criteria);
        Use use(s);
        if (way == Way::Keys) {
            std::string keys = "[";
            for (long p = after + 1; p < before; ++p)
                keys += (p > after + 1 ? "," : "") + std::to_string(keys_[static_cast<std::size_t>(p)]);
            Params both = params;
            both.push_back(vb::Variant(keys + "]"));
            detail::BindAll(s, both);
        } else if (way == Way::Condition) {
            Params both = params;
            both.insert(both.end(), params_.begin(), params_.end());
            detail::BindAll(s, both);
        } else {
            detail::BindAll(s, params);
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const long p = PositionOfKey(sqlite3_column_int64(s, 0));
            if (p < 0 || p <= after || p >= before) continue;
            const bool better = found < 0 || ((dir == Dir::First || dir == Dir::Next) ? p < found : p > found);
            if (better) found = p;
        }
        if (rc != SQLITE_DONE) detail::RaiseSqlite(db_->db, rc, Ctx::Criteria, criteria);
    } else {
        // Rows held in memory: the criterion is tried on each row's values.
        sqlite3_stmt* s = db_->Cached(lastFindSql_, Ctx::Criteria, criteria);
        Use use(s);
        if (sqlite3_bind_parameter_count(s) != static_cast<int>(cols_.size() + params.size()))
            vb::Raise(vb::err::TooFewParameters, "The number of values does not match the '?' marks of '" + criteria + "'.");
        const bool forward = dir == Dir::First || dir == Dir::Next;
        for (long p = forward ? after + 1 : before - 1; forward ? p < before : p > after; p += forward ? 1 : -1) {
            const auto& row = rows_[static_cast<std::size_t>(p)];
            sqlite3_reset(s);
            for (std::size_t i = 0; i < row.size(); ++i) detail::Bind(s, static_cast<int>(i + 1), row[i]);
            for (std::size_t k = 0; k < params.size(); ++k)
                detail::Bind(s, static_cast<int>(row.size() + k + 1), params[k]);
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                found = p;
                break;
            }
            if (rc != SQLITE_DONE) detail::RaiseSqlite(db_->db, rc, Ctx::Criteria, criteria);
        }
    }
    return found;
}

}  // namespace dao
