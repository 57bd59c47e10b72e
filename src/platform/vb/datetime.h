// Date values as the runtime keeps them: days since 1899-12-30, the fraction
// being the time of day. Conversions between a date value and its calendar
// parts, and the text forms a plain conversion (CStr, CDate) uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace vb {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Days since 1899-12-30 for a calendar date (month and day may be out of
// range and roll over, as DateSerial allows).
double SerialFromYmd(int year, int month, int day);
double SerialFromHms(int hour, int minute, int second);
// Calendar parts of a date value; negative values count back from 1899-12-30
// with the time as a positive fraction, as the runtime does.
DateParts PartsFromSerial(double serial);

// The text a date gets from CStr: the short date, then the long time, each
// left out when it is zero (the runtime's "general date").
std::string FormatGeneralDate(DateTime d);

// Reads a date text leniently, as CDate and IsDate do, under the current
// locale; nullopt when it is not a date.
std::optional<DateTime> ParseDateText(std::string_view text);

}  // namespace vb
