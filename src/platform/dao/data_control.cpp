#include "platform/dao/data_control.h"

#include "platform/vb/error.h"

namespace dao {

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
    if (rs_) rs_->OnRowsChanged(nullptr);
    rs_.reset();
    columns_.clear();
    if (!recordSource_.empty()) {
        rs_ = db_->OpenRecordset(recordSource_, recordsetType_);
        rs_->OnRowsChanged([this] { RowsReplaced(); });
    }
    RowsReplaced();
}

RecordsetPtr Data::Recordset() const {
    if (!rs_) vb::Raise(vb::err::ObjectVariableNotSet, "Object variable not set: the data control has no recordset yet.");
    return rs_;
}

void Data::RowsReplaced() {
    columns_.clear();
    RowsChanged();
}

int Data::BoundRowCount() {
    if (!rs_ || !rs_->IsOpen()) return 0;
    return static_cast<int>(rs_->RecordCount());
}

const std::vector<vb::Variant>& Data::Column(const std::string& field) {
    const std::string name = field.empty() ? rs_->Fields(0).Name() : field;
    auto it = columns_.find(name);
    if (it == columns_.end()) it = columns_.emplace(name, rs_->ColumnValues(name)).first;
    return it->second;
}

vb::Variant Data::BoundRowValue(int row, const std::string& field) {
    if (row < 0 || row >= BoundRowCount()) return vb::Null;
    const auto& col = Column(field);
    return static_cast<std::size_t>(row) < col.size() ? col[static_cast<std::size_t>(row)] : vb::Null;
}

std::string Data::BoundRowText(int row, const std::string& field) { return vb::ToText(BoundRowValue(row, field)); }

vb::Variant Data::BoundRowBookmark(int row) {
    if (row < 0 || row >= BoundRowCount()) return vb::Null;
    return rs_->BookmarkAt(row).ToVariant();
}

}  // namespace dao
