// The page resource collector: entry, normalisation, the src pass and the
// end phase. The other phases are in parse_page_*.cpp.
#include "capture/parse/parse_page.h"

#include "app/capture_state.h"
#include "capture/common/markup_spans.h"
#include "capture/common/page_guard.h"
#include "app/errlog.h"
#include "app/url_forms.h"
#include "capture/parse/parse.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/parse/parse_filters.h"
#include "capture/parse/parse_prefetch.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_sheets.h"
#include "capture/parse/parse_state.h"
#include "capture/parse/parse_text.h"
#include "app/ref_kinds.h"
#include "platform/inet/charset.h"
#include "platform/vb/encoding.h"

#include <cctype>

namespace capture {

using namespace scan;

namespace {

// Escapes decoded only where references are looked for: the saved page
// keeps its own bytes, so an encoded "<" in an address stays text.
const std::vector<Decoding> kPageDecodings = {
    {"\t", " "}, {"%253C", "<"}, {"%253E", ">"}, {"%3C", "<"}, {"%3E", ">"},
};

// Movies a page keeps inside comments are shown: a comment that opens on an
// <object> and closes after one is unwrapped and its object read as
// markup. One that only opens or only closes on one stays a comment, since
// unwrapping half of it would show the rest of it as words.
std::string ShowCommentedObjects(const std::string& html) {
    if (!Has(html, "<!--") || !Has(html, "object>")) return html;
    const MarkupSpans spans(html);
    std::string out;
    std::size_t from = 0;
    for (const PageSpan& sp : spans.All()) {
        if (sp.kind != SpanKind::Comment) continue;
        const std::string_view c = std::string_view(html).substr(sp.begin, sp.end - sp.begin);
        // What unwrapping takes away at each end: the comment's
        // marks, with the line break or blank that stands between them and
        // the object (a blank before it stays).
        std::size_t head = 0, tail = 0;
        if (Begins(c, "<!--<object") || Begins(c, "<!-- <object")) head = 4;
        else if (Begins(c, "<!--\r\n<object")) head = 6;
        if (Ends(c, "object>-->")) tail = 3;
        else if (Ends(c, "object> -->")) tail = 4;
        else if (Ends(c, "object>\r\n-->")) tail = 5;
        if (!head || !tail || head + tail > c.size()) continue;
        out.append(html, from, sp.begin - from);
        out.append(c.substr(head, c.size() - head - tail));
        from = sp.end;
    }
    if (from == 0) return html;
    out.append(html, from, std::string::npos);
    return out;
}

// The page's normalisation: script access to cookies made inert, addresses
// joined from the page's protocol written whole, the advertiser's login
// host taken out, each in the page's markup alone; then the movies of its
// comments shown.
std::string NormalisePage(const std::string& html) {
    std::string t = html;
    if (Has(t, ".cookie") || Has(t, "window.location.protocol") || Has(t, roles::kAdLoginHost))
        t = ChangeMarkup(t, [](std::string m) {
            if (Has(m, ".cookie")) m = ReplaceAll(m, ".cookie", ".Xcookie");
            m = JoinProtocol(std::move(m));
            if (Has(m, roles::kAdLoginHost)) m = ReplaceAll(m, roles::kAdLoginHost, "");
            return m;
        });
    return ShowCommentedObjects(t);
}

}  // namespace

// The saved copy's base is put out of use when the page is written, so the
// references resolved against it become local names.
std::string PageBase(const std::string& html) {
    const MarkupSpans spans(html);
    for (const MarkupSpans::TagSpan& tag : spans.StartTags("base")) {
        const auto href = MarkupSpans::AttributeOf(html, tag, "href");
        if (!href || !href->hasValue) continue;
        const std::string value =
            ReplaceAll(Trim(html.substr(href->valueBegin, href->valueEnd - href->valueBegin)), "&amp;", "&");
        if (value.empty()) return gUrl;
        const std::string resolved = ResolveUrl(gUrl, value);
        return resolved.empty() ? gUrl : resolved;
    }
    return gUrl;
}

PageCollector::PageCollector(const std::string& html, const std::string& docNum)
    : doc_(docNum), rw_(NormalisePage(html), kPageDecodings, TextKind::Page), sc_(rw_, docNum, PageBase(html)), s_(rw_.Searched()) {}

std::string PageCollector::Cancel() {
    sc_.Seam().CloseProgress();
    return sc_.Result();
}

std::size_t PageCollector::Locate(std::size_t from, std::size_t to, std::string_view ref) const {
    if (ref.empty()) return npos;
    const std::size_t p = Find(s_, ref, from);
    return p != npos && p + ref.size() <= to ? p : npos;
}

void PageCollector::SavedName(std::size_t pos, std::size_t len, const std::string& ref) {
    sc_.Put(pos, len, sc_.Known(ref));
}

std::string PageCollector::Run() {
    ParserSeam& seam = sc_.Seam();
    gcolCssFiles.emplace();

    const std::int32_t n = static_cast<std::int32_t>(Count(s_, "src=") + Count(s_, "src =") +
                                                     6 * Count(s_, ".css") + 6 * Count(s_, ".js"));
    if (n > 0) {
        SetUpProgress(n);
        seam.ShowStatus("Retrieving images and other files: ");
        const Stop st = SrcPass();
        if (st == Stop::SkipLink) return {};
        if (st == Stop::Cancel) return Cancel();
    }
    if (ExtraAttributes() == Stop::Cancel) return Cancel();

    Scripts();
    if (Cancelled()) return Cancel();
    MsfpPreload();
    InlineUrls();
    if (Cancelled()) return Cancel();
    if (Has(s_, "background=") || Has(s_, "background =")) PageBackgrounds(sc_);
    if (Cancelled()) return Cancel();
    LinkedSheets();
    if (Imports() == Stop::Cancel) return Cancel();
    TextCssLinks(sc_);
    // The page's sheets are fetched now: what they name is fetched together.
    if (gcolCssFiles && !gcolCssFiles->empty()) PrefetchFor(doc_, [&] { SheetMembers(); });
    if (SheetMembers() == Stop::Cancel) return Cancel();
    Flash();
    return Finish();
}

// ---- src references (logged as 6000) -----------------------------------------

PageCollector::Stop PageCollector::SrcPass() {
    ParserSeam& seam = sc_.Seam();
    const std::string_view s = s_;
    std::size_t from = 0;
    while (true) {
        gbInScriptTag = gbInIframeTag = false;
        seam.Yield();
        const std::size_t m = Find(s, "src", from);
        if (m == npos) break;
        from = m + 1;
        const std::size_t e = FindChar(s, '=', m + 3);
        if (e == npos) break;  // no later "src" can be an assignment either
        const std::string_view between = s.substr(m + 3, e - m - 3);
        if (HasVisibleChar(between)) continue;
        if (At(s, m + 3, "=',") || At(s, m + 3, "=\",")) continue;
        std::size_t sp = e + 1;
        from = sp + 1;
        if (FindChar(s, '>', sp) == npos) continue;
        int guard = 0;
        while (At(s, sp) == '\r' || At(s, sp) == '\n' || At(s, sp) == ' ') {
            ++sp;
            if (++guard > 30) break;
        }
        if (guard > 30) continue;
        const char c = At(s, sp);
        if (!(c == '"' || c == '\'' || NameChar(c) || c == '+')) continue;
        from = sp + 1;
        std::size_t vStart, vEnd;  // the value, vEnd exclusive
        if (c == '"' || c == '\'') {
            const std::size_t close = FindChar(s, c, sp + 1);
            if (close == npos) continue;
            vStart = sp + 1;
            vEnd = close;
        } else {
            const std::size_t end = First({FindChar(s, ' ', sp), FindChar(s, '>', sp)});
            if (end == npos) continue;
            vStart = sp;
            vEnd = end;
        }
        // The tag the value stands in.
        const std::size_t lt = RFindChar(s, '<', sp);
        const std::size_t gt = FindChar(s, '>', sp);
        const std::string_view tag = lt == npos ? std::string_view{} : Span(s, lt, gt);
        if (Begins(tag, "<sc")) {
            gbInScriptTag = true;
            if (Has(RemoveChars(tag, " '+\r\n"), "login")) continue;
        } else if (Begins(tag, "<ifr")) {
            gbInIframeTag = true;
        }
        const std::string_view found = s.substr(vStart, vEnd - vStart);
        if (SkipInFirstPass(found)) {
            // A picture of the markup that is not to be saved (an advertiser's,
            // one on a port of its own) is not to be asked for by the copy
            // either.
            if (Begins(tag, "<img") && !NameChar(At(tag, 4)) && NamesWeb(found))
                sc_.Put(vStart, found.size(), kInertReference);
            continue;
        }
        if (found.size() <= 3 && !(Ends(found, ";") || (Has(found, "+") && CountChar(found, '+') == 2))) continue;
        if (Has(found, "img") && !IsWebResourceFile(found)) continue;
        if (Begins(found, ",") || Begins(found, ";")) continue;

        std::string w(found);
        if (Begins(w, "//")) w = "http:" + w;
        else if (Begins(w, "://")) w = "http" + w;
        w = RemoveChars(w, "\r\n");
        const std::size_t last = vEnd - 1;  // the value's last byte
        if (Has(Span(s, last + 1, last + 6), "+") && !(Has(w, "/") || IsWebResourceFile(w) || IsHtmlFileName(w)))
            continue;
        if (Ends(w, "/") && !(IsWebResourceFile(w) || IsHtmlFileName(w))) continue;
        if (IsAdRedirect(w)) {
            const std::size_t k = Find(s, "src=", vStart + 1);
            if (k == npos) break;
            from = k + 4;
            continue;
        }
        const std::string key = std::string(1, At(s, vStart - 1)) + std::string(found);
        if (sc_.Again(key, vStart, found.size())) continue;
        if (w.empty() || w == ",") continue;
        if (gsDupes.Has(w) && !Has(w, ".Xjs") && !Has(w, ".css")) {
            KnownPath(vStart, found, w);
            continue;
        }
        if (!gbInScriptTag && (c == '"' || c == '\'')) {
            // A value of the markup: its character references are the
            // characters of the address, and a quote or an angle bracket
            // among them goes out escaped, as the browser sends it.
            w = DecodeAttribute(w);
            w = ReplaceAll(ReplaceAll(ReplaceAll(w, "\"", "%22"), "<", "%3C"), ">", "%3E");
        }
        if (Has(w, "&quot")) w = ReplaceAll(w, "&quot;", "\"");
        if (const std::size_t lq = Find(w, "&lt"); lq != npos && NameChar(At(w, lq + 3))) continue;
        if (gbCancelImport) return Stop::Cancel;
        if (gbSkipLink) return Stop::SkipLink;
        w = std::string(Trim(StripQuotes(Trim(w))));

        // References a script builds from a variable.
        const bool endsSemi = Ends(w, ";");
        const std::size_t semis = CountChar(w, ';');
        const std::string_view tw = Trim(w);
        const bool plusFramed = !tw.empty() && tw.front() == '+' && tw.back() == '+';
        const bool isVar = (endsSemi && semis <= 1 && w.find_first_of(".+/") == std::string::npos) ||
                           (plusFramed && !Has(w, ".") && CountChar(w, '+') == 2);
        if (isVar) {
            const std::string_view around = lt == npos ? std::string_view{} : Span(s, lt, FindChar(s, '>', sp));
            if (Has(around, "onmouseover") || Has(around, "onmouseout")) continue;
            if (Has(w, "<")) continue;
            bool vf = false;
            std::string nw = GetJsVar(s, w, vf);
            const bool resolved = vf && !Has(found, nw);
            w = nw;
            if (!resolved) {
                if (Ends(w, ";")) {
                    if (!(CountChar(w, ';') >= 2 || Has(w, "/"))) continue;
                } else if (Ends(w, "+") && Begins(Trim(w), "+")) {
                    continue;
                }
            }
        } else {
            if (endsSemi && semis <= 1 && (Has(w, ".") || Has(w, "+"))) continue;
            if (plusFramed && (Has(w, ".") || CountChar(w, '+') >= 3)) continue;
        }
        if (Ends(w, ";")) {
            if (CountChar(w, ';') == 1 && !Has(w, "/")) continue;
        } else {
            const std::string_view t = Trim(w);
            if (!t.empty() && (t.front() == '+' || t.back() == '+')) continue;
        }
        if (HasJS(w)) continue;
        if (!Has(w, ".") && !(Begins(w, "http") || Begins(w, "ftp") || Has(w, "/") || Has(w, "?"))) continue;
        if (Has(w, ".swf")) continue;
        if (Has(w, "X.dll") || Has(w, ".exe") || Has(w, ".zip") || Has(w, ".rar")) continue;
        if (Trim(w).empty()) continue;
        if (Same(w, "http://") || Same(w, "http") || Same(w, "http:")) {
            if (Has(w, ".js")) gsDupes.Add(w);
            gsDupes.Add(w);
            continue;
        }
        if (FetchPath(vStart, found, w, key) == Stop::Cancel) return Stop::Cancel;
    }
    gbInScriptTag = gbInIframeTag = false;
    return Stop::None;
}

void PageCollector::KnownPath(std::size_t pos, std::string_view found, std::string w) {
    ProgressStep();
    if (auto with = sc_.SavedText(w)) sc_.Put(pos, found.size(), *with);
}

PageCollector::Stop PageCollector::FetchPath(std::size_t pos, std::string_view found, const std::string& w,
                                             const std::string& key) {
    ParserSeam& seam = sc_.Seam();
    seam.ShowResource(w);
    ProgressStep();
    std::string name = ReplaceAll(ReplaceAll(w, " ", "%20"), "<", "%3c");
    if (const std::size_t hash = name.find('#'); hash != std::string::npos) name.resize(hash);
    if (Has(name, "\"")) {
        if (Has(w, ".js")) gsDupes.Add(w);
        gsDupes.Add(w);
        return Stop::None;
    }
    if (!sc_.Fetchable(name)) return Stop::None;
    const FetchResult r = sc_.Fetch(name);
    std::optional<std::string> with;
    if (!r.fetched) with = sc_.Unfetched(w);
    else if (w.find_first_of("/\\") != std::string::npos || !Same(r.localName, found))
        with = AsReference(r.localName);
    if (with) sc_.Put(pos, found.size(), *with);
    sc_.MarkHandled(key, with);
    if (gbCancelImport) return Stop::Cancel;
    std::string attribute;
    if (r.fetched && seam.IsVideo(r.localName, attribute) && !attribute.empty())
        sc_.CompleteVideo(r.localName, attribute, pos);
    if (Has(w, ".js")) gsDupes.Add(w);
    if (!r.refused && !Has(w, ".swf")) gsDupes.Add(w);
    return Stop::None;
}

// ---- pictures named by other attributes --------------------------------------

namespace {

// The value of the attribute whose "=" stands at `eq`: its start and text,
// quoted or not; false when none can be taken out.
bool AttributeValue(std::string_view s, std::size_t eq, std::size_t& start, std::string_view& value) {
    std::size_t k = eq + 1;
    while (At(s, k) == ' ' || At(s, k) == '\r' || At(s, k) == '\n' || At(s, k) == '\t') ++k;
    const char c = At(s, k);
    if (c == '"' || c == '\'') {
        const std::size_t close = FindChar(s, c, k + 1);
        if (close == npos) return false;
        start = k + 1;
        value = s.substr(start, close - start);
        return true;
    }
    const std::size_t end = First({FindChar(s, ' ', k), FindChar(s, '>', k), FindChar(s, '\t', k),
                                   FindChar(s, '\n', k)});
    if (end == npos || end == k) return false;
    start = k;
    value = s.substr(k, end - k);
    return true;
}

// The "=" of an attribute named exactly `name` at `at` (blanks allowed
// before the "="), or npos.
std::size_t AttributeEquals(std::string_view s, std::size_t at, std::string_view name) {
    if (at > 0 && NameChar(s[at - 1])) return npos;
    // A prefixed attribute is another attribute, but for the "xlink:href"
    // that older SVG pictures name their file by.
    if (at > 0 && s[at - 1] == ':' && !(name == "href" && at >= 6 && At(s, at - 6, "xlink:"))) return npos;
    std::size_t k = at + name.size();
    while (At(s, k) == ' ' || At(s, k) == '\r' || At(s, k) == '\n' || At(s, k) == '\t') ++k;
    return At(s, k) == '=' ? k : npos;
}

// What the browser does with the address of a <link> tag at `lt`, by its
// rel (any case and order of its words).
enum class LinkUse {
    None,     // a link to follow, or a sheet (the sheets' own pass)
    Fetched,  // fetched with the page: an icon ("shortcut icon",
              // "apple-touch-icon"), a preload, a prefetch
    Origin,   // a server it connects to ahead of need (preconnect,
              // dns-prefetch), no file
};
LinkUse LinkTagUse(std::string_view s, std::size_t lt) {
    if (!At(s, lt, "<link") || NameChar(At(s, lt + 5))) return LinkUse::None;
    const std::size_t gt = FindChar(s, '>', lt);
    if (gt == npos) return LinkUse::None;
    const std::string_view tag = s.substr(lt, gt - lt);
    for (std::size_t r = Find(tag, "rel"); r != npos; r = Find(tag, "rel", r + 3)) {
        const std::size_t eq = AttributeEquals(tag, r, "rel");
        std::size_t start;
        std::string_view value;
        if (eq == npos || !AttributeValue(tag, eq, start, value)) continue;
        if (Has(value, "preconnect") || Has(value, "dns-prefetch")) return LinkUse::Origin;
        if (Has(value, "icon") || Has(value, "preload") || Has(value, "prefetch")) return LinkUse::Fetched;
        return LinkUse::None;
    }
    return LinkUse::None;
}

}  // namespace

void PageCollector::AttributeReference(std::size_t pos, std::string_view found) {
    std::string w(Trim(found));
    if (w.empty() || SkipInFirstPass(w) || HasJS(w) || !sc_.Fetchable(w)) return;
    if (Begins(w, "//")) w = "http:" + w;
    const std::string key = std::string(1, At(s_, pos - 1)) + std::string(found);
    if (sc_.Again(key, pos, found.size())) return;
    if (gsDupes.Has(w) && !Has(w, ".css")) {
        KnownPath(pos, found, w);
        return;
    }
    FetchPath(pos, found, w, key);
}

void PageCollector::SrcsetValue(std::size_t valueStart, std::string_view value) {
    // Candidates: an address, then descriptors ("2x", "300w") up to a comma.
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (value[i] == ' ' || value[i] == ',' || value[i] == '\t' || value[i] == '\r' ||
                                    value[i] == '\n'))
            ++i;
        const std::size_t u = i;
        while (i < value.size() && value[i] != ' ' && value[i] != '\t' && value[i] != '\r' && value[i] != '\n') ++i;
        std::size_t ue = i;
        bool endsCandidate = false;
        while (ue > u && value[ue - 1] == ',') {
            --ue;
            endsCandidate = true;
        }
        if (ue > u) AttributeReference(valueStart + u, value.substr(u, ue - u));
        if (!endsCandidate) {
            int depth = 0;
            while (i < value.size() && !(value[i] == ',' && depth == 0)) {
                if (value[i] == '(') ++depth;
                else if (value[i] == ')' && depth > 0) --depth;
                ++i;
            }
        }
    }
}

PageCollector::Stop PageCollector::ExtraAttributes() {
    const std::string_view s = s_;
    auto each = [&](std::string_view name, auto&& handle) {
        for (std::size_t m = Find(s, name); m != npos; m = Find(s, name, m + name.size())) {
            if (gbCancelImport) return false;
            const std::size_t eq = AttributeEquals(s, m, name);
            std::size_t start;
            std::string_view value;
            if (eq != npos && AttributeValue(s, eq, start, value)) handle(m, start, value);
        }
        return true;
    };
    const bool go =
        each("srcset", [&](std::size_t, std::size_t start, std::string_view v) { SrcsetValue(start, v); }) &&
        each("poster", [&](std::size_t, std::size_t start, std::string_view v) { AttributeReference(start, v); }) &&
        each("href", [&](std::size_t m, std::size_t start, std::string_view v) {
            // Only an SVG image's address and the files and servers a
            // <link> makes the browser reach with the page; links stay
            // links.
            std::size_t at = m;
            if (at >= 6 && At(s, at - 6, "xlink:")) at -= 6;
            const std::size_t lt = RFindChar(s, '<', at);
            if (lt == npos || FindChar(s, '>', lt) < at) return;
            const bool image = At(s, lt, "<image") && !NameChar(At(s, lt + 6));
            const LinkUse use = image ? LinkUse::None : LinkTagUse(s, lt);
            // A copy that connects ahead to a server has reached the network
            // before it asks for anything.
            if (use == LinkUse::Origin && NamesWeb(v)) sc_.Put(start, v.size(), kInertReference);
            // A sheet is the sheets' pass's, which also saves what it names.
            if (!image && (use != LinkUse::Fetched || Has(v, ".css"))) return;
            AttributeReference(start, v);
        }) &&
        each("data", [&](std::size_t m, std::size_t start, std::string_view v) {
            // A page or a drawing an <object> holds is a framed document
            // like an iframe's; its movies and other players are the
            // players' pass.
            const std::size_t lt = RFindChar(s, '<', m);
            if (lt == npos || FindChar(s, '>', lt) < m) return;
            if (!At(s, lt, "<object") || NameChar(At(s, lt + 7))) return;
            const std::string_view tag = Span(s, lt, FindChar(s, '>', lt));
            const std::string ref(Trim(v));
            if (!Has(tag, "text/html") && !Has(tag, "image/svg") && !IsHtmlFileName(ref) &&
                !Ends(ref.substr(0, ref.find_first_of("?#")), ".svg"))
                return;
            AttributeReference(start, v);
        });
    return go ? Stop::None : Stop::Cancel;
}

// ---- the end phase -------------------------------------------------------------

std::string PageCollector::Finish() {
    ParserSeam& seam = sc_.Seam();
    gsngProgressPct = 100;
    ShowProgressPercent(100);
    if (!gsLinksPageUrl.empty()) {
        gsngProgressPct = 0;
        ShowProgressPercent(0);
    }
    if (Has(s_, ".xml")) PagePlaylists(sc_);
    std::string out = sc_.Result();
    ApplyXList(out, TextKind::Page);

    // Saved scripts that read cookies or carry trackers become one comment.
    for (const std::string& file : seam.ListFilesEnding(doc_, ".js")) {
        std::string text = seam.ReadFile(doc_, file);
        if (!IsTrackerScript(file, text)) continue;
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        text = ReplaceAll(ReplaceAll(text, "/*", ""), "*/", "");
        text = "/* " + text + " */";
        text = ReplaceAll(text, roles::kShareWidget, "X" + std::string(roles::kShareWidget));
        seam.WriteFile(doc_, file, text);
    }

    if (Has(gUrl, roles::kVideoSite) && (Has(gUrl, "watch?") || Has(gUrl, "v/") || Has(gUrl, "v=")))
        seam.GetVidPath(gUrl);
    if (Has(gUrl, roles::kVideoSite2)) {
        const std::size_t k = Find(s_, "canonical_url");
        const std::size_t gt = k == npos ? npos : FindChar(s_, '>', k);
        const std::size_t lt = gt == npos ? npos : FindChar(s_, '<', gt + 1);
        if (lt != npos) seam.GetVidPath(std::string(s_.substr(gt + 1, lt - gt - 1)));
    }
    gcolCssFiles.reset();
    return out;
}

namespace {

// Markup put back into an attribute quoted with `quote`.
std::string EncodeAttribute(std::string_view html, char quote) {
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    for (char c : html) {
        if (c == '&') out += "&amp;";
        else if (c == quote) out += quote == '"' ? "&quot;" : "&#39;";
        else out += c;
    }
    return out;
}

// Inline frames whose document the page itself holds (srcdoc): each such
// document is collected as a page of its own, its pictures and sheets saved
// beside the page and its references rewritten, and put back in its place.
std::string CollectSrcdocFrames(const std::string& html, const std::string& docNum, int depth) {
    if (depth > 4 || !Has(html, "srcdoc")) return html;
    const MarkupSpans spans(html);
    std::string out;
    std::size_t copied = 0;
    for (const MarkupSpans::TagSpan& tag : spans.StartTags("iframe")) {
        const auto a = MarkupSpans::AttributeOf(html, tag, "srcdoc");
        if (!a || !a->hasValue || !a->quote || a->valueEnd >= html.size()) continue;
        const std::string inner = DecodeAttribute(std::string_view(html).substr(a->valueBegin, a->valueEnd - a->valueBegin));
        std::string saved = PageCollector(inner, docNum).Run();
        if (saved.empty()) saved = inner;
        saved = CollectSrcdocFrames(saved, docNum, depth + 1);
        out.append(html, copied, a->valueBegin - copied);
        out += EncodeAttribute(saved, a->quote);
        copied = a->valueEnd;
    }
    if (copied == 0) return html;
    out.append(html, copied, std::string::npos);
    return out;
}

}  // namespace

std::vector<std::string> PageReferences(const std::string& html, const std::string& docNum,
                                        const std::string& contentType) {
    const std::string charset = gsPageCharset;
    gsPageCharset = PageCharset(html, contentType);
    std::vector<std::string> out = ReferencesOf([&] { PageCollector(html, docNum).Run(); });
    gsPageCharset = charset;
    for (std::string& ref : out) ref = FirstAddressOf(ref);
    return out;
}

std::string HtmlParse3(const std::string& html, const std::string& /*url*/, const std::string& docNum, int) {
    ParserSeam& seam = Seam();
    gsPageCharset = PageCharset(html, gsPageContentType);
    if (!seam.FileExists(docNum, "original.htm")) seam.WriteFile(docNum, "original.htm", html);
    if (!PagePrefetched(docNum, gUrl, html)) PrefetchFor(docNum, [&] { PageCollector(html, docNum).Run(); });
    PageCollector page(html, docNum);
    std::string out = page.Run();
    if (!out.empty() && !gbCancelImport) out = CollectSrcdocFrames(out, docNum, 0);
    seam.PrefetchDone();
    ParseCapture& cap = Capture();
    if (cap.leftOut > 0) {
        gsImportSummary += "Files left out at the capture's limit of " + std::to_string(kMaxFiles) +
                           " files or 2 GB: " + std::to_string(cap.leftOut) + "\r\n";
        cap.leftOut = 0;
    }
    return out;
}

}  // namespace capture
