// The script reference finder: every ".js" a page names, fetched through the
// script fetcher (which scans what it saves) and pointed at the local copy.
#include "app/capture_state.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_filters.h"
#include "capture/parse/parse_page.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_scan.h"
#include "app/ref_kinds.h"

namespace capture {

using namespace scan;

// Walks the text from one ".js" to the next, cuts out the reference around it, filters it, then
// fetches it or reuses the known copy. Replacements go through the scanner, so the caller decides
// which text they are applied to.
void FindScripts(Scanner& sc) {
    const std::string_view s = sc.Text();
    for (std::size_t m = Find(s, ".js"), from = 0; m != npos; m = Find(s, ".js", from)) {
        from = m + 1;
        if (!NameChar(At(s, m - 1))) continue;
        const std::size_t e = m + 2;
        from = e + 1;
        // A name character after the ending means another one: "data.json" is passed over because
        // of its "o".
        if (NameChar(At(s, e + 1))) continue;
        if (sc.InComment(e)) continue;
        std::size_t start = StartBefore(s, e, {" >:", "&?%\\/"});
        if (start == npos || start >= e) continue;
        std::string ref(s.substr(start, e - start + 1));
        // A login script is entered in gsDupes without being fetched, so later mentions count as
        // already met.
        if (Has(ref, "login") && !Has(ref, ".jsp")) {
            gsDupes.Add(ref);
            continue;
        }
        if (Has(ref, roles::kAdInText) || UrlHasPort(ref) || SkipInScriptFinder(ref)) continue;
        bool rewrite = true;
        if (Has(ref, "src =") || Has(ref, "src=")) {
            // The cut took in an attribute, so the start moves behind "src=". If it cannot move,
            // the script is still fetched but the text is left alone.
            const std::size_t cut = AfterSrc(s, start, e);
            rewrite = cut != start;  // no place to put the local name otherwise
            start = cut;
            ref.assign(s.substr(start, e - start + 1));
        }
        // Measured before line breaks are removed, because the replacement must cover the
        // reference as it stands in the text.
        const std::size_t len = e - start + 1;
        // The shortest name accepted is one character and the ending, as in "a.js".
        if (ref.size() < 4) continue;
        ref = RemoveChars(ref, "\r\n");
        if (Has(ref, "{") || Has(ref, "}") || HasJS(ref)) continue;
        const std::string clean = StripQuotes(ref);
        if (Trim(clean).empty() || !sc.Fetchable(clean)) continue;
        AdvanceProgress(clean, false);
        if (gsDupes.Has(clean)) {
            ProgressStep();
            if (rewrite) sc.Put(start, len, sc.Known(clean));
        } else {
            if (rewrite) sc.FetchPut(start, len, clean, true, !HasJS(s.substr(start, len)));
            else sc.Fetch(clean, true);
        }
        // Entered whether or not the fetch succeeded, so the next mention takes the known path.
        gsDupes.Add(clean);
    }
}

// References are searched in `scan`, but the replacements are applied to `target`, which may be a
// different text.
std::string GetJS(const std::string& scan, const std::string& target, const std::string& docNum) {
    // Escapes are decoded where references are looked for; the target keeps
    // its own bytes.
    Rewrite rw(Has(scan, roles::kAdLoginHost)
                   ? ChangeMarkup(scan, [](std::string m) { return ReplaceAll(m, roles::kAdLoginHost, ""); })
                   : scan,
               {{"%253C", "<"}, {"%253E", ">"}, {"%3C", "<"}, {"%3E", ">"}}, TextKind::Page);
    Scanner sc(rw, docNum, gUrl);
    FindScripts(sc);
    // When both texts are the same, the scanned one is used, from whose markup the ad login host
    // has been deleted.
    std::string out = target.empty() ? std::string() : rw.ApplyTo(target == scan ? rw.Original() : target);
    ApplyXList(out, TextKind::Page);
    // An empty target gives back the scanned text without the replacements; the scripts have been
    // fetched all the same.
    return out.empty() ? rw.Original() : out;
}

}  // namespace capture
