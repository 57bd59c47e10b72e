/*
 * Tests raw bytes by code: IsBinaryStrict scans the whole text and stops at its first hit, while
 * IsBinary weighs a short sample by counts and picture marks.
 */
#include "app/binary_text.h"

#include <algorithm>
#include <string_view>

#include "platform/vb/bytes.h"

namespace {
bool IsBlankText(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
bool HoldsAscii(std::string_view text, std::string_view part) {
    return vb::bytes::Find(text, part, 0, vb::vbTextCompare) != vb::bytes::npos;
}
}  // namespace

bool IsBinaryStrict(const std::string& text) {
    for (unsigned char c : text)
        if ((c >= 1 && c <= 8) || c == 11 || (c >= 14 && c <= 31)) return true;
    return false;
}

bool IsBinary(const std::string& text) {
    if (IsBlankText(text)) return false;
    const std::string_view sample(text.data(), std::min<std::size_t>(text.size(), 100));
    int counts[4] = {0, 0, 0, 0};
    // Unsigned matters here: as a negative char, a byte of 128 or more would pass the test and
    // index before the array.
    for (unsigned char c : sample)
        if (c <= 3) ++counts[c];
    for (int n : counts)
        if (n >= 3) return true;
    // Catches mixtures too thin for the count of three: bytes 0, 0, 1 give counts of 2 and 1.
    if (counts[0] > 0 && (counts[1] > 0 || counts[2] > 0)) return true;
    const std::string_view first4 = sample.substr(0, 4), first10 = sample.substr(0, 10);
    if ((HoldsAscii(first4, "gif") || HoldsAscii(first10, "JFIF")) &&
        (first10.find('\0') != std::string_view::npos || first10.find('\x01') != std::string_view::npos))
        return true;
    return false;
}

