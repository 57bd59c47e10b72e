// Display date formats, the older combined notes-and-date field, and the
// records list's position.
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "platform/dao/data_control.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace records {
using namespace detail;

namespace {
// A setting that cannot be read counts as True: month first, four-digit year.
std::string ShowPattern() {
    bool monthFirst = PrefTrue("Pref13", true);
    bool longYear = PrefTrue("Pref12", true);
    return std::string(monthFirst ? "m/d/" : "d/m/") + (longYear ? "yyyy" : "yy");
}
}  // namespace

std::string FormatShowDateValue(vb::DateTime d) {
    try {
        return vb::FormatAsDate(d, ShowPattern());
    } catch (const vb::Error&) {
        return {};
    }
}

std::string FormatShowDate(const std::string& sDate) {
    if (!vb::IsDate(vb::Variant(sDate))) return {};
    try {
        return FormatShowDateValue(vb::CDate(vb::Variant(sDate)));
    } catch (const vb::Error&) {
        return {};
    }
}

std::string FormatLongDate(const std::string& sDate) {
    try {
        return vb::FormatAsDate(vb::CDate(vb::Variant(sDate)), PrefTrue("Pref13", true) ? "m/d/yyyy" : "d/m/yyyy");
    } catch (const vb::Error&) {
        return {};
    }
}

std::optional<vb::DateTime> ReadShownDate(const std::string& text) {
    if (vb::Trim(text).empty()) return std::nullopt;
    return vb::ParseDateInOrder(text, PrefTrue("Pref13", true) ? vb::DateOrder::MDY : vb::DateOrder::DMY);
}

std::string CombinedField(const std::string& notes, const std::string& dateText) {
    return vb::Left(notes, 245) + std::string(1, '\0') + dateText;
}

void CheckFields() {
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    std::string S;
    int line = 1;
    try {
        vb::Variant v = rs->Value("FileName");
        if (v.IsNull()) return;
        S = vb::CStr(v);
        const std::string sep(1, '\0');
        line = 2;
        if (S == sep) return;
        std::size_t p = S.find('\0');
        if (S.rfind(sep, 0) != 0) {
            line = 4;
            if (p == std::string::npos) {
                rs->Edit();
                rs->Fields("FileName") = vb::Variant(sep);
                rs->Update();
                return;
            }
            std::string N = S.substr(0, p);
            std::string box = BoxText(H.txtSource);
            // The copy holds at most 245 characters of the notes: notes that
            // begin with it agree with it.
            bool agree = SameText(N, box) || (vb::Len(N) == 245 && SameText(vb::Left(box, 245), N));
            if (!agree) {
                if (giDebug > 0) ui::MsgBox(" CHECKFields - detected Notes CHANGE", ui::vbExclamation);
                SetBox(H.txtSource, N);
                rs->Edit();
                rs->Fields("ForumName") = vb::Variant(N);
                rs->Update();
            }
        }
        line = 5;
        std::string D = p == std::string::npos ? std::string() : S.substr(p + 1);
        auto copy = ReadShownDate(D);
        if (!copy) return;
        line = 7;
        auto shown = ReadShownDate(BoxText(H.txtDate));
        if (shown && vb::FormatAsDate(*copy, "m/d/yyyy") == vb::FormatAsDate(*shown, "m/d/yyyy")) return;
        line = 8;
        if (giDebug > 0) ui::MsgBox(" CHECKFields - detected DATE CHANGE", ui::vbExclamation);
        SetBox(H.txtDate, D);
        rs->Edit();
        rs->Fields("File Date") = vb::Variant(*copy);
        rs->Update();
    } catch (const vb::Error& e) {
        if (rs->EditMode() != 0) rs->CancelUpdate();
        if (giDebug > 0)
            ui::MsgBox(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine " + std::to_string(line) +
                           "\rsWholeField: " + S,
                       ui::vbCritical, "CheckFields");
    }
}

void FocusRecordWindow(ui::Form& window) {
    if (Header().AddressTyped && Header().AddressTyped()) window.Activate();
    else window.SetFocus();
}

void SyncNavBox(bool fRequery) {
    if (gfUnloading || gfStopLogging) return;
    auto& H = Header();
    std::int32_t N = 0;
    int line = 2;
    try {
        N = CurrentDocNum();
        if (H.Data2) {
            line = 3;
            auto data = H.Data2->Recordset();
            if (fRequery) data->Requery();
            line = 4;
            if (N != 0) FindDocNum(*data, N);
            line = 5;
            std::string title = (data->BOF() || data->EOF_()) ? std::string() : Str(data->Value("Title"));
            if (!title.empty() && title != " ") {
                gfRecSwitching = true;
                if (Others().ArmTimer) Others().ArmTimer("Timer15", 1000);
                if (H.lstAllRecs) H.lstAllRecs->Text(title);
                gfRecSwitching = false;
            }
        }
    } catch (const vb::Error& e) {
        gfRecSwitching = false;
        bool invalid = e.Number() == 3420 || e.Number() == vb::err::ObjectVariableNotSet;
        if (!(invalid && gfBulkOperation)) {
            LogErr("SyncNavBox", e.Number(), e.Description(), line, "");
            if (invalid)
                ui::MsgBox("Record #" + std::to_string(N) + " may be\rcorrupt. It is recommended\rthat you delete this record.",
                           ui::vbInformation);
        } else {
            return;
        }
    }
    try {
        ChildWindow c = ChildAt(*Slots().giMDI);
        if (c && c.WebBrowser1 && c.WebBrowser1->Visible() && c.WebBrowser1->Busy()) c.WebBrowser1->SetFocus();
    } catch (const vb::Error&) {
    }
}

}  // namespace records
