// Number functions with the runtime's rules.
#pragma once

#include <string>
#include <string_view>

namespace vb {

// The leading number of a text: blanks, tabs and line feeds anywhere are
// passed over, "&H" and "&O" read hexadecimal and octal, and reading stops
// at the first character that cannot continue the number ("12abc" gives 12,
// "abc" gives 0). A number too large for a Double raises 6.
double Val(std::string_view text);
// Rounds to the given number of decimals, a half going to the even
// neighbour (2.5 -> 2, 3.5 -> 4); negative decimals raise 5.
double Round(double value, int decimals = 0);
// The integer part, towards zero (Fix) and downwards (Int).
double Fix(double value);
double Int(double value);
// Hexadecimal and octal text of a Long, negative values in two's complement
// (Hex(-1) = "FFFFFFFF"). The value is rounded first, as the runtime does.
std::string Hex(double value);
std::string Oct(double value);

}  // namespace vb
