/*
 * Gathers a change to a row in a buffer (buf_) with a flag per column (dirty_), and brings it to
 * the table in one UPDATE or INSERT. Edit or AddNew must come first and sets mode_; Update then
 * writes the buffer and CancelUpdate drops it. Deletion needs no buffer and takes the current row
 * out at once. After a write the key list, its sorted_ flag and the key-to-position map are
 * adjusted in memory, so the keys need not be read again.
 */
#include <algorithm>

#include "platform/dao/core.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;
using detail::Use;

namespace {

bool SameValue(const vb::Variant& a, const vb::Variant& b) { return a.Raw() == b.Raw(); }

}  // namespace

// ---- changes

void Recordset::Edit() {
    detail::AsWrite([&] {
        CheckOpen();
        if (readOnly_) vb::Raise(err::ReadOnly, "Cannot update. Database or object is read-only.");
        // Past this check pos_ is a valid index into keys_, which the lines below rely on.
        CheckCurrent();
        // Edit what is stored now, every column of it.
        row_ = ReadRowByKey(keys_[static_cast<std::size_t>(pos_)]);
        // The row was read whole, long texts included, so EnsureRow has nothing left to fetch for
        // it.
        rowHave_.assign(cols_.size(), 1);
        rowLoaded_ = true;
        buf_ = row_;
        // Kept untouched beside the buffer: StoreRow compares the table's row with it before
        // saving.
        original_ = row_;
        dirty_.assign(cols_.size(), false);
        editKey_ = keys_[static_cast<std::size_t>(pos_)];
        numberCol_ = -1;
        // Set last, so that a raise above, such as for a row already removed, starts no edit.
        mode_ = Mode::Edit;
    });
}

void Recordset::AddNew() {
    detail::AsWrite([&] {
        CheckOpen();
        if (readOnly_) vb::Raise(err::ReadOnly, "Cannot update. Database or object is read-only.");
        // The columns start as Null and unmarked. Unmarked ones are left out of the INSERT, so the
        // table's own defaults apply to them. pos_ stays where it is, and CancelUpdate leads back
        // to the same row.
        buf_.assign(cols_.size(), vb::Null);
        dirty_.assign(cols_.size(), false);
        numberCol_ = -1;
        mode_ = Mode::Add;
    });
}

// Marks the one column whose value the INSERT itself will work out. It must follow AddNew, and a
// later call replaces the earlier choice. A value put in the column afterwards is not used,
// because StoreRow passes over it when it collects values.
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
    // The next read fetches the row from the table again instead of using the copy made by Edit.
    rowLoaded_ = false;
}

void Recordset::Update() {
    detail::AsWrite([&] { StoreRow(); });
}

// Checks the buffer, writes it and then brings the key list up to date. mode_ is reset only at the
// end, so a refused save leaves the buffer and its flags as they were.
void Recordset::StoreRow() {
    CheckOpen();
    if (mode_ == Mode::None) vb::Raise(vb::err::UpdateWithoutEdit);
    // Checks the engine makes when a row is saved.
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        const auto& f = cols_[i].info;
        if (!f.typed) continue;
        // An edit checks only the columns that were put, so an old value that breaks a rule does
        // not block a change elsewhere. A new row is checked in full, which catches a required
        // field nobody set.
        const bool written = dirty_[i] || mode_ == Mode::Add;
        // The numbered column is still Null in the buffer and would fail the Required check.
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
        // Marks and values are collected in the same column order. With A and C changed, the text
        // is "A = ?, C = ?", the values bind as 1 and 2, and the key as 3.
        std::string sets;
        std::vector<vb::Variant> values;
        for (std::size_t i = 0; i < cols_.size(); ++i) {
            if (!dirty_[i]) continue;
            if (!sets.empty()) sets += ", ";
            sets += QuoteIdent(cols_[i].base) + " = ?";
            values.push_back(buf_[i]);
        }
        // With no column put there is nothing to write or compare, and the edit simply ends.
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
                // Looked up before the list changes, as a binary search needs the order still
                // intact.
                const long p = PositionOfKey(editKey_);
                std::vector<std::int64_t>& keys = keys_.Own();
                if (p >= 0) keys[static_cast<std::size_t>(p)] = newKey;
                // Keys 3, 5, 9 with 5 changed to 12 become 3, 12, 9: no longer ascending, so
                // PositionOfKey must turn from binary search to its map.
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
            // With 41 as the highest number the new one is 42. In an empty table MAX gives Null,
            // which counts as 0, so the first is 1; the aggregate still yields one row there, so
            // one row is inserted.
            add(col, "COALESCE(MAX(" + col + "), 0) + 1");
        }
        for (std::size_t i = 0; i < cols_.size(); ++i) {
            if (!dirty_[i] || static_cast<int>(i) == numberCol_) continue;
            add(QuoteIdent(cols_[i].base), "?");
            values.push_back(buf_[i]);
        }
        const std::string table = QuoteIdent(table_);
        // An empty column list is not valid SQL, hence DEFAULT VALUES. A numbered insert must
        // select from the table to reach MAX; the other values stand beside it as bound marks.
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
                // The number is known only once the row exists, so it is read back here. Coerce is
                // called for what it refuses, and its result is dropped.
                if (sqlite3_step(q) == SQLITE_ROW && col.info.typed)
                    detail::Coerce(col.info, vb::Variant(static_cast<double>(sqlite3_column_int64(q, 0))), table_);
            });
        }
        numberCol_ = -1;
        // A new row joins the end of the recordset, whatever its filter.
        if (!keys_.empty() && key <= keys_.back()) sorted_ = false;
        // After 3, 5, 9 a key of 10 keeps the list sorted, while a key of 4 clears the flag.
        keys_.Own().push_back(key);
        // A valid map is extended; one that is not valid is left for PositionOfKey to rebuild.
        if (keyPosValid_) keyPos_.emplace(key, static_cast<long>(keys_.size() - 1));
        lastModified_ = key;
    }
    haveLastModified_ = true;
    // pos_ has not moved, so a new row is not the current one; LastModified gives the bookmark
    // that leads to it.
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
    // A row that is already gone is no error: the DELETE matches nothing, and the key still leaves
    // the list.
    sqlite3_stmt* s = db_->Cached("DELETE FROM " + QuoteIdent(table_) + " WHERE _rowid_ = ?", Ctx::Delete, table_);
    {
        Use use(s);
        sqlite3_bind_int64(s, 1, key);
        db_->StepDone(s, Ctx::Delete, table_);
    }
    std::vector<std::int64_t>& keys = keys_.Own();
    keys.erase(keys.begin() + pos_);
    // Later rows moved down by one, so mapped positions are stale. sorted_ may stay, since
    // removing a key cannot break an ascending order.
    keyPosValid_ = false;
    // pos_ now names the row that followed, so this flag keeps CheckCurrent from taking it for the
    // current row until a move settles the position.
    deleted_ = true;
    rowLoaded_ = false;
    Changed();
}

}  // namespace dao
