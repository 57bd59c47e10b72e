// The view of the records recordset that the database lends the shared
// services: the recordset object the database keeps in its global, read
// through a pointer to that global, so the view follows every reopen.
#pragma once

#include <memory>

#include "app/records_view.h"
#include "platform/dao/dao.h"

namespace app {

class RecordsetView : public RecordsView {
public:
    explicit RecordsetView(std::shared_ptr<dao::Recordset>* rst) : rst_(rst) {}
    bool Exists() const override { return rst_ && *rst_; }
    vb::Variant Field(const std::string& name) override;
    void SetField(const std::string& name, const vb::Variant& value) override;

private:
    std::shared_ptr<dao::Recordset>* rst_;
};

// Lends the services the records recordset held in `rst` (the database's
// global): from now on they read its current row whenever it exists.
void ViewRecordset(std::shared_ptr<dao::Recordset>& rst);

}  // namespace app

namespace app {
// Lends the start routine the two one-row settings recordsets (the
// database's globals for UserSelections and UserSelections2): a setting is
// read from whichever of them has the column, and written back there (edit,
// set, update).
void ViewSettingsRecordsets(std::shared_ptr<dao::Recordset>& prefs, std::shared_ptr<dao::Recordset>& prefs2);
}  // namespace app
