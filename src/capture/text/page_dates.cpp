#include "capture/text/page_dates.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/capture_state.h"
#include "app/ref_kinds.h"
#include "capture/common/external_page.h"
#include "capture/common/page_text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/text_common.h"
#include "capture/text/text_dates.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1a.h"
#include "platform/inet/url_cache.h"
#include "platform/ui/basic_controls.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace capture {

bool CountsAsPageDate(vb::DateTime d) {
    const vb::DateTime now = vb::Now();
    return vb::Hour(d) != vb::Hour(now) || vb::Minute(d) != vb::Minute(now);
}

std::optional<vb::DateTime> ReadLastModified(const std::string& s) {
    if (text::Trim(s).empty()) return std::nullopt;
    return vb::ParseDateInOrder(text::Trim(s), vb::DateOrder::MDY);
}

std::optional<vb::DateTime> ReadPageDate(const std::string& s) { return records::ReadShownDate(text::Trim(s)); }

void FillTxtPlain() {
    std::string sText;
    mainwin::Skip([&] { sText = GetOuterTextWB(GetHtmlWB()); });
    // A word-processor record shows no page: its own text is the plain text.
    if (text::IsBlank(sText)) sText = text::ActiveText();
    mainwin::Skip([&] {
        auto* f = mainwin::Form1a.IfLoaded();
        if (!f || text::IsBlank(sText)) return;
        // Script-like text without a "[" is what the page's select-all copy
        // would give too: the page's own text, read from the page.
        if (HasJS(sText) && sText.find('[') == std::string::npos) f->txtTmp.Text("");
        f->txtPlain.Text(vb::Left(sText, 10000));
    });
}

std::vector<OtherBrowserWindow> OtherBrowserWindows() {
    std::vector<OtherBrowserWindow> out;
    ExternalPage* page = ExternalPage::Showing(gUrl);
    if (!page) return out;
    OtherBrowserWindow w;
    w.name = "External page";
    w.locationUrl = page->LocationURL();
    if (web::DocumentPtr doc = page->Browser().Document()) {
        w.documentType = web::Document::TypeName();
        w.title = doc->title();
        w.lastModified = doc->lastModified();
    }
    out.push_back(std::move(w));
    return out;
}

std::optional<vb::DateTime> LastModOfWindows(const std::vector<OtherBrowserWindow>& windows,
                                             const std::string& caption) {
    std::string compare = vb::Left(caption, 10);
    for (const OtherBrowserWindow& w : windows) {
        if (w.name == "Microsoft Web Browser Control" || w.documentType != "HTMLDocument" ||
            text::Has(w.locationUrl, "file://") || w.locationUrl.empty())
            continue;
        const long titleLen = vb::Len(w.title);
        if (titleLen > 0 && titleLen < 10) compare = vb::Left(caption, titleLen);
        if (!w.title.empty() && vb::InStr(1, w.title, compare, vb::vbTextCompare) > 0)
            return ReadLastModified(w.lastModified);
    }
    return std::nullopt;
}

namespace {

// The date the server last sent for the address, kept with the copy the
// capture fetched of it: the date the other browser's page reports as its
// last change, when no window of ours shows that page.
std::optional<vb::DateTime> CachedPageDate(const std::string& url) {
    if (url.empty()) return std::nullopt;
    const std::shared_ptr<inet::UrlCache> cache = inet::UrlCache::Default();
    if (!cache) return std::nullopt;
    const std::optional<inet::CacheEntry> entry = cache->Lookup(url, true);
    if (!entry || entry->LastModifiedTime <= 0) return std::nullopt;
    return vb::DateFromUnixTime(static_cast<double>(entry->LastModifiedTime));
}

// The other browser's page of the capture: its date, when found and not
// the present hour and minute, in the user's order.
std::optional<std::string> DateOfWindows() {
    std::optional<vb::DateTime> d;
    mainwin::Skip([&] {
        const std::vector<OtherBrowserWindow> windows = OtherBrowserWindows();
        // Our page window is found by the capture's exact address, so its own
        // title stands for the caption, which here names only the browser.
        d = LastModOfWindows(windows, windows.empty() ? gLastAppFullCap : windows.front().title);
        if (!d) d = CachedPageDate(gUrl);
    });
    if (!d || !CountsAsPageDate(*d)) return std::nullopt;
    return records::FormatLongDateValue(*d);
}

// The active child's page date in the user's order to `counted` when it is
// not the present hour and minute; during Save All Text also kept in
// gvAllTextDate. A page whose date cannot be read changes nothing.
void ReadActivePageDate(const std::function<void(const std::string&)>& counted) {
    if (vb::bytes::EqualsNoCase(gsTask, "External get all Web page text")) return;
    mainwin::Skip([&] {
        web::WebBrowser* b = ActiveChildBrowser();
        web::DocumentPtr doc = b ? b->Document() : nullptr;
        if (!doc) return;
        const std::optional<vb::DateTime> d = ReadLastModified(doc->lastModified());
        if (!d) return;
        const std::string sDate = records::FormatLongDateValue(*d);
        if (CountsAsPageDate(*d)) counted(sDate);
        if (gfSaveAllText) gvAllTextDate = sDate;
    });
}

void ToWizardBox(const std::string& date) {
    if (ui::TextBox* box = Wizard().txtLastModified) box->Text(date);
}

}  // namespace

void GetLastModSW() {
    if (const auto d = DateOfWindows()) gsPageDate = *d;
}

void GetLastMod() {
    if (const auto d = DateOfWindows()) ToWizardBox(*d);
}

void GetPageDateWB() {
    ReadActivePageDate([](const std::string& d) { gsPageDate = d; });
}

void SetFileDateFromPage() { ReadActivePageDate(ToWizardBox); }

void KeepPageDate(const std::string& path, const std::string& lastModified) {
    const std::optional<vb::DateTime> d = ReadLastModified(lastModified);
    if (!d || !CountsAsPageDate(*d)) return;
    std::tm tm{};
    tm.tm_year = vb::Year(*d) - 1900;
    tm.tm_mon = vb::Month(*d) - 1;
    tm.tm_mday = vb::Day(*d);
    tm.tm_hour = vb::Hour(*d);
    tm.tm_min = vb::Minute(*d);
    tm.tm_sec = vb::Second(*d);
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto sys = std::chrono::system_clock::now();
    std::filesystem::last_write_time(
        path, now + std::chrono::duration_cast<std::filesystem::file_time_type::duration>(
                        std::chrono::system_clock::from_time_t(t) - sys),
        ec);
}

}  // namespace capture
