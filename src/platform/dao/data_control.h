// The data control: a database file and a record source (a table name or a
// SELECT), opened by Refresh, with the recordset the program and the
// data-bound lists read. It is the row source of the bound lists and combo
// boxes: they read the rows through BoundRowCount, BoundRowText,
// BoundRowValue and BoundRowBookmark and hear of every change (Refresh,
// Requery, Update, Delete of its recordset).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/ui/list_controls.h"

namespace dao {

class Data : public vb::Object, public ui::BoundRowSource {
public:
    Data() = default;
    ~Data() override;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    const std::string& DatabaseName() const { return databaseName_; }
    void DatabaseName(const std::string& path);
    const std::string& RecordSource() const { return recordSource_; }
    void RecordSource(const std::string& source) { recordSource_ = source; }
    int RecordsetType() const { return recordsetType_; }
    void RecordsetType(int type) { recordsetType_ = type; }
    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool v) { readOnly_ = v; }
    bool Exclusive() const { return exclusive_; }
    void Exclusive(bool v) { exclusive_ = v; }

    // Opens the database (again, when its name changed or it was closed) and
    // runs the record source; the bound lists then show the new rows.
    void Refresh();
    // The recordset of the last Refresh; error 91 before the first one.
    RecordsetPtr Recordset() const;
    DatabasePtr Database() const { return db_; }

    // Rows for bound lists. A field "" means the first field; the bookmark is
    // one the recordset's SetBookmark takes.
    int BoundRowCount() override;
    std::string BoundRowText(int row, const std::string& field) override;
    vb::Variant BoundRowValue(int row, const std::string& field) override;
    vb::Variant BoundRowBookmark(int row) override;

private:
    void RowsReplaced();
    const std::vector<vb::Variant>& Column(const std::string& field);

    std::string databaseName_, recordSource_;
    int recordsetType_ = dbOpenDynaset;
    bool readOnly_ = false, exclusive_ = false;
    DatabasePtr db_;
    RecordsetPtr rs_;
    std::map<std::string, std::vector<vb::Variant>> columns_;  // field -> values, until the rows change
};

}  // namespace dao
