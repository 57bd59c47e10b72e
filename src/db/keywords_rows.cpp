// The keyword rows of a record and the header's keyword list.
#include "app/errlog.h"
#include "app/text.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"
#include "platform/ui/text_compare.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace records {
using namespace detail;

namespace {
// One leading and one trailing double quote, then one single quote each.
std::string StripQuotes(std::string s) {
    for (char q : {'"', '\''}) {
        if (!s.empty() && s.front() == q) s.erase(0, 1);
        if (!s.empty() && s.back() == q) s.pop_back();
    }
    return s;
}
// The index refuses a second pair of keyword and record in ASCII letter
// case only; a keyword that differs from one of the record's only in other
// letters' case is refused the same way, with the same error.
void RefuseOtherCaseDuplicate(const std::string& key, std::int32_t docNum) {
    auto& db = Db();
    if (!db) return;
    auto rows = db->OpenRecordset("SELECT KeyWord FROM KeyWords WHERE DocNum = ?", dao::dbOpenSnapshot,
                                  {vb::Variant(docNum)});
    for (; !rows->EOF_(); rows->MoveNext())
        if (ui::TextEquals(Str(rows->Value("KeyWord")), key))
            vb::Raise(vb::err::DuplicateKey, "The record already has the keyword \"" + key + "\".");
}
}  // namespace

void AppendKey(const std::string& key, std::int32_t docNum) {
    auto& keys = RstKeys();
    if (!keys) vb::Raise(vb::err::ObjectVariableNotSet);
    RefuseOtherCaseDuplicate(key, docNum);
    try {
        keys->AddNew();
        keys->Fields("KeyWord") = vb::Variant(key);
        keys->Fields("DocNum") = vb::Variant(docNum);
        keys->Update();
    } catch (const vb::Error&) {
        if (keys->EditMode() != 0) keys->CancelUpdate();  // the refused row is not kept
        throw;
    }
}

std::string AddKeywords(std::string sKey) {
    int line = 1;
    try {
        std::int32_t docNum = vb::CLng(vb::Variant(vb::Trim(BoxText(Header().txtRecNum))));
        line = 2;
        if (StartsText(sKey, "@") || StartsText(sKey, "*")) return {};
        line = 4;
        if (!sKey.empty() && (sKey.front() == '\'' || sKey.back() == '\'')) sKey = StripQuotes(sKey);
        line = 5;
        if (SameText(vb::Right(sKey, 2), "'s")) sKey = vb::Replace(sKey, "'s", "", 1, -1, vb::vbTextCompare);
        line = 7;
        sKey = vb::Trim(StripQuotes(StripCtrlChars(sKey)));
        // Tested after the cleaning, so nothing empty is ever stored.
        if (sKey.empty()) return {};
        line = 8;
        // Longer than the field holds: refused as the database refuses it,
        // so callers that test for "dupe" do not list an unstored keyword.
        if (vb::Len(sKey) > 255) return "dupe";
        AppendKey(sKey, docNum);
        return {};
    } catch (const vb::Error& e) {
        int n = e.Number();
        if (n == vb::err::DuplicateKey || n == vb::err::FieldTooSmall || n == 3155) return "dupe";
        ui::MsgBox("Error #" + std::to_string(n) + " occurred \rwhen trying to add a keyword.\r\r" + e.Description(),
                   ui::vbInformation);
        LogErr("AddKeywords", n, e.Description(), line, "Len(key) = " + std::to_string(sKey.size()));
        return {};
    }
}

void AddKeyToRec(const std::string& sKey) {
    if (sKey.empty()) return;
    try {
        AppendKey(sKey, CurrentDocNum());
    } catch (const vb::Error&) {
    }
    ShowKeys();
}

void AddKeywordRow(const std::string& key, std::int32_t docNum) { AppendKey(key, docNum); }

bool DeleteKeywordRow(const std::string& key) {
    auto& keys = RstKeys();
    if (!keys) return false;
    try {
        if (keys->BOF() && keys->EOF_()) return false;
        keys->MoveFirst();
        for (; !keys->EOF_(); keys->MoveNext())
            if (Str(keys->Value("KeyWord")) == key) break;
        if (keys->EOF_()) {
            keys->MoveFirst();
            for (; !keys->EOF_(); keys->MoveNext())
                if (ui::TextEquals(Str(keys->Value("KeyWord")), key)) break;
        }
        if (keys->EOF_()) return false;
        keys->Delete();
        keys->Requery();
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

void ShowKeys() {
    auto& db = Db();
    auto& H = Header();
    int line = 1;
    try {
        if (!db || !Rst()) vb::Raise(vb::err::ObjectVariableNotSet);
        std::int32_t n = vb::CLng(Rst()->Value("DocNum"));
        line = 2;
        auto keys = db->OpenRecordset("SELECT * FROM Keywords WHERE DocNum = ?", dao::dbOpenDynaset, {vb::Variant(n)});
        RstKeys() = keys;
        line = 3;
        if (!H.lstKeys) return;
        H.lstKeys->Clear();
        line = 4;
        while (!keys->EOF_()) {
            H.lstKeys->AddItem(Str(keys->Value("KeyWord")));
            keys->MoveNext();
        }
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::ObjectVariableNotSet) return;
        LogErr("ShowKeys", e.Number(), e.Description(), line, "strSQLKeys = SELECT * FROM Keywords WHERE DocNum = ?");
    }
}

}  // namespace records
