#include "app/recordset_view.h"

#include "platform/vb/error.h"

namespace app {

vb::Variant RecordsetView::Field(const std::string& name) {
    if (!Exists()) vb::Raise(vb::err::ObjectVariableNotSet);
    return (*rst_)->Value(name);
}

void RecordsetView::SetField(const std::string& name, const vb::Variant& value) {
    if (!Exists()) vb::Raise(vb::err::ObjectVariableNotSet);
    dao::Recordset& rs = **rst_;
    rs.Edit();
    rs.Fields(name).SetValue(value);
    rs.Update();
}

void ViewRecordset(std::shared_ptr<dao::Recordset>& rst) {
    static RecordsetView view(nullptr);
    view = RecordsetView(&rst);
    SetRecords(&view);
}

}  // namespace app
