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

}  // namespace ui
