// The frame-page scanner: a saved frame or inline-frame page (or a page a
// server sent in place of a script) scanned for the files it names by
// their endings, each fetched against the frame page's own address; its
// style sheets are scanned in turn.
#include "app/capture_state.h"
#include "capture/common/markup_spans.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_filters.h"
#include "capture/parse/parse_prefetch.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_sheets.h"
#include "capture/parse/parse_state.h"
#include "app/ref_kinds.h"

namespace capture {

using namespace scan;

namespace {

const std::vector<Decoding> kFrameDecodings = {
    {"\t", " "}, {"%253C", "<"}, {"%253E", ">"}, {"%3C", "<"}, {"%3E", ">"}, {"/\\", "/"}, {"\\/", "/"},
};

// The address a frame page stands for: the one it was fetched from (while
// the fetcher saves it, the address in work), else the capture's.
std::string FrameBase(const std::string& name) {
    const ParseCapture& cap = Capture();
    if (auto it = cap.sources.find(Lower(name)); it != cap.sources.end()) return it->second;
    if (!cap.fetching.empty()) return cap.fetching.back();
    return gUrlCheck.empty() ? gUrl : gUrlCheck;
}

// A frame page's own frames, and the pages and drawings it holds by
// <object> and <embed>: fetched like the page's (the fetcher scans each in
// turn), each address once, so frames that frame each other are saved as a
// ring of files that name each other. A frame of the page itself stays as
// it is: the copy frames itself as the page did.
void FramedDocuments(Scanner& sc) {
    const std::string_view s = sc.Text();
    const MarkupSpans spans(s);
    for (const MarkupSpans::TagSpan& tag : spans.Tags()) {
        if (tag.endTag || gbCancelImport) continue;
        const bool frame = tag.name == "iframe" || tag.name == "frame";
        if (!frame && tag.name != "object" && tag.name != "embed") continue;
        const auto a = MarkupSpans::AttributeOf(s, tag, tag.name == "object" ? "data" : "src");
        if (!a || !a->hasValue || a->valueEnd <= a->valueBegin) continue;
        const std::size_t pos = a->valueBegin, len = a->valueEnd - a->valueBegin;
        if (sc.Edits().Edited(pos, len)) continue;
        std::string ref(Trim(s.substr(pos, len)));
        if (ref.empty() || ref[0] == '#' || HasJS(ref) || !sc.Fetchable(ref)) continue;
        if (Same(sc.Resolve(ref.substr(0, ref.find('#'))), sc.Base())) continue;
        if (!frame) {
            // Movies and players are the endings' (above); a page or a drawing
            // is a framed document.
            const auto type = MarkupSpans::AttributeOf(s, tag, "type");
            const std::string_view t = type ? s.substr(type->valueBegin, type->valueEnd - type->valueBegin) : "";
            if (!(Has(t, "html") || Has(t, "svg") || IsHtmlFileName(ref) || Ends(TrimSubdir(ref), ".svg"))) continue;
        }
        if (SkipInFramePage(ref)) continue;
        if (gsDupes.Has(ref)) {
            ProgressStep();
            sc.Put(pos, len, sc.Known(ref));
            continue;
        }
        AdvanceProgress(ref, false);
        const FetchResult r = sc.FetchPut(pos, len, ref);
        if (!r.refused) gsDupes.Add(ref);
    }
}

}  // namespace

std::string HtmlParseQuick(const std::string& html, const std::string& docNum, const std::string& name) {
    if (html.empty()) return {};
    PrefetchFor(docNum, [&] { HtmlParseQuick(html, docNum, name); });
    ParseCapture& cap = Capture();
    if (cap.frameDepth >= kMaxNesting) return html;
    ++cap.frameDepth;
    struct Depth {
        ~Depth() { --Capture().frameDepth; }
    } depth;

    Rewrite rw(Has(html, roles::kAdLoginHost)
                   ? ChangeMarkup(html, [](std::string m) { return ReplaceAll(m, roles::kAdLoginHost, ""); })
                   : html,
               kFrameDecodings, TextKind::Page);
    Scanner sc(rw, docNum, FrameBase(name));
    ParserSeam& seam = sc.Seam();
    const std::string_view s = sc.Text();
    std::vector<std::string> sheets;

    // The pictures of today's pages too (.jpeg, .webp, .svg, .avif, .ico,
    // .bmp): a frame page names them as often as the older kinds.
    for (std::string_view ext : {".js", ".css", ".swf", ".flv", ".gif", ".jpg", ".png", ".mpg", ".mpeg", ".wmv",
                                 ".asf", ".avi", ".jpeg", ".webp", ".svg", ".avif", ".ico", ".bmp"}) {
        for (std::size_t m = Find(s, ext), from = 0; m != npos; m = Find(s, ext, from)) {
            from = m + 1;
            if (!NameChar(At(s, m - 1))) continue;
            const std::size_t e = m + ext.size() - 1;
            from = e + 1;
            if (NameChar(At(s, e + 1)) || sc.InComment(e)) continue;
            std::size_t start = StartBefore(s, e, {" >\r\n|.", "?&%\\/"});
            if (start == npos || start >= e) continue;
            std::string ref(s.substr(start, e - start + 1));
            bool refused = false;
            auto record = [&] {
                if (!refused && !Ends(ref, ".css")) gsDupes.Add(ref);
            };
            if (Has(ref, "login") && ext == ".js") {
                record();
                continue;
            }
            if (SkipInFramePage(ref) || (!name.empty() && Has(ref, name))) continue;
            if (Has(ref, "src=") || Has(ref, "src =")) {
                start = AfterSrc(s, start, e);
                ref.assign(s.substr(start, e - start + 1));
            }
            const std::size_t len = e - start + 1;  // the found text
            const std::string found = ref;
            if (ref.empty() || !(ref.size() >= 4 || Ends(ref, ";") || (Has(ref, "+") && CountChar(ref, '+') == 2)))
                continue;
            ref = RemoveChars(ref, "\r\n");
            const bool formA = Ends(ref, ";") && CountChar(ref, ';') <= 1 && ref.find_first_of(".+/") == std::string::npos;
            const bool plus = ref.size() >= 1 && ref.front() == '+' && ref.back() == '+';
            const bool formB = plus && !Has(ref, ".") && CountChar(ref, '+') == 2;
            bool known = false;
            if (formA || formB) {
                bool vf = false;
                ref = GetJsVar(s, ref, vf);
                if (!vf || Has(found, ref)) {
                    if (Ends(ref, ";") && CountChar(ref, ';') <= 1 && !Has(ref, "/")) continue;
                    if (!ref.empty() && ref.front() == '+' && ref.back() == '+') continue;
                }
                known = sc.Exists(TrimSubdir(ref));
            } else {
                if (Ends(ref, ";") && CountChar(ref, ';') <= 1 && (Has(ref, ".") || Has(ref, "+"))) continue;
                if (plus && (Has(ref, ".") || CountChar(ref, '+') > 2)) continue;
            }
            if (!known) {
                if (Ends(ref, ";") && CountChar(ref, ';') == 1 && !Has(ref, "/")) continue;
                if (Ends(ref, "+")) continue;
                if (HasJS(ref)) continue;
                ref = StripQuotes(ref);
                if (Trim(ref).empty()) continue;
                known = gsDupes.Has(ref);
            }
            if (!sc.Fetchable(ref)) continue;
            if (known) {
                ProgressStep();
                sc.Put(start, len, sc.Known(ref));
                record();
                continue;
            }
            ref = ReplaceAll(ReplaceAll(ref, " ", "%20"), "<", "%3c");
            if (const std::size_t hash = ref.find('#'); hash != std::string::npos) ref.resize(hash);
            AdvanceProgress(ref, false);
            const FetchResult r = sc.FetchPut(start, len, ref);
            refused = r.refused;
            if (r.fetched && ext == ".css") sheets.push_back(r.localName);
            record();
        }
    }
    FramedDocuments(sc);
    // A frame page's sheets are scanned like the page's own.
    for (const std::string& sheet : sheets) {
        if (gbCancelImport) break;
        seam.ShowAnalyzing(true);
        ParseCss(sheet, docNum);
        seam.ShowAnalyzing(false);
    }
    std::string out = sc.Result();
    ApplyXList(out, TextKind::Page);
    return out;
}

}  // namespace capture
