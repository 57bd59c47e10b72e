// Date values as the runtime keeps them: days since 1899-12-30, the fraction
// being the time of day. Conversions between a date value and its calendar
// parts, the clock, date arithmetic, and the lenient reading of date texts
// under the current Locale.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vb/locale.h"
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
// The date value of calendar parts (the time joined to a negative date the
// runtime's way).
DateTime DateFromParts(const DateParts& p);

// The text a date gets from CStr: the locale's short date, then its long
// time, each left out when it is zero (the runtime's "general date").
std::string FormatGeneralDate(DateTime d);

// Reads a date text leniently, as CDate and IsDate do, under the current
// locale: numeric dates in the locale's order (a day and month that only fit
// the other way round are swapped, as the runtime does), a four-digit year
// first, month names and abbreviations, day names passed over, two-digit
// years in the locale's window, the current year when none is given, times
// with or without seconds and AM/PM, a time alone on 1899-12-30. nullopt
// when it is not a date.
std::optional<DateTime> ParseDateText(std::string_view text);
// Reads a date text whose numbers are in the given order, never swapping day
// and month: "5/3/2009" is 3 May under DMY and 5 March under MDY, and a text
// that does not fit the order is no date. Texts with month names and a
// four-digit year first read as ParseDateText reads them.
std::optional<DateTime> ParseDateInOrder(std::string_view text, DateOrder order);

// Whether the value is a date or a text ParseDateText reads (numbers are not dates).
bool IsDate(const Variant& v);
// The date part of a text or value (error 13 for a text that is no date).
DateTime DateValue(const Variant& v);
// The time part of a text or value (error 13 for a text that is no date).
DateTime TimeValue(const Variant& v);

// ---- the clock --------------------------------------------------------------

// Where Now reads the time: the system's local time unless a source is set
// (the headless program and the tests set one).
using NowSource = std::function<DateTime()>;
void SetNowSource(NowSource source);  // an empty source restores the system clock
DateTime Now();
DateTime Date();   // today at midnight
DateTime Time();   // the time of day on 1899-12-30
double Timer();    // seconds since midnight, with their fraction
// The local date value of a time in seconds since 1970 (UTC).
DateTime DateFromUnixTime(double seconds);

// ---- arithmetic -------------------------------------------------------------

// Years 0..99 fall in the locale's two-digit-year window; out-of-range months
// and days roll over. A result outside 100..9999 raises 5.
DateTime DateSerial(int year, int month, int day);
DateTime TimeSerial(int hour, int minute, int second);
// Intervals: "yyyy" "q" "m" "y" "d" "w" "ww" "h" "n" "s" (any case; others raise 5).
// Adding months keeps the day where the month allows, else its last day.
DateTime DateAdd(std::string_view interval, double number, DateTime date);
// Counts the boundaries crossed between the two dates, as the runtime does:
// "d" counts midnights (23:59 to 00:01 is one day), "yyyy" new years, "h"
// hour changes; "w" whole weeks; "ww" week starts (firstDayOfWeek, 1 = Sunday).
long DateDiff(std::string_view interval, DateTime date1, DateTime date2, int firstDayOfWeek = 1);

int Year(DateTime d);
int Month(DateTime d);
int Day(DateTime d);
int Hour(DateTime d);
int Minute(DateTime d);
int Second(DateTime d);
// 1 .. 7, counted from firstDayOfWeek (1 = Sunday, the default).
int Weekday(DateTime d, int firstDayOfWeek = 1);
int Year(const Variant& v);
int Month(const Variant& v);
int Day(const Variant& v);
int Hour(const Variant& v);
int Minute(const Variant& v);
int Second(const Variant& v);
int Weekday(const Variant& v, int firstDayOfWeek = 1);
// The locale's name of month 1..12 (error 5 otherwise).
std::string MonthName(int month, bool abbreviate = false);
// The locale's name of weekday 1..7 counted from firstDayOfWeek.
std::string WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = 1);

}  // namespace vb
