// Character positions in UTF-8 text: the controls count characters, as the
// program's positions do, while the text is held as UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

namespace ui {

int CharCount(std::string_view s);
// Byte offset of character `index` (clamped to the end).
std::size_t ByteOffset(std::string_view s, int index);
std::string CharSubstr(std::string_view s, int start, int length);

}  // namespace ui
