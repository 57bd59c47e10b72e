/*
 * Finds the modification date of a captured page and fills the form's plain-text box.
 * GetPageDateWB reads the active child browser, while GetLastModSW goes through
 * OtherBrowserWindows and LastModOfWindows to a page shown outside it. Both set gsPageDate only if
 * CountsAsPageDate accepts the date, and write it in the order MonthFirst gives.
 */
#include "capture/page_dates.h"

#include "app/capture_state.h"
#include "app/ref_kinds.h"
#include "capture/external_page.h"
#include "capture/page_text.h"
#include "capture/quick_save_state.h"
#include "capture/text_common.h"
#include "capture/text_dates.h"
#include "mainwin/common.h"
#include "mainwin/form1a.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace capture {

bool MonthFirst() {
    bool monthFirst = true;
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue("Pref13");
        // A Null preference means day first; true remains only when this assignment is not
        // reached.
        monthFirst = !vb::IsNull(v) && vb::CBool(v);
    });
    return monthFirst;
}

bool CountsAsPageDate(vb::DateTime d) {
    const vb::DateTime now = vb::Now();
    // Browsers report the current time as lastModified when the server sent no date, so a matching
    // hour and minute is refused. The day is not compared: at 14:05, any date with the time 14:05
    // is dropped.
    return vb::Hour(d) != vb::Hour(now) || vb::Minute(d) != vb::Minute(now);
}

std::optional<vb::DateTime> ReadLastModified(const std::string& s) {
    if (text::Trim(s).empty()) return std::nullopt;
    // A browser writes lastModified month first whatever the locale, so the preference is not
    // asked: "03/04/2020" is March 4.
    return vb::ParseDateInOrder(text::Trim(s), vb::DateOrder::MDY);
}

std::optional<vb::DateTime> ReadPageDate(const std::string& s) {
    if (text::Trim(s).empty()) return std::nullopt;
    // Here the preference decides: "03/04/2020" is 3 April when MonthFirst is false.
    return vb::ParseDateInOrder(text::Trim(s), MonthFirst() ? vb::DateOrder::MDY : vb::DateOrder::DMY);
}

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
        // The box takes at most the first 10000 characters, and keeps its old text when nothing
        // was found.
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
    // Without a document the entry still goes out, but it has no title for LastModOfWindows to
    // match.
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
        // A title shorter than ten characters could not contain the ten-character prefix. For
        // "News" and the caption "News - Browser", "News - Bro" is shortened to "News".
        if (titleLen > 0 && titleLen < 10) compare = vb::Left(caption, titleLen);
        if (!w.title.empty() && vb::InStr(1, w.title, compare, vb::vbTextCompare) > 0)
            return ReadLastModified(w.lastModified);
    }
    return std::nullopt;
}

void GetLastModSW() {
    std::optional<vb::DateTime> d;
    mainwin::Skip([&] { d = LastModOfWindows(OtherBrowserWindows(), gLastAppFullCap); });
    // Without an accepted date, gsPageDate keeps its earlier value.
    if (d && CountsAsPageDate(*d)) gsPageDate = FormatDateOrder(*d, MonthFirst());
}

void GetPageDateWB() {
    if (gsTask == "External get all Web page text") return;
    mainwin::Skip([] {
        web::WebBrowser* b = ActiveChildBrowser();
        web::DocumentPtr doc = b ? b->Document() : nullptr;
        if (!doc) return;
        const std::optional<vb::DateTime> d = ReadLastModified(doc->lastModified());
        if (!d) return;
        const std::string sDate = FormatDateOrder(*d, MonthFirst());
        if (CountsAsPageDate(*d)) gsPageDate = sDate;
        // The date for the all-text save skips the CountsAsPageDate test, so it is set even when
        // gsPageDate is left alone.
        if (gfSaveAllText) gvAllTextDate = sDate;
    });
}

}  // namespace capture
