// The playlist scanner: the ".xml" files a page names for its movie players,
// fetched, and the movies (".swf", then ".flv") each of them names, fetched
// against the playlist's own address and rewritten in it.
#include "app/capture_state.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_page.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_sheets.h"
#include "app/ref_kinds.h"

namespace capture {

using namespace scan;

namespace {

// The movies of one ending named in a fetched playlist.
void PlaylistMovies(const std::string& doc, const std::string& name, std::string_view ext) {
    // Handles one ending per call: each name found is cut out by looking back from its ending,
    // fetched, and replaced in the playlist.
    ParserSeam& seam = Seam();
    const std::string text = seam.ReadFile(doc, name);
    if (!Has(text, ext)) return;
    Rewrite rw(text);
    Scanner sc(rw, doc, SourceOf(name));
    const std::string_view t = sc.Text();
    std::size_t start = 0;  // carries over from one name to the next
    for (std::size_t m = Find(t, ext); m != npos; m = Find(t, ext, m + 1)) {
        // The last byte of the four-byte ending.
        const std::size_t e = m + 3;
        const char c = At(t, e + 1);
        if (c == '<') {
            // Before a "<" the name begins after the nearer of ">" and "=". In "<url>a.swf</url>"
            // the ">" is at 4 and the ending at 6 to 9, so bytes 5 to 9 give a.swf.
            const std::size_t eq = RFindChar(t, '=', e), gt = RFindChar(t, '>', e);
            if (gt != npos && (eq == npos || gt > eq)) start = gt + 1;
            else if (eq != npos && (gt == npos || eq > gt)) start = eq + 1;
        } else if (c == '"' || c == '\'') {
            const std::size_t q = RFindChar(t, c, e);
            if (q != npos) start = q + 1;
        }
        if (start > e) continue;
        const std::string raw(t.substr(start, e - start + 1));
        if (HasJS(raw)) continue;
        const std::string path = StripQuotes(std::string(Trim(raw)));
        if (path.empty() || Has(path, " ") || !sc.Fetchable(path)) continue;
        // Trimming and quote stripping may have moved the beginning, so the place is looked up
        // again; a hit past `e` would be a different mention.
        const std::size_t pos = Find(t, path, start);
        if (pos == npos || pos > e) continue;
        const FetchResult r = sc.FetchPut(pos, path.size(), path);
    }
    if (rw.Changed()) seam.WriteFile(doc, name, sc.Result());
}

}  // namespace

void PagePlaylists(Scanner& sc) {
    const std::string_view s = sc.Text();
    if (!Has(s, ".xml")) return;
    std::vector<std::string> playlists;
    // Starts at 1 because the test below reads the byte before the dot.
    for (std::size_t m = Find(s, ".xml", 1); m != npos; m = Find(s, ".xml", m + 1)) {
        std::string ref;
        bool refused = false;
        // Captures by reference, so it notes whatever `ref` holds at the moment of the call. A
        // refused reference is not added here.
        auto record = [&] {
            if (!refused) gsDupes.Add(ref);
        };
        if (!NameChar(At(s, m - 1))) {
            record();
            continue;
        }
        const std::size_t b = RFindChar(s, ' ', m), eq = RFindChar(s, '=', m), par = RFindChar(s, '(', m);
        std::size_t start;
        // An opening parenthesis nearer than any blank or "=" means a call's argument: in
        // load("list.xml") the nearest mark is the quote at 5, so the name starts at 6.
        if (par != npos && (b == npos || par > b) && (eq == npos || par > eq)) {
            start = Nearest({RFindChar(s, '\'', m), RFindChar(s, '"', m), par}) + 1;
        } else {
            const std::size_t lt = RFindChar(s, '<', m);
            const std::string_view tag = lt == npos ? std::string_view{} : Span(s, lt, FindChar(s, '>', m));
            if (Has(tag, " href")) {  // a link to a playlist is no playlist
                record();
                continue;
            }
            // A blank nearer than the "=" means the name is not the start of the value, unless the
            // blank directly follows the "=", as in "src= a.xml"; the later Trim removes that one.
            if (b != npos && (eq == npos || b > eq) && At(s, b - 1) != '=') {
                record();
                continue;
            }
            start = eq == npos ? 0 : eq + 1;
        }
        const std::size_t e = m + 3;
        if (start > e) continue;
        ref.assign(s.substr(start, e - start + 1));
        if (HasJS(ref)) {
            record();
            continue;
        }
        ref = StripQuotes(std::string(Trim(ref)));
        const std::size_t pos = ref.empty() ? npos : Find(s, ref, start);
        if (Trim(ref).empty() || pos == npos || pos > e || !sc.Fetchable(ref)) {
            record();
            continue;
        }
        // A reference met before is not fetched again; its mention is rewritten with what Known
        // gives for it.
        if (gsDupes.Has(ref)) {
            if (!HasJS(ref)) sc.Put(pos, ref.size(), sc.Known(ref));
            record();
            continue;
        }
        if (ref.find_first_of(" \"") != std::string::npos) {
            record();
            continue;
        }
        const FetchResult r = sc.Fetch(ref);
        // Must be set before record() runs, which reads it.
        refused = r.refused;
        if (r.fetched) {
            playlists.push_back(r.localName);
            sc.PutName(pos, ref.size(), r.localName);
        } else {
            sc.Put(pos, ref.size(), sc.Unfetched(ref));
        }
        record();
    }
    // Fetched playlists are queued above and opened only once the page's text has been gone
    // through.
    for (const std::string& name : playlists) {
        PlaylistMovies(sc.DocNum(), name, ".swf");
        // Reads the playlist anew, so it works on the text the ".swf" pass wrote back.
        PlaylistMovies(sc.DocNum(), name, ".flv");
    }
}

// References are found in `scan` and resolved against gUrl; the collected changes are then applied
// to `out`, which is what comes back.
std::string ParseXml(const std::string& scan, const std::string& out, const std::string& docNum) {
    Rewrite rw(scan, {}, TextKind::Page);
    Scanner sc(rw, docNum, gUrl);
    PagePlaylists(sc);
    return rw.ApplyTo(out);
}

}  // namespace capture
