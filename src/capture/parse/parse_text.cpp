/*
 * Answers questions about raw page, script and sheet text by scanning bytes, with no parse tree.
 * CommentIndex lists the comment marks and line ends in one pass and searches those lists for each
 * offset; IsComment wraps it for a single test. GetJsVar finds a script variable through FindName,
 * cuts out its value with ValueEnd and ReadValue, and repeats the pair once when the value looks
 * like another variable's name. The functions keep no state between calls.
 */
#include "capture/parse/parse_text.h"

#include "platform/vb/bytes.h"
#include "platform/vb/encoding.h"

#include <algorithm>
#include <charconv>

#include "capture/parse/parse_scan.h"
#include "app/ref_kinds.h"

namespace capture {

using namespace scan;

// ---- comments ----------------------------------------------------------

CommentIndex::CommentIndex(std::string_view text) : text_(text) {
    // The index keeps a view, not a copy, so the text must outlive it. Offsets are appended in
    // rising order, which the binary searches in Inside depend on.
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '/') {
            const char d = At(text, i + 1);
            if (d == '*') open_.push_back(static_cast<std::uint32_t>(i));
            else if (d == '/') line_.push_back(static_cast<std::uint32_t>(i));
        } else if (c == '*') {
            if (At(text, i + 1) == '/') close_.push_back(static_cast<std::uint32_t>(i));
        } else if (c == '\r') {
            cr_.push_back(static_cast<std::uint32_t>(i));
        } else if (c == '\n') {
            lf_.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

namespace {

// The last entry at or before `limit`, or npos.
std::size_t LastAtOrBefore(const std::vector<std::uint32_t>& v, std::size_t limit) {
    // upper_bound stops at the first entry beyond `limit`, so the one before it is the answer: in
    // 3, 9, 20 with limit 9 it stops at 20 and 9 is returned.
    auto it = std::upper_bound(v.begin(), v.end(), limit);
    return it == v.begin() ? npos : *(it - 1);
}
// The first entry at or after `from`, or npos.
std::size_t FirstAtOrAfter(const std::vector<std::uint32_t>& v, std::size_t from) {
    auto it = std::lower_bound(v.begin(), v.end(), from);
    return it == v.end() ? npos : *it;
}

}  // namespace

bool CommentIndex::Inside(std::size_t p) const {
    // Two-byte marks count when they end at or before p (they start at or
    // before p - 1).
    const std::size_t o = p == 0 ? npos : LastAtOrBefore(open_, p - 1);
    if (o != npos) {
        const std::size_t c1 = FirstAtOrAfter(close_, p);
        const std::size_t c2 = p == 0 ? npos : LastAtOrBefore(close_, p - 1);
        if (c1 != npos && (c2 == npos || c2 <= o)) return true;
    }
    const std::size_t s = p == 0 ? npos : LastAtOrBefore(line_, p - 1);
    if (s == npos) return false;
    if (s > 0 && text_[s - 1] == ':') return false;
    // A line end at p itself counts, so the CR that ends a "//" comment's line is already outside
    // it.
    const std::size_t cr = LastAtOrBefore(cr_, p);
    const std::size_t lf = LastAtOrBefore(lf_, p);
    // LF is consulted only when no CR stands at or before p. In CRLF text both give the same
    // answer, as no "//" fits between the two bytes.
    if (cr != npos) return s > cr;
    if (lf != npos) return s > lf;
    // On the text's first line a "//" counts only at the very start or with a blank after it: "a
    // // b" has a comment, "a//b" has none.
    return s == 0 || At(text_, s + 2) == ' ';
}

// Turns the 1-based position into an offset; 0, negatives and positions past the end are in no
// comment. The whole text is indexed on each call, so a loop over one text should hold a
// CommentIndex instead.
bool IsComment(std::string_view text, std::int32_t p) {
    if (p <= 0 || static_cast<std::size_t>(p) > text.size()) return false;
    return CommentIndex(text).Inside(static_cast<std::size_t>(p - 1));
}

bool HasVisibleChar(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n') return true;
    return false;
}

// ---- pickers and ports -------------------------------------------------

namespace {

// The elements of a position list; an element that is no number counts 0.
std::vector<std::int32_t> Elements(std::string_view list) {
    // Yields at least one element, even for an empty list, which lets GetHighVal index the result
    // unchecked. Doubled blanks give an extra 0 element and so shift the places after them.
    // from_chars leaves v at 0 when there is no number or it overflows.
    std::vector<std::int32_t> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t sp = list.find(' ', from);
        std::string_view e = list.substr(from, sp == std::string_view::npos ? std::string_view::npos : sp - from);
        std::int32_t v = 0;
        std::from_chars(e.data(), e.data() + e.size(), v);
        out.push_back(v);
        if (sp == std::string_view::npos) break;
        from = sp + 1;
    }
    return out;
}

}  // namespace

// The strict comparison keeps the first of equal values: "57 0 112 31" gives 112 with position 3,
// and "0 0" gives 0 with position 1. `position` is set even when the result is 0.
std::int32_t GetHighVal(std::string_view list, std::int32_t& position) {
    const auto v = Elements(list);
    std::size_t best = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] > v[best]) best = i;
    position = static_cast<std::int32_t>(best + 1);
    return v[best] == -1 ? 0 : v[best];
}

std::int32_t GetLowVal(std::string_view list) {
    std::int32_t low = 0;
    // Tells a real minimum from the starting 0, which would otherwise beat every offset: "57 0 112
    // 31" skips the "0" and gives 31. A -1 takes part like any other value.
    bool any = false;
    std::size_t from = 0;
    while (true) {
        const std::size_t sp = list.find(' ', from);
        std::string_view e = list.substr(from, sp == std::string_view::npos ? std::string_view::npos : sp - from);
        if (e != "0") {
            std::int32_t v = 0;
            std::from_chars(e.data(), e.data() + e.size(), v);
            if (!any || v < low) low = v;
            any = true;
        }
        if (sp == std::string_view::npos) break;
        from = sp + 1;
    }
    return any ? low : 0;
}

bool UrlHasPort(std::string_view reference) {
    for (std::size_t i = 0; i < reference.size(); ++i) {
        std::size_t after = npos;
        if (reference[i] == ':') after = i + 1;
        else if (reference[i] == '%' && At(reference, i + 1) == '3' && Lower(At(reference, i + 2)) == 'a')
            after = i + 3;
        if (after != npos) {
            const char c = At(reference, after);
            if (c >= '0' && c <= '9') return true;
        }
    }
    return false;
}

// ---- script variables ----------------------------------------------------

namespace {

// The first occurrence of `head` + `name` + `tail` in which the name stands
// whole: no identifier byte (or ".") before a name without a head, and no
// identifier byte after a name without a tail.
std::size_t FindName(std::string_view text, std::string_view head, std::string_view name, std::string_view tail) {
    // A rejected hit only moves the search on by one byte. For the name img with tail " =", "myimg
    // = 1; img = 2" first matches inside myimg, where the "y" before it rules it out, and then
    // takes the second one. A side that has a head or tail needs no check there, since the pattern
    // itself bounds the name.
    std::string pat(head);
    pat += name;
    pat += tail;
    for (std::size_t p = Find(text, pat); p != npos; p = Find(text, pat, p + 1)) {
        if (head.empty() && p > 0 && (IdentChar(text[p - 1]) || text[p - 1] == '.')) continue;
        if (tail.empty() && IdentChar(At(text, p + pat.size()))) continue;
        return p;
    }
    return npos;
}

// Just before the nearest ";", CR or LF after `eq` (the end of the text when
// none follows).
std::size_t ValueEnd(std::string_view text, std::size_t eq) {
    const std::size_t end = First({FindChar(text, ';', eq + 1), FindChar(text, '\r', eq + 1),
                                   FindChar(text, '\n', eq + 1)});
    return end == npos ? text.size() : end;  // exclusive
}

// Reads a value starting at s and ending before `end`; false when it cannot
// be taken out (no start, an unclosed quote). `quoted` tells whether it
// stood in quotes.
bool ReadValue(std::string_view text, std::size_t s, std::size_t end, std::string& value, bool& quoted) {
    quoted = false;
    for (int i = 0; i < 3; ++i)
        if (At(text, s) == ' ') ++s;
    const char c = At(text, s);
    if (c == '\'' || c == '"') {
        // A quoted value runs to its closing quote whatever `end` says, so a ";" inside the quotes
        // does not cut it short.
        const std::size_t close = FindChar(text, c, s + 1);
        if (close == npos) return false;
        value.assign(text.substr(s + 1, close - s - 1));
        quoted = true;
        return true;
    }
    if (!NameChar(c)) {
        // Passes over at most five bytes that cannot belong to a name, then gives up.
        std::size_t k = 1;
        while (k <= 5 && !NameChar(At(text, s + k))) ++k;
        if (k > 5) return false;
        s += k;
    }
    // The skipping above may have run past `end`, and then end - s would wrap round to a huge
    // length.
    if (s > end || s >= text.size()) return false;
    value.assign(text.substr(s, end - s));
    return true;
}

}  // namespace

std::string GetJsVar(std::string_view text, const std::string& reference, bool& found) {
    if (Has(reference, "about:blank") || Same(reference, "null;")) return reference;
    // Set true only just before the final return, so each early exit below reports failure. Those
    // exits return the reference unchanged, or an empty string when an assignment was found but
    // ReadValue could not take its value out.
    found = false;
    std::string name = StripQuotes(StripQuotes(RemoveChars(reference, ";\r\n")));
    // Two "+" mark a name cut from the middle of a concatenation, such as "+imgPath+". It must
    // begin with one, and no quote may be left once they are removed, since the piece then holds
    // more than a bare name.
    if (CountChar(name, '+') == 2) {
        std::string_view t = Trim(name);
        if (t.empty() || t.front() != '+') return reference;
        if (name.back() == '+') {
            name = std::string(Trim(RemoveChars(name, "+")));
            if (name.find_first_of("\"'") != std::string::npos) return reference;
        }
    }
    if (name.empty()) return reference;

    std::string value;
    bool quoted = false;
    const std::size_t d = FindName(text, "var ", name, "");
    if (d == npos) return reference;
    const std::size_t e = FindChar(text, '=', d);
    // The declaration's own value is used only if an "=" follows it and a ";", a CR and an LF all
    // come somewhere after that. Otherwise a separate assignment is looked for, in the spelling
    // "name =" alone.
    const bool allAfter = e != npos && FindChar(text, ';', e + 1) != npos && FindChar(text, '\r', e + 1) != npos &&
                          FindChar(text, '\n', e + 1) != npos;
    if (allAfter) {
        if (!ReadValue(text, e + 1, ValueEnd(text, e), value, quoted)) return {};
    } else {
        if (FindName(text, "", name, "=") != npos) return reference;
        const std::size_t a = FindName(text, "", name, " =");
        if (a == npos) return reference;
        const std::size_t ea = FindChar(text, '=', a);
        if (!ReadValue(text, ea + 1, ValueEnd(text, ea), value, quoted)) return {};
    }

    // A value that is itself a variable's name: one level further.
    if (!value.empty() && (value.back() == ';' || value.find('.') == std::string::npos)) {
        // A value without a dot, or ending in ";", is taken for a variable's name: after "var p =
        // base;" the value base leads to "base =", then to the two other spacings. When no such
        // assignment exists the reference goes back unchanged, so a dotless value such as pics/ is
        // not returned itself. The second value is not followed further.
        const std::string v(Trim(value));
        std::size_t a = v.empty() ? npos : FindName(text, "", v, " =");
        if (a == npos && !v.empty()) a = FindName(text, "", v, "=");
        if (a == npos && !v.empty()) a = FindName(text, "", v, "  =");
        if (a == npos) return reference;
        const std::size_t ea = FindChar(text, '=', a);
        const std::size_t end = ValueEnd(text, ea);
        if (ea + 1 >= end) return reference;
        if (!ReadValue(text, ea + 1, end, value, quoted)) return {};
    }

    std::string result = StripQuotes(std::string(Trim(value)));
    if (HasJS(result)) {
        // More than one "+", or script without any, cannot be reduced to one address. With exactly
        // one, the text is cut to its head only when the whole passes one of the file name tests.
        if (CountChar(result, '+') != 1) return reference;
        if (IsHtmlFileName(result) || IsWebResourceFile(result)) {
            // The head of a concatenation is an address only when it is a
            // quoted literal ('pics/a.gif' + q), never a variable's name.
            std::string_view head = Trim(std::string_view(value).substr(0, value.find('+')));
            if (head.empty() || (head.front() != '\'' && head.front() != '"')) return reference;
            std::string part = StripQuotes(std::string(head));
            if (HasJS(part)) return reference;
            result = part;
        }
    }
    if (result.empty()) return reference;
    found = true;
    return result;
}

// The text of an attribute value with its character references made
// characters again (the named ones markup uses for itself, and numbers).
std::string DecodeAttribute(std::string_view v) {
    // One pass, and what is decoded is not read again: "&amp;lt;" becomes "&lt;", not "<".
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            out += v[i];
            continue;
        }
        const std::size_t semi = v.find(';', i);
        // Without a ";" within ten bytes the "&" is an ordinary character, as between the
        // parameters of an address.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += v[i];
            continue;
        }
        const std::string name = vb::bytes::LCase(v.substr(i + 1, semi - i - 1));
        std::string with;
        if (name == "quot") with = "\"";
        else if (name == "amp") with = "&";
        else if (name == "lt") with = "<";
        else if (name == "gt") with = ">";
        else if (name == "apos") with = "'";
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            char32_t cp = 0;
            // At least one digit must follow "#" or "#x". "&#x41;" runs through 4 to 65 and gives
            // "A".
            bool ok = name.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; ok && k < name.size(); ++k) {
                const char c = name[k];
                const int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                // Checked before the multiplication, so cp cannot overflow its 32 bits however
                // many digits follow.
                ok = d >= 0 && cp < 0x110000;
                cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d < 0 ? 0 : d);
            }
            if (ok && cp > 0 && cp < 0x110000) vb::AppendUtf8(with, cp);
        }
        // An unknown name, a bad number, zero or a value beyond Unicode decodes to nothing. Only
        // the "&" is copied here and the loop copies the rest, so "&nbsp;" comes through as
        // written.
        if (with.empty()) {
            out += v[i];
            continue;
        }
        out += with;
        // Lands on the ";", and the loop's own step moves past it.
        i = semi;
    }
    return out;
}

}  // namespace capture
