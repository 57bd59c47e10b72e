/*
 * Reads and writes the column values of the current row. A Field passes each read or write to its
 * recordset by column index. GetValue answers from the edit buffer while an edit is open,
 * otherwise from rows in memory or from a cache of the current row that EnsureRow fills piece by
 * piece; PutValue changes the buffer only. PrepareRowReads builds the SQL texts for keyed rows and
 * must run before the first of them is read.
 */
#include "platform/dao/core.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;
using detail::Lower;
using detail::Use;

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
    // Only the kind of value is checked here; whether the key belongs to the recordset comes out
    // in SetBookmark.
    if (!v.IsNumber()) vb::Raise(err::NotAValidBookmark, "Not a valid bookmark.");
    return {static_cast<std::int64_t>(vb::CDbl(v))};
}

// ---- fields

int Recordset::FieldCount() const {
    CheckOpen();
    return static_cast<int>(cols_.size());
}

int Recordset::ColumnIndex(std::string_view name) const {
    // The name is looked up in lower case, so colIndex_ must hold its names in lower case too.
    auto it = colIndex_.find(Lower(name));
    if (it == colIndex_.end())
        vb::Raise(vb::err::ItemNotFound, "Item not found in this collection: no field '" + std::string(name) + "'.");
    return it->second;
}

Field Recordset::Fields(std::string_view name) {
    CheckOpen();
    const int i = ColumnIndex(name);
    // shared_from_this needs a recordset that is owned by a shared_ptr.
    return Field(cols_[static_cast<std::size_t>(i)].info, shared_from_this(), i);
}

Field Recordset::Fields(int index) {
    CheckOpen();
    if (index < 0 || index >= static_cast<int>(cols_.size()))
        vb::Raise(vb::err::ItemNotFound, "Item not found in this collection: field " + std::to_string(index) + ".");
    return Field(cols_[static_cast<std::size_t>(index)].info, shared_from_this(), index);
}

void Recordset::PrepareRowReads() {
    // Finds the column that is another name for SQLite's row key. StoreRow needs it to follow a
    // row whose key was edited; -1 means there is none.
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
        // Holds the columns in their own order, so in ReadRowByKey the result index is the column
        // index. The short list skips columns and needs smallCols_ to map back.
        all += (i ? ", " : "") + col;
        const auto& f = cols_[i].info;
        // Untyped columns count as long too. For Id (number), Note (Memo) and Name (Text),
        // smallCols_ becomes 0, 2 and only longSql_[1] is filled.
        const bool isLong = !f.typed || f.type == DataType::Memo || f.type == DataType::LongBinary;
        if (isLong) {
            longSql_[i] = "SELECT " + col + tail;
        } else {
            small += (smallCols_.empty() ? "" : ", ") + col;
            smallCols_.push_back(static_cast<int>(i));
        }
    }
    rowSql_ = "SELECT " + all + tail;
    // An empty text tells EnsureRow that there are no short columns to read.
    smallSql_ = smallCols_.empty() ? std::string() : "SELECT " + small + tail;
}

// Reads a row straight from the table, past the cache, so Edit and StoreRow see what is stored
// now. A key matches one row at most: no row means it was removed.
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

// Fills the cache for one column, or for the whole row when column is negative. The caller must
// have checked that the recordset is keyed and pos_ is on a row.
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
        // These flags tell a Null that was read from a column not yet read.
        rowHave_.assign(cols_.size(), 0);
        if (!smallSql_.empty()) {
            sqlite3_stmt* s = db_->Cached(smallSql_, Ctx::Query, source_);
            Use use(s);
            step(s);
            for (std::size_t k = 0; k < smallCols_.size(); ++k) {
                const auto i = static_cast<std::size_t>(smallCols_[k]);
                // k counts in the short query, i in the recordset: with smallCols_ 0, 2 the second
                // result goes to row_[2].
                row_[i] = detail::Read(s, static_cast<int>(k), cols_[i].info);
                rowHave_[i] = 1;
            }
        }
        // Reached only if the read succeeded, so after a raise the next call starts afresh.
        rowLoaded_ = true;
    }
    if (column < 0) {
        // The inner calls name a column and find rowLoaded_ set, so the recursion goes one level
        // deep.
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
    // Comes before CheckCurrent, because a row begun by AddNew has values even when no row is
    // current.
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
    // Coerce runs before the flag is set, so a value it refuses leaves the column unmarked and its
    // old value in the buffer.
    buf_[static_cast<std::size_t>(i)] = detail::Coerce(c.info, v, table_);
    dirty_[static_cast<std::size_t>(i)] = true;
}

}  // namespace dao
