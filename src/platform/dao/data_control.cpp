/*
 * Keeps one recordset open for bound lists and answers their questions about rows by position,
 * bookmark or text. Refresh must run before there is a recordset; it opens the database if needed,
 * then the record source. Field values are read a page at a time and kept in a small cache, which
 * is emptied whenever the recordset reports changed rows, so lists never move the current row.
 */
#include "platform/dao/data_control.h"

#include "platform/ui/text_compare.h"
#include "platform/vb/error.h"

namespace dao {

// The handler holds a bare pointer to this control, while callers of Recordset() may keep the
// recordset alive longer.
Data::~Data() {
    if (rs_) rs_->OnRowsChanged(nullptr);
}

void Data::DatabaseName(const std::string& path) {
    if (path == databaseName_) return;
    databaseName_ = path;
    // The next Refresh opens the new file.
    if (db_) db_->Close();
    db_.reset();
}

void Data::Refresh() {
    if (!db_ || !db_->IsOpen()) {
        db_.reset();
        rs_.reset();
        db_ = DBEngine.OpenDatabase(databaseName_, exclusive_, readOnly_);
    }
    // A caller may still hold the old recordset; its later edits must not empty the pages of the
    // new one.
    if (rs_) rs_->OnRowsChanged(nullptr);
    rs_.reset();
    pages_.clear();
    if (!recordSource_.empty()) {
        {
            // The statement's plan, its keys and what it knows of its table,
            // from one read of the file.
            ReadsTogether reads;
            rs_ = db_->OpenRecordset(recordSource_, recordsetType_, params_);
        }
        rs_->OnRowsChanged([this] { RowsReplaced(); });
    }
    RowsReplaced();
}

RecordsetPtr Data::Recordset() const {
    if (!rs_) vb::Raise(vb::err::ObjectVariableNotSet, "Object variable not set: the data control has no recordset yet.");
    return rs_;
}

void Data::RowsReplaced() {
    pages_.clear();
    RowsChanged();
}

int Data::BoundRowCount() {
    if (!rs_ || !rs_->IsOpen()) return 0;
    return static_cast<int>(rs_->RecordCount());
}

// An empty name means the first field. Needs a recordset, so callers check for one first.
std::string Data::FieldName(const std::string& field) const { return field.empty() ? rs_->Fields(0).Name() : field; }

vb::Variant Data::BoundRowValue(int row, const std::string& field) {
    if (row < 0 || row >= BoundRowCount()) return vb::Null;
    const std::string name = FieldName(field);
    // Newest pages first, as a list tends to ask for neighbouring rows in a run.
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
        if (row >= it->first && row < it->first + static_cast<long>(it->values.size()) &&
            ui::TextEquals(it->field, name))
            return it->values[static_cast<std::size_t>(row - it->first)];
    Page page;
    page.field = name;
    // Pages start at multiples of kPageRows: were it 50, row 120 would give 120 - 20 = 100.
    page.first = row - row % kPageRows;
    page.values = rs_->ColumnValues(name, page.first, kPageRows);
    // Drops the page read longest ago, however recently it was used.
    if (pages_.size() >= kPagesKept) pages_.erase(pages_.begin());
    pages_.push_back(std::move(page));
    const Page& p = pages_.back();
    const auto at = static_cast<std::size_t>(row - p.first);
    return at < p.values.size() ? p.values[at] : vb::Null;
}

std::string Data::BoundRowText(int row, const std::string& field) { return vb::ToText(BoundRowValue(row, field)); }

vb::Variant Data::BoundRowBookmark(int row) {
    if (row < 0 || row >= BoundRowCount()) return vb::Null;
    return rs_->BookmarkAt(row).ToVariant();
}

int Data::BoundRowOfBookmark(const vb::Variant& bookmark) {
    // A value that is no number gives -1 here, before FromVariant could raise 3159.
    if (!rs_ || !rs_->IsOpen() || !bookmark.IsNumber()) return -1;
    return static_cast<int>(rs_->PositionOf(Bookmark::FromVariant(bookmark)));
}

int Data::BoundRowOfText(const std::string& field, const std::string& text) {
    if (!rs_ || !rs_->IsOpen() || rs_->RecordCount() == 0) return -1;
    const std::string name = FieldName(field);
    const long current = rs_->AbsolutePosition();
    // With duplicate texts the current row wins over an earlier match.
    if (current >= 0 && ui::TextEquals(BoundRowText(static_cast<int>(current), name), text))
        return static_cast<int>(current);
    // A field with no text matches the empty text, as the list shows it.
    const std::string criteria = text.empty() ? "[" + name + "] = ? Or [" + name + "] Is Null" : "[" + name + "] = ?";
    return static_cast<int>(rs_->FirstPositionWhere(criteria, {vb::Variant(text)}));
}

}  // namespace dao
