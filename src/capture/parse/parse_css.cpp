// The style-sheet scanner: one saved sheet scanned for the pictures,
// scripts, fonts and sheets it names, each fetched against the sheet's own
// address, and the sheet rewritten in place; imported sheets recursively,
// to a bounded depth.
#include "app/capture_state.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_prefetch.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_sheets.h"
#include "capture/parse/parse_state.h"
#include "app/ref_kinds.h"

namespace capture {

using namespace scan;

namespace {

// Polled between the steps below rather than once, so one cancel can reach CloseProgress several
// times while nested sheets unwind.
bool Stopped() {
    if (!gbCancelImport) return false;
    Seam().CloseProgress();
    return true;
}

// True when a fetched sheet may name further files.
bool NamesFiles(std::string_view text) {
    // A cheap test that spares a full parse. An @import of a sheet passes it through its .css
    // ending.
    return Has(text, "url(") || Has(text, ".css") || Has(text, ".gif") || Has(text, ".jpg");
}

// A fetched sheet scanned in turn; its local name joins the parsed list.
void Recurse(const std::string& local, const std::string& doc) {
    // Reads the saved copy, then goes back into ParseCss, which applies the depth limit and the
    // already-parsed test.
    if (NamesFiles(Seam().ReadFile(doc, local))) ParseCss(local, doc);
}

// Pictures, scripts and every url() of the sheet.
void ImagesPass(const std::string& name, const std::string& doc, const std::string& base) {
    ParserSeam& seam = Seam();
    // Each pass reads the file afresh, because the pass before it may have written a changed
    // version.
    Rewrite rw(seam.ReadFile(doc, name));
    Scanner sc(rw, doc, base);
    SheetImages(sc, {" ?\r\n,", true, true});
    // A cancel here returns before the write, so what SheetImages replaced is dropped and the file
    // stays as it was.
    if (Stopped()) return;
    SheetUrls(sc);
    ImageSetStrings(sc);
    if (rw.Changed()) seam.WriteFile(doc, name, sc.Result());
}

// Sheets the sheet names in link tags.
void LinksPass(const std::string& name, const std::string& doc, const std::string& base) {
    ParserSeam& seam = Seam();
    Rewrite rw(seam.ReadFile(doc, name));
    Scanner sc(rw, doc, base);
    const std::string_view t = sc.Text();
    for (std::size_t m = Find(t, ".css"); m != npos; m = Find(t, ".css", m + 1)) {
        // The nearest "<" to the left must open a link tag; a .css name elsewhere in the sheet is
        // not this pass's business.
        const std::size_t lt = RFindChar(t, '<', m);
        if (lt == npos || !At(t, lt + 1, "link")) continue;
        // Index of the last character of ".css". In <link href="a/b.css"> the dot is at 15, so e
        // is 18, the closing quote is at 19, start becomes 12 and the reference has 18 - 12 + 1 =
        // 7 characters.
        const std::size_t e = m + 3;
        if (sc.InComment(e) || !NameChar(At(t, m - 1))) continue;
        const char c = At(t, e + 1);
        std::size_t start;
        if (c == '"' || c == '\'') {
            start = RFindChar(t, c, e - 1);
            if (start == npos) continue;
            ++start;
        } else if (c == ' ' || c == ',' || c == '\r' || c == '\n' || c == ':') {
            // Without a closing quote the start is not certain, so the delimiter closest to the
            // name on the left is taken.
            start = Nearest({RFindChar(t, '"', e - 1), RFindChar(t, '\'', e - 1), RFindChar(t, '=', e - 1),
                             RFindChar(t, ' ', e - 1)});
            if (start == npos) continue;
            ++start;
        } else if (c == '>') {
            start = Nearest({RFindChar(t, ' ', e), RFindChar(t, '\'', e), RFindChar(t, '"', e), RFindChar(t, '=', e)});
            start = start == npos ? 0 : start + 1;
        } else {
            continue;  // a versioned ending (.cssv4) included: no start is known
        }
        // Both are unsigned, so a start beyond the end would make the length below wrap round.
        if (start > e) continue;
        const std::string ref(t.substr(start, e - start + 1));
        if (Trim(ref).empty() || HasJS(ref) || !sc.Fetchable(ref)) continue;
        // A reference met before is pointed at what is known of it. A new one is fetched only
        // while gsLinksPageUrl is empty; otherwise its text stays, though it still joins gsDupes.
        if (gsDupes.Has(ref)) {
            AdvanceProgress(ref, true);
            sc.Put(start, ref.size(), sc.Known(ref));
        } else if (gsLinksPageUrl.empty()) {
            AdvanceProgress(ref, false);
            const FetchResult r = sc.Fetch(ref);
            if (r.fetched) {
                sc.PutName(start, ref.size(), r.localName);
                // The nested sheet is parsed to its end before this pass goes on; this sheet's own
                // replacements are written after the loop.
                Recurse(r.localName, doc);
            } else {
                sc.Put(start, ref.size(), sc.Unfetched(ref));
            }
        }
        // Failed references are entered too, so a later mention takes the known path and is not
        // fetched again here.
        gsDupes.Add(ref);
    }
    if (rw.Changed()) seam.WriteFile(doc, name, sc.Result());
}

// The sheet's @import rules.
void ImportsPass(const std::string& name, const std::string& doc, const std::string& base) {
    ParserSeam& seam = Seam();
    Rewrite rw(seam.ReadFile(doc, name));
    Scanner sc(rw, doc, base);
    const std::string_view t = sc.Text();
    if (!Has(t, "@import")) return;
    for (std::size_t m = Find(t, "@import"); m != npos; m = Find(t, "@import", m + 1)) {
        if (InCssComment(t, m)) continue;
        const ImportRule rule = CutImport(t, m);
        if (!rule.ok || rule.ref.empty() || !sc.Fetchable(rule.ref)) continue;
        if (gsDupes.Has(rule.ref)) {
            AdvanceProgress(rule.ref, true);
            // The span runs from "@import" to the end of the rule, so the whole rule is replaced
            // and not just its reference.
            sc.Put(m, rule.end - m, ImportText(sc.Known(rule.ref)));
            continue;
        }
        if (HasJS(rule.ref)) continue;
        AdvanceProgress(rule.ref, false);
        const FetchResult r = sc.Fetch(rule.ref);
        if (r.fetched) {
            sc.Put(m, rule.end - m, ImportText(AsReference(r.localName)));
            Recurse(r.localName, doc);
            // Needed for sheets that Recurse turned away for naming no files: ParseCss never saw
            // them and did not enter them.
            gsCssParsed += " " + r.localName + " ";
        } else if (rule.refLen > 0) {
            // After a failed fetch just the reference inside the rule changes; the rest of the
            // rule stays as written.
            sc.Put(rule.refPos, rule.refLen, sc.Unfetched(rule.ref));
        }
        gsCssImports += " " + name + " ";
        gsDupes.Add(rule.ref);
        // Leaves the loop but still reaches the write below, so rules already replaced are kept on
        // a cancel.
        if (gbCancelImport) break;
    }
    if (rw.Changed() && !name.empty()) seam.WriteFile(doc, name, sc.Result());
}

}  // namespace

// Runs the three passes over one saved sheet in a fixed order, each writing its result before the
// next reads the file. Returning early leaves the sheet as the last finished pass wrote it.
void ParseCss(const std::string& name, const std::string& docNum) {
    if (Stopped()) return;
    // Handed over before this call has touched the parsed list or the depth counter.
    PrefetchFor(docNum, [&] { ParseCss(name, docNum); });
    // Names are stored with a blank on both sides, so "a.css" is not found inside " ba.css ". With
    // gsLinksPageUrl set, a sheet may be parsed again.
    if (gsLinksPageUrl.empty() && Has(gsCssParsed, " " + name + " ")) return;
    // Entered before the passes run: when sheet A imports B and B imports A, the second visit to A
    // ends at the test above.
    gsCssParsed += " " + name + " ";
    if (name.empty()) return;
    ParseCapture& cap = Capture();
    // Sheets importing sheets importing sheets: beyond the limit a sheet
    // stays as fetched.
    if (cap.cssDepth >= kMaxNesting) return;
    // Raised after the early returns and lowered by the destructor, so each later return path
    // restores it.
    ++cap.cssDepth;
    struct Depth {
        ~Depth() { --Capture().cssDepth; }
    } depth;
    const std::string base = SourceOf(name);
    ImagesPass(name, docNum, base);
    if (Stopped()) return;
    // Read again since ImagesPass may have rewritten the sheet. Without any ".css" left, neither
    // link tags nor imports are looked at.
    if (!Has(Seam().ReadFile(docNum, name), ".css")) return;
    LinksPass(name, docNum, base);
    if (Stopped()) return;
    ImportsPass(name, docNum, base);
}

}  // namespace capture
