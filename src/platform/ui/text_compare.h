// Text comparison the way the controls compare their entries: without regard
// to letter case (also beyond ASCII), as sorted lists and key lookups do.
#pragma once

#include <string>
#include <string_view>

namespace ui {

bool TextEquals(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, ignoring case.
int TextCompare(std::string_view a, std::string_view b);
std::string TextFold(std::string_view s);  // the folded form used for lookups
// As TextCompare, but a run of digits compares by the number it writes, as
// people read a list: "Page 2" before "Page 10", "v1.9" before "v1.10".
int NaturalCompare(std::string_view a, std::string_view b);

}  // namespace ui
