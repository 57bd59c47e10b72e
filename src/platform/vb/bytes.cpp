/*
 * Searches, compares and cuts byte strings, with 1-based positions at the surface and 0-based
 * offsets underneath. InStr and Replace go through Find, which settles the empty needle and then
 * picks an exact or a case-blind search; InStrRev goes through RFind. With SSE2 both forward
 * searches share one sixteen-byte filter, and without it they rest on string_view::find and
 * memchr. Case-blind comparison folds through a table built at compile time. No state is kept
 * between calls, and bad starts and lengths raise before any text is read.
 */
#include "platform/vb/bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vb/error.h"

namespace vb::bytes {

namespace {

constexpr std::array<unsigned char, 256> MakeLower() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return t;
}
constexpr auto kLower = MakeLower();

// Setting bit 0x20 maps 'A'..'Z' (0x41..0x5A) onto 'a'..'z' and brings no non-letter into that
// range, so one range test serves both cases.
inline bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

inline bool EqualNoCase(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (kLower[static_cast<unsigned char>(a[i])] != kLower[static_cast<unsigned char>(b[i])]) return false;
    return true;
}

#if defined(__SSE2__)
// Case-blind search, sixteen candidate starts at a time: a start survives
// when its first and last bytes match the needle's with bit 0x20 set on both
// sides (which folds ASCII case and lets a few other bytes through); the
// survivors are then compared in full.
// With fold off the same filter runs on exact bytes (bit 0x20 left alone).
template <bool fold>
std::size_t FindFiltered(std::string_view hay, std::string_view needle, std::size_t from) {
    // m must be at least 1, since nd[m - 1] is read below; Find answers an empty needle itself.
    const std::size_t m = needle.size(), n = hay.size();
    // Both sizes are unsigned, so from > n is tested first to keep n - from from wrapping.
    if (from > n || m > n - from) return npos;
    const char* h = hay.data();
    const char* nd = needle.data();
    const __m128i bit = _mm_set1_epi8(fold ? 0x20 : 0);
    const auto key = [](char c) {
        return static_cast<char>(fold ? (kLower[static_cast<unsigned char>(c)] | 0x20) : c);
    };
    const __m128i first = _mm_set1_epi8(key(nd[0]));
    const __m128i last = _mm_set1_epi8(key(nd[m - 1]));
    std::size_t i = from;
    // The second load ends at byte i + m + 14, and this condition keeps that below n.
    for (; i + m - 1 + 16 <= n; i += 16) {
        __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), bit);
        __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1)), bit);
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first),
                                                                              _mm_cmpeq_epi8(b, last))));
        // Bit k stands for start i + k. The lowest bit is taken first, so the leftmost match wins:
        // bits 0110 tries i + 1, then i + 2.
        while (bits) {
            std::size_t j = i + static_cast<std::size_t>(__builtin_ctz(bits));
            if (fold ? EqualNoCase(h + j, nd, m) : std::memcmp(h + j, nd, m) == 0) return j;
            bits &= bits - 1;
        }
    }
    // Fewer than sixteen starts are left, too few for a full load, so they are compared one by
    // one. A short hay is searched here entirely.
    for (; i + m <= n; ++i)
        if (fold ? EqualNoCase(h + i, nd, m) : std::memcmp(h + i, nd, m) == 0) return i;
    return npos;
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    return FindFiltered<true>(hay, needle, from);
}
std::size_t FindExact(std::string_view hay, std::string_view needle, std::size_t from) {
    return FindFiltered<false>(hay, needle, from);
}
#else
std::size_t FindExact(std::string_view hay, std::string_view needle, std::size_t from) {
    return hay.find(needle, from);
}

const char* Chr(const char* p, int c, std::size_t n) {
    return n ? static_cast<const char*>(std::memchr(p, c, n)) : nullptr;
}

// Case-blind search. It anchors on a byte of the needle that has no case (a
// digit, a blank, punctuation) and lets memchr find it; a needle of letters
// only is anchored on its first letter, searched in both cases at once.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    // Example: hay "xxA1b", needle "a1B" gives last = 2 and the anchor '1' at k = 1. memchr scans
    // offsets 1 to 3, finds '1' at 3, and the full compare runs at j = 3 - 1 = 2.
    const std::size_t m = needle.size();
    if (from > hay.size() || m > hay.size() - from) return npos;
    const char* h = hay.data();
    const std::size_t last = hay.size() - m;  // last possible start
    std::size_t k = 0;
    while (k < m && IsLetter(static_cast<unsigned char>(needle[k]))) ++k;
    if (k < m) {
        const char c = needle[k];
        std::size_t pos = from + k;
        while (pos <= last + k) {
            const char* p = Chr(h + pos, c, last + k - pos + 1);
            if (!p) return npos;
            std::size_t j = static_cast<std::size_t>(p - h) - k;
            if (EqualNoCase(h + j, needle.data(), m)) return j;
            pos = j + k + 1;
        }
        return npos;
    }
    const unsigned char lo = kLower[static_cast<unsigned char>(needle[0])];
    const unsigned char up = static_cast<unsigned char>(lo - 32);
    // This bounds the possible starts, not the text: the m - 1 bytes compared after a start near
    // the end still lie inside hay.
    const char* end = h + last + 1;
    const char* pl = Chr(h + from, lo, end - (h + from));
    const char* pu = Chr(h + from, up, end - (h + from));
    while (pl || pu) {
        const char* p = !pl ? pu : !pu ? pl : std::min(pl, pu);
        if (EqualNoCase(p + 1, needle.data() + 1, m - 1)) return static_cast<std::size_t>(p - h);
        // Only the pointer just tried moves on; the other still marks the next hit of its own
        // case. Taking the smaller one each time keeps the hits in order.
        if (p == pl) pl = Chr(p + 1, lo, end - (p + 1));
        if (p == pu) pu = Chr(p + 1, up, end - (p + 1));
    }
    return npos;
}
#endif

void CheckStart(long start) {
    if (start < 1) Raise(err::InvalidProcedureCall);
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && EqualNoCase(a.data(), b.data(), a.size());
}

std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from, CompareMethod cmp) {
    if (needle.empty()) return from <= hay.size() ? from : npos;
    if (cmp == vbBinaryCompare) return FindExact(hay, needle, from);
    return FindNoCase(hay, needle, from);
}

std::size_t RFind(std::string_view hay, std::string_view needle, std::size_t end, CompareMethod cmp) {
    end = std::min(end, hay.size());
    if (needle.size() > end) return npos;
    if (cmp == vbBinaryCompare) return hay.substr(0, end).rfind(needle);
    // The decrement sits in the test, so the loop runs from end - needle.size() down to 0 without
    // the unsigned index wrapping.
    for (std::size_t j = end - needle.size() + 1; j-- > 0;)
        if (EqualNoCase(hay.data() + j, needle.data(), needle.size())) return j;
    return npos;
}

long Len(std::string_view s) { return static_cast<long>(s.size()); }

long InStr(long start, std::string_view s1, std::string_view s2, CompareMethod cmp) {
    CheckStart(start);
    // This comes before the empty s2 test, so a start past the end gives 0 even when s2 is empty.
    if (s1.empty() || static_cast<std::size_t>(start) > s1.size()) return 0;
    if (s2.empty()) return start;
    std::size_t p = Find(s1, s2, static_cast<std::size_t>(start - 1), cmp);
    return p == npos ? 0 : static_cast<long>(p) + 1;
}

long InStr(std::string_view s1, std::string_view s2, CompareMethod cmp) { return InStr(1, s1, s2, cmp); }

long InStrRev(std::string_view s1, std::string_view s2, long start, CompareMethod cmp) {
    // -1 stands for the end of s1; 0 and the other negatives are errors.
    if (start == 0 || start < -1) Raise(err::InvalidProcedureCall);
    if (s1.empty()) return 0;
    if (start == -1) start = static_cast<long>(s1.size());
    if (static_cast<std::size_t>(start) > s1.size()) return 0;
    if (s2.empty()) return start;
    // start is the last character a match may touch: in "abcabc", "bc" from 5 searches "abcab" and
    // gives 2, not 5.
    std::size_t p = RFind(s1, s2, static_cast<std::size_t>(start), cmp);
    return p == npos ? 0 : static_cast<long>(p) + 1;
}

std::string Mid(std::string_view s, long start) {
    CheckStart(start);
    if (static_cast<std::size_t>(start) > s.size()) return {};
    return std::string(s.substr(static_cast<std::size_t>(start - 1)));
}

std::string Mid(std::string_view s, long start, long length) {
    CheckStart(start);
    if (length < 0) Raise(err::InvalidProcedureCall);
    if (static_cast<std::size_t>(start) > s.size()) return {};
    // substr cuts the length at the end of the text, so a length that is too long is no error.
    return std::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

std::string Left(std::string_view s, long length) {
    if (length < 0) Raise(err::InvalidProcedureCall);
    return std::string(s.substr(0, static_cast<std::size_t>(length)));
}

std::string Right(std::string_view s, long length) {
    if (length < 0) Raise(err::InvalidProcedureCall);
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(length));
    return std::string(s.substr(s.size() - n));
}

std::string Replace(std::string_view expr, std::string_view find, std::string_view with, long start, long count,
                    CompareMethod cmp) {
    CheckStart(start);
    if (count < -1) Raise(err::InvalidProcedureCall);
    if (static_cast<std::size_t>(start) > expr.size()) return {};
    // The text before start is dropped from the result, not copied: replacing "X" by "-" in "aXbX"
    // from 3 gives "b-".
    std::string_view rest = expr.substr(static_cast<std::size_t>(start - 1));
    if (find.empty() || count == 0) return std::string(rest);
    std::string out;
    out.reserve(rest.size());
    std::size_t pos = 0;
    long done = 0;
    while (count == -1 || done < count) {
        std::size_t p = Find(rest, find, pos, cmp);
        if (p == npos) break;
        out.append(rest.substr(pos, p - pos));
        out.append(with);
        // The search goes on behind the match in the source text, so inserted text is never
        // searched again: "aaa" with "aa" replaced by "b" gives "ba".
        pos = p + find.size();
        ++done;
    }
    out.append(rest.substr(pos));
    return out;
}

std::string LCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(kLower[static_cast<unsigned char>(c)]);
    return out;
}

std::string UCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

int StrComp(std::string_view a, std::string_view b, CompareMethod cmp) {
    if (cmp == vbBinaryCompare) {
        int r = a.compare(b);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Folding to lower case decides the order of the bytes between 'Z' and 'a': '_' (0x5F)
        // sorts before "A" here, but after it in a binary compare.
        unsigned char x = kLower[static_cast<unsigned char>(a[i])], y = kLower[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace vb::bytes
