// The page collector's Flash phase: every ".swf" the page names, fetched
// and pointed at the local copy, and the movie parameter an object tag
// lacks.
#include "app/capture_state.h"
#include "app/errlog.h"
#include "capture/parse/parse_page.h"
#include "capture/parse/parse_prefetch.h"
#include "capture/parse/parse_scan.h"
#include "app/ref_kinds.h"

namespace capture {

using namespace scan;

namespace {

// At most 70 bytes of the page around a match for the error log, with the
// query parts of addresses left out (they may carry session keys).
std::string Excerpt(std::string_view s, std::size_t from) {
    const std::string_view raw = s.substr(std::min(from, s.size()), 70);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '?') {
            // The skip stops in front of a blank, quote, angle bracket or line break, which the
            // outer loop then handles: "a.swf?id=7 x" comes out as "a.swf?... x".
            out += "?...";
            while (i + 1 < raw.size() && std::string_view(" \"'<>\r\n").find(raw[i + 1]) == std::string_view::npos) ++i;
            continue;
        }
        out += (raw[i] == '\r' || raw[i] == '\n') ? ' ' : raw[i];
    }
    return out;
}

// Compares four exact spellings of the tag, so a parameter with its attributes in another order
// counts as lacking.
bool HasMovieParam(std::string_view s, std::string_view n) {
    const std::string v(n);
    for (const std::string& form : {"<param name=\"movie\" value=\"" + v + "\">", "<param name='movie' value='" + v + "'>",
                                    "<param name=movie value=\"" + v + "\">", "<param name=movie value=" + v + ">"})
        if (Has(s, form)) return true;
    return false;
}

}  // namespace

// The byte behind ".swf" tells how the address is quoted, and so where to look backwards for its
// start. An address already in gsDupes is pointed through Known; a new one is fetched, and a
// fetched one may also get a movie parameter behind its tag.
void PageCollector::Flash() {
    const std::string_view s = s_;
    if (!Has(s, ".swf")) return;
    std::size_t from = 5;  // a ".swf" within the first five bytes is none
    for (std::size_t m = Find(s, ".swf", from); m != npos; m = Find(s, ".swf", from)) {
        from = m + 5;
        const char c = At(s, m + 4);
        std::size_t start = npos;
        if (NameChar(c) || c == '/' || c == '<' || c == ',' || c == '(') continue;
        if (c == '"' || c == '\'') {
            start = RFindChar(s, c, m);
            if (start != npos) ++start;
        } else if (c == '\\' && (At(s, m + 5) == '"' || At(s, m + 5) == '\'')) {
            // Script text escapes its quotes, as in \"a.swf\", so the address starts two bytes on,
            // behind both the backslash and the quote.
            const std::size_t pair = RFind(s, std::string{'\\', At(s, m + 5)}, m);
            if (pair != npos) start = pair + 2;
        } else if (c == '%') {
            start = RFind(s, "http", m);
        } else if (c == ')' || c == ' ' || c == '?' || c == '>' || c == '=' || c == '&' || c == '\r' || c == '\n') {
            start = Nearest({RFindChar(s, ' ', m), RFindChar(s, '=', m), RFindChar(s, '"', m), RFindChar(s, '\'', m)});
            if (start != npos) ++start;
        } else if (At(s, m + 4, ".swf")) {
            // A doubled ending, ".swf.swf", is logged and stepped over whole, so that its second
            // half is not matched by itself.
            from = m + 8;
            if (!InDryRun())
                LogErr("HtmlParse3 wf 2", 0, "", 6140,
                   "excerpt = " + Excerpt(s, m + 7 >= 43 ? m + 7 - 43 : 0) + " (at " + std::to_string(m + 1) + ")");
            continue;
        } else {
            if (!InDryRun())
                LogErr("HtmlParse3  wf 3", 0, "", 6140,
                   "excerpt = " + Excerpt(s, m >= 50 ? m - 50 : 0) + " (at " + std::to_string(m + 1) + ")");
            continue;
        }
        // The "f" of the ending, which belongs to the address: with start 10 and m 15, mp is 18
        // and the length 9, as for "movie.swf".
        const std::size_t mp = m + 3;
        from = m + 8;
        if (start == npos || start > mp) continue;
        const std::string_view found = s.substr(start, mp - start + 1);
        std::string ref(found);
        if (HasJS(ref) || Begins(ref, ",") || Begins(ref, ";") || ref.empty()) continue;
        ref = StripQuotes(std::string(Trim(ref)));
        // A quoted "a.swf?b=c.swf" is met again at its second ending; cutting behind the first
        // gives "a.swf" both times.
        if (const std::size_t q = Find(ref, ".swf?"); q != npos) ref.resize(q + 4);
        // Trimming and quote stripping may have moved the front of ref away from start, and the
        // edits need the place of ref itself.
        const std::size_t pos = Locate(start, mp + 1, ref);
        if (pos == npos || !sc_.Fetchable(ref)) continue;
        // Met before: pointed where the first one was.
        if (gsDupes.Has(ref)) {
            if (!HasJS(ref)) sc_.Put(pos, ref.size(), sc_.Known(ref));
            continue;
        }
        bool refused = false;
        if (ref.find_first_of(" \"") == std::string::npos) {
            const FetchResult r = sc_.Fetch(ref);
            refused = r.refused;
            if (r.fetched) {
                sc_.PutName(pos, ref.size(), r.localName);
                gsDupes.Add(ref);
                const std::size_t lt = RFindChar(s, '<', start);
                const std::size_t gt = lt == npos ? npos : FindChar(s, '>', start);
                // The parameter is looked for under the saved name and under the page's address,
                // so a tag that has either gets no second one.
                const std::string file = RemoveChars(TrimSubdir(r.localName), "\\");
                if (gt != npos && Find(s, "<object", lt) != npos && !HasMovieParam(s, file) &&
                    !HasMovieParam(s, ref)) {
                    sc_.Edits().Insert(gt + 1, "<param name=\"movie\" value=\"" + AsReference(file) + "\">");
                }
            } else {
                sc_.Put(pos, ref.size(), sc_.Unfetched(ref));
            }
        }
        if (gsDupes.Has(ref) && !HasJS(ref)) sc_.Put(pos, ref.size(), sc_.Known(ref));
        // A refused address is not listed here, while one that merely failed is, and its next
        // occurrence goes through Known without another fetch.
        if (!refused) gsDupes.Add(ref);
    }
}

}  // namespace capture
