// The header of the main window: showing the current record, its size, and
// enabling, disabling and clearing the boxes.
#include <filesystem>
#include <optional>

#include "app/capture_state.h"
#include "app/datafolder.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "db/header_boxes.h"
#include "db/recstore.h"
#include "db/startup_edit.h"
#include "db/recstore_internal.h"
#include "platform/inet/file_address.h"
#include "platform/rtf/document.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace records {
using namespace detail;

namespace {
// Runs one step of a display routine: a failing step is passed over.
template <class F>
void Step(const char* routine, int line, F&& f, bool box = true) {
    try {
        f();
    } catch (const vb::Error& e) {
        if (box) DebugBox(routine, e.Number(), e.Description(), line, ui::vbCritical);
    }
}
bool IsWebSource(const std::string& s) {
    return StartsText(s, "http") || StartsText(s, "ftp:") || StartsText(s, "feed:");
}
// Whether the window's browser shows a page of record `docNum`'s own
// folder: another page there (a live one, another record's) says nothing
// of that record.
bool ShowsOwnPage(const ChildWindow& c, std::int32_t docNum) {
    if (!c.WebBrowser1) return false;
    const std::string at = c.WebBrowser1->LocationURL();
    return inet::IsFileAddress(at) &&
           inet::PathWithin(inet::FileAddressToPath(at), gsDataPath + "/Web/" + std::to_string(docNum));
}
// The length of the plain text a record's window shows of its stored text:
// rich text without its codes, a plain text with every line end as CR LF.
long ShownLength(const std::string& stored) {
    if (rtf::IsRtf(stored)) return vb::Len(rtf::PlainTextOf(stored));
    long n = vb::Len(stored);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const bool cr = stored[i] == '\r', lf = stored[i] == '\n';
        if ((lf && (i == 0 || stored[i - 1] != '\r')) || (cr && (i + 1 == stored.size() || stored[i + 1] != '\n'))) ++n;
    }
    return n;
}
// The size of a record's saved PDF file, when it can be read.
std::optional<std::string> PdfSizeText(dao::Recordset& rs, const vb::Variant& webRoot) {
    if (!vb::HasValue(webRoot)) return std::nullopt;
    std::error_code ec;
    const auto n = std::filesystem::file_size(app::SavedPagePath(vb::CStr(rs.Value("DocNum")), vb::CStr(webRoot)), ec);
    if (ec) return std::nullopt;
    return SizeText(static_cast<long>(n));
}
bool IsPdfRow(const vb::Variant& webRoot) {
    return gfPdfSource || (!webRoot.IsNull() && vb::InStr(1, vb::CStr(webRoot), ".pdf", vb::vbTextCompare) > 0);
}
// While the boxes are being filled they hold two records' fields at once.
bool gfHeaderFilling = false;
struct Filling {
    Filling() { gfHeaderFilling = true; }
    ~Filling() { gfHeaderFilling = false; }
};
}  // namespace

std::int32_t HeaderDocNum() {
    if (gfHeaderFilling || !Header().txtRecNum) return 0;
    const std::string shown = vb::Trim(Header().txtRecNum->Text());
    return IsDigits(shown) && shown.size() < 10 ? static_cast<std::int32_t>(std::stol(shown)) : 0;
}

bool HeaderOnCurrent() {
    const std::int32_t n = HeaderDocNum();
    return n != 0 && n == CurrentDocNum();
}

// A keyword typed into the keyword entry box belongs to the record it was
// typed for: another record shown, a new one too, starts with the box
// empty, so nothing of the last one is added to it by the next press of
// the add button.
void ShowRecordNumber(const std::string& number) {
    auto& H = Header();
    const bool other = H.txtRecNum && vb::Trim(H.txtRecNum->Text()) != number;
    SetBox(H.txtRecNum, number);
    if (other && H.txtAddKey) SetBox(H.txtAddKey, "");
}

void ShowHeaderBoxes() {
    if (gfUnloading) return;
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    try {
        if (rs->BOF() || rs->EOF_()) return;
    } catch (const vb::Error&) {
        return;
    }
    Filling filling;
    Step("ShowHeaderBoxes", 4, [&] {
        vb::Variant t = rs->Value("Title");
        SetBox(H.txtTitle, t.IsNull() ? "Record #" + vb::CStr(rs->Value("DocNum")) : vb::CStr(t));
    });
    Step("ShowHeaderBoxes", 8, [&] { ShowRecordNumber(vb::CStr(rs->Value("DocNum"))); });
    Step("ShowHeaderBoxes", 9, [&] {
        vb::Variant d = rs->Value("File Date");
        SetBox(H.txtDate, d.IsNull() ? std::string() : FormatShowDateValue(vb::CDate(d)));
    });
    Step("ShowHeaderBoxes", 10, [&] { SetBox(H.txtSource, Str(rs->Value("ForumName"))); });
    Step("ShowHeaderBoxes", 11, [&] { SetBox(H.txtURL, Str(rs->Value("SectionName"))); });
    Step("ShowHeaderBoxes", 14, [&] {
        if (H.txtURL) H.txtURL->FontUnderline(IsWebSource(H.txtURL->Text()));
    });
    // The size as the record's window will show it once it is filled (a
    // saved page only after it has loaded): until then the box would go on
    // showing the size of the record left.
    Step("ShowHeaderBoxes", 12, [&] {
        if (!H.txtSize) return;
        const vb::Variant webRoot = rs->Value("WebRoot");
        if (IsPdfRow(webRoot)) {
            if (const auto size = PdfSizeText(*rs, webRoot)) SetBox(H.txtSize, *size);
            return;
        }
        const long n = ShownLength(Str(rs->Value("Text1")));
        SetBox(H.txtSize, n == 0 || (webRoot.IsNull() && n == 1) ? "0" : SizeText(n));
    });
    gfRecChanged = false;
    gfTitleChanged = false;
    SaveButton(false);
}

void ShowHeaderAndKeys() {
    ShowHeaderBoxes();
    ShowKeys();
}

void ShowFields() {
    if (gfUnloading) return;
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    gfDontRunActivate = true;
    std::optional<Filling> filling(std::in_place);
    ChildWindow current, active;
    Step("ShowFields", 2, [&] {
        active = ActiveChild();
        current = ChildAt(*Slots().giMDI);
    });
    Step("ShowFields", 3, [&] {
        if (!current) return;
        bool page = !rs->Value("WebRoot").IsNull() || gfPdfSource;
        if (current.WebBrowser1) current.WebBrowser1->Visible(page);
        if (current.Text1) current.Text1->Visible(!page);
    });
    Step("ShowFields", 4, [&] {
        vb::Variant t = rs->Value("Title");
        SetBox(H.txtTitle, t.IsNull() ? "Record #" + vb::CStr(rs->Value("DocNum")) : vb::CStr(t));
    });
    gfRecChanged = false;
    gfTitleChanged = false;
    gfUserEditAtStart = false;
    Step("ShowFields", 6, [&] {
        if (gfStartup || !active || gfAddSelection || gfSaveAllText || gbLocalText || gfRecDeleted) return;
        // A drag of the box's own text is under way or has just ended: what
        // it shows of this record is newer than the stored text. Another
        // record's text is still loaded.
        if (gfKeepChildText && active.Text1 && vb::CStr(active.Text1->Tag()) == vb::CStr(rs->Value("DocNum")))
            return;
        LoadChildText(active, Str(rs->Value("Text1")));
    });
    Step("ShowFields", 7, [&] {
        if (vb::CLng(rs->Value("DocNum")) != 1 || !active || !ShowsOwnPage(active, 1)) return;
        // The tutorial's text follows its page; without a page text the
        // stored text stays as it is.
        std::string text = Children().ActivePageText ? Children().ActivePageText() : std::string();
        if (vb::Trim(text).empty()) return;
        // The reading waits for the page and for the browser's answer with
        // the window events running: the user may have gone on to another
        // record, or closed or left the window, meanwhile. The text is the
        // tutorial's only while its row is current and the same window
        // still shows its page; else it waits for the next showing.
        const ChildWindow now = ActiveChild();
        if (vb::CLng(rs->Value("DocNum")) != 1 || now.form != active.form || !ShowsOwnPage(now, 1)) return;
        rs->Edit();
        rs->Fields("Text1") = vb::Variant(text);
        rs->Update();
        if (now.Text1) now.Text1->Text(text);
    });
    gfRecChanged = false;
    Step("ShowFields", 8, [&] { ShowRecordNumber(vb::CStr(rs->Value("DocNum"))); });
    gfRecChanged = false;
    Step("ShowFields", 9, [&] {
        // A record without a date shows an empty date box, so the previous
        // record's date is never saved into this one.
        vb::Variant d = rs->Value("File Date");
        SetBox(H.txtDate, d.IsNull() ? std::string() : FormatShowDateValue(vb::CDate(d)));
    });
    gfRecChanged = false;
    Step("ShowFields", 10, [&] { SetBox(H.txtSource, Str(rs->Value("ForumName"))); });
    gfRecChanged = false;
    Step("ShowFields", 11, [&] { SetBox(H.txtURL, Str(rs->Value("SectionName"))); });
    gfRecChanged = false;
    Step("ShowFields", 12, [&] {
        if (active) FillTxtSize();
    });
    gfRecChanged = false;
    Step("ShowFields", 14, [&] {
        if (H.txtURL) H.txtURL->FontUnderline(IsWebSource(H.txtURL->Text()));
    });
    gfRecChanged = false;
    filling.reset();
    SaveButton(false);
    gfDontRunActivate = false;
    gfCtrlKey = false;
    CheckFields();
    try {
        if (!H.Form1 || !H.Form1->ActiveControl()) vb::Raise(vb::err::ObjectVariableNotSet);
        bool any = !H.Form1->ActiveControl()->SelText().empty();
        ToolbarButton(7, any);
        ToolbarButton(8, any);
    } catch (const vb::Error&) {
        ToolbarButton(7, false);
        ToolbarButton(8, false);
    }
}

void FillTxtSize() {
    auto& H = Header();
    auto& rs = Rst();
    if (!rs || !H.txtSize) return;
    try {
        vb::Variant webRoot = rs->Value("WebRoot");
        ChildWindow active = ActiveChild();
        if (IsPdfRow(webRoot)) {
            if (const auto size = PdfSizeText(*rs, webRoot)) H.txtSize->Text(*size);
            return;
        }
        bool noRecordChild = false;
        if (!webRoot.IsNull()) {
            if (active && active.Text1) {
                std::string s = SizeText(vb::Len(active.Text1->Text()));
                H.txtSize->Text(s.empty() ? "0" : s);
                return;
            }
            noRecordChild = true;
        } else {
            bool db = Children().IsActiveDBform && Children().IsActiveDBform();
            if (db && active && active.Text1) {
                long n = vb::Len(active.Text1->Text());
                H.txtSize->Text(n <= 1 ? "0" : SizeText(n));
                return;
            }
            noRecordChild = true;
        }
        if (noRecordChild) {
            if (!gsClosedChildSize.empty()) {
                H.txtSize->Text(gsClosedChildSize);
                gsClosedChildSize = "0";
            } else {
                H.txtSize->Text("0");
            }
        }
    } catch (const vb::Error& e) {
        DebugBox("FillTxtSize", e.Number(), e.Description(), 1, ui::vbCritical);
    }
}

namespace {
void SetFieldsEnabled(bool on) {
    auto& H = Header();
    ui::Control* controls[] = {H.txtTitle, H.txtRecNum, H.txtSource, H.txtDate, H.txtURL, H.txtSize, H.lstKeys};
    for (ui::Control* c : controls)
        if (c) c->Enabled(on);
}
}  // namespace

void DisableFields() { SetFieldsEnabled(false); }
void EnableFields() { SetFieldsEnabled(true); }

void ClearHeaderFields() {
    auto& H = Header();
    SetBox(H.txtURL, "");
    SetBox(H.txtSource, "");
    SetBox(H.txtDate, "");
    SetBox(H.txtSize, "");
    if (H.lstKeys) H.lstKeys->Clear();
}

}  // namespace records
