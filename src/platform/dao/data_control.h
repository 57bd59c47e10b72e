// The data control: a database file and a record source (a table name or a
// SELECT), opened by Refresh, with the recordset the program and the
// data-bound lists read. It is the row source of the bound lists and combo
// boxes: they read the rows through BoundRowCount, BoundRowText,
// BoundRowValue and BoundRowBookmark and hear of every change (Refresh,
// Requery, Update, Delete of its recordset). Rows are read by position
// through the recordset's keys, a page at a time, as a list shows them:
// nothing is read for the rows nobody looks at.
#pragma once

#include <string>
#include <vector>
#include <utility>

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
    // A statement's values go with it, bound to its "?" marks at each
    // Refresh: values the user typed never become part of its text.
    void RecordSource(const std::string& source, Params params = {}) {
        recordSource_ = source;
        params_ = std::move(params);
    }
    const Params& RecordSourceParams() const { return params_; }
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
    // From the recordset's keys.
    int BoundRowOfBookmark(const vb::Variant& bookmark) override;
    // The recordset's current row when it has the text (the row the
    // program just moved to), else the first row found by a query.
    int BoundRowOfText(const std::string& field, const std::string& text) override;

private:
    void RowsReplaced();
    std::string FieldName(const std::string& field) const;

    // Values of one field for a run of rows, read together; the few pages
    // last read are kept until the rows change.
    struct Page {
        std::string field;
        long first = 0;
        std::vector<vb::Variant> values;
    };
    static constexpr long kPageRows = 128;
    static constexpr std::size_t kPagesKept = 16;

    std::string databaseName_, recordSource_;
    Params params_;
    int recordsetType_ = dbOpenDynaset;
    bool readOnly_ = false, exclusive_ = false;
    DatabasePtr db_;
    RecordsetPtr rs_;
    std::vector<Page> pages_;  // the last read at the back
};

}  // namespace dao
