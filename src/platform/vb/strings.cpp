/*
 * Works on UTF-8 text by turning 1-based character positions into byte offsets, doing the search
 * or cut on bytes, and turning a found offset back into a character position. Searches that are
 * binary or have an ASCII needle go to the byte routines; the rest compare characters folded by
 * FoldCase, through FindText, or on fully decoded text in InStrRev and StrComp. Like is separate:
 * it decodes both sides, turns the pattern into tokens and walks the text against them. The
 * functions share no state, and arguments out of range end in Raise before any text is cut.
 */
#include "platform/vb/strings.h"

#include <QChar>

#include <algorithm>

#include "platform/vb/encoding.h"
#include "platform/vb/error.h"

namespace vb {

namespace {

// Has to run before start - 1 is cast to an unsigned type: a start of 0 would otherwise become a
// huge offset.
void CheckStart(long start) {
    if (start < 1) Raise(err::InvalidProcedureCall);
}

// Gives one element per character, so an index into the result is a character position, which
// InStrRev relies on. The byte count is a sufficient reserve, since a character takes at least one
// byte.
std::u32string Decode(std::string_view s, bool fold) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n;
        char32_t cp = CodePointAt(s, i, &n);
        out.push_back(fold ? FoldCase(cp) : cp);
        i += n;
    }
    return out;
}

// Whether the folded needle matches hay at byte offset i; *bytes gets the
// length of the match in hay (a folded pair need not have the same length).
bool MatchFoldedAt(std::string_view hay, std::size_t i, const std::u32string& needle, std::size_t* bytes) {
    std::size_t j = i;
    for (char32_t want : needle) {
        // The text ended before the needle did, so a partial match at the end does not count.
        if (j >= hay.size()) return false;
        std::size_t n;
        if (FoldCase(CodePointAt(hay, j, &n)) != want) return false;
        j += n;
    }
    *bytes = j - i;
    return true;
}

// The first match at or after byte offset from, at a character boundary;
// npos when there is none. *matchBytes gets the match's length in hay.
std::size_t FindText(std::string_view hay, std::string_view needle, std::size_t from, CompareMethod cmp,
                     std::size_t* matchBytes) {
    *matchBytes = needle.size();
    // Binary, or an ASCII needle (no other character folds to ASCII): bytes.
    if (cmp == vbBinaryCompare || IsAscii(needle)) return bytes::Find(hay, needle, from, cmp);
    // The needle is folded once here, while the text is folded character by character only where a
    // match is tried.
    const std::u32string folded = Decode(needle, true);
    // ASCII letters fold only to ASCII, so the needle's ASCII beginning can
    // be found at byte speed; each such place is then checked in full.
    std::size_t asciiLead = 0;
    while (asciiLead < needle.size() && static_cast<unsigned char>(needle[asciiLead]) < 0x80) ++asciiLead;
    // For the needle "CAFé" the lead is "CAF": the byte search proposes places, and MatchFoldedAt
    // then compares all four characters there.
    if (asciiLead > 0) {
        const std::string_view lead = needle.substr(0, asciiLead);
        // The search resumes one byte after a failed place, not after the whole lead, because
        // candidates may overlap: "aaé" in "aaaé" fails at 0 and matches at 1.
        for (std::size_t i = bytes::Find(hay, lead, from, vbTextCompare); i != bytes::npos;
             i = bytes::Find(hay, lead, i + 1, vbTextCompare))
            if (MatchFoldedAt(hay, i, folded, matchBytes)) return i;
        return bytes::npos;
    }
    // Without an ASCII lead each character start is tried in turn; stepping by CharLenAt keeps a
    // match from beginning inside a multi-byte character.
    for (std::size_t i = from; i < hay.size(); i += CharLenAt(hay, i))
        if (MatchFoldedAt(hay, i, folded, matchBytes)) return i;
    return bytes::npos;
}

// The offset must lie on a character boundary; offset 0 gives position 1.
long CharPos(std::string_view s, std::size_t byteOffset) {
    return static_cast<long>(CharCount(s.substr(0, byteOffset))) + 1;
}

// The result points into the storage of s, so it must not outlive that text; callers copy it
// before returning.
std::string_view MidView(std::string_view s, long start) {
    CheckStart(start);
    return s.substr(ByteOffsetOfChar(s, static_cast<std::size_t>(start - 1)));
}

}  // namespace

// ASCII capitals are shifted by 32 ('A' 65 becomes 'a' 97), and other characters use Qt's
// one-to-one folding. One character always gives one character, so folding never shifts character
// positions.
char32_t FoldCase(char32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    char32_t f = QChar::toCaseFolded(cp);
    // Signs such as KELVIN SIGN fold to ASCII letters; keeping them apart
    // lets an ASCII search run over raw bytes.
    return f < 0x80 ? cp : f;
}

long Len(std::string_view s) { return static_cast<long>(CharCount(s)); }

long InStr(long start, std::string_view s1, std::string_view s2, CompareMethod cmp) {
    CheckStart(start);
    // The order of these tests decides the edge cases: an empty s1 gives 0 even for an empty s2, a
    // start past the end gives 0, and only then does an empty s2 give start itself.
    if (s1.empty()) return 0;
    std::size_t from = ByteOffsetOfChar(s1, static_cast<std::size_t>(start - 1));
    if (from >= s1.size()) return 0;
    if (s2.empty()) return start;
    std::size_t n;
    std::size_t p = FindText(s1, s2, from, cmp, &n);
    if (p == bytes::npos) return 0;
    // Only the characters between from and the match are counted. For "b" in "éaéb" with start 2,
    // from is 2 and p is 5; the three bytes between hold two characters, so the result is 4.
    return start + static_cast<long>(CharCount(s1.substr(from, p - from)));
}

long InStr(std::string_view s1, std::string_view s2, CompareMethod cmp) { return InStr(1, s1, s2, cmp); }

long InStrRev(std::string_view s1, std::string_view s2, long start, CompareMethod cmp) {
    if (start == 0 || start < -1) Raise(err::InvalidProcedureCall);
    if (s1.empty()) return 0;
    const long len = Len(s1);
    if (start == -1) start = len;
    if (start > len) return 0;
    if (s2.empty()) return start;
    // This is the offset just after character number start, the limit a match may not cross.
    std::size_t end = ByteOffsetOfChar(s1, static_cast<std::size_t>(start));
    if (cmp == vbBinaryCompare || IsAscii(s2)) {
        std::size_t p = bytes::RFind(s1, s2, end, cmp);
        return p == bytes::npos ? 0 : CharPos(s1, p);
    }
    // Cutting at end before decoding enforces that limit. For "É" in "xéyé" with start 3 and text
    // compare, hay is "xéy", rfind gives index 1 and the result is 2.
    std::u32string hay = Decode(s1.substr(0, end), true);
    std::size_t p = hay.rfind(Decode(s2, true));
    return p == std::u32string::npos ? 0 : static_cast<long>(p) + 1;
}

std::string Mid(std::string_view s, long start) { return std::string(MidView(s, start)); }

std::string Mid(std::string_view s, long start, long length) {
    if (length < 0) Raise(err::InvalidProcedureCall);
    std::string_view rest = MidView(s, start);
    // The length is counted from the beginning of rest, not of s: Mid("éabc", 2, 2) has "abc" as
    // rest and returns "ab".
    return std::string(rest.substr(0, ByteOffsetOfChar(rest, static_cast<std::size_t>(length))));
}

std::string Left(std::string_view s, long length) {
    if (length < 0) Raise(err::InvalidProcedureCall);
    return std::string(s.substr(0, ByteOffsetOfChar(s, static_cast<std::size_t>(length))));
}

std::string Right(std::string_view s, long length) {
    if (length < 0) Raise(err::InvalidProcedureCall);
    long len = Len(s);
    // Returning here keeps len - length positive for the cast below. Right("héllo", 2) skips 5 - 2
    // = 3 characters, which are 4 bytes, and leaves "lo".
    if (length >= len) return std::string(s);
    return std::string(s.substr(ByteOffsetOfChar(s, static_cast<std::size_t>(len - length))));
}

std::string LTrim(std::string_view s) {
    // Searching bytes is enough, because the space byte never occurs inside a multi-byte UTF-8
    // character.
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    // A non-blank is known to exist, so the backward search cannot fail. For "  ab " the first is
    // at 2 and the last at 3, giving a length of 2.
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

namespace {

// Case mapping one character at a time, so the text keeps its length
// ("ß" stays "ß" in upper case, as the runtime leaves it).
template <class Map>
std::string MapChars(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n;
        char32_t cp = CodePointAt(s, i, &n);
        // A well-formed character beyond ASCII takes at least two bytes, so a single high byte is
        // malformed input. Copying it raw preserves it, where AppendUtf8 would encode it as a
        // character.
        if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) out.push_back(s[i]);  // a stray byte stays
        else AppendUtf8(out, map(cp));
        i += n;
    }
    return out;
}

}  // namespace

std::string LCase(std::string_view s) {
    if (IsAscii(s)) return bytes::LCase(s);
    return MapChars(s, [](char32_t c) { return QChar::toLower(c); });
}

std::string UCase(std::string_view s) {
    if (IsAscii(s)) return bytes::UCase(s);
    return MapChars(s, [](char32_t c) { return QChar::toUpper(c); });
}

std::string Replace(std::string_view expr, std::string_view find, std::string_view with, long start, long count,
                    CompareMethod cmp) {
    CheckStart(start);
    if (count < -1) Raise(err::InvalidProcedureCall);
    std::string_view rest = MidView(expr, start);
    if (find.empty() || count == 0) return std::string(rest);
    // The start passed on is 1 because rest has already been cut at the caller's start.
    if (cmp == vbBinaryCompare || IsAscii(find)) return bytes::Replace(rest, find, with, 1, count, cmp);
    std::string out;
    out.reserve(rest.size());
    std::size_t pos = 0, n = 0;
    long done = 0;
    while (count == -1 || done < count) {
        std::size_t p = FindText(rest, find, pos, cmp, &n);
        if (p == bytes::npos) break;
        out.append(rest.substr(pos, p - pos));
        out.append(with);
        // The step is the length matched in rest, not find.size(): "Ⱥ" has two bytes but folds to
        // "ⱥ" with three. Moving past the match also means the inserted text is never searched.
        pos = p + n;
        ++done;
    }
    out.append(rest.substr(pos));
    return out;
}

std::vector<std::string> Split(std::string_view expr, std::string_view delimiter, long limit, CompareMethod cmp) {
    if (limit < -1) Raise(err::InvalidProcedureCall);
    std::vector<std::string> items;
    if (expr.empty() || limit == 0) return items;
    if (delimiter.empty()) {
        items.emplace_back(expr);
        return items;
    }
    std::size_t pos = 0, n = 0;
    // One item is held back for the rest: "a,b,c" with limit 2 stores "a", stops, and leaves "b,c"
    // as the last item.
    while (limit == -1 || static_cast<long>(items.size()) < limit - 1) {
        std::size_t p = FindText(expr, delimiter, pos, cmp, &n);
        if (p == bytes::npos) break;
        items.emplace_back(expr.substr(pos, p - pos));
        pos = p + n;
    }
    // Runs even when nothing is left, so "a," gives "a" and an empty item.
    items.emplace_back(expr.substr(pos));
    return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.append(delimiter);
        out.append(items[i]);
    }
    return out;
}

int StrComp(std::string_view a, std::string_view b, CompareMethod cmp) {
    // Both texts must be ASCII for the byte path, since here either one can decide the order.
    if (cmp == vbBinaryCompare || (IsAscii(a) && IsAscii(b))) return bytes::StrComp(a, b, cmp);
    // Order follows the folded code points, not a language's alphabet: "É" equals "é", and "é"
    // (0xE9) comes after "z" (0x7A).
    std::u32string x = Decode(a, true), y = Decode(b, true);
    int r = x.compare(y);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string Space(long n) {
    if (n < 0) Raise(err::InvalidProcedureCall);
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string String(long n, std::string_view ch) {
    if (n < 0 || ch.empty()) Raise(err::InvalidProcedureCall);
    std::string_view one = ch.substr(0, CharLenAt(ch, 0));
    std::string out;
    out.reserve(one.size() * static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) out.append(one);
    return out;
}

// Only the low eight bits count, so 321 gives "A" (65) and the range test in Chr cannot fail from
// here.
std::string String(long n, int charCode) { return String(n, Chr(charCode & 0xFF)); }

std::string Chr(int code) {
    if (code < 0 || code > 255) Raise(err::InvalidProcedureCall);
    std::string out;
    // The result is UTF-8, so a code above 127 yields more than one byte: 233 gives "é" in two.
    AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(code)));
    return out;
}

std::string ChrW(long code) {
    // -1 becomes 65535, while anything below -65536 stays negative and is rejected next. Surrogate
    // codes are refused too, as they have no valid UTF-8 form.
    if (code < 0) code += 65536;  // the runtime's negative Integer form of a code
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) Raise(err::InvalidProcedureCall);
    std::string out;
    AppendUtf8(out, static_cast<char32_t>(code));
    return out;
}

int Asc(std::string_view s) {
    if (s.empty()) Raise(err::InvalidProcedureCall);
    std::size_t n;
    char32_t cp = CodePointAt(s, 0, &n);
    // A malformed lone byte is reported by its own value instead of going through the code page.
    if (n == 1 && static_cast<unsigned char>(s[0]) >= 0x80) return static_cast<unsigned char>(s[0]);
    return UnicodeToCp1252(cp);
}

long AscW(std::string_view s) {
    if (s.empty()) Raise(err::InvalidProcedureCall);
    return static_cast<long>(CodePointAt(s, 0));
}

std::string StrReverse(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t end = s.size();
    std::vector<std::size_t> starts;
    // UTF-8 is walked forwards to record where characters begin, then copied from the last one
    // back. For "aé" the starts are 0 and 1, so bytes 1 to 2 go first and byte 0 after them.
    for (std::size_t i = 0; i < s.size(); i += CharLenAt(s, i)) starts.push_back(i);
    for (std::size_t k = starts.size(); k-- > 0;) {
        out.append(s.substr(starts[k], end - starts[k]));
        end = starts[k];
    }
    return out;
}

// ---- Like -------------------------------------------------------------------

namespace {

// One pattern element. ch matters only for Literal; negate and ranges only for Set, whose pairs
// include both ends.
struct LikeToken {
    enum Kind { Literal, Any, AnyRun, Digit, Set } kind;
    char32_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    LikeToken(Kind k, char32_t c = 0) : kind(k), ch(c) {}
};

// Parses the whole pattern before any matching, so a malformed one raises whatever the text is.
// Neighbouring stars collapse into one token, and a "]" outside brackets is a literal.
std::vector<LikeToken> ParseLike(const std::u32string& p) {
    std::vector<LikeToken> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == '*') {
            if (out.empty() || out.back().kind != LikeToken::AnyRun) out.emplace_back(LikeToken::AnyRun);
        } else if (c == '?') {
            out.emplace_back(LikeToken::Any);
        } else if (c == '#') {
            out.emplace_back(LikeToken::Digit);
        } else if (c == '[') {
            // The first "]" closes the set, and the wildcards lose their meaning inside it: "[*]"
            // matches a star.
            std::size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) Raise(err::InvalidPatternString);
            std::u32string body = p.substr(i + 1, close - i - 1);
            i = close;
            if (body.empty()) continue;  // "[]" matches the empty text
            LikeToken t(LikeToken::Set);
            std::size_t k = 0;
            if (body[0] == '!' && body.size() > 1) {
                t.negate = true;
                k = 1;
            } else if (body == U"!") {
                // "[!]" is a literal "!".
                out.emplace_back(LikeToken::Literal, U'!');
                continue;
            }
            for (; k < body.size(); ++k) {
                // A hyphen makes a range only with a character on both sides; in "[a-]" it stands
                // for itself. For "a-z" k moves on by 2 here and by 1 in the loop, past all three
                // characters.
                if (k + 2 < body.size() && body[k + 1] == '-') {
                    char32_t lo = body[k], hi = body[k + 2];
                    if (lo > hi) Raise(err::InvalidPatternString);
                    t.ranges.emplace_back(lo, hi);
                    k += 2;
                } else {
                    t.ranges.emplace_back(body[k], body[k]);
                }
            }
            out.push_back(std::move(t));
        } else {
            out.emplace_back(LikeToken::Literal, c);
        }
    }
    return out;
}

bool InSet(const LikeToken& t, char32_t c, bool text) {
    bool hit = false;
    for (auto [lo, hi] : t.ranges) {
        if (c >= lo && c <= hi) { hit = true; break; }
        // In a text compare a range holds both cases of its letters.
        if (text) {
            char32_t u = QChar::toUpper(c), l = QChar::toLower(c);
            if ((u >= lo && u <= hi) || (l >= lo && l <= hi)) { hit = true; break; }
        }
    }
    // Negation flips the result: for [!a-c], "b" hits and gives false, "d" misses and gives true.
    return hit != t.negate;
}

bool MatchOne(const LikeToken& t, char32_t c, bool text) {
    switch (t.kind) {
        case LikeToken::Any: return true;
        case LikeToken::Digit: return c >= '0' && c <= '9';
        case LikeToken::Literal: return text ? FoldCase(c) == FoldCase(t.ch) : c == t.ch;
        case LikeToken::Set: return InSet(t, c, text);
        // Like handles runs itself before calling this, because a run may take no character at
        // all.
        case LikeToken::AnyRun: return false;
    }
    return false;
}

}  // namespace

bool Like(std::string_view text, std::string_view pattern, CompareMethod cmp) {
    const bool fold = cmp == vbTextCompare;
    // Neither side is folded here; MatchOne applies case per token, since the ends of a set's
    // ranges must stay as written.
    const std::u32string s = Decode(text, false);
    const std::vector<LikeToken> toks = ParseLike(Decode(pattern, false));
    // Greedy match with one back-track point: every token but "*" takes one
    // character, so the last "*" seen is the only choice worth revisiting.
    std::size_t si = 0, ti = 0, starTok = bytes::npos, starS = 0;
    while (si < s.size()) {
        if (ti < toks.size() && toks[ti].kind == LikeToken::AnyRun) {
            starTok = ti++;
            starS = si;
        } else if (ti < toks.size() && MatchOne(toks[ti], s[si], fold)) {
            ++ti;
            ++si;
        } else if (starTok != bytes::npos) {
            // Lets the last star take one more character and retries the tokens after it. For
            // "abcb" against "*b", the "b" at index 1 matches but text remains, so the star grows
            // until the "b" at index 3 ends the text.
            ti = starTok + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (ti < toks.size() && toks[ti].kind == LikeToken::AnyRun) ++ti;
    // The text is used up; tokens still left other than stars need characters that are not there,
    // so "a" fails against "a?".
    return ti == toks.size();
}

}  // namespace vb
