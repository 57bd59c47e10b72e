// Case-blind text tests over bytes (ASCII letters fold, other bytes compare
// as they are): the address, file-name and page-text rules of the capture
// and navigation code all ignore case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/vb/bytes.h"

namespace nocase {

inline bool Has(std::string_view text, std::string_view part) {
    return vb::bytes::Find(text, part, 0, vb::vbTextCompare) != vb::bytes::npos;
}
inline bool Begins(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && vb::bytes::EqualsNoCase(text.substr(0, start.size()), start);
}
inline bool Ends(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && vb::bytes::EqualsNoCase(text.substr(text.size() - end.size()), end);
}
inline bool Same(std::string_view a, std::string_view b) { return vb::bytes::EqualsNoCase(a, b); }
// 0-based offset of the first `part` at or after `from`, or npos.
inline std::size_t Find(std::string_view text, std::string_view part, std::size_t from = 0) {
    return vb::bytes::Find(text, part, from, vb::vbTextCompare);
}
// Every `find` replaced by `with`, case ignored.
inline std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with) {
    if (find.empty()) return std::string(text);
    return vb::bytes::Replace(text, find, with, 1, -1, vb::vbTextCompare);
}
inline std::size_t Count(std::string_view text, char c) {
    std::size_t n = 0;
    for (char x : text) n += x == c;
    return n;
}

}  // namespace nocase
