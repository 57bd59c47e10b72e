// Format with the runtime's patterns, under the current Locale.
//
// Numbers: 0 (a digit, shown as 0 when the number has none there), # (a
// digit, shown only when significant), "." the decimal separator (kept even
// with no decimals to show), "," between digits the thousands separator (and
// just before the point or the end a division by 1000), % (times 100),
// E+ E- (scientific), sections for positive;negative;zero, literal "text",
// \c and other characters. A zero with only # digits gives the empty text,
// so Format(0, "###,###,###") is "".
//
// Dates: d dd ddd dddd ddddd dddddd, w ww, m mm mmm mmmm (minutes right after
// an hour or before seconds), q, y yy yyyy, h hh, n nn, s ss, ttttt, c,
// AM/PM am/pm A/P a/p AMPM (a 12-hour clock), "/" and ":" as the locale's
// separators. Named formats: "General Date", "Long Date", "Medium Date",
// "Short Date", "Long Time", "Medium Time", "Short Time", "General Number",
// "Currency", "Fixed", "Standard", "Percent", "Scientific", "Yes/No",
// "True/False", "On/Off" (any case).
#pragma once

#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace vb {

// Formats any value: numbers with a number pattern, dates (and date texts)
// with a date pattern, a number with a date pattern as the date it stands
// for; Null and Empty give "" (Empty with a number pattern counts as 0).
std::string Format(const Variant& value, std::string_view pattern = {});
std::string FormatAsNumber(double value, std::string_view pattern);
std::string FormatAsDate(DateTime value, std::string_view pattern);

}  // namespace vb
