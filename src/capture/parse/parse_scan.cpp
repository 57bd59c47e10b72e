/*
 * Text helpers for the scanners, which build their results in new strings, except Trim, whose view
 * points into the caller's text and must not outlive it.
 */
#include "capture/parse/parse_scan.h"

namespace capture::scan {

std::size_t Count(std::string_view s, std::string_view part) {
    // An empty part would never move the search on.
    if (part.empty()) return 0;
    std::size_t n = 0;
    // Matches do not overlap: "aa" counts twice in "aaaa".
    for (std::size_t p = Find(s, part); p != npos; p = Find(s, part, p + part.size())) ++n;
    return n;
}

std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view with) {
    std::string out;
    if (find.empty()) return std::string(s);
    std::size_t from = 0;
    for (std::size_t p = Find(s, find); p != npos; p = Find(s, find, from)) {
        out.append(s.substr(from, p - from));
        out.append(with);
        from = p + find.size();
    }
    // Each match moves `from` past at least one byte, so 0 means nothing was found.
    if (from == 0) return std::string(s);
    out.append(s.substr(from));
    return out;
}

std::string RemoveChars(std::string_view s, std::string_view chars) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (chars.find(c) == std::string_view::npos) out += c;
    return out;
}

// Strips spaces alone; tabs and line ends stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

}  // namespace capture::scan
