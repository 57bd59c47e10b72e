/*
 * Judges text cut out of pages and scripts by plain searches, with no parsing, and cleans or
 * rewrites such text. IsWebResourceFile and IsImageFile first reduce an address to its last part
 * with TrimSubdir and then look for known endings; HasJS works on the whole reference and runs a
 * chain of tests in which the first that applies decides. The word tables have to be lower case
 * and the ending tables have to begin with dots, because the search helpers rely on it; both are
 * checked when compiling. Nothing is kept between calls.
 */
#include "app/ref_kinds.h"

#include <algorithm>
#include <cctype>

#include "app/nocase.h"
#include "platform/inet/url.h"

using nocase::Begins;
using nocase::Count;
using nocase::Ends;
using nocase::Has;

namespace {

// Whether any of `endings` (all beginning with ".") stands in the text, case
// ignored: an ending can only start at a dot of the text, so each dot is
// tried against every ending (a name holds few dots), in place of one search
// of the whole text per ending.
template <std::size_t N>
bool HasAnyEnding(std::string_view text, const char* const (&endings)[N]) {
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
        const std::string_view rest = text.substr(dot);
        for (const char* e : endings)
            if (Begins(rest, e)) return true;
    }
    return false;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// HasAnyEnding compares these with the text from a dot onwards, so an entry also covers longer
// endings that start with it: ".htm" finds ".html" and ".tif" finds ".tiff".
constexpr const char* kResourceEndings[] = {
    ".gif",  ".jpg",  ".js",  ".css", ".jpe",  ".swf",   ".flv",   ".htm",   ".png",   ".bmp",      ".xml", ".wmf",
    ".wmv",  ".pcx",  ".ico", ".pdf", ".mpg",  ".avi",   ".asf",   ".mid",   ".mpe",   ".jp2",      ".sid", ".wav",
    ".mov",  ".chart", ".wma", ".art", ".tif", ".gifquote", ".jar", ".mp4",  ".qt",    ".asx",      ".mp2", ".mpa",
    ".mp2v", ".mpv2", ".mpeg2", ".mpeg3", ".mpeg4", ".mp3", ".m3u", ".m4u", ".mpv", ".class",
    // What pages of today also need to show offline: web fonts and the newer
    // picture formats.
    ".woff", ".ttf", ".otf", ".eot", ".svg", ".webp", ".avif"};

constexpr const char* kPageEndings[] = {".htm", ".asp", ".jsp",  ".xml", ".cfm", ".jhtm", ".xhtm",
                                        ".cgi", ".shtm", ".mht", ".wml", ".phtm", ".pl"};

constexpr const char* kScriptWords[] = {
    "function ", "split(", "var ", "+/", "+ ", ".write", ".src", "document.", "indexof", "if(",
    "==",        "escape(", "obj.", "&&", "}",  "<",      "{",    "]",         "[",       "javascript:",
    ".init",     ".sid+",   ";var", "g.sid", "this.", "()", "typeof", "toquerystring"};

constexpr const char* kQueryWords[] = {"function ", "var ", "+ ", " +", "+/", "+'", "'+", ".write", ".src",
                                       "document.", "indexof", "if(", "escape(", "obj.", "}", "{", "[", "]",
                                       "\"+", "+\""};

constexpr const char* kWriteWords[] = {".write", "document.", ".src", "escape(", "indexof"};

// A text folded to lower case once (ASCII letters, as the case-blind tests
// fold), for many searches of lower-case parts with plain finds.
class Folded {
public:
    explicit Folded(std::string_view text) : low_(text) {
        for (char& c : low_)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    template <std::size_t N>
    bool HasAny(const char* const (&parts)[N]) const {
        for (const char* p : parts)
            if (low_.find(p) != std::string::npos) return true;
        return false;
    }

private:
    std::string low_;
};

template <std::size_t N>
constexpr bool AllLowerCase(const char* const (&parts)[N]) {
    for (const char* p : parts)
        for (const char* c = p; *c; ++c)
            if (*c >= 'A' && *c <= 'Z') return false;
    return true;
}
static_assert(AllLowerCase(kScriptWords) && AllLowerCase(kQueryWords) && AllLowerCase(kWriteWords));

template <std::size_t N>
constexpr bool AllBeginWithDot(const char* const (&parts)[N]) {
    for (const char* p : parts)
        if (p[0] != '.') return false;
    return true;
}
static_assert(AllBeginWithDot(kResourceEndings) && AllBeginWithDot(kPageEndings));

bool Concatenation(std::string_view r) {
    // No letters in these: the case-blind test is a plain one.
    static const char* const forms[] = {"\"+", "'+", "+\"", "+'", "\" +", "' +", "+ \"", "+ '"};
    for (const char* f : forms)
        if (r.find(f) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::string TrimSubdir(std::string_view subdir) {
    std::size_t p = subdir.rfind('/');
    if (p == std::string_view::npos) p = subdir.rfind('\\');
    if (p == std::string_view::npos) return std::string(subdir.substr(0, subdir.find('?')));
    std::string_view tail = subdir.substr(p + 1);
    if (!tail.empty() && (tail.front() == '/' || tail.front() == '\\')) tail.remove_prefix(1);
    tail = tail.substr(0, tail.find('?'));
    return tail.empty() ? std::string(subdir) : std::string(tail);
}

bool IsWebResourceFile(std::string_view reference) {
    std::string name = TrimSubdir(reference);
    if (!HasAnyEnding(name, kResourceEndings)) return false;
    // The ending ".js" is also found in names such as "a.jsp" or "a.json", which are not scripts
    // to collect.
    if (Has(name, ".js") && !Ends(name, ".js")) return false;
    return !Has(name, "g.sid");
}

bool IsHtmlFileName(std::string_view reference) {
    std::string s = nocase::ReplaceAll(reference, "www.", "");
    if (s.find('.') == std::string::npos) return false;
    return HasAnyEnding(s, kPageEndings) && !Has(s, ".htm_");
}

// The order of the tests matters, because a test that applies returns at once. Quote-and-plus
// pairs are taken as code first, then certain addresses with two plus signs are let off before the
// script words could catch them.
bool HasJS(std::string_view r) {
    if (Concatenation(r)) return true;
    std::size_t plus = Count(r, '+');
    if (plus == 2 && (Has(r, "/pagead") || Has(r, "+z+") || Has(r, "+la+"))) return false;

    std::size_t spacedPlus = nocase::Find(r, " +");
    std::size_t hashes = Count(r, '#');
    const Folded low(r);
    // A blank and plus count from the third character on: "ab +c" is code by this test, "a +c" is
    // not. One "#" is allowed, as in a link to a place in a page, but two make the reference code.
    if (low.HasAny(kScriptWords) || Has(r, "\",") || (spacedPlus != std::string_view::npos && spacedPlus + 1 > 2) ||
        nocase::Same(r, "obj") || hashes >= 2) {
        // The character before the first "this." settles it even when other words matched:
        // "img/this.gif" is an address because of the "/", while "(this.name" is code. At the very
        // start of the text there is no character before it, and the reference counts as code.
        std::size_t t = nocase::Find(r, "this.");
        if (t != std::string_view::npos && t > 0) {
            char before = r[t - 1];
            return !(IsAlphaNum(std::string_view(&before, 1)) || before == '.' || before == '/');
        }
        return true;
    }

    // A "$" followed by a digit is taken for part of a name, so "a$1.gif" is no code; in front of
    // anything else, or at the end, it makes the reference code.
    std::size_t dollar = r.find('$');
    if (dollar != std::string_view::npos)
        return !(dollar + 1 < r.size() && r[dollar + 1] >= '0' && r[dollar + 1] <= '9');

    // (A reference framed by a quote and "+" was taken as a concatenation above.)
    std::string_view trimmed = TrimBlanks(r);
    if (trimmed.size() >= 2 && trimmed.front() == '+' && trimmed.back() == '+')
        return plus == 2 && r.find('.') != std::string_view::npos;

    std::size_t qmark = r.find('?');
    if (qmark != std::string_view::npos) {
        // Plus signs in the query alone do not make code: "a?x=b+c+d+e" fails the test on the part
        // before the "?" and returns false, while "a+b+c+d?x=1" has three plus signs there and
        // returns true.
        std::string_view q = r.substr(0, qmark);
        std::size_t qplus = Count(q, '+');
        const Folded lowQ(q);
        bool qualifies = lowQ.HasAny(kQueryWords) || nocase::Same(q, "obj") || Begins(q, "+") || Begins(q, ".") ||
                         Count(q, '#') >= 2 || qplus >= 3 || Has(r, "javascript:");
        if (!qualifies) return false;
        if (low.HasAny(kWriteWords) || Begins(r, ".") || plus >= 3) return true;
        if (lowQ.HasAny(kWriteWords) || Begins(q, ".") || qplus >= 3) return true;
        return qplus == 2 && !q.empty() && q.front() != '\'' && q.front() != '"' && q.front() != '+';
    }
    // A double quote inside the text but at neither end means code was cut out around it. The
    // search comes first so that front() and back() are not called on an empty text.
    return r.find('"') != std::string_view::npos && r.front() != '"' && r.back() != '"';
}

bool IsImageFile(std::string_view text) {
    // Line breaks and the ";" go first because they stand outside the quotes, which StripQuotes
    // finds only at the very ends.
    std::string name = TrimSubdir(StripQuotes(StripCrLf(text)));
    static const char* const four[] = {".gif", ".jpg", ".png", ".jpe", ".ico", ".pcx",
                                       ".bmp", ".tif", ".wmf", ".art", ".jp2", ".sid"};
    for (const char* e : four)
        if (Ends(name, e)) return true;
    return Ends(name, ".jpeg") || Ends(name, ".chart") || Has(name, ".gifquote");
}

std::string StripCrLf(std::string_view text) {
    std::string s(TrimBlanks(text));
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    s = nocase::ReplaceAll(s, "\r\n", "");
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    std::size_t b = s.find_first_not_of("\r\n");
    s = b == std::string::npos ? std::string() : s.substr(b);
    if (!s.empty() && s.back() == ';') s.pop_back();
    return s;
}

// The two ends are handled separately, so a quote without its partner is removed too. Double
// quotes go first: "'a'" comes out as a, whereas '"a"' keeps its double quotes.
std::string StripQuotes(std::string_view text) {
    std::string_view s = text;
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    if (!s.empty() && s.front() == '\'') s.remove_prefix(1);
    if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
    return std::string(s);
}

bool IsAlphaNum(std::string_view ch) {
    if (ch.size() != 1) return false;
    char c = ch[0];
    return c == '_' || c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string CanonUrl(std::string_view url) {
    // An escape that was escaped twice is undone first: "%2541" becomes "%41", which the loop then
    // decodes to "A".
    std::string u = nocase::ReplaceAll(url, "%25", "%");
    // Only escapes of characters that mean nothing in an address are
    // decoded: %2F, %3F, %23 and %26 keep the address the page meant.
    std::string decoded;
    decoded.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        // An escape needs two characters after the "%"; a cut-off or malformed one gives -1 and is
        // copied as it stands. The value of c is then meaningless, so lo is tested before it.
        int hi = i + 2 < u.size() && u[i] == '%' ? HexValue(u[i + 1]) : -1;
        int lo = hi >= 0 ? HexValue(u[i + 2]) : -1;
        char c = static_cast<char>(hi * 16 + lo);
        if (lo >= 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_' || c == '~')) {
            decoded += c;
            i += 2;
        } else {
            decoded += u[i];
        }
    }
    auto canon = inet::CanonicalizeUrl(decoded, inet::CanonEncodeSpacesOnly);
    if (!canon) return {};
    return nocase::ReplaceAll(*canon, "/?", "?");
}

std::string RemoveBrackets(std::string_view name) {
    if (name.empty()) return {};
    std::size_t open = name.rfind('['), close = name.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || open >= close) return std::string(name);
    std::string cut = nocase::ReplaceAll(name, name.substr(open, close - open + 1), "");
    return cut.empty() ? std::string(name) : cut;
}

namespace {

// Where in `text`, from `from`, "button.js" or "buttons.js" next stands as
// a whole file name; its length in `size`.
std::size_t FindButtonScript(std::string_view text, std::size_t from, std::size_t& size) {
    for (std::size_t at = nocase::Find(text, "button", from); at != std::string_view::npos;
         at = nocase::Find(text, "button", at + 1)) {
        const std::string_view rest = text.substr(at + 6);
        // The sizes are the lengths of "button.js" and "buttons.js"; 0 means that neither begins
        // here, and the search goes on one character later.
        size = Begins(rest, ".js") ? 9 : Begins(rest, "s.js") ? 10 : 0;
        if (!size) continue;
        // At the start of the text a blank takes the place of the character before. The cast
        // matters, since isalnum is undefined for a negative char.
        const unsigned char before = at ? static_cast<unsigned char>(text[at - 1]) : ' ';
        if (!std::isalnum(before)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

bool NamesButtonScript(std::string_view text) {
    std::size_t size = 0;
    return FindButtonScript(text, 0, size) != std::string_view::npos;
}

void InertButtonScripts(std::string& text) {
    std::size_t size = 0;
    // The replacement is one character longer, so at++ steps over the "X" and at + size is again
    // the end of the name. A second run changes nothing, because the "X" in front makes the name
    // part of a longer one.
    for (std::size_t at = FindButtonScript(text, 0, size); at != std::string::npos;
         at = FindButtonScript(text, at + size, size)) {
        // The fixed lower-case name, as the inerting list writes it; the
        // plural is refused where it is fetched and stays as written.
        if (size == 9) text.replace(at++, size, "Xbutton.js");
    }
}
