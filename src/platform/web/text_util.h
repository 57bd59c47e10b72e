// ASCII case helpers for tag names, schemes and command names.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace web::detail {

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// and bytes from 0x80 up can be negative as char.
inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The length test comes first, so substr and prefix have equal lengths; an empty prefix fits every
// text.
inline bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace web::detail
