/*
 * Connects recordsets to the shared services: ViewRecordset registers a view of one, and
 * ViewSettingsRecordsets installs the preference getter and setter in Startup. Both keep the
 * address of the caller's shared_ptr, so a recordset replaced later is picked up at the next call,
 * and that shared_ptr must outlive them.
 */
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
    // Static because SetRecords keeps its address; a later call overwrites the same object.
    static RecordsetView view(nullptr);
    view = RecordsetView(&rst);
    SetRecords(&view);
}

}  // namespace app

#include "app/startup.h"

namespace app {

namespace {

// The recordset of the two that has the column, or null.
dao::Recordset* Holder(std::shared_ptr<dao::Recordset>* a, std::shared_ptr<dao::Recordset>* b,
                       const std::string& name) {
    for (auto* rs : {a, b}) {
        if (!rs || !*rs) continue;
        try {
            (*rs)->Fields(name);
            return rs->get();
        } catch (const vb::Error& e) {
            // Only a missing column moves the search on; other errors go to the caller.
            if (e.Number() != vb::err::ItemNotFound) throw;
        }
    }
    return nullptr;
}

}  // namespace

void ViewSettingsRecordsets(std::shared_ptr<dao::Recordset>& prefs, std::shared_ptr<dao::Recordset>& prefs2) {
    // prefs2 is searched first, so a column present in both is read and written there.
    auto* a = &prefs2;
    auto* b = &prefs;
    Startup().Pref = [a, b](const std::string& name) {
        dao::Recordset* rs = Holder(a, b, name);
        return rs ? rs->Value(name) : vb::Variant();
    };
    Startup().SetPref = [a, b](const std::string& name, const vb::Variant& value) {
        dao::Recordset* rs = Holder(a, b, name);
        if (!rs) vb::Raise(vb::err::ItemNotFound);
        rs->Edit();
        rs->Fields(name).SetValue(value);
        rs->Update();
    };
}

}  // namespace app
