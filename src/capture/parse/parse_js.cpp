// The script scanner: one saved script scanned in four passes (src
// assignments, file endings, style sheets, Flash movies), what it names
// fetched through the script fetcher, the script returned rewritten.
#include "app/capture_state.h"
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

// Escapes a script writes where only the search should see them decoded.
const std::vector<Decoding> kScriptDecodings = {
    {"\t", " "}, {"%253C", "<"}, {"%253E", ">"}, {"%3C", "<"}, {"%3E", ">"}, {"\\x2F", "/"},
};

// True for a bare value cut with its semicolon, such as "pic;".
bool EndsSemiOne(std::string_view t) { return Ends(t, ";") && CountChar(t, ';') == 1; }
// True for a name joined between two string parts, such as "+pic+".
bool PlusFramed(std::string_view t) { return t.size() >= 1 && t.front() == '+' && t.back() == '+'; }
// Lets short texts through only if they look like variables: "a;" and "+a+" pass, "abc" does not.
bool ShortOk(std::string_view t) {
    return t.size() >= 4 || Ends(t, ";") || (Has(t, "+") && CountChar(t, '+') == 2);
}

// Holds one script's scan. Both scanners write to the same Rewrite and differ only in the address
// they resolve against. The passes share the handled keys and gsDupes, so a name settled in one
// pass is not fetched again by the next, and positions always refer to s_.
class ScriptScan {
public:
    // Names the script holds are read against the page, as the browser
    // resolves what a script hands it; `own` is the script's own address,
    // against which a name is tried when the page has no such file.
    ScriptScan(Rewrite& rw, const std::string& doc, const std::string& own)
        : sc_(rw, doc, gUrl), own_(rw, doc, OtherFolder(own) ? own : std::string()), s_(sc_.Text()) {}

    // Each returns False when the scan is to end; `result` then holds what
    // the call returns.
    bool SrcPass(std::string& result);
    bool EndingPass(std::string& result);
    bool SheetPass(std::string& result);
    void FlashPass();
    std::string Result() { return sc_.Result(); }

private:
    // The variable cases shared by the first two passes: False when the
    // reference is passed over. `checkFolder` adds the first pass's folder
    // test (then `known` tells that the known-name path follows).
    bool Variables(std::string& t, const std::string& orig, bool firstPass, bool& known, bool& resolved);
    // `variable`: the reference was a variable's name, which the file's name
    // replaces as a quoted string.
    void KnownPath(std::size_t pos, std::size_t len, const std::string& w, bool variable);
    // The text that takes the place of a reference: a variable's name gets
    // the file's name as a quoted string, so the script stays valid.
    std::string Replacement(const std::string& name, const std::string& orig, bool variable) const;

    // A script of another folder joins the names it holds to a path of
    // its own more often than not (a prefix set by the page, its own
    // folder): a name only its folder has is taken from there.
    FetchResult Fetch(const std::string& reference) {
        FetchResult r = sc_.Fetch(reference, true);
        if (!r.fetched && !r.refused && !own_.Base().empty() && IsRelative(reference))
            r = own_.Fetch(reference, true);
        return r;
    }
    // False gives own_ an empty base, which turns the second try in Fetch off.
    static bool OtherFolder(const std::string& own) {
        const auto folder = [](const std::string& a) {
            const std::string path = a.substr(0, a.find_first_of("?#"));
            return path.substr(0, path.rfind('/') + 1);
        };
        return !own.empty() && Has(own, "://") && !Same(folder(own), folder(gUrl));
    }
    static bool IsRelative(const std::string& reference) {
        return !reference.empty() && !Has(reference, ":") && reference[0] != '/' && reference[0] != '\\';
    }

    // Must be declared before s_, which is initialised from this scanner's text.
    Scanner sc_;
    Scanner own_;  // the script's own address, for Fetch only
    std::string_view s_;
    // The handled list of the call: start character and reference as found.
    std::string Key(std::size_t start, std::string_view found) const {
        // The character in front is part of the key, so the same name after a double quote and
        // after a single quote makes two entries.
        return std::string(1, At(s_, start - 1)) + std::string(found);
    }
};

// For the original "pic;" and the saved file x1.gif, a variable gives 'x1.gif'; with quotes and
// semicolon.
std::string ScriptScan::Replacement(const std::string& name, const std::string& orig, bool variable) const {
    std::string with = variable ? "'" + name + "'" : name;
    // The replaced span included the semicolon, so without this line the statement would lose its
    // end.
    if (Ends(orig, ";") && !Ends(with, ";")) with += ';';
    return with;
}

void ScriptScan::KnownPath(std::size_t pos, std::size_t len, const std::string& w, bool variable) {
    ProgressStep();
    // Without a saved text for the name, the script keeps what it says.
    if (auto with = sc_.SavedText(w)) sc_.Put(pos, len, Replacement(*with, std::string(s_.substr(pos, len)), variable));
}

// Sorts a reference into a plain variable, which is looked up in the script, an expression, which
// is refused, or ordinary text, which goes on. `t` is replaced by the variable's value when one is
// found.
bool ScriptScan::Variables(std::string& t, const std::string& orig, bool firstPass, bool& known, bool& resolved) {
    known = resolved = false;
    // A single name without dot, plus or slash: "pic;" or "+pic+".
    const bool caseV = (EndsSemiOne(t) && t.find_first_of(".+/") == std::string::npos) ||
                       (PlusFramed(t) && !Has(t, ".") && CountChar(t, '+') == 2);
    // A property or a joined expression, such as "obj.pic;", "a+b;" or "+a+b+". Its value cannot
    // be read off one assignment.
    const bool caseX = (EndsSemiOne(t) && (Has(t, ".") || Has(t, "+"))) ||
                       (PlusFramed(t) && (Has(t, ".") || CountChar(t, '+') > 2));
    if (caseV) {
        if (firstPass && HasJS(t)) return false;
        bool vf = false;
        t = GetJsVar(s_, t, vf);
        // A value that contains the original text again has resolved nothing, so it does not
        // count.
        resolved = vf && !Has(t, orig);
        if (!resolved) {
            // Still shaped like a variable after the lookup, so there is no file name to fetch.
            if ((EndsSemiOne(t) && !Has(t, "/")) || PlusFramed(t)) return false;
        }
        // The value names a file that is already there: it is entered and reported as known, which
        // spares the fetch. Sheets are left out of this shortcut.
        if (firstPass && sc_.Exists(t) && !Has(t, ".css")) {
            gsDupes.Add(t);
            known = true;
            return true;
        }
    } else if (caseX) {
        return false;
    }
    // Also catches a looked-up value that is itself just another variable.
    if (EndsSemiOne(t) && !Has(t, "/")) return false;
    // An open "+" means the rest of the name is added when the script runs.
    if (Ends(t, "+")) return false;
    return true;
}

// Finds each "src" that is assigned a value, cuts the value out by its quoting, and filters it
// before fetching. True lets the next pass run.
bool ScriptScan::SrcPass(std::string& result) {
    // An unquoted value ends at a semicolon only if a line break, a blank or a closing brace
    // follows it.
    Next semiCr(s_, ";\r"), semiLf(s_, ";\n"), semiBlank(s_, "; "), semiBrace(s_, ";}");
    for (std::size_t from = 0;;) {
        if (gbCancelImport) {
            result = sc_.Result();
            return false;
        }
        const std::size_t m = Find(s_, "src", from);
        if (m == npos) return true;
        from = m + 1;
        const std::size_t eq = FindChar(s_, '=', m + 3);
        if (eq == npos) return true;  // no later "src" is an assignment either
        // Anything visible between "src" and "=" means the sign belongs to something else, as in
        // "srcset =".
        if (HasVisibleChar(s_.substr(m + 3, eq - m - 3))) continue;
        const char after = At(s_, m + 3);
        if (!(after == '=' || after == ' ' || after == '\r' || after == '\n')) continue;
        // Rejects names that merely end in "src", such as "imgsrc".
        if (NameChar(At(s_, m - 1))) continue;
        std::size_t p = eq + 1;
        if (At(s_, p) == ' ') ++p;
        if (At(s_, p) == ' ') ++p;
        if (At(s_, p) == '/') return true;  // a regular expression: the pass ends
        if (At(s_, p) == '\r') ++p;
        if (At(s_, p) == '\n') ++p;
        from = p + 1;
        const char c = At(s_, p);
        std::size_t start, end;  // end exclusive
        if (c == '"' || c == '\'') {
            start = p + 1;
            end = FindChar(s_, c, p + 1);
        } else if (c == '\\' && (At(s_, p + 1) == '"' || At(s_, p + 1) == '\'')) {
            start = p + 2;
            // Searched from p + 1, so the opening backslash and quote are not found as their own
            // end.
            end = Find(s_, std::string{'\\', At(s_, p + 1)}, p + 1);
        } else if (NameChar(c)) {
            start = p;
            const std::size_t semi = First({semiCr.From(p), semiLf.From(p), semiBlank.From(p), semiBrace.From(p)});
            const std::size_t mark = First({semi, FindChar(s_, ' ', p), FindChar(s_, '>', p)});
            // A semicolon is kept in the value, other marks are not: "src=pic; x" gives "pic;",
            // which Variables recognises by that ending, while "src=a.gif>" gives "a.gif".
            end = mark == npos ? npos : (mark == semi ? semi + 1 : mark);
        } else {
            continue;
        }
        if (end == npos || end < start) continue;
        // The search resumes inside the value, not behind it, so markup held in a string has its
        // own "src" found too.
        from = start + 1;
        std::string t(s_.substr(start, end - start));
        if (HasJS(t)) continue;
        if (Has(t, "login") && Has(t, ".js") && !Has(t, ".jsp")) continue;
        if (NamesButtonScript(t) || Has(t, roles::kAdInText) || Has(t, "';")) continue;
        // More than one ".js" means the cut ran across several references.
        if (Begins(t, ",") || Begins(t, ";") || Count(t, ".js") > 1) continue;
        if (Has(t, "s_code_remote.js") || Has(t, roles::kShareWidgetScript) || UrlHasPort(t)) continue;
        if (SkipByHostList(t)) continue;
        if (Has(t, "img") && !IsWebResourceFile(t)) continue;
        // A joined value may not hold a call or blanks, and a plain one may not hold braces;
        // either would be code and not a name.
        if (Has(t, "+") ? (Has(t, "(") || Has(t, " ")) : (Has(t, "{") || Has(t, "}"))) continue;
        const std::string orig = t;
        // Built from the text as found, before any cleaning, so that equal spots in the script
        // give equal keys.
        const std::string key = Key(start, orig);
        if (sc_.Again(key, start, orig.size())) continue;
        if (t.empty() || !ShortOk(t)) continue;
        // A "+" just behind the value means more is joined to it: "photo"+n is passed over, as
        // "photo" alone names no file.
        if (Has(Span(s_, end, end + 5), "+") && !(Has(t, "/") || IsWebResourceFile(t) || IsHtmlFileName(t))) continue;
        // A value ending in a slash is usually a folder that the script completes, so it is passed
        // over unless one of the two file tests accepts it.
        if (Ends(t, "/") && !(IsWebResourceFile(t) || IsHtmlFileName(t))) continue;
        if (Trim(t).empty() || t == ",") continue;
        t = std::string(Trim(StripQuotes(std::string(Trim(RemoveChars(t, ">\\"))))));
        bool known = false, resolved = false;
        // Known either by the full reference or by its bare file name.
        if (!Has(t, ".css") && (gsDupes.Has(t) || gsDupes.Has(TrimSubdir(t)))) {
            known = true;
        } else {
            t = RemoveChars(t, "\r\n");
            if (!Variables(t, orig, true, known, resolved)) continue;
            if (!known) {
                // A blank from the fifth character on marks a sentence or code. For a shorter text
                // the search simply finds nothing.
                if (HasJS(t) || t.find(' ', 4) != std::string::npos || Trim(t).empty()) continue;
            }
        }
        if (!sc_.Fetchable(t)) continue;
        if (!known) {
            AdvanceProgress(t, false);
            // Asked a second time because Variables may have turned `t` into a value that is
            // already listed.
            if (gsDupes.Has(t)) known = true;
        }
        if (known) {
            KnownPath(start, orig.size(), t, resolved);
        } else {
            const FetchResult r = Fetch(t);
            // Stays empty when the fetch failed and the original held script code; the script is
            // then left unchanged at this place.
            std::optional<std::string> with;
            if (r.fetched) with = Replacement(AsReference(r.localName), orig, resolved);
            else if (!HasJS(orig)) with = Replacement(sc_.Unfetched(t), orig, resolved);
            if (with) sc_.Put(start, orig.size(), *with);
            // Recorded even without a replacement, so that a repeat of the same key is recognised
            // by Again.
            sc_.MarkHandled(key, with);
            std::string attribute;
            if (r.fetched && sc_.Seam().IsVideo(r.localName, attribute) && !attribute.empty())
                sc_.CompleteVideo(r.localName, attribute, start);
        }
        // A sheet is not entered here, so that SheetPass does not take it for one already dealt
        // with.
        if (!Has(t, ".css")) gsDupes.Add(t);
        // A cancel noticed after a fetch returns empty text, whereas one noticed at the top of the
        // loop returns the script with the replacements so far.
        if (gbCancelImport) {
            result.clear();
            return false;
        }
    }
}

// Looks for bare file names anywhere in the script, whether assigned to "src" or not, with one
// full walk for each ending.
bool ScriptScan::EndingPass(std::string& result) {
    for (std::string_view ext : {".gif", ".jpg", ".jpeg", ".png", ".js", ".swf", ".flv"}) {
        if (gbCancelImport) {
            result.clear();
            return false;
        }
        if (!Has(s_, ext)) continue;
        for (std::size_t m = Find(s_, ext), from = 0; m != npos; m = Find(s_, ext, from)) {
            if (gbCancelImport) {
                result = sc_.Result();
                return false;
            }
            from = m + 1;
            if (!NameChar(At(s_, m - 1))) continue;
            // Index of the ending's last character: for ".gif" at 10, e is 13 and the search goes
            // on at 14.
            const std::size_t e = m + ext.size() - 1;
            from = e + 1;
            if (e == 0) continue;
            // The ending must be complete, so ".js" does not match in ".json".
            if (NameChar(At(s_, e + 1))) continue;
            // Only script names are passed over inside comments; the picture and movie endings are
            // taken there as well.
            if (ext == ".js" && sc_.InComment(e)) continue;
            std::size_t start = StartBefore(s_, e, {"?&%\\/ >\r\n|:", "", true, true});
            // The reference must span at least three characters, which also keeps the unsigned
            // lengths below from wrapping.
            if (start == npos || start >= e || e - start <= 1) continue;
            std::string t(s_.substr(start, e - start + 1));
            if (Has(t, roles::kAdInText)) continue;
            if (Has(t, "login") && ext == ".js") {
                gsDupes.Add(t);
                continue;
            }
            if (NamesButtonScript(t) || UrlHasPort(t) || SkipByHostList(t)) continue;
            if (Begins(t, ",") || Begins(t, ";") || Count(t, ".js") > 1) continue;
            if (Has(t, "src=") || Has(t, "src =")) {
                // The cut took in an attribute, so the reference starts behind its "src=".
                start = AfterSrc(s_, start, e);
                t.assign(s_.substr(start, e - start + 1));
            }
            const std::string orig = t;
            const std::string key = Key(start, orig);
            // Shares the handled list with SrcPass, so a value treated there under the same key is
            // not worked on again.
            if (sc_.Again(key, start, orig.size())) continue;
            if (t.empty() || !ShortOk(t)) continue;
            t = RemoveChars(t, "\r\n");
            bool known = false, resolved = false;
            // Called without the first pass's extra tests, so `known` stays false here and gsDupes
            // is asked below.
            if (!Variables(t, orig, false, known, resolved)) continue;
            if (HasJS(t)) continue;
            t = StripQuotes(t);
            if (Trim(t).empty() || !sc_.Fetchable(t)) continue;
            AdvanceProgress(t, false);
            if (gsDupes.Has(t)) {
                KnownPath(start, orig.size(), t, resolved);
                continue;
            }
            const FetchResult r = Fetch(t);
            // Checked before the result is used, so a file fetched during a cancel is not written
            // into the script.
            if (gbCancelImport) {
                result = sc_.Result();
                return false;
            }
            std::optional<std::string> with;
            if (r.fetched) with = Replacement(AsReference(r.localName), orig, resolved);
            else if (!HasJS(orig)) with = Replacement(sc_.Unfetched(t), orig, resolved);
            if (with) sc_.Put(start, orig.size(), *with);
            sc_.MarkHandled(key, with);
            gsDupes.Add(t);
            if (gbCancelImport) {
                result.clear();
                return false;
            }
        }
    }
    return true;
}

// Handles sheets named in three ways: link tags in strings, @import rules, and what TextCssLinks
// finds. Fetched sheets are passed to CollectSheet and not parsed on the spot.
bool ScriptScan::SheetPass(std::string& result) {
    // Sheets named in link tags the script writes.
    if (Has(s_, ".css")) {
        for (std::size_t m = Find(s_, ".css"); m != npos; m = Find(s_, ".css", m + 1)) {
            if (gbCancelImport) {
                result.clear();
                return false;
            }
            const std::size_t lt = RFindChar(s_, '<', m);
            // The tag must be a link, the ending complete, and neither end of it inside a comment.
            if (lt == npos || !At(s_, lt + 1, "link") || sc_.InComment(m) || !NameChar(At(s_, m - 1)) ||
                NameChar(At(s_, m + 4)) || sc_.InComment(m + 3))
                continue;
            const char c = At(s_, m + 4);
            std::size_t start = npos;
            if (c == '"' || c == '\'') {
                start = RFindChar(s_, c, m - 1);
            } else if (c == '\\' && (At(s_, m + 5) == '"' || At(s_, m + 5) == '\'')) {
                const std::size_t pair = RFind(s_, std::string{'\\', At(s_, m + 5)}, m - 1);
                // Points at the quote of the escaped pair, and the ++start below steps over it. In
                // \"a.css\" the pair is at 0, start becomes 2 and the length is 3 + 4 - 2 = 5.
                start = pair == npos ? npos : pair + 1;
            } else if (std::string_view(" ?\r\n\t>:)").find(c) != std::string_view::npos && c != '\0') {
                // Unquoted, so the closest delimiter on the left is taken as the start.
                start = Nearest({RFindChar(s_, '"', m - 1), RFindChar(s_, '\'', m - 1), RFindChar(s_, '=', m - 1),
                                 RFindChar(s_, ' ', m - 1)});
            }
            // Also covers an ending followed by a character that none of the branches accepts.
            if (start == npos) continue;
            ++start;
            const std::size_t len = m + 4 - start;
            std::string t(s_.substr(start, len));
            if (HasJS(t)) continue;
            t = StripQuotes(t);
            if (Trim(t).empty() || !sc_.Fetchable(t)) continue;
            if (gsDupes.Has(t)) {
                ProgressStep();
                sc_.Put(start, len, sc_.Known(t));
                continue;
            }
            AdvanceProgress(t, false);
            const FetchResult r = Fetch(t);
            if (r.fetched) {
                sc_.PutName(start, len, r.localName);
                // The second argument is the reference's bare file name without the backslashes a
                // script string may carry.
                CollectSheet(r.localName, RemoveChars(TrimSubdir(t), "\\"));
            } else {
                sc_.Put(start, len, sc_.Unfetched(t));
            }
            gsDupes.Add(t);
        }
    }
    // Sheets the script imports.
    if (Has(s_, "@import")) {
        std::unordered_map<std::string, bool> handled;
        for (std::size_t m = Find(s_, "@import"); m != npos; m = Find(s_, "@import", m + 1)) {
            if (gbCancelImport) {
                result.clear();
                return false;
            }
            const ImportRule rule = CutImport(s_, m);
            if (!rule.ok || rule.ref.empty()) continue;
            if (handled.count(Lower(rule.ref)) || HasJS(rule.ref) || !sc_.Fetchable(rule.ref)) continue;
            if (gsDupes.Has(rule.ref)) {
                ProgressStep();
                sc_.Put(m, rule.end - m, ImportText(sc_.Known(rule.ref)));
                continue;
            }
            AdvanceProgress(rule.ref, false);
            // Resolved against the page alone, without the second try in the script's folder that
            // the link tags get.
            const FetchResult r = sc_.Fetch(rule.ref, true);
            handled[Lower(rule.ref)] = true;
            if (r.fetched) {
                sc_.Put(m, rule.end - m, ImportText(AsReference(r.localName)));
                CollectSheet(r.localName);
            } else {
                // Unlike in ImportsPass, the whole rule is rewritten on failure too.
                sc_.Put(m, rule.end - m, ImportText(sc_.Unfetched(rule.ref)));
            }
            gsDupes.Add(rule.ref);
        }
    }
    // Runs even when the script holds neither ".css" nor "@import".
    TextCssLinks(sc_);
    return true;
}

// Runs last, so a movie EndingPass has entered in gsDupes gets its known text here instead of a
// new fetch. It covers delimiters that need a different start, such as percent-escaped addresses.
void ScriptScan::FlashPass() {
    if (!Has(s_, ".swf")) return;
    for (std::size_t m = Find(s_, ".swf"); m != npos; m = Find(s_, ".swf", m + 1)) {
        if (!NameChar(At(s_, m - 1)) || NameChar(At(s_, m + 4))) continue;
        const char c = At(s_, m + 4);
        std::size_t start = npos;
        if (c == '"' || c == '\'') {
            const std::size_t q = RFindChar(s_, c, m);
            if (q != npos) start = q + 1;
        } else if (c == '\\' && (At(s_, m + 5) == '"' || At(s_, m + 5) == '\'')) {
            const std::size_t pair = RFind(s_, std::string{'\\', At(s_, m + 5)}, m);
            // Two steps, over the backslash and the quote; no later increment follows in this
            // pass.
            if (pair != npos) start = pair + 2;
        } else if (c == '%') {
            // In an escaped address such as http%3A%2F%2Fh%2Fm.swf%3Fx no plain delimiter marks
            // the start, so the nearest "http" on the left does. Without one the name is passed
            // over.
            start = RFind(s_, "http", m);
        } else if (std::string_view(") ?>=&\r\n|:").find(c) != std::string_view::npos && c != '\0' &&
                   !At(s_, m + 4, ".swf")) {
            const std::size_t d = Nearest({RFindChar(s_, ' ', m), RFindChar(s_, '=', m), RFindChar(s_, '\'', m),
                                           RFindChar(s_, '"', m)});
            if (d != npos) start = d + 1;
        }
        // Covers both a start that was not found and one that lies behind the ending.
        if (start == npos || start > m) continue;
        const std::size_t len = m + 4 - start;
        const std::string t(s_.substr(start, len));
        if (HasJS(t) || Begins(t, ",") || Begins(t, ";") || !sc_.Fetchable(t)) continue;
        if (gsDupes.Has(t)) {
            sc_.Put(start, len, sc_.Known(t));
            continue;
        }
        const FetchResult r = sc_.FetchPut(start, len, t, true);
    }
}

}  // namespace

// Returns the script with its references rewritten. `notScript` is set to true for a web page but
// never to false, so the caller must initialise it.
std::string ParseJS(const std::string& text, const std::string& url, const std::string& docNum,
                    const std::string& /*tag*/, const std::string& /*name*/, bool& notScript) {
    // An empty return means cancelled here, not that the script was empty.
    if (gbCancelImport) return {};
    // The repeated call gets a flag of its own, so it cannot set the caller's `notScript`.
    PrefetchFor(docNum, [&] {
        bool dry = false;
        ParseJS(text, url, docNum, "<img", "", dry);
    });
    ParseCapture& cap = Capture();
    // Scripts that name scripts that name scripts: beyond the limit a script
    // is kept as fetched.
    if (cap.jsDepth >= kMaxNesting) return text;
    // Only the first 200 characters are searched for signs of a page, since a real script may well
    // write such markup further down.
    const std::string_view head = std::string_view(text).substr(0, 200);
    std::string script = text;
    script = JoinProtocol(std::move(script));
    // A server may answer with a web page instead of the script; it is handed back marked, for the
    // caller to deal with.
    if (Begins(script, "<html") || Has(head, "<!DOCTYPE html") || Has(head, "\r\n<html") || Has(head, " <html") ||
        Has(head, "text/html")) {
        notScript = true;
        return script;
    }
    // Such a script is returned without fetching anything it names. IsTrackerScript looks for
    // ".cookie" as well.
    if (Has(script, ".cookie") || Has(script, roles::kBehaviouralTracker)) return script;
    Seam().RepaintWindows();

    // Raised after the early returns, so they have nothing to undo; the destructor lowers it on
    // the paths below.
    ++cap.jsDepth;
    struct Depth {
        ~Depth() { --Capture().jsDepth; }
    } depth;
    // The ad login host is deleted before the scan, so no reference is built from it and it is
    // missing from the result as well.
    Rewrite rw(ReplaceAll(script, roles::kAdLoginHost, ""), kScriptDecodings);
    ScriptScan scan(rw, docNum, url);
    std::string result;
    // The passes run in this order and the first False stops the rest. Its `result` is returned as
    // it is, without the Flash pass or the inerting.
    if (!scan.SrcPass(result) || !scan.EndingPass(result) || !scan.SheetPass(result)) return result;
    scan.FlashPass();
    result = scan.Result();
    // The default kind is code, so names are changed in the whole script, strings and comments
    // included.
    ApplyXList(result);
    return result;
}

}  // namespace capture
