// The regional settings the date and number functions work under: date
// order, separators, month and day names, the two-digit-year window. Taken
// from the system (LC_TIME, LC_NUMERIC) unless a caller sets one; tests set
// theirs explicitly so they never depend on the machine.
#pragma once

#include <array>
#include <string>

namespace vb {

enum class DateOrder { MDY, DMY, YMD };

struct Locale {
    DateOrder dateOrder = DateOrder::MDY;
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    // Patterns in Format's own syntax ("m/d/yyyy", "h:mm:ss AM/PM").
    std::string shortDateFormat = "m/d/yyyy";
    std::string longDateFormat = "dddd, mmmm d, yyyy";
    std::string longTimeFormat = "h:mm:ss AM/PM";
    std::string amText = "AM";
    std::string pmText = "PM";
    std::array<std::string, 12> monthNames{"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 12> monthAbbrevs{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Sunday first, as Weekday numbers them.
    std::array<std::string, 7> dayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> dayAbbrevs{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // A year written with one or two digits falls in the hundred years from here.
    int twoDigitYearStart = 1930;

    // Month first, "/" and ":", English names: the settings the program was
    // first written under.
    static Locale UsEnglish();
    // Day first ("dd/mm/yyyy", 24-hour clock), English names.
    static Locale DayFirst();
    // Year first ("yyyy-mm-dd", 24-hour clock), English names.
    static Locale YearFirst();
    // The settings of a locale name such as "de_DE" or "en_GB.UTF-8"; the
    // plain "C" and "POSIX" locales and unknown names give UsEnglish.
    static Locale FromName(const std::string& dates, const std::string& numbers);
    static Locale FromName(const std::string& name) { return FromName(name, name); }
    // The user's regional settings: dates from LC_ALL, LC_TIME or LANG,
    // numbers from LC_ALL, LC_NUMERIC or LANG.
    static Locale FromSystem();
};

// The locale in force: the one last set, else the system's.
const Locale& CurrentLocale();
void SetLocale(const Locale& locale);
// Back to the system's settings.
void ResetLocale();

// Sets a locale for one scope and restores the previous one after it.
class ScopedLocale {
public:
    explicit ScopedLocale(const Locale& locale);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    Locale saved_;
};

}  // namespace vb
