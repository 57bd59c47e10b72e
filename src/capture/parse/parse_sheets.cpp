/*
 * Finds the references in style sheets and in link tags marked as sheets, has the Scanner fetch
 * them and puts the local names in their place. The scans walk the text taken from the Scanner at
 * their start, and the positions they hand back count in that text. Image endings, url() and
 * image-set() strings all end in SheetReference, which uses the shared list gsDupes so that a
 * reference already listed there is not fetched again. Escapes are undone only for the address
 * looked up, while the span replaced keeps its raw length. The image, url() and image-set() scans
 * stop early once the import is cancelled.
 */
#include "capture/parse/parse_sheets.h"

#include "app/capture_state.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_state.h"
#include "app/ref_kinds.h"
#include "platform/vb/encoding.h"

namespace capture {

using namespace scan;

bool Cancelled() { return gbCancelImport; }

// The name is lowered before the lookup, so entries of sources must be stored under lower-case
// keys to be found.
std::string SourceOf(std::string_view localName) {
    auto& s = Capture().sources;
    auto it = s.find(Lower(localName));
    return it == s.end() ? gUrl : it->second;
}

// For @import url("a.css") screen; with the "@" at 0, the ";" is at 27 and the ")" at 19. That
// gives refPos 13, refLen 5 and end 20, so " screen;" stays outside the cut.
ImportRule CutImport(std::string_view t, std::size_t at) {
    ImportRule r;
    const std::size_t semi = FindChar(t, ';', at);
    if (semi == npos) return r;
    r.ok = true;
    std::size_t k = at + 7;
    // Blanks and comments may stand between the rule's name and its address.
    while (k < semi) {
        if (t[k] == ' ' || t[k] == '\t' || t[k] == '\r' || t[k] == '\n' || t[k] == '\f') {
            ++k;
        } else if (At(t, k) == '/' && At(t, k + 1) == '*') {
            const std::size_t close = Find(t, "*/", k + 2);
            if (close == npos || close >= semi) break;
            k = close + 2;
        } else {
            break;
        }
    }
    std::size_t from = k, to = semi;  // the reference's raw span, to exclusive
    // Holds unless a closing bracket, a closing quote or the end of a bare word is found earlier.
    // The ";" itself is never part of the cut.
    r.end = semi;
    if (At(t, k, "url(")) {
        from = k + 4;
        std::size_t close = FindChar(t, ')', from);
        if (close == npos || close > semi) close = semi;
        else r.end = close + 1;
        to = close;
        while (from < to && t[from] == ' ') ++from;
        while (to > from && t[to - 1] == ' ') --to;
        if (from < to && (t[from] == '"' || t[from] == '\'')) {
            const std::size_t q = FindChar(t, t[from], from + 1);
            ++from;
            if (q != npos && q < to + 1) to = q;
        } else if (from + 1 < to && t[from] == '\\' && (t[from + 1] == '"' || t[from + 1] == '\'')) {
            // Quotes escaped inside a script's string.
            const std::size_t q = Find(t, t.substr(from, 2), from + 2);
            from += 2;
            if (q != npos && q <= to) to = q;
        }
    } else if (At(t, k) == '\\' && (At(t, k + 1) == '"' || At(t, k + 1) == '\'')) {
        from = k + 2;
        const std::size_t q = Find(t, t.substr(k, 2), from);
        if (q != npos && q < semi) {
            to = q;
            r.end = q + 2;
        }
    } else if (At(t, k) == '"' || At(t, k) == '\'') {
        from = k + 1;
        const std::size_t q = FindChar(t, t[k], from);
        if (q != npos && q < semi) {
            to = q;
            r.end = q + 1;
        }
    } else {
        std::size_t e = k;
        while (e < semi && t[e] != ' ' && t[e] != '\r' && t[e] != '\n') ++e;
        to = e;
        r.end = e;
    }
    r.refPos = from;
    // The guard keeps the unsigned subtraction from wrapping when the span is empty or reversed.
    r.refLen = to > from ? to - from : 0;
    // The cleaned reference can be shorter than the raw span, since brackets, quotes and
    // backslashes go wherever they stand. Replace text by refPos and refLen, not by the length of
    // ref.
    r.ref = std::string(Trim(RemoveChars(t.substr(from, r.refLen), "()\"'\\")));
    return r;
}

// No ";" is added, because CutImport leaves the rule's own in place.
std::string ImportText(std::string_view name) { return "@import url(\"" + std::string(name) + "\")"; }

// alsoNot is a second name that blocks the addition: if either name is already listed, local is
// not added.
void CollectSheet(const std::string& local, std::string_view alsoNot) {
    if (!gcolCssFiles || local.empty()) return;
    for (const std::string& m : *gcolCssFiles)
        if (Same(m, local) || (!alsoNot.empty() && Same(m, alsoNot))) return;
    gcolCssFiles->push_back(local);
}

void TextCssLinks(Scanner& sc) {
    const std::string_view s = sc.Text();
    if (!Has(s, "text/css")) return;
    for (std::size_t m = Find(s, "text/css"); m != npos; m = Find(s, "text/css", m + 1)) {
        sc.Seam().Yield();
        sc.Seam().Pause(10);
        const std::size_t lt = RFindChar(s, '<', m);
        const std::size_t gt = FindChar(s, '>', m);
        if (lt == npos || gt == npos || lt + 1 >= gt) continue;
        const std::string_view tag = s.substr(lt, gt - lt + 1);
        if (Has(tag, ".css")) continue;
        const std::size_t h = Find(tag, "href");
        const std::size_t eq = h == npos ? npos : FindChar(tag, '=', h);
        if (eq == npos) continue;
        std::size_t k = eq + 1;
        // Each byte is skipped at most once and in this order: two blanks, a carriage return, a
        // line feed, then one quote of each kind. Anything else left before the address makes the
        // tag be passed over by the test below.
        for (char skip : {' ', ' ', '\r', '\n', '"', '\''})
            if (At(tag, k) == skip) ++k;
        const char c = At(tag, k);
        if (!(NameChar(c) || c == '/' || c == ':')) continue;
        // The last candidate is the tag's closing ">", so an unquoted address at the end of the
        // tag still has an end.
        const std::size_t end =
            First({FindChar(tag, '"', k + 1), FindChar(tag, '\'', k + 1), FindChar(tag, ' ', k + 1), tag.size() - 1});
        const std::string_view found = tag.substr(k, end - k);
        if (found.size() < 4) continue;
        std::string ref(found);
        if (Begins(ref, "//")) ref = "http:" + ref;
        else if (Begins(ref, "://")) ref = "http" + ref;
        if (!sc.Fetchable(ref)) continue;
        bool again = false;
        const FetchResult r = sc.FetchSheet(ref, again);
        if (r.fetched) {
            // k counts within the tag and lt is where the tag starts, so their sum is the position
            // in the whole text.
            sc.PutName(lt + k, found.size(), r.localName);
            if (!again) CollectSheet(r.localName);
        } else if (ref != found) {
            // Without a local file, an address that lacked its scheme is at least written back
            // with "http" completed.
            sc.Put(lt + k, found.size(), ref);
        }
    }
}

namespace {

// The known-or-fetch procedure of a sheet's reference at [start, start+len).
void SheetReference(Scanner& sc, std::size_t start, std::size_t len, const std::string& ref, bool showKnown,
                    bool recordKnown) {
    // A listed reference takes a progress step and is replaced by what Known gives, without a
    // fetch.
    if (gsDupes.Has(ref)) {
        if (showKnown) AdvanceProgress(ref, true);
        else ProgressStep();
        sc.Put(start, len, sc.Known(ref));
        if (recordKnown) gsDupes.Add(ref);
        return;
    }
    if (HasJS(ref) || !sc.Fetchable(ref)) return;
    AdvanceProgress(ref, false);
    const FetchResult r = sc.FetchPut(start, len, ref);
    // Listed whether or not the fetch succeeded, so a failing reference is tried once and not at
    // every mention. References turned away above are not listed.
    gsDupes.Add(ref);
}

}  // namespace

// Up to six hex digits form one character, and a single blank after them is swallowed as their
// end. So "\28 a" gives "(a", while "\28a" is read as the one character U+028A. A backslash that
// ends the text is kept.
std::string CssUnescape(std::string_view t) {
    if (t.find('\\') == std::string_view::npos) return std::string(t);
    std::string out;
    out.reserve(t.size());
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\\' || i + 1 >= t.size()) {
            out += t[i];
            continue;
        }
        std::size_t k = i + 1;
        char32_t cp = 0;
        int digits = 0;
        while (k < t.size() && digits < 6 && hex(t[k]) >= 0) {
            cp = cp * 16 + static_cast<char32_t>(hex(t[k]));
            ++k;
            ++digits;
        }
        if (digits == 0) {
            // An escaped line break is no character; any other stands for itself.
            if (t[k] != '\n' && t[k] != '\r') out += t[k];
            i = k;
            continue;
        }
        if (k < t.size() && (t[k] == ' ' || t[k] == '\t' || t[k] == '\n')) ++k;
        else if (k + 1 < t.size() && t[k] == '\r' && t[k + 1] == '\n') k += 2;
        // Zero, surrogates and values beyond Unicode's range have no valid UTF-8 form and become
        // the replacement character.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        vb::AppendUtf8(out, cp);
        // The loop's own increment then lands on k, the first byte not yet read.
        i = k - 1;
    }
    return out;
}

bool InCssComment(std::string_view t, std::size_t pos) {
    // Starting at pos - 2 keeps both bytes of the opening before pos, and the test on pos keeps
    // that subtraction from wrapping.
    const std::size_t open = pos < 2 ? npos : t.rfind("/*", pos - 2);
    if (open == npos) return false;
    const std::size_t close = t.find("*/", open + 2);
    return close == npos || close >= pos;
}

// Looks back at most 8191 bytes. A "(" that opens no data: address does not end the search, since
// that url() may itself stand inside an attribute's data: sheet; a quote or an angle bracket does
// end it. A pos on the first byte of "data:" just after its opening counts as inside.
bool InDataAddress(std::string_view t, std::size_t pos) {
    // The nearest opening of an address before `pos`: a quote of an
    // attribute's value, or a "(" of a url().
    for (std::size_t k = pos; k-- > 0 && pos - k < 8192;) {
        const char c = t[k];
        if (c == '>' || c == '<') return false;
        if (c != '"' && c != '\'' && c != '(') continue;
        std::size_t v = k + 1;
        while (v < pos && (t[v] == ' ' || t[v] == '"' || t[v] == '\'')) ++v;
        if (Begins(t.substr(v), "data:")) return true;
        if (c == '"' || c == '\'') return false;
    }
    return false;
}

void ImageSetStrings(Scanner& sc) {
    const std::string_view t = sc.Text();
    for (std::size_t m = Find(t, "image-set("); m != npos; m = Find(t, "image-set(", m + 10)) {
        if (Cancelled()) return;
        if (InCssComment(t, m)) continue;
        // The set's own text, to its closing ")" (a url() inside nests).
        std::size_t k = m + 10, depth = 1;
        // Strings are jumped over whole, so a ")" within one does not close the set. In
        // image-set("a.png" 1x, url("b.png") 2x) the first string is at depth 1 and is handled;
        // the second is at depth 2 and is left to SheetUrls.
        for (; k < t.size() && depth > 0; ++k) {
            const char c = t[k];
            if (c == '"' || c == '\'') {
                const std::size_t q = FindChar(t, c, k + 1);
                if (q == npos) break;
                if (depth == 1) {
                    const std::string ref = CssUnescape(t.substr(k + 1, q - k - 1));
                    if (!ref.empty() && !Begins(ref, "#") && !Begins(ref, "data:") && !sc.Edits().Edited(k + 1, q - k - 1))
                        SheetReference(sc, k + 1, q - k - 1, ref, true, false);
                }
                k = q;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            }
        }
    }
}

void SheetImages(Scanner& sc, const SheetImageRules& rules) {
    const std::string_view t = sc.Text();
    for (std::string_view ext : {".jpg", ".gif", ".jpeg", ".png", ".js"}) {
        if (Cancelled()) return;
        if (!Has(t, ext)) continue;
        for (std::size_t m = Find(t, ext); m != npos; m = Find(t, ext, m + ext.size())) {
            const std::size_t e = m + ext.size() - 1;
            if (sc.InComment(e)) continue;
            // NUL when the ending is the last thing in the text; such a match is passed over, as
            // is one followed by a byte that neither closes a name nor is in searchAfter.
            const char c = At(t, e + 1);
            std::size_t start;
            if (c == ')') start = RFindChar(t, '(', e);
            else if (c == '"' || c == '\'') start = RFindChar(t, c, e);
            else if (rules.searchAfter.find(c) != std::string_view::npos && c != '\0')
                start = Nearest({RFindChar(t, '(', e), RFindChar(t, ' ', e), RFindChar(t, '"', e),
                                 RFindChar(t, '\'', e)});
            else continue;
            // In url(a/b.png) the "(" is at 3, so the name runs from 4 to 10. With no opening byte
            // found, the name is taken to begin with the text.
            start = start == npos ? 0 : start + 1;
            if (start > e) continue;
            const std::string_view raw = t.substr(start, e - start + 1);
            if (Trim(raw).empty() || InDataAddress(t, start)) continue;
            SheetReference(sc, start, raw.size(), CssUnescape(raw), rules.showKnown, rules.recordKnown);
        }
    }
}

void SheetUrls(Scanner& sc) {
    const std::string_view t = sc.Text();
    for (std::size_t m = Find(t, "url("); m != npos; m = Find(t, "url(", m + 4)) {
        if (Cancelled()) return;
        // A longer name that merely ends in "url(" is no url(). When m is 0 the subtraction wraps
        // to npos, for which At gives NUL, so a url() at the very start passes.
        if (NameChar(At(t, m - 1))) continue;
        const std::size_t close = FindChar(t, ')', m + 4);
        if (close == npos) continue;
        std::size_t from = m + 4, to = close;
        while (from < to && (t[from] == ' ' || t[from] == '\t' || t[from] == '\r' || t[from] == '\n')) ++from;
        while (to > from && (t[to - 1] == ' ' || t[to - 1] == '\t' || t[to - 1] == '\r' || t[to - 1] == '\n')) --to;
        // Quotes come off only as a matching pair, and the length test keeps a lone quote from
        // counting as both.
        if (from < to && (t[from] == '"' || t[from] == '\'') && t[to - 1] == t[from] && to - from >= 2) {
            ++from;
            --to;
        }
        // Spans already edited are passed over, so a name SheetImages has replaced is not looked
        // up again under its local name.
        if (from >= to || sc.Edits().Edited(from, to - from) || sc.InComment(from) || InDataAddress(t, m)) continue;
        const std::string ref = CssUnescape(t.substr(from, to - from));
        // Sheets are not fetched as plain resources here, and a "#" reference points into the
        // document itself.
        if (Has(ref, ".css") || Begins(ref, "#")) continue;
        SheetReference(sc, from, to - from, ref, true, false);
    }
}

}  // namespace capture
