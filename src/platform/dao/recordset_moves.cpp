/*
 * Keeps the current position and translates between positions and row keys. pos_ runs from -1,
 * before the first row, to RecordCount(), past the last; a move to another row goes through
 * SetPos, which also drops the cached row and any open edit. After a deletion deleted_ is set and
 * pos_ names the row that followed, a state the relative moves treat apart. A keyed recordset
 * holds keys and reads values from the table when asked; the other kind holds its rows in memory
 * and uses positions as bookmarks.
 */
#include <algorithm>

#include "platform/dao/core.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;
using detail::Use;

namespace {

[[noreturn]] void NoCurrent() { vb::Raise(vb::err::NoCurrentRecord, "No current record."); }

}  // namespace

// ---- position

long Recordset::RecordCount() const {
    CheckOpen();
    return static_cast<long>(keyed_ ? keys_.size() : rows_.size());
}

bool Recordset::BOF() const {
    CheckOpen();
    // An empty recordset is at both ends at once.
    return RecordCount() == 0 || (pos_ < 0 && !deleted_);
}

bool Recordset::EOF_() const {
    CheckOpen();
    // After the last of three rows is deleted, pos_ is 2 and the count is 2; deleted_ keeps that
    // from passing for the end.
    return RecordCount() == 0 || (pos_ >= RecordCount() && !deleted_);
}

void Recordset::CheckCurrent() const {
    CheckOpen();
    // Tested before the range, since after a deletion pos_ may be a valid index of a different
    // row.
    if (deleted_) vb::Raise(err::RecordIsDeleted, "Record is deleted.");
    if (pos_ < 0 || pos_ >= RecordCount()) NoCurrent();
}

void Recordset::SetPos(long pos) {
    const long n = RecordCount();
    // With three rows, -5 becomes -1 and 10 becomes 3.
    pos_ = std::clamp(pos, -1L, n);
    deleted_ = false;
    rowLoaded_ = false;
    // Values put but not saved by Update are lost with any move.
    mode_ = Mode::None;
}

void Recordset::MoveFirst() {
    FollowOtherWriters();
    if (RecordCount() == 0) NoCurrent();
    SetPos(0);
}

void Recordset::MoveLast() {
    FollowOtherWriters();
    // Counted after FollowOtherWriters, as the list may have changed there.
    if (RecordCount() == 0) NoCurrent();
    SetPos(RecordCount() - 1);
}

void Recordset::MoveNext() {
    CheckOpen();
    FollowOtherWriters();
    if (deleted_) return SetPos(pos_);  // the row after the deleted one moved into its place
    // Stepping off the last row is allowed and leads to the end; only a further step raises.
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
        // A move by zero refreshes: the row stays current, but the next read goes to the table
        // again.
        CheckCurrent();
        rowLoaded_ = false;
        mode_ = Mode::None;
        return;
    }
    long base;
    // With the second of rows A, B, C deleted, pos_ is 1 and names C. Move(1) starts from 0 and
    // reaches C; Move(-1) starts from 1 and reaches A.
    if (deleted_) base = rows > 0 ? pos_ - 1 : pos_;
    else if (pos_ < 0 && rows < 0) NoCurrent();
    else if (pos_ >= RecordCount() && rows > 0) NoCurrent();
    else base = pos_;
    // A move beyond either end is clamped by SetPos and stops there without a raise.
    SetPos(base + rows);
}

long Recordset::AbsolutePosition() const {
    CheckOpen();
    if (deleted_ || pos_ < 0 || pos_ >= RecordCount()) return -1;
    return pos_;
}

void Recordset::SetAbsolutePosition(long pos) {
    CheckOpen();
    // Unlike SetPos, a position outside the rows is refused here, not clamped.
    if (pos < 0 || pos >= RecordCount())
        vb::Raise(err::InvalidArgument, "Invalid argument: position " + std::to_string(pos) + ".");
    SetPos(pos);
}

// Gives the position of a key, or -1. Rows in memory use the position as key; a sorted list is
// searched by halves; any other list goes through a map built on first need. Code that changes
// keys_ must keep sorted_ and keyPosValid_ true to it.
long Recordset::PositionOfKey(std::int64_t key) const {
    if (!keyed_) return (key >= 0 && key < static_cast<std::int64_t>(rows_.size())) ? static_cast<long>(key) : -1;
    if (sorted_) {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
        return (it != keys_.end() && *it == key) ? static_cast<long>(it - keys_.begin()) : -1;
    }
    if (!keyPosValid_) {
        keyPos_.clear();
        // emplace keeps the first entry, so a key that occurs twice leads to its first position.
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
        // Only the state of the current row is reset; its values are read again when asked for.
        rowLoaded_ = false;
        deleted_ = false;
        mode_ = Mode::None;
    } else {
        Load();
    }
    // The first row becomes current, or none if there are no rows.
    pos_ = RecordCount() > 0 ? 0 : -1;
    Changed();
}

Bookmark Recordset::BookmarkAt(long pos) const {
    CheckOpen();
    if (pos < 0 || pos >= RecordCount()) vb::Raise(err::InvalidArgument, "Invalid argument: row " + std::to_string(pos) + ".");
    return {keyed_ ? keys_[static_cast<std::size_t>(pos)] : pos};
}

// Returns -1 for an unknown row where SetBookmark raises, and does not look for rows added by
// others.
long Recordset::PositionOf(const Bookmark& b) const {
    CheckOpen();
    return PositionOfKey(b.key);
}

std::vector<vb::Variant> Recordset::ColumnValues(std::string_view field, long first, long count) {
    CheckOpen();
    const int c = ColumnIndex(field);
    std::vector<vb::Variant> out;
    // With 10 rows, first 8 and count 5 the end is 10, so two values come back. A negative count
    // gives none.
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
        // The statement must be reset before a new key can be bound and stepped.
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, keys_[static_cast<std::size_t>(p)]);
        // Each key adds one value, Null for a missing row, so out[n] always belongs to position
        // first + n.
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
    // The ORDER BY is what lets the binary search below work on byKey.
    detail::Stmt s = db_->Prepare("SELECT _rowid_, " + QuoteIdent(col.base) + " FROM " + QuoteIdent(table_) +
                                      " ORDER BY _rowid_",
                                  Ctx::Query, source_);
    std::vector<std::pair<std::int64_t, vb::Variant>> byKey;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        byKey.emplace_back(sqlite3_column_int64(s.get(), 0), detail::Read(s.get(), 1, col.info));
    if (rc != SQLITE_DONE) detail::RaiseSqlite(db_->db, rc, Ctx::Query, source_);
    for (std::int64_t k : keys_) {
        // The recordset's own order may differ from key order, so each key is searched for on its
        // own. A key without a row gives Null and keeps the result in step with the positions.
        auto it = std::lower_bound(byKey.begin(), byKey.end(), k,
                                   [](const auto& e, std::int64_t key) { return e.first < key; });
        out.push_back(it != byKey.end() && it->first == k ? it->second : vb::Null);
    }
    return out;
}

// Hands out whole columns and closes the recordset, so it must be the last use of it. Rows in
// memory give up their values by move instead of copy; a keyed recordset reads the table once per
// field.
std::vector<std::vector<vb::Variant>> Recordset::TakeColumns(const std::vector<std::string_view>& fields) {
    CheckOpen();
    std::vector<std::vector<vb::Variant>> out;
    out.reserve(fields.size());
    if (keyed_) {
        for (std::string_view f : fields) out.push_back(ColumnValues(f));
    } else {
        std::vector<std::size_t> at;
        // All names are resolved before a value is moved, so an unknown field raises while the
        // rows are still whole.
        for (std::string_view f : fields) at.push_back(static_cast<std::size_t>(ColumnIndex(f)));
        out.resize(fields.size());
        for (auto& column : out) column.reserve(rows_.size());
        for (auto& row : rows_)
            for (std::size_t i = 0; i < at.size(); ++i) out[i].push_back(std::move(row[at[i]]));
    }
    Close();
    return out;
}

}  // namespace dao
