/*
 * Maps character positions in UTF-8 text to byte offsets by counting the bytes that are not
 * continuation bytes (10xxxxxx), so the text is never decoded.
 */
#include "platform/ui/utf8.h"

namespace ui {

int CharCount(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::size_t ByteOffset(std::string_view s, int index) {
    if (index <= 0) return 0;
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == index) return i;
            ++n;
        }
    }
    return s.size();
}

std::string CharSubstr(std::string_view s, int start, int length) {
    std::size_t a = ByteOffset(s, start);
    // A negative length means up to the end of the text.
    std::size_t b = length < 0 ? s.size() : ByteOffset(s, start + length);
    return std::string(s.substr(a, b - a));
}

}  // namespace ui
