// The document date written in a captured text: the date line of a mail or
// news message ("Date: ..."), else a date found by scanning the text for
// numeric dates and English month words.
#pragma once

#include <optional>
#include <string>

#include "platform/vb/variant.h"

namespace capture {

// Finds the date in the active record's text (its first 10000 characters)
// and leaves it in gsDateFromText during Quick Save ("m/d/yyyy"), else in
// the wizard's date box in the user's order of day and month. Nothing found
// leaves the destination as it was; a date in 1899 or 1900, or a date line
// that is no date, clears it. The text is read from the record's box, never
// through the clipboard; the hidden plain-text box receives it.
void GetDateFromText();
// The same search over a given text: the date found, or nullopt with
// `clear` telling whether the destination is to be cleared.
std::optional<vb::DateTime> DateInText(const std::string& text, bool& clear);

// A date line without its weekday names, time zones and other noise; the
// longest beginning that is a date, written "m/d/yyyy", else the cleaned text.
std::string CleanDateText(std::string text);

// The scans of a text for a date: "/" and "-" dates, then the month words
// "jan" to "dec", the first accepted window winning. `window` receives the
// last window examined (the date itself, "m/d/yyyy", when one was found).
bool ScanForDate(const std::string& scanText, std::string& window);

// A date value written "m/d/yyyy", the form a found date is carried in
// until it is shown.
std::string MonthFirstDateText(vb::DateTime d);
// A text read as a date under the regional settings, blanks around it
// ignored; nullopt when it is none.
std::optional<vb::DateTime> ReadAsDate(const std::string& text);

}  // namespace capture
