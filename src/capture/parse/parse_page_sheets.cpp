// The page collector's style-sheet phases: the sheets the page links and
// imports, the sheets linked as "text/css", then every collected sheet
// scanned for its pictures, fonts and the sheets it names in turn.
#include "app/capture_state.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_page.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_sheets.h"
#include "capture/parse/parse_state.h"
#include "app/ref_kinds.h"

#include <utility>
#include <vector>

namespace capture {

using namespace scan;

// Looks at each ".css" whose nearest "<" before it opens a link tag, finds the start of the name
// from the byte behind it, and fetches the sheet. New sheets are collected here and scanned later
// by SheetMembers.
void PageCollector::LinkedSheets() {
    const std::string_view s = s_;
    if (!Has(s, ".css")) return;
    ParserSeam& seam = sc_.Seam();
    seam.ShowAnalyzing(true);
    for (std::size_t m = Find(s, ".css"); m != npos; m = Find(s, ".css", m + 1)) {
        seam.Yield();
        const std::size_t lt = RFindChar(s, '<', m);
        if (lt == npos || !At(s, lt + 1, "link")) continue;
        std::size_t mp = m + 3;  // the final "s"
        if (sc_.InComment(mp)) continue;
        const char c = At(s, mp + 1);
        std::size_t start = npos;
        if (c == '"' || c == '\'') {
            start = RFindChar(s, c, mp - 1);
        } else if (c == '\\') {
            const char q = At(s, mp + 2);
            if (q != '"' && q != '\'') continue;
            const std::size_t pair = RFind(s, std::string{'\\', q}, mp - 1);
            // Points at the quote and not behind it, since the shared step below adds one more:
            // with the pair at 20, start is 21 here and 22 after it.
            start = pair == npos ? npos : pair + 1;
        } else if (c == ' ' || c == '?' || c == '\r' || c == '\n' || c == '\t' || c == '>' || c == ':') {
            start = Nearest({RFindChar(s, '"', mp - 1), RFindChar(s, '\'', mp - 1), RFindChar(s, '=', mp - 1),
                             RFindChar(s, ' ', mp - 1)});
        } else if (c == 'v' || c == 'V') {
            // A versioned ending (.cssv2): the name runs to a quote within
            // three bytes.
            char quote = 0;
            // For .cssv2" with the "s" at 30, the quote is found at 33 (k is 3) and mp moves to
            // 32, so the version belongs to the name.
            for (char q : {'"', '\''}) {
                for (std::size_t k = 2; k <= 4 && !quote; ++k)
                    if (At(s, mp + k) == q) {
                        quote = q;
                        mp += k - 1;
                    }
                if (quote) break;
            }
            if (!quote) continue;
            start = RFindChar(s, quote, mp);
        } else {
            continue;
        }
        if (start == npos) continue;
        ++start;
        if (start > mp) continue;
        const std::string_view found = s.substr(start, mp - start + 1);
        std::string ref(found);
        // An address without a scheme is completed for the fetch. ref is then longer than the
        // page's text, which is why the edits below use the length of found.
        if (Begins(ref, "//")) ref = "http:" + ref;
        else if (Begins(ref, "://")) ref = "http" + ref;
        ref = StripQuotes(ref);
        if (HasJS(ref)) continue;
        if (gsDupes.Has(ref)) {
            ProgressStep();
            sc_.Put(start, found.size(), sc_.Known(ref));
            continue;
        }
        if (ref.empty()) continue;
        // Listed without a fetch, and the page's text stays as it is.
        if (ref.find_first_of(" \"") != std::string::npos) {
            gsDupes.Add(ref);
            continue;
        }
        if (!sc_.Fetchable(ref)) continue;
        AdvanceProgress(ref, false);
        bool again = false;
        const FetchResult r = sc_.FetchSheet(ref, again);
        if (r.fetched) {
            sc_.PutName(start, found.size(), r.localName);
            // A sheet that FetchSheet reports as had before is not collected a second time.
            if (!again) CollectSheet(r.localName);
        } else {
            sc_.Put(start, found.size(), sc_.Unfetched(ref));
        }
        gsDupes.Add(ref);
    }
}

// Replaces the whole rule when the sheet is saved or known, but just the address when the fetch
// failed. Cancel is reported from the check at entry; the loop itself runs through.
PageCollector::Stop PageCollector::Imports() {
    if (gbCancelImport) return Stop::Cancel;
    const std::string_view s = s_;
    if (!Has(s, "@import")) return Stop::None;
    for (std::size_t m = Find(s, "@import"); m != npos; m = Find(s, "@import", m + 1)) {
        // Only a <style> element of the page holds style rules: the words
        // "@import" of a script are the script's.
        if (rw_.KindAt(m) != SpanKind::Style || sc_.InComment(m)) continue;
        const ImportRule rule = CutImport(s, m);
        if (!rule.ok || rule.ref.empty() || HasJS(rule.ref) || !sc_.Fetchable(rule.ref)) continue;
        if (gsDupes.Has(rule.ref)) {
            ProgressStep();
            sc_.Put(m, rule.end - m, ImportText(sc_.Known(rule.ref)));
            continue;
        }
        AdvanceProgress(rule.ref, false);
        bool again = false;
        const FetchResult r = sc_.FetchSheet(rule.ref, again);
        if (r.fetched) {
            sc_.Put(m, rule.end - m, ImportText(AsReference(r.localName)));
            if (!again) CollectSheet(r.localName);
        } else if (rule.refLen > 0) {
            // The rest of the rule stays as written; a length of zero means there is no address
            // text to replace.
            sc_.Put(rule.refPos, rule.refLen, sc_.Unfetched(rule.ref));
        }
        gsDupes.Add(rule.ref);
    }
    return Stop::None;
}

// Scans the collected sheets one after another: pictures and url() references first, written back
// to the file, then through SheetInSheet the sheets that each one names.
PageCollector::Stop PageCollector::SheetMembers() {
    ParserSeam& seam = sc_.Seam();
    if (!gcolCssFiles) return Stop::None;
    // Members that scripts add meanwhile are visited too, in their order.
    for (std::size_t i = 0; gcolCssFiles && i < gcolCssFiles->size(); ++i) {
        if (gbCancelImport) return Stop::Cancel;
        const std::string name(Trim(RemoveChars((*gcolCssFiles)[i], "\r\n")));
        // A sheet met three times in a capture is a loop of sheets; each
        // sheet counts under its own full name.
        gsCssImports += " " + name + " ";
        // This visit is already counted, so the third entry of a name is the one passed over.
        // SheetInSheet adds entries for the same name too, one for each import rule it has dealt
        // with.
        if (Count(gsCssImports, " " + name + " ") >= 3) continue;
        if (gsLinksPageUrl.empty() && Has(gsCssParsed, " " + name + " ")) continue;
        gsCssParsed += " " + name + " ";
        if (name.empty() || !Has(name, ".css")) continue;
        // The sheet as it now lies is the one a later page may take.
        auto scanned = [&] {
            const auto& sources = Capture().sources;
            if (auto it = sources.find(Lower(name)); it != sources.end()) seam.SheetScanned(doc_, it->second, name);
        };
        std::string text = seam.ReadFile(doc_, name);
        // ".jp" covers both .jpg and .jpeg.
        if (Has(text, ".gif") || Has(text, ".jp") || Has(text, ".png") || Has(text, "url(")) {
            Rewrite rw(text);
            // The sheet's own source goes to the scanner in place of the page's, because relative
            // addresses in a sheet are relative to the sheet.
            Scanner sheet(rw, doc_, SourceOf(name));
            SheetImages(sheet, {" ?:,", false, false});
            if (gbCancelImport) return Stop::Cancel;
            SheetUrls(sheet);
            ImageSetStrings(sheet);
            if (rw.Changed()) {
                text = sheet.Result();
                // Must be written before SheetInSheet runs, since that reads the file afresh and
                // would otherwise work on, and write back, the text without these edits.
                seam.WriteFile(doc_, name, text);
            }
        } else if (!Has(text, ".css")) {
            scanned();
            continue;
        }
        if (SheetInSheet(name) == Stop::Cancel) return Stop::Cancel;
        scanned();
    }
    seam.ShowAnalyzing(false);
    return Stop::None;
}

namespace {

// A fetched sheet handed to the style-sheet scanner when it names anything.
bool ScanFetchedSheet(ParserSeam& seam, const std::string& doc, const std::string& local, bool imported) {
    // False means cancelled; a sheet that names nothing is a success and is not parsed.
    const std::string text = seam.ReadFile(doc, local);
    if (!(Has(text, "url(") || Has(text, ".css"))) return true;
    seam.ShowAnalyzing(true);
    if (gbCancelImport) return false;
    ParseCss(local, doc);
    // Asked again because the import may have been cancelled while ParseCss was at work.
    if (gbCancelImport) return false;
    seam.ShowAnalyzing(imported && Has(text, "url("));
    return true;
}

}  // namespace

// Works in two passes over the saved file, link tags and then import rules. The first pass writes
// its result before the second reads the file, so that the places found in the second fit the
// changed text. A cancel inside a pass returns before its write, and the edits of that pass are
// lost.
PageCollector::Stop PageCollector::SheetInSheet(const std::string& name) {
    ParserSeam& seam = sc_.Seam();
    seam.ShowAnalyzing(false);
    // Sheets named in link tags inside the sheet.
    std::string text = seam.ReadFile(doc_, name);
    if (!Has(text, ".css")) return Stop::None;
    {
        // The block ends this pass's rewrite and scanner before text is read anew below.
        Rewrite rw(text);
        Scanner sheet(rw, doc_, SourceOf(name));
        const std::string_view t = sheet.Text();
        for (std::size_t m = Find(t, ".css"); m != npos; m = Find(t, ".css", m + 1)) {
            if (gbCancelImport) return Stop::Cancel;
            std::size_t mp = m + 3;
            if (sheet.InComment(mp)) continue;
            const std::size_t lt = RFindChar(t, '<', m);
            if (lt == npos || !At(t, lt, "<link")) continue;
            // A ".css" with no name character in front is an ending without a file name.
            if (!NameChar(At(t, m - 1))) continue;
            char c = At(t, mp + 1);
            // For .cssv4 the name ends two bytes later: with the "s" at 30, mp becomes 32 and c is
            // the byte at 33.
            if ((c == 'v' || c == 'V') && At(t, mp + 2) == '4') {
                mp += 2;
                c = At(t, mp + 1);
            }
            std::size_t start;
            if (c == '"' || c == '\'') start = RFindChar(t, c, m - 1);
            else if (c == ' ' || c == ',' || c == '>' || c == '\r' || c == '\n' || c == ':')
                start = Nearest({RFindChar(t, '"', m - 1), RFindChar(t, '\'', m - 1), RFindChar(t, '=', m - 1),
                                 RFindChar(t, ' ', m - 1)});
            else continue;
            if (start == npos) continue;
            ++start;
            const std::string ref(t.substr(start, mp - start + 1));
            if (gsDupes.Has(ref)) {
                AdvanceProgress(ref, true);
                if (!HasJS(ref)) sheet.Put(start, ref.size(), sheet.Known(ref));
                continue;
            }
            if (!sheet.Fetchable(ref)) continue;
            AdvanceProgress(ref, false);
            const FetchResult r = sheet.Fetch(ref);
            if (!r.fetched) {
                sheet.Put(start, ref.size(), sheet.Unfetched(ref));
            } else {
                sheet.PutName(start, ref.size(), r.localName);
                if (!ScanFetchedSheet(seam, doc_, r.localName, false)) return Stop::Cancel;
                // Marks the sheet as parsed, so that SheetMembers passes it over while
                // gsLinksPageUrl is empty.
                gsCssParsed += " " + r.localName + " ";
            }
            gsDupes.Add(ref);
        }
        if (rw.Changed()) seam.WriteFile(doc_, name, sheet.Result());
    }
    // The sheet's own @import rules.
    text = seam.ReadFile(doc_, name);
    if (!Has(text, "@import")) return Stop::None;
    Rewrite rw(text);
    Scanner sheet(rw, doc_, SourceOf(name));
    const std::string_view t = sheet.Text();
    for (std::size_t m = Find(t, "@import"); m != npos; m = Find(t, "@import", m + 1)) {
        if (gbCancelImport) return Stop::Cancel;
        // A rule a comment holds is none.
        if (InCssComment(t, m)) continue;
        const ImportRule rule = CutImport(t, m);
        if (!rule.ok || rule.ref.empty()) continue;
        // Stays empty unless this rule's sheet was fetched now, which decides below whether a name
        // is marked as parsed.
        std::string local;
        if (gsDupes.Has(rule.ref)) {
            AdvanceProgress(rule.ref, true);
            if (rule.refLen > 0) sheet.Put(rule.refPos, rule.refLen, sheet.Known(rule.ref));
        } else {
            if (HasJS(rule.ref) || !sheet.Fetchable(rule.ref)) continue;
            AdvanceProgress(rule.ref, false);
            const FetchResult r = sheet.Fetch(rule.ref);
            if (!r.fetched) {
                if (rule.refLen > 0) sheet.Put(rule.refPos, rule.refLen, sheet.Unfetched(rule.ref));
            } else {
                local = r.localName;
                // A saved sheet gets a newly built rule, while the known and failed cases exchange
                // just the address inside the old one.
                sheet.Put(m, rule.end - m, ImportText(AsReference(local)));
                if (!ScanFetchedSheet(seam, doc_, local, true)) return Stop::Cancel;
            }
        }
        // Counts the importing sheet, not the imported one, towards the limit of three in
        // SheetMembers.
        gsCssImports += " " + name + " ";
        gsDupes.Add(rule.ref);
        if (!local.empty()) gsCssParsed += " " + local + " ";
    }
    if (rw.Changed() && !name.empty()) seam.WriteFile(doc_, name, sheet.Result());
    return Stop::None;
}

}  // namespace capture
