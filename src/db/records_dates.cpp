// Display date formats, the older combined notes-and-date field, and the
// records list's position.
#include <cmath>
#include <vector>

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

bool MonthFirstOrder(vb::DateOrder o) { return o != vb::DateOrder::DMY; }

// The desktop's order with the month before the day: year first where the
// desktop writes dates so, else month, day, year.
vb::DateOrder MonthFirstOf(vb::DateOrder desktop) {
    return desktop == vb::DateOrder::YMD ? vb::DateOrder::YMD : vb::DateOrder::MDY;
}

// The pattern of a date in `order` ("/" is the desktop's separator). A year
// written first keeps two digits for month and day, as the desktops that
// write dates so do.
std::string PatternOf(vb::DateOrder order, bool fourDigitYear) {
    const std::string y = fourDigitYear ? "yyyy" : "yy";
    switch (order) {
        case vb::DateOrder::MDY: return "m/d/" + y;
        case vb::DateOrder::DMY: return "d/m/" + y;
        case vb::DateOrder::YMD: return y + "/mm/dd";
    }
    return "m/d/" + y;
}

}  // namespace

vb::DateOrder ShownDateOrder() {
    const vb::DateOrder desktop = vb::CurrentLocale().dateOrder;
    vb::Variant v;
    try {
        v = Pref("Pref13");
    } catch (const vb::Error&) {
        return desktop;
    }
    // A choice the user never made (or a value that is no choice) leaves
    // the dates to the desktop's own order.
    if (v.IsNull() || v.IsEmpty()) return desktop;
    bool monthFirst = false;
    if (v.IsBoolean()) monthFirst = vb::CBool(v);
    else if (v.IsNumber()) monthFirst = vb::CDbl(v) != 0;
    else if (SameText(Str(v), "True")) monthFirst = true;
    else if (!SameText(Str(v), "False")) return desktop;
    return monthFirst ? MonthFirstOf(desktop) : vb::DateOrder::DMY;
}

bool ShowsMonthFirst() { return MonthFirstOrder(ShownDateOrder()); }

std::string FormatShownDate(vb::DateTime d, bool fourDigitYear) {
    try {
        return vb::FormatAsDate(d, PatternOf(ShownDateOrder(), fourDigitYear));
    } catch (const vb::Error&) {
        return {};
    }
}

std::string ShownDateForm(bool fourDigitYear) {
    std::string form = PatternOf(ShownDateOrder(), fourDigitYear);
    return vb::Replace(form, "/", vb::CurrentLocale().dateSeparator);
}

std::string FileNameDate(vb::DateTime d) {
    std::string text = FormatShownDate(d, false);
    // A separator a file name cannot hold (or that other systems read as a
    // folder's or a drive's) gives way to a dash.
    for (char& c : text)
        if (c == '/' || c == '\\' || c == ':') c = '-';
    return text;
}

// A setting that cannot be read counts as a four-digit year.
std::string FormatShowDateValue(vb::DateTime d) { return FormatShownDate(d, PrefTrue("Pref12", true)); }

std::string FormatShowDate(const std::string& sDate) {
    if (!vb::IsDate(vb::Variant(sDate))) return {};
    try {
        return FormatShowDateValue(vb::CDate(vb::Variant(sDate)));
    } catch (const vb::Error&) {
        return {};
    }
}

std::string FormatLongDateValue(vb::DateTime d) { return FormatShownDate(d, true); }

std::string FormatLongDate(const std::string& sDate) {
    try {
        return FormatLongDateValue(vb::CDate(vb::Variant(sDate)));
    } catch (const vb::Error&) {
        return {};
    }
}

std::optional<vb::DateTime> ReadShownDate(const std::string& text) {
    if (vb::Trim(text).empty()) return std::nullopt;
    return vb::ParseDateInOrder(text, ShownDateOrder());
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
        // The copy was written in the order dates were shown then, which the
        // user's choice or the desktop may have changed since: a copy that
        // names the record's day in any order agrees with it.
        std::vector<vb::DateTime> readings;
        if (auto d = ReadShownDate(D)) readings.push_back(*d);
        for (vb::DateOrder o : {vb::DateOrder::MDY, vb::DateOrder::DMY, vb::DateOrder::YMD})
            if (o != ShownDateOrder())
                if (auto d = vb::ParseDateInOrder(D, o)) readings.push_back(*d);
        if (readings.empty()) return;
        line = 7;
        auto shown = ReadShownDate(BoxText(H.txtDate));
        auto sameDay = [](vb::DateTime a, vb::DateTime b) { return std::floor(a.value) == std::floor(b.value); };
        if (shown)
            for (vb::DateTime r : readings)
                if (sameDay(r, *shown)) return;
        const vb::DateTime copy = readings.front();
        line = 8;
        if (giDebug > 0) ui::MsgBox(" CHECKFields - detected DATE CHANGE", ui::vbExclamation);
        SetBox(H.txtDate, FormatShowDateValue(copy));
        rs->Edit();
        rs->Fields("File Date") = vb::Variant(copy);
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
