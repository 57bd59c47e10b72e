// The child windows read and move the current record through the record
// store: the records recordset's current row, the find by record number,
// the title update, the header display and the record checks.
#include "child/records_bridge.h"

#include "child/main_hooks.h"
#include "db/recstore.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"

namespace child {

namespace {

CurrentRecord ReadCurrentRecord() {
    CurrentRecord r;
    dao::RecordsetPtr& rs = records::Rst();
    if (!rs || rs->BOF() || rs->EOF_()) return r;
    try {
        r.DocNum = vb::CLng(rs->Value("DocNum"));
        r.Title = rs->Value("Title");
        r.WebRoot = rs->Value("WebRoot");
        r.LastMsgNum = rs->Value("LastMsgNum");
        r.PartNumber = rs->Value("PartNumber");
        r.Text1 = rs->Value("Text1");
        r.AbsolutePosition = rs->AbsolutePosition();
        r.RecordCount = rs->RecordCount();
        r.exists = true;
    } catch (const vb::Error&) {
        // A row deleted under the recordset reads as no current record.
        r = CurrentRecord{};
    }
    return r;
}

bool FindRecordNumber(std::int32_t docNum) {
    dao::RecordsetPtr& rs = records::Rst();
    if (!rs) return false;
    rs->FindFirst("[DocNum] = ?", {vb::Variant(docNum)});
    return !rs->NoMatch();
}

void SetCurrentTitle(const std::string& title) {
    dao::RecordsetPtr& rs = records::Rst();
    if (!rs || rs->BOF() || rs->EOF_()) return;
    rs->Edit();
    rs->Fields("Title").SetValue(vb::Variant(title));
    rs->Update();
}

}  // namespace

void ConnectRecordStore() {
    // Entries somebody filled already (a caller with its own record source)
    // are kept.
    MainWindowHooks& m = Main();
    if (!m.Record) m.Record = ReadCurrentRecord;
    if (!m.FindRecord) m.FindRecord = FindRecordNumber;
    if (!m.SetRecordTitle) m.SetRecordTitle = SetCurrentTitle;
    if (!m.ShowFields) m.ShowFields = [] { records::ShowFields(); };
    if (!m.CheckWebRecord) m.CheckWebRecord = [] { records::CheckWebRecord(); };
    if (!m.ChangeDupeTitle) m.ChangeDupeTitle = [](const std::string& title) { records::ChangeDupeTitle(title); };
    if (!m.RecDeleted) m.RecDeleted = [] { return records::gfRecDeleted; };
    if (!m.AddRecImageOnly) m.AddRecImageOnly = [] { records::AddRecImageOnly(); };
    // Saving, the keyword list and disabling the header go through the main
    // window's links when it has them; without a main window they go to the
    // record store directly.
    if (!m.SaveChanges) m.SaveChanges = [] { records::SaveChanges(); };
    if (!m.ShowKeys) m.ShowKeys = [] { records::ShowKeys(); };
    if (!m.DisableFields) m.DisableFields = [] { records::DisableFields(); };
}

}  // namespace child
