// The page collector's phases for pictures named in script text and style
// text: the preload call, the mouse-over and mouse-out handlers, the page
// editor's preload call, url() and background attributes.
#include "app/capture_state.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_page.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_sheets.h"
#include "app/ref_kinds.h"

namespace capture {

using namespace scan;

namespace {

// True when a was found and lies after b (or b was not found).
bool After(std::size_t a, std::size_t b) { return a != npos && (b == npos || a > b); }

// The order of the list decides, not the place in the text: for "a.png b.gif" the answer is
// ".gif". Null means that no ending was found.
const char* FirstPictureEnding(std::string_view text) {
    for (const char* ext : {".gif", ".jpg", ".jpeg", ".png"})
        if (Has(text, ext)) return ext;
    return nullptr;
}

}  // namespace

// PreloadCall comes before MouseOver because both use rollover_: a picture listed by the first is
// given its saved name by the second instead of being fetched again. MouseOut goes by gsDupes,
// which the two before it also fill.
void PageCollector::Scripts() {
    sc_.Seam().Yield();
    if (Has(s_, ".js")) FindScripts(sc_);
    PreloadCall();
    MouseOver();
    MouseOut();
}

// Reads the first preload call found from the body tag on, up to the next ">", and walks it twice,
// for .gif and then for .jpg. Each address is cut out between the quote before it and the byte
// behind its ending.
void PageCollector::PreloadCall() {
    const std::string_view s = s_;
    if (!Has(s, "mm_preloadimages")) return;
    const std::size_t body = Find(s, "<body");
    // The search starts at the body tag because the function's own definition, usually in the
    // head, contains the same word.
    const std::size_t cs = body == npos ? npos : Find(s, "mm_preloadimages", body);
    const std::size_t ce = cs == npos ? npos : FindChar(s, '>', cs);
    if (ce == npos) return;
    // Positions inside call count from cs, so cs is added back wherever a place in the page is
    // needed.
    const std::string_view call = s.substr(cs, ce - cs);
    for (const bool gif : {true, false}) {
        const std::string_view ext = gif ? ".gif" : ".jpg";
        if (!Has(call, ext)) continue;
        for (std::size_t m = Find(call, ext, 1); m != npos; m = Find(call, ext, m + 1)) {
            sc_.Seam().Yield();
            const std::size_t q = RFindChar(call, '\'', m);
            const std::size_t start = q == npos ? 0 : q + 1;
            // The byte behind the ending, usually the closing quote, which StripQuotes takes off.
            // The clamp matters when the call ends right behind the ending.
            const std::size_t end = std::min(m + 4, call.size() - 1);
            const std::string raw(Span(call, start, end));
            if (HasJS(raw)) {
                gsDupes.Add(raw);
                continue;
            }
            const std::string ref = StripQuotes(StripCrLf(raw));
            if (Trim(ref).empty()) continue;
            // For .gif the blanks make it a whole-name match: "b.gif" is not taken as listed
            // because "ab.gif" is.
            const bool listed = gif ? Has(rollover_, " " + ref + " ") : Has(rollover_, ref);
            const std::size_t pos = Locate(cs + start, cs + end + 1, ref);
            if (!listed) {
                // Listed before the tests below, so an address that can't be fetched is not tried
                // again by this phase or by MouseOver.
                rollover_ += " " + ref + " ";
                if (ref.find_first_of(" \"") == std::string::npos && pos != npos && sc_.Fetchable(ref)) {
                    const FetchResult r = sc_.Fetch(ref);
                    if (r.fetched) sc_.PutName(pos, ref.size(), r.localName);
                    else if (!gif) sc_.Put(pos, ref.size(), sc_.Unfetched(ref));
                }
            } else if (!HasJS(ref) && pos != npos) {
                SavedName(pos, ref.size(), ref);
            }
            gsDupes.Add(ref);
        }
    }
}

// Takes one picture from each handler, which runs from the word to the next ">". A picture new to
// rollover_ is fetched; a listed one is pointed at its saved name.
void PageCollector::MouseOver() {
    const std::string_view s = s_;
    if (!Has(s, "onmouseover")) return;
    for (std::size_t m = Find(s, "onmouseover", 1); m != npos; m = Find(s, "onmouseover", m + 1)) {
        sc_.Seam().Yield();
        const std::size_t gt = FindChar(s, '>', m);
        if (gt == npos) continue;
        const std::string_view handler = s.substr(m, gt - m);
        // A handler that names no picture is passed over; the later ones
        // are still looked at.
        const char* ext = FirstPictureEnding(handler);
        if (!ext) continue;
        const std::size_t e = Find(handler, ext);
        const std::size_t q = RFindChar(handler, '\'', e);
        const std::size_t start = q == npos ? 0 : q + 1;
        // Four bytes on is the last letter of ".jpeg", but the byte behind the shorter endings,
        // where the closing quote usually stands.
        const std::size_t end = std::min(e + 4, handler.size() - 1);
        const std::string ref = StripQuotes(StripCrLf(Span(handler, start, end)));
        if (Trim(ref).empty()) continue;
        // Places in handler count from m, so m turns them into places in the page.
        const std::size_t pos = Locate(m + start, m + end + 1, ref);
        if (!Has(rollover_, ref)) {
            rollover_ += " " + ref + " ";
            // A plus sign means the script puts the address together from pieces. Such a text
            // stays in rollover_ but is not fetched.
            if (Has(ref, ".cgi") || ref.find_first_of("+ \"") != std::string::npos) continue;
            if (pos == npos || !sc_.Fetchable(ref)) continue;
            const FetchResult r = sc_.FetchPut(pos, ref.size(), ref);
            if (!r.refused) gsDupes.Add(ref);
        } else {
            gsDupes.Add(ref);
            if (!HasJS(ref) && pos != npos) SavedName(pos, ref.size(), ref);
        }
    }
}

// Works like MouseOver, but decides by gsDupes whether a picture was met. A handler without a
// picture ending may still assign a variable to .src, and MouseOutVariable follows that.
void PageCollector::MouseOut() {
    const std::string_view s = s_;
    if (!Has(s, "onmouseout")) return;
    std::size_t from = 1;
    for (std::size_t m = Find(s, "onmouseout", from); m != npos; m = Find(s, "onmouseout", from)) {
        // Moved on before the tests, so that each "continue" below goes on to the next match.
        from = m + 1;
        const std::size_t gt = FindChar(s, '>', m);
        if (gt == npos) continue;
        const std::string_view handler = s.substr(m, gt - m);
        const char* ext = FirstPictureEnding(handler);
        if (!ext) {
            if (Has(handler, ";") && Has(handler, ".src")) MouseOutVariable(m);
            continue;
        }
        const std::size_t e = Find(handler, ext);
        const std::size_t b = RFindChar(handler, ' ', e);
        std::size_t q = RFindChar(handler, '\'', e);
        // A blank behind the last single quote means that this quote does not open the name. In
        // swap('x', 0, "a.gif") the double quote is then taken. When a blank lies behind that one
        // too, as in a name with a blank in it, the handler is passed over.
        if (After(b, q)) {
            q = RFindChar(handler, '"', e);
            if (After(b, q)) continue;
        }
        const std::size_t start = q == npos ? 0 : q + 1;
        const std::size_t end = std::min(e + 4 + (std::string_view(ext) == ".jpeg" ? 1 : 0), handler.size() - 1);
        const std::string raw(Span(handler, start, end));
        if (HasJS(raw)) continue;
        const std::string ref = StripQuotes(raw);
        if (Trim(ref).empty()) continue;
        const std::size_t pos = Locate(m + start, m + end + 1, ref);
        if (pos == npos) continue;
        if (!gsDupes.Has(ref)) {
            gsDupes.Add(ref);
            std::string addr = ref;
            // When the closing quote is escaped, the byte behind the ending is a backslash, which
            // is no part of the address to fetch.
            if (Ends(addr, "\\")) addr.pop_back();
            if (addr.find_first_of(" \"") != std::string::npos || !sc_.Fetchable(addr)) continue;
            const FetchResult r = sc_.Fetch(addr);
            if (r.fetched) sc_.PutName(pos, ref.size(), r.localName);
            else sc_.Put(pos, ref.size(), sc_.Unfetched(ref));
        } else if (!HasJS(ref)) {
            SavedName(pos, ref.size(), ref);
        }
    }
}

// Follows a handler such as x.src=off; to the page's "var off='a.gif';", fetches the value and
// writes the saved name straight into the handler. The declaration itself is left as it stands.
// Nothing is changed when the name, its declaration or a usable value can't be found.
void PageCollector::MouseOutVariable(std::size_t match) {
    const std::string_view s = s_;
    const std::size_t src = Find(s, ".src", match);
    const std::size_t eq = src == npos ? npos : FindChar(s, '=', src);
    const std::size_t semi = eq == npos ? npos : FindChar(s, ';', eq);
    if (semi == npos) return;
    const std::string name(Trim(s.substr(eq + 1, semi - eq - 1)));
    // A quote here means that the handler assigns a literal text and not a variable.
    if (name.empty() || name.find_first_of("'\"") != std::string::npos) return;
    std::size_t d = npos;
    // "var off" also begins "var offset", so the byte behind the name, past the four bytes of "var
    // ", must not carry on the identifier.
    for (std::size_t p = Find(s, "var " + name); p != npos; p = Find(s, "var " + name, p + 1))
        if (!IdentChar(At(s, p + 4 + name.size()))) {
            d = p;
            break;
        }
    if (d == npos) return;
    const std::size_t e2 = FindChar(s, '=', d);
    const std::size_t s2 = e2 == npos ? npos : FindChar(s, ';', e2);
    if (s2 == npos) return;
    std::string value(Trim(s.substr(e2 + 1, s2 - e2 - 1)));
    if (HasJS(value)) return;
    value = StripQuotes(std::string(Trim(value)));
    if (value.empty() || !sc_.Fetchable(value)) return;
    // The handler's own assignment becomes the file's name in quotes.
    auto assign = [&](const std::string& target) { sc_.Put(src, semi - src, ".src='" + target + "'"); };
    // For a value met before: the bare file name when that file exists, otherwise what Unfetched
    // makes of the address.
    auto saved = [&] {
        const std::string n = TrimSubdir(value);
        assign(sc_.Exists(n) ? AsReference(n) : sc_.Unfetched(value));
    };
    // The list may hold the address as the page wrote it or its bare file name, so both are asked
    // for.
    if (!gsDupes.Has(value) && !gsDupes.Has(TrimSubdir(value))) {
        if (IsWebResourceFile(value) && sc_.Exists(value)) {
            gsDupes.Add(value);
            saved();
            return;
        }
        const FetchResult r = sc_.Fetch(value);
        gsDupes.Add(value);
        if (r.fetched) {
            assign(AsReference(r.localName));
            // Lists the variable's name together with the saved file's name, besides the value
            // added above.
            gsDupes += " " + name + " " + r.localName + " ";
        } else {
            const std::string abs = sc_.Unfetched(value);
            assign(abs);
            gsDupes.Add(abs);
        }
        return;
    }
    saved();
    gsDupes.Add(value);
}

// Handles the single address between the parentheses of each call. It shares rollover_ with the
// other roll-over phases, so a picture they listed is looked up on disk and not fetched. A failed
// fetch leaves the page's text unchanged.
void PageCollector::MsfpPreload() {
    const std::string_view s = s_;
    if (!Has(s, "MSFPpreload")) return;
    for (std::size_t m = Find(s, "MSFPpreload", 1); m != npos; m = Find(s, "MSFPpreload", m + 1)) {
        sc_.Seam().Yield();
        const std::size_t open = FindChar(s, '(', m + 10);
        const std::size_t close = FindChar(s, ')', m);
        // With the parentheses the wrong way round, the length taken below would wrap to a huge
        // number.
        if (open == npos || close == npos || open >= close) continue;
        const std::string ref = StripQuotes(StripCrLf(s.substr(open + 1, close - open - 1)));
        if (Trim(ref).empty()) continue;
        const std::size_t pos = Locate(open + 1, close, ref);
        if (pos == npos) continue;
        if (!Has(rollover_, ref)) {
            rollover_ += " " + ref + " ";
            if (Has(ref, ".cgi") || ref.find_first_of("+ \"") != std::string::npos || !sc_.Fetchable(ref)) continue;
            const FetchResult r = sc_.Fetch(ref);
            if (r.fetched) sc_.PutName(pos, ref.size(), r.localName);
        } else {
            // Met again: pointed at the saved file, when there is one.
            const std::string n = TrimSubdir(ref);
            if (sc_.Exists(n)) sc_.PutName(pos, ref.size(), n);
        }
    }
}

void PageCollector::InlineUrls() {
    const std::string_view s = s_;
    if (!Has(s, "url(")) return;
    // Starting at 1 keeps the look at the byte before the match inside the text.
    for (std::size_t m = Find(s, "url(", 1); m != npos; m = Find(s, "url(", m + 1)) {
        const std::size_t end = FindChar(s, ')', m);
        if (end == npos) continue;
        // A name character in front means that another, longer name merely ends in "url(".
        if (NameChar(At(s, m - 1))) continue;
        // What a commented-out rule or a sheet given as a data: address
        // names is nothing the page loads.
        if (InCssComment(s, m) || InDataAddress(s, m)) continue;
        // The blanks around the address are the rule's, not the address's.
        std::size_t fs = m + 4, to = end;
        while (fs < to && (s[fs] == ' ' || s[fs] == '\t' || s[fs] == '\r' || s[fs] == '\n')) ++fs;
        while (to > fs && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r' || s[to - 1] == '\n')) --to;
        const std::string_view found = s.substr(fs, to - fs);
        // found stays as the page wrote it and gives the span to replace; ref, without quotes and
        // CSS escapes, is what gets fetched and listed.
        const std::string ref = CssUnescape(Trim(StripQuotes(std::string(Trim(RemoveChars(found, "()"))))));
        if (HasJS(ref)) {
            gsDupes.Add(found);
            continue;
        }
        // Sheets are left to the style-sheet phases, which also collect them for scanning.
        if (found.empty() || Has(found, ".css")) continue;
        if (Trim(ref).empty() || !sc_.Fetchable(ref)) continue;
        if (!gsDupes.Has(ref)) {
            if (ref.find('"') == std::string::npos) sc_.FetchPut(fs, found.size(), ref);
            gsDupes.Add(ref);
        } else if (!HasJS(ref)) {
            sc_.Put(fs, found.size(), sc_.Known(ref));
        }
    }
    ImageSetStrings(sc_);
}

// Walks both spellings of the attribute in page order. A value is cut out by its first byte, then
// either pointed through Known when it was met before, or filtered, cleaned and fetched. On a
// cancel the edits made so far stay in the scanner's rewrite.
void PageBackgrounds(Scanner& sc) {
    const std::string_view s = sc.Text();
    Next plain(s, "background="), spaced(s, "background =");
    for (std::size_t from = 0;;) {
        sc.Seam().Yield();
        if (gbCancelImport) return;
        const std::size_t m = First({plain.From(from), spaced.From(from)});
        if (m == npos) return;
        from = m + 1;
        // The match itself contains "=", so this search can't fail and the addition can't wrap.
        std::size_t vs = FindChar(s, '=', m) + 1;
        if (FindChar(s, '>', vs) == npos) continue;
        // Up to two blanks and then one line break may stand between the equals sign and the
        // value.
        for (int i = 0; i < 2 && At(s, vs) == ' '; ++i) ++vs;
        if (At(s, vs) == '\r' && At(s, vs + 1) == '\n') vs += 2;
        else if (At(s, vs) == '\n' || At(s, vs) == '\r') ++vs;
        std::size_t start = vs, end;
        const char c = At(s, vs);
        if (c == '"' || c == '\'') {
            start = vs + 1;
            end = FindChar(s, c, start);
        } else if (c == '\\' && (At(s, vs + 1) == '"' || At(s, vs + 1) == '\'')) {
            start = vs + 2;
            end = Find(s, std::string{'\\', At(s, vs + 1)}, start);
        } else {
            end = First({FindChar(s, ' ', vs), FindChar(s, '>', vs)});
        }
        if (end == npos) continue;
        const std::string_view found = s.substr(start, end - start);
        const std::size_t lt = RFindChar(s, '<', vs + 1);
        const std::string_view tag = lt == npos ? std::string_view{} : Span(s, lt, FindChar(s, '>', vs));
        std::string value(found);
        // Asked before the filters below, so a value already listed skips them.
        bool known = gsDupes.Has(value) || gsDupes.Has(TrimSubdir(value));
        if (!known) {
            // A colour such as "#ffffff" or "red" names no picture; a value needs a dot or a
            // semicolon to go on.
            if (Trim(value).empty() || value == "," || Has(value, "#") || (!Has(value, ".") && !Has(value, ";")) ||
                Has(tag, "style.background=") || HasJS(value))
                continue;
            value = std::string(Trim(RemoveChars(StripQuotes(value), "\r\n")));
            // Treating a value with a blank or a quote as known keeps it away from the fetch
            // below.
            known = value.find_first_of(" \"") != std::string::npos;
        }
        if (!sc.Fetchable(value)) continue;
        if (known) {
            if (!HasJS(value)) sc.Put(start, found.size(), sc.Known(value));
            continue;
        }
        // The span is the length of found, because the cleaning may have made value shorter than
        // the page's text.
        const FetchResult r = sc.FetchPut(start, found.size(), value);
        gsDupes.Add(value);
    }
}

// Finds the backgrounds in page but applies the edits to rewritten, which may already carry other
// changes. A blank result is dropped in favour of rewritten as it came in.
std::string GetBackground(const std::string& page, const std::string& rewritten, const std::string& docNum) {
    Rewrite rw(page, {}, TextKind::Page);
    Scanner sc(rw, docNum, gUrl);
    PageBackgrounds(sc);
    std::string out = rw.ApplyTo(rewritten);
    return Trim(out).empty() ? rewritten : out;
}

}  // namespace capture
