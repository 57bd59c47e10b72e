#include "capture/common/page_guard.h"

#include <algorithm>

#include "capture/common/markup_spans.h"
#include "platform/inet/charset.h"
#include "platform/vb/encoding.h"
#include "platform/vb/bytes.h"

namespace capture {

namespace bytes = vb::bytes;

const std::string_view kPageGuard =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src file: data: blob: 'unsafe-inline' "
    "'unsafe-eval'\" />";

namespace {

constexpr std::size_t npos = std::string::npos;

// Where the page's head begins to hold what is put in first: after its
// <head> tag, else after its <html> tag, else after its doctype, else at the
// page's start. Only tags before the body count.
std::size_t HeadStart(const std::string& html, const MarkupSpans& spans) {
    std::size_t head = npos, root = npos;
    for (const MarkupSpans::TagSpan& t : spans.Tags()) {
        if (t.endTag) continue;
        if (t.name == "body" || t.name == "frameset") break;
        if (t.name == "head" && head == npos) head = t.end;
        if (t.name == "html" && root == npos) root = t.end;
    }
    if (head != npos) return head;
    if (root != npos) return root;
    for (const PageSpan& s : spans.All()) {
        if (s.kind == SpanKind::Comment && bytes::EqualsNoCase(std::string_view(html).substr(s.begin, 9), "<!doctype"))
            return s.end;
        if (s.kind != SpanKind::Comment && s.kind != SpanKind::Text) break;
    }
    return 0;
}

bool DeclaresCharset(const std::string& html, const MarkupSpans::TagSpan& meta) {
    if (meta.name != "meta") return false;
    for (const MarkupSpans::Attribute& a : MarkupSpans::AttributesOf(html, meta))
        if (a.name == "charset" ||
            (a.name == "content" && bytes::Find(std::string_view(html).substr(a.valueBegin, a.valueEnd - a.valueBegin),
                                                "charset", 0, vb::vbTextCompare) != bytes::npos))
            return true;
    return false;
}

}  // namespace

std::string GuardSavedPage(std::string html) {
    if (InMarkup(html, "content-security-policy\" content=\"default-src file: data: blob:")) return html;
    const MarkupSpans spans(html);
    std::size_t at = npos;
    // A declared character set must stay within the first bytes a browser
    // reads for it: the guard goes after it, unless something the page
    // loads comes before it.
    bool loadsBefore = false;
    for (const MarkupSpans::TagSpan& t : spans.Tags()) {
        if (t.begin >= 1024 || t.name == "body" || t.name == "frameset") break;
        if (t.endTag) continue;
        if (DeclaresCharset(html, t)) {
            if (!loadsBefore) at = t.end;
            break;
        }
        for (std::string_view loads : {"link", "script", "style", "img", "iframe", "object", "base", "embed"})
            loadsBefore = loadsBefore || t.name == loads;
    }
    if (at == npos) at = HeadStart(html, spans);
    html.insert(at, kPageGuard);
    return html;
}

std::string DeclareCharset(std::string html, std::string_view charset) {
    if (charset.empty() || html.find('<') == std::string::npos) return html;
    const std::string declared = inet::DeclaredCharset(html);
    if (declared == charset || (inet::IsUtf8Charset(declared) && inet::IsUtf8Charset(charset))) return html;
    const bool ascii = std::all_of(html.begin(), html.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const bool keepsAscii = !(declared.rfind("utf-16", 0) == 0 || declared.rfind("utf-32", 0) == 0 ||
                              declared == "utf-7" || declared == "unicode");
    if (ascii && keepsAscii) return html;
    // The first declaration is the one a browser takes.
    const MarkupSpans spans(html);
    html.insert(HeadStart(html, spans), "<meta charset=\"" + std::string(charset) + "\" />");
    return html;
}

std::string PageCharset(std::string_view html, std::string_view contentType) {
    // The server's word goes before the page's own, as in a browser.
    std::string cs = inet::CharsetParam(contentType);
    if (cs.empty()) cs = inet::DeclaredCharset(html);
    if (cs.empty()) cs = vb::IsValidUtf8(html) ? "utf-8" : "windows-1252";
    return cs;
}

}  // namespace capture
