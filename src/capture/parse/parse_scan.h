// The byte helpers every page, script and style-sheet scanner shares:
// case-blind searches forwards and backwards with 0-based offsets, bounds
// checked at every step, so a position that runs off either end of a text
// simply finds nothing. Offsets are std::size_t; npos means not found.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/vb/bytes.h"

namespace capture::scan {

inline constexpr std::size_t npos = std::string_view::npos;

// The byte at i, or NUL past either end.
inline char At(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A letter, digit, "_" or "-": a byte that can belong to a name.
inline bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
// A script identifier's byte (letters, digits, "_" and "$").
inline bool IdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// First case-blind occurrence of `needle` starting at or after `from`.
inline std::size_t Find(std::string_view s, std::string_view needle, std::size_t from = 0) {
    if (from > s.size()) return npos;
    return vb::bytes::Find(s, needle, from, vb::vbTextCompare);
}
inline std::size_t FindChar(std::string_view s, char c, std::size_t from = 0) {
    if (from >= s.size()) return npos;
    const void* p = std::memchr(s.data() + from, c, s.size() - from);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - s.data()) : npos;
}
// Last case-blind occurrence whose final byte lies at or before `lastByte`.
inline std::size_t RFind(std::string_view s, std::string_view needle, std::size_t lastByte) {
    if (lastByte == npos || s.empty()) return npos;
    if (lastByte >= s.size()) lastByte = s.size() - 1;
    return vb::bytes::RFind(s, needle, lastByte + 1, vb::vbTextCompare);
}
inline std::size_t RFindChar(std::string_view s, char c, std::size_t lastByte) {
    if (lastByte == npos || s.empty()) return npos;
    if (lastByte >= s.size()) lastByte = s.size() - 1;
    const void* p = memrchr(s.data(), c, lastByte + 1);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - s.data()) : npos;
}
// The nearest of several positions found backwards (the largest), or npos.
inline std::size_t Nearest(std::initializer_list<std::size_t> found) {
    std::size_t best = npos;
    for (std::size_t p : found)
        if (p != npos && (best == npos || p > best)) best = p;
    return best;
}
// The first of several positions found forwards (the smallest), or npos.
inline std::size_t First(std::initializer_list<std::size_t> found) {
    std::size_t best = npos;
    for (std::size_t p : found)
        if (p != npos && p < best) best = p;
    return best;
}

inline bool Has(std::string_view s, std::string_view part) { return Find(s, part) != npos; }
inline bool Same(std::string_view a, std::string_view b) { return vb::bytes::EqualsNoCase(a, b); }
inline bool Begins(std::string_view s, std::string_view start) {
    return s.size() >= start.size() && Same(s.substr(0, start.size()), start);
}
inline bool Ends(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && Same(s.substr(s.size() - end.size()), end);
}
// True when the text at offset i reads `word` (case-blind).
inline bool At(std::string_view s, std::size_t i, std::string_view word) {
    return i <= s.size() && s.size() - i >= word.size() && Same(s.substr(i, word.size()), word);
}
// The bytes from `from` to `to` inclusive; empty when the span is not there.
inline std::string_view Span(std::string_view s, std::size_t from, std::size_t to) {
    if (from == npos || to == npos || from > to || from >= s.size()) return {};
    return s.substr(from, to - from + 1);
}
inline std::string_view Tail(std::string_view s, std::size_t from) {
    return from < s.size() ? s.substr(from) : std::string_view{};
}

// Repeated forward searches for one needle from positions that only grow:
// a needle that is far away (or absent) is looked for once, not once per
// call, so a loop over many matches of one text stays linear.
class Next {
public:
    Next(std::string_view s, std::string_view needle) : s_(s), needle_(needle) {}
    std::size_t From(std::size_t from) {
        if (!known_ || from < from_ || (at_ != npos && at_ < from)) {
            at_ = Find(s_, needle_, from);
            known_ = true;
        }
        from_ = from;
        return at_;
    }

private:
    std::string_view s_, needle_;
    std::size_t from_ = 0, at_ = npos;
    bool known_ = false;
};

// Non-overlapping occurrences, counted left to right.
std::size_t Count(std::string_view s, std::string_view part);
inline std::size_t CountChar(std::string_view s, char c) {
    std::size_t n = 0;
    for (char x : s) n += x == c;
    return n;
}
// Every occurrence replaced, case-blind, left to right, without rescanning.
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view with);
// Every byte of `chars` removed.
std::string RemoveChars(std::string_view s, std::string_view chars);
// Blanks (only blanks) removed at both ends, as the runtime's Trim does.
std::string_view Trim(std::string_view s);
std::string Lower(std::string_view s);

}  // namespace capture::scan
