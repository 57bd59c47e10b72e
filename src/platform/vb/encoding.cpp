/*
 * Walks text that may mix valid UTF-8 with stray bytes, and converts between UTF-8 and code page
 * 1252. Decode alone judges what a valid sequence is; the length, code point and validity
 * functions all go through it, so they agree on where a character ends. AsciiRun lets the counting
 * and checking loops pass over plain text in blocks before they decode a single character. The
 * conversions to and from the code page share one table, read by index one way and searched the
 * other.
 */
#include "platform/vb/encoding.h"

#include <cstdint>
#include <cstring>

namespace vb {

namespace {

// Code points of bytes 0x80..0x9F in code page 1252; 0 marks the five unused bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

inline bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one valid sequence at s[i]; returns its length, or 0 when invalid.
inline std::size_t Decode(std::string_view s, std::size_t i, char32_t& cp) {
    // Needs i < s.size(), because the first byte is read before left is looked at. cp stays unset
    // when 0 is returned.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    std::size_t left = s.size() - i;
    unsigned char c = p[0];
    if (c < 0x80) { cp = c; return 1; }
    // 0x80..0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms, so
    // none of them may lead.
    if (c < 0xC2) return 0;
    if (c < 0xE0) {
        // left is tested first, so a sequence cut off by the end of the text is not read past it.
        if (left < 2 || !IsCont(p[1])) return 0;
        cp = (char32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (c < 0xF0) {
        if (left < 3 || !IsCont(p[1]) || !IsCont(p[2])) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0; // surrogate
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        cp = (char32_t(c & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (c < 0xF5) {
        if (left < 4 || !IsCont(p[1]) || !IsCont(p[2]) || !IsCont(p[3])) return 0;
        // A smaller second byte would be an overlong form of a code point below 0x10000; after F4,
        // one of 0x90 or more would pass 0x10FFFF.
        if (c == 0xF0 && p[1] < 0x90) return 0;
        if (c == 0xF4 && p[1] >= 0x90) return 0;
        cp = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
             (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Bytes from i on that are plain ASCII, read eight at a time.
inline std::size_t AsciiRun(std::string_view s, std::size_t i) {
    std::size_t start = i;
    while (i + 32 <= s.size()) {
        std::uint64_t w[4];
        // memcpy allows the load at any alignment.
        std::memcpy(w, s.data() + i, 32);
        // This tells only that some byte of the block is not ASCII; the narrower loops below go
        // over the block again to find which.
        if ((w[0] | w[1] | w[2] | w[3]) & kHighBits) break;
        i += 32;
    }
    while (i + 8 <= s.size()) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & kHighBits) break;
        i += 8;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i - start;
}

}  // namespace

std::size_t CharLenAt(std::string_view s, std::size_t i) {
    if (static_cast<unsigned char>(s[i]) < 0x80) return 1;
    char32_t cp;
    std::size_t n = Decode(s, i, cp);
    return n ? n : 1;
}

char32_t CodePointAt(std::string_view s, std::size_t i, std::size_t* len) {
    char32_t cp;
    std::size_t n = Decode(s, i, cp);
    // A lone byte 0x80 gives 0x20AC with length 1, so a caller stepping by len still advances.
    if (!n) {
        n = 1;
        cp = Cp1252ToUnicode(static_cast<unsigned char>(s[i]));
    }
    if (len) *len = n;
    return cp;
}

std::size_t CharCount(std::string_view s) {
    std::size_t count = 0, i = 0;
    while (i < s.size()) {
        std::size_t run = AsciiRun(s, i);
        count += run;
        i += run;
        if (i >= s.size()) break;
        i += CharLenAt(s, i);
        ++count;
    }
    return count;
}

std::size_t ByteOffsetOfChar(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    while (n > 0 && i < s.size()) {
        std::size_t run = AsciiRun(s, i);
        // The target lies within or just after the run, where bytes and characters match one to
        // one. For "aéb" and n = 2, the run takes 1, é takes two bytes, and the result is 3.
        if (run >= n) return i + n;
        n -= run;
        i += run;
        if (i >= s.size()) break;
        i += CharLenAt(s, i);
        --n;
    }
    return i < s.size() ? i : s.size();
}

bool IsAscii(std::string_view s) { return AsciiRun(s, 0) == s.size(); }

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        i += AsciiRun(s, i);
        if (i >= s.size()) break;
        char32_t cp;
        std::size_t n = Decode(s, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char32_t Cp1252ToUnicode(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) {
        char16_t c = kCp1252High[b - 0x80];
        return c ? c : b;  // unused bytes map to the control code of the same value
    }
    return b;
}

unsigned char UnicodeToCp1252(char32_t cp, bool* ok) {
    if (ok) *ok = true;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    // Code point 0 was returned above, so it can't match an unused slot. 0x81 comes back as 0x81
    // because its slot is unused, but 0x80 finds no match, its slot holding 0x20AC, and becomes
    // '?'.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp || (kCp1252High[i] == 0 && cp == char32_t(0x80 + i)))
            return static_cast<unsigned char>(0x80 + i);
    if (ok) *ok = false;
    return '?';
}

std::string AnsiToUtf8(std::string_view bytes) {
    // The text is judged as a whole: one invalid byte makes every byte count as code page 1252, so
    // C3 A9 FF becomes "Ã©ÿ".
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n;
        char32_t cp = CodePointAt(text, i, &n);
        // A stray byte comes out unchanged, since CodePointAt reads it through the same table that
        // is searched here.
        out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
        i += n;
    }
    return out;
}

}  // namespace vb
