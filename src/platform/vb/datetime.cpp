/*
 * Converts between date values (days since 1899-12-30 with the time as a fraction), calendar
 * fields and text, and does date arithmetic on them. Calendar fields come out of PartsFromSerial
 * and go back through DateFromParts or SerialFromYmd. Text is cut into tokens, the time is taken
 * out first, and the numbers left over are fitted to a year, month and day by the locale or a
 * given order. Arithmetic in days or smaller units runs on whole days and seconds, because the
 * fraction does not run forward below zero. The current locale and the replaceable clock source
 * are shared state that parsing and formatting depend on.
 */
#include "platform/vb/datetime.h"

#include <cmath>
#include <cstdio>

namespace vb {

namespace {

// Days from the civil calendar (proleptic Gregorian) to 1970-01-01.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is taken to begin in March, which puts the leap day last and lets one formula
    // number the days of every month. January and February therefore belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years. For 1970-01-01 the steps give era 4, yoe 369, doy
    // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, by the same March-based 400-year eras. Day 0 gives doe 135080, yoe
// 369, doy 306 and mp 10, which is January 1; the year then goes up by one to 1970.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days passed so far are taken out before dividing by 365; otherwise days late in a
    // year would count as the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

constexpr long long kEpochOffset = 25569;  // 1970-01-01 as a date value

}  // namespace

double SerialFromYmd(int year, int month, int day) {
    // Months out of range roll over into years, as DateSerial allows.
    long long y = year;
    long long m0 = static_cast<long long>(month) - 1;
    // Rounds down for negative months too: month 0 gives m0 = -1, one year back and then month 11,
    // December. Month 14 gives m0 = 13, one year on and February.
    y += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    // The day is only added to the first of the month, so it may also lie outside the month: day 0
    // of March 2009 is 2009-02-28.
    long long days = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + (day - 1);
    return static_cast<double>(days + kEpochOffset);
}

double SerialFromHms(int hour, int minute, int second) {
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateParts PartsFromSerial(double serial) {
    // The runtime keeps the time as the absolute fraction: -1.25 is
    // 1899-12-29 06:00.
    double whole = std::trunc(serial);
    double frac = std::fabs(serial - whole);
    // Most times have no exact binary fraction, so the seconds are rounded; cutting them off could
    // turn 08:00:00 into 07:59:59.
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += serial < 0 ? -1 : 1;
    }
    DateParts p;
    CivilFromDays(static_cast<long long>(whole) - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>((secs / 60) % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

DateTime DateFromParts(const DateParts& p) {
    double days = SerialFromYmd(p.year, p.month, p.day);
    double time = SerialFromHms(p.hour, p.minute, p.second);
    // Before 1899-12-30 the time still counts forward from midnight, so it is
    // subtracted from the (negative) day number.
    return DateTime(days < 0 ? days - time : days + time);
}

}  // namespace vb

// ---- text forms ---------------------------------------------------------------

#include <cctype>
#include <chrono>
#include <ctime>
#include <vector>

#include "platform/vb/encoding.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace vb {

namespace {

// Whole days and seconds of the day: the time line the date arithmetic runs on.
struct Linear {
    long long day;  // days since 1899-12-30
    long long sec;  // 0 .. 86399
};

// Date values are not in time order below zero: -1.25 (06:00) is later than -1.0 (midnight of the
// same day). Adding or subtracting needs this split form, which is exact to the second.
Linear ToLinear(DateTime d) {
    DateParts p = PartsFromSerial(d.value);
    return {static_cast<long long>(SerialFromYmd(p.year, p.month, p.day)), p.hour * 3600LL + p.minute * 60 + p.second};
}

DateTime FromLinear(long long day, long long sec) {
    // Carries surplus seconds into days, rounding down: sec = -1 moves one day back and leaves
    // 86399. sec may therefore be any sum, and the sign of the time is set again from the
    // resulting day.
    day += sec >= 0 ? sec / 86400 : -((-sec + 86399) / 86400);
    sec = ((sec % 86400) + 86400) % 86400;
    double t = static_cast<double>(sec) / 86400.0;
    return DateTime(day < 0 ? static_cast<double>(day) - t : static_cast<double>(day) + t);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The month is tested before DaysInMonth uses it as an array index, so the order of these
// conditions matters.
bool ValidYmd(int y, int m, int d) { return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

// The upper bound is the day after the last one and is excluded, so every time of day on
// 9999-12-31 passes.
void CheckRange(DateTime d) {
    // The runtime's date range: 100-01-01 to 9999-12-31.
    if (d.value < -657434.0 || d.value >= 2958466.0) Raise(err::InvalidProcedureCall);
}

// Places a two-digit year in the hundred years that begin at the locale's start year. With a start
// of 1930, 30 becomes 1930, while 29 gives 1929, lies below the start and becomes 2029.
int WindowYear(int y) {
    const int start = CurrentLocale().twoDigitYearStart;
    int full = y + (start / 100) * 100;
    if (full < start) full += 100;
    return full;
}

// ---- reading date texts -----------------------------------------------------

struct Tok {
    enum Kind { Num, Word, Sep } kind;
    std::string text;
    int value = 0;
    // The number of digits as written, leading zeros included; it tells a year such as 2008 from a
    // day or a short year.
    int digits = 0;
    // Set by TakeTime on the tokens that belong to the time, so that Parse leaves them out of the
    // date.
    bool used = false;
};

// Separators are brought to one form: the locale's time separator becomes ":" and its date
// separator "/". The later steps need not know the locale's own signs. A character that fits no
// group makes the whole text fail.
bool Tokenize(std::string_view s, std::vector<Tok>& out) {
    const std::string& dsep = CurrentLocale().dateSeparator;
    const std::string& tsep = CurrentLocale().timeSeparator;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Tested before the words, since both its bytes are at or above 0x80 and would otherwise
        // be read as letters.
        if (s.compare(i, 2, "\xD8\x8C") == 0) {  // the Arabic comma
            out.push_back({Tok::Sep, ","});
            i += 2;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // A run of blanks becomes a single token.
            if (out.empty() || out.back().kind != Tok::Sep || out.back().text != " ") out.push_back({Tok::Sep, " "});
            ++i;
        } else if (std::isdigit(c)) {
            std::size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            // No date or time field has more than four digits, and the limit also keeps stoi
            // within range.
            if (j - i > 4) return false;
            out.push_back({Tok::Num, std::string(s.substr(i, j - i)), std::stoi(std::string(s.substr(i, j - i))),
                           static_cast<int>(j - i)});
            i = j;
        } else if (std::isalpha(c) || c >= 0x80) {
            std::size_t j = i;
            // Bytes from 0x80 up count as letters, which keeps words in UTF-8 whole without
            // decoding them.
            while (j < s.size() && (std::isalpha(static_cast<unsigned char>(s[j])) ||
                                    static_cast<unsigned char>(s[j]) >= 0x80) &&
                   s.compare(j, 2, "\xD8\x8C") != 0)
                ++j;
            out.push_back({Tok::Word, std::string(s.substr(i, j - i))});
            i = j;
        } else if (!tsep.empty() && s.compare(i, tsep.size(), tsep) == 0) {
            out.push_back({Tok::Sep, ":"});
            i += tsep.size();
        } else if (!dsep.empty() && s.compare(i, dsep.size(), dsep) == 0) {
            out.push_back({Tok::Sep, "/"});
            i += dsep.size();
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == ':') {
            out.push_back({Tok::Sep, std::string(1, static_cast<char>(c))});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// An empty b never matches, so a locale that leaves a name or marker blank does not claim any
// word.
bool SameWord(std::string_view a, std::string_view b) { return !b.empty() && StrComp(a, b, vbTextCompare) == 0; }

// 0 for AM, 1 for PM, -1 for neither.
int AmPm(const Tok& t) {
    if (t.kind != Tok::Word) return -1;
    const Locale& loc = CurrentLocale();
    if (SameWord(t.text, "am") || SameWord(t.text, "a") || SameWord(t.text, loc.amText)) return 0;
    if (SameWord(t.text, "pm") || SameWord(t.text, "p") || SameWord(t.text, loc.pmText)) return 1;
    return -1;
}

int MonthOf(const std::string& w) {
    // English names are accepted in every locale, next to the locale's own.
    static const Locale english = Locale::UsEnglish();
    const Locale& loc = CurrentLocale();
    for (int m = 0; m < 12; ++m) {
        auto k = static_cast<std::size_t>(m);
        if (SameWord(w, loc.monthNames[k]) || SameWord(w, loc.monthAbbrevs[k]) || SameWord(w, english.monthNames[k]) ||
            SameWord(w, english.monthAbbrevs[k]))
            return m + 1;
    }
    if (SameWord(w, "sept")) return 9;
    return 0;
}

// A word the locale's own date patterns write between the numbers (年, 月,
// 日, г.): it separates, like "/" does.
bool IsPatternLiteral(const std::string& w) {
    const Locale& loc = CurrentLocale();
    for (const std::string* p : {&loc.shortDateFormat, &loc.longDateFormat, &loc.longTimeFormat}) {
        if (!IsAscii(w)) {
            // A word outside ASCII cannot be a format letter, so finding it anywhere in the
            // pattern is enough.
            if (p->find(w) != std::string::npos) return true;
            continue;
        }
        // An ASCII word counts only where a pattern quotes it ("de" in d "de" mmmm).
        for (std::size_t at = p->find('"'); at != std::string::npos; at = p->find('"', at + 1)) {
            std::size_t close = p->find('"', at + 1);
            if (close == std::string::npos) break;
            for (const std::string& word : Split(Trim(p->substr(at + 1, close - at - 1)), " "))
                if (StrComp(word, w, vbTextCompare) == 0) return true;
            // Goes on from the closing quote, so that it is not taken for the opening one of the
            // next literal.
            at = close;
        }
    }
    return false;
}

// Writing without blanks (2008年12月25日木曜日) runs the day name into the
// literal before it; the day names are taken out first so the literals can
// separate the numbers.
std::string WithoutDayNames(std::string_view text) {
    std::string s(text);
    if (IsAscii(s)) return s;
    for (const std::string& name : CurrentLocale().dayNames) {
        if (IsAscii(name) || name.empty()) continue;
        // A blank takes the place of the name, so the text on either side of it stays apart.
        s = bytes::Replace(s, name, " ");
    }
    return s;
}

// A day name is only recognised and passed over. It is not checked against the date, so a wrong
// weekday does not make a text fail.
bool IsDayName(const std::string& w) {
    static const Locale english = Locale::UsEnglish();
    const Locale& loc = CurrentLocale();
    for (std::size_t d = 0; d < 7; ++d) {
        if (SameWord(w, loc.dayNames[d]) || SameWord(w, loc.dayAbbrevs[d]) || SameWord(w, english.dayNames[d]) ||
            SameWord(w, english.dayAbbrevs[d]))
            return true;
        // A part of a hyphenated name ("quinta-feira") is read as a word of its own.
        if (loc.dayNames[d].find('-') != std::string::npos)
            for (const std::string& part : Split(loc.dayNames[d], "-"))
                if (SameWord(w, part)) return true;
    }
    return false;
}

// The index of the next token that is not a blank, from i on.
std::size_t SkipBlank(const std::vector<Tok>& t, std::size_t i) {
    while (i < t.size() && t[i].kind == Tok::Sep && t[i].text == " ") ++i;
    return i;
}

// Finds and consumes the time in the tokens; false when a time is malformed.
bool TakeTime(std::vector<Tok>& t, bool& found, int& h, int& m, int& s) {
    found = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Tok::Num) continue;
        std::size_t k = i;
        // The colon and the minutes must follow the hour directly. A blank between them leaves the
        // colon unused, and Parse then rejects the text.
        bool colon = i + 2 < t.size() && t[i + 1].kind == Tok::Sep && t[i + 1].text == ":" && t[i + 2].kind == Tok::Num;
        std::size_t after = SkipBlank(t, i + 1);
        // A number without a colon is an hour only when a marker follows it, as in "2 PM"; a
        // marker in front is looked for only once a time has been found.
        bool hourOnly = !colon && after < t.size() && AmPm(t[after]) >= 0;
        if (!colon && !hourOnly) continue;
        if (found) return false;  // two times
        found = true;
        h = t[i].value;
        m = s = 0;
        t[i].used = true;
        if (colon) {
            m = t[i + 2].value;
            t[i + 1].used = t[i + 2].used = true;
            k = i + 2;
            if (k + 2 < t.size() && t[k + 1].kind == Tok::Sep && t[k + 1].text == ":" && t[k + 2].kind == Tok::Num) {
                s = t[k + 2].value;
                t[k + 1].used = t[k + 2].used = true;
                k += 2;
            }
            // A colon left hanging after the last field, as in "2:05:", is malformed.
            if (k + 1 < t.size() && t[k + 1].kind == Tok::Sep && t[k + 1].text == ":") return false;
        }
        std::size_t ap = SkipBlank(t, k + 1);
        if (!(ap < t.size() && AmPm(t[ap]) >= 0)) {
            // Some locales write the marker first ("오후 2:05:09").
            std::size_t b = i;
            while (b > 0 && t[b - 1].kind == Tok::Sep && t[b - 1].text == " ") --b;
            if (b > 0 && !t[b - 1].used && AmPm(t[b - 1]) >= 0) ap = b - 1;
        }
        if (ap < t.size() && AmPm(t[ap]) >= 0) {
            if (h < 1 || h > 12) return false;
            int pm = AmPm(t[ap]);
            // 12 counts as 0 before the half day is added: 12 AM gives 0, 12 PM gives 12, and 2 PM
            // gives 14.
            h = (h % 12) + (pm ? 12 : 0);
            t[ap].used = true;
        } else if (h > 23) {
            return false;
        }
        if (m > 59 || s > 59) return false;
        // Goes on behind the time; any second time found there makes the text fail.
        i = k;
    }
    return true;
}

struct Num {
    int value, digits;
};

// Only one or two digits are windowed; a year written with three or more is taken as it stands.
int YearOf(const Num& n) { return n.digits <= 2 ? WindowYear(n.value) : n.value; }

// Such a number cannot be a day, either by its length or because it is above 31.
bool IsYearLike(const Num& n) { return n.digits >= 3 || n.value > 31; }

// Returns nothing for a text that does not read as a date. With lenient set, day and month may
// change places when the given order yields no valid date, and a first number above 31 may be the
// year.
std::optional<DateTime> Parse(std::string_view text, DateOrder order, bool lenient) {
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    std::vector<Tok> t;
    if (!Tokenize(WithoutDayNames(s), t)) return std::nullopt;
    bool hasTime = false;
    int h = 0, mi = 0, se = 0;
    // The time has to go first: what it leaves unused decides how many numbers the date has, and
    // that count picks the reading below.
    if (!TakeTime(t, hasTime, h, mi, se)) return std::nullopt;
    std::vector<Num> nums;
    int month = 0;
    for (const Tok& k : t) {
        if (k.used) continue;
        if (k.kind == Tok::Num) {
            nums.push_back({k.value, k.digits});
        } else if (k.kind == Tok::Word) {
            int mo = MonthOf(k.text);
            if (mo) {
                if (month) return std::nullopt;
                month = mo;
            } else if (!IsDayName(k.text) && !IsPatternLiteral(k.text)) {
                return std::nullopt;
            }
        } else if (k.text == ":") {
            // TakeTime has used up the colons of a proper time, so one that is left has no place
            // in a date.
            return std::nullopt;
        }
    }
    if (nums.empty() && !month) {
        if (!hasTime) return std::nullopt;
        // A time alone falls on day 0: "6:00" gives 0.25.
        return DateTime(SerialFromHms(h, mi, se));
    }
    int y = 0, m = 0, d = 0;
    // Stands in for a year that is not written, and follows the clock source where one is set.
    const int thisYear = Year(Now());
    // Stores the fields only when they form a real date, so readings can be tried in turn with ||
    // and a failed one leaves nothing behind.
    auto fits = [&](int yy, int mm, int dd) {
        if (!ValidYmd(yy, mm, dd)) return false;
        y = yy, m = mm, d = dd;
        return true;
    };
    bool ok = false;
    if (month) {
        if (nums.size() == 1) {
            const Num& n = nums[0];
            // The number is tried as a day of this year first, then as a year. "May 12" is a day;
            // "Feb 30" is no date, so 30 is read as a year and gives February 1.
            ok = (!IsYearLike(n) && fits(thisYear, month, n.value)) || fits(YearOf(n), month, 1);
        } else if (nums.size() == 2) {
            const Num &a = nums[0], &b = nums[1];
            // The year may stand first ("2008 May 5"); otherwise the second number is the year, as
            // in "5 May 08".
            ok = IsYearLike(a) ? fits(YearOf(a), month, b.value) : fits(YearOf(b), month, a.value);
        }
    } else if (nums.size() == 3) {
        const Num &a = nums[0], &b = nums[1], &c = nums[2];
        if (a.digits >= 3 || (lenient && a.value > 31)) {
            ok = fits(YearOf(a), b.value, c.value);
        } else {
            // A long last number must be the year, so under YMD "12/25/2008" is read as month,
            // day, year.
            DateOrder o = order == DateOrder::YMD && c.digits >= 3 ? DateOrder::MDY : order;
            switch (o) {
                // "25/12/2008" has no month 25, so a lenient call swaps the two and gets December
                // 25, while a strict one fails.
                case DateOrder::MDY: ok = fits(YearOf(c), a.value, b.value) || (lenient && fits(YearOf(c), b.value, a.value)); break;
                case DateOrder::DMY: ok = fits(YearOf(c), b.value, a.value) || (lenient && fits(YearOf(c), a.value, b.value)); break;
                case DateOrder::YMD: ok = fits(YearOf(a), b.value, c.value); break;
            }
        }
    } else if (nums.size() == 2) {
        const Num &a = nums[0], &b = nums[1];
        if (IsYearLike(a)) {
            ok = fits(YearOf(a), b.value, 1);  // year and month
        } else if (IsYearLike(b)) {
            ok = fits(YearOf(b), a.value, 1);  // month and year
        } else if (order == DateOrder::DMY) {
            ok = fits(thisYear, b.value, a.value) || (lenient && fits(thisYear, a.value, b.value));
        } else {
            // YMD comes here along with MDY, since both write the month before the day.
            ok = fits(thisYear, a.value, b.value) || (lenient && fits(thisYear, b.value, a.value));
        }
    }
    if (!ok) return std::nullopt;
    return DateFromParts({y, m, d, h, mi, se});
}

// Rounds down for negative a as well, where plain division goes toward zero: FloorDiv(-1, 60) is
// -1. b must be positive.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Built at its first use, so it is ready even when called while other static objects are being set
// up.
NowSource& Source() {
    static NowSource source;
    return source;
}

}  // namespace

std::string FormatGeneralDate(DateTime d) {
    const Locale& loc = CurrentLocale();
    double whole = std::trunc(d.value);
    bool hasTime = d.value != whole;
    std::string out;
    // Day 0 with a time is shown as a time alone. Day 0 without one still shows its date, so the
    // result does not come out blank.
    if (whole != 0 || !hasTime) out = FormatAsDate(d, loc.shortDateFormat);
    if (hasTime) {
        if (!out.empty()) out += ' ';
        out += FormatAsDate(d, loc.longTimeFormat);
    }
    return out;
}

std::optional<DateTime> ParseDateText(std::string_view text) {
    return Parse(text, CurrentLocale().dateOrder, true);
}

std::optional<DateTime> ParseDateInOrder(std::string_view text, DateOrder order) { return Parse(text, order, false); }

// Numbers do not count as dates here, although CDate may be asked to convert them elsewhere.
bool IsDate(const Variant& v) {
    if (v.IsDate()) return true;
    if (v.IsString()) return ParseDateText(*v.StringPtr()).has_value();
    return false;
}

namespace {
// Texts go through the parser and raise a type mismatch when it fails; other values are left to
// CDate.
DateTime DateOf(const Variant& v) {
    if (v.IsString()) {
        auto d = ParseDateText(*v.StringPtr());
        if (!d) Raise(err::TypeMismatch);
        return *d;
    }
    return CDate(v);
}
}  // namespace

DateTime DateValue(const Variant& v) {
    DateParts p = PartsFromSerial(DateOf(v).value);
    return DateTime(SerialFromYmd(p.year, p.month, p.day));
}

// Goes through the calendar fields, so the result lies on day 0 with a positive fraction even for
// a date below zero.
DateTime TimeValue(const Variant& v) {
    DateParts p = PartsFromSerial(DateOf(v).value);
    return DateTime(SerialFromHms(p.hour, p.minute, p.second));
}

// ---- the clock ----------------------------------------------------------------

void SetNowSource(NowSource source) { Source() = std::move(source); }

DateTime DateFromUnixTime(double seconds) {
    // Rounding down keeps the fraction positive before 1970: -0.5 becomes second -1 plus 0.5.
    // localtime_r then gives the local time of that second.
    std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    localtime_r(&whole, &tm);
    DateParts p{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    DateTime d = DateFromParts(p);
    double frac = seconds - std::floor(seconds);
    return DateTime(d.value + frac / 86400.0);
}

DateTime Now() {
    // A source that has been set replaces the system clock for everything built on Now; setting an
    // empty one brings the clock back.
    if (Source()) return Source()();
    using namespace std::chrono;
    double secs = duration<double>(system_clock::now().time_since_epoch()).count();
    return DateFromUnixTime(secs);
}

DateTime Date() {
    DateParts p = PartsFromSerial(Now().value);
    return DateTime(SerialFromYmd(p.year, p.month, p.day));
}

// Date and Time each read the clock anew, so a pair of calls can fall on two sides of midnight.
// Where both are needed, take them from one Now value.
DateTime Time() {
    DateParts p = PartsFromSerial(Now().value);
    return DateTime(SerialFromHms(p.hour, p.minute, p.second));
}

double Timer() {
    double v = Now().value;
    // The fraction is used as it is, so parts of a second survive, unlike in Time, which rounds to
    // whole seconds.
    double frac = std::fabs(v - std::trunc(v));
    return frac * 86400.0;
}

// ---- arithmetic ---------------------------------------------------------------

DateTime DateSerial(int year, int month, int day) {
    // The window applies to the year as given, before surplus months or days roll it over.
    if (year >= 0 && year <= 99) year = WindowYear(year);
    DateTime d(SerialFromYmd(year, month, day));
    CheckRange(d);
    return d;
}

DateTime TimeSerial(int hour, int minute, int second) {
    // The fields are not held to their ranges: 25 hours give 25 / 24, which is 01:00 on day 1.
    return DateTime((hour * 3600.0 + minute * 60.0 + second) / 86400.0);
}

DateTime DateAdd(std::string_view interval, double number, DateTime date) {
    const std::string iv = LowerAscii(interval);
    // Under the default rounding mode halves go to the even number, so 1.5 and 2.5 both add 2.
    const long long n = static_cast<long long>(std::nearbyint(number));
    Linear l = ToLinear(date);
    DateTime out;
    if (iv == "yyyy" || iv == "q" || iv == "m") {
        DateParts p = PartsFromSerial(date.value);
        long long months = iv == "yyyy" ? n * 12 : iv == "q" ? n * 3 : n;
        // Counts months from year 0, so one addition covers years, quarters and months. For
        // 2009-01-31 plus one month, total is 24109, which splits into year 2009 and month 2.
        long long total = p.year * 12LL + (p.month - 1) + months;
        long long y = FloorDiv(total, 12);
        int m = static_cast<int>(total - y * 12) + 1;
        // Checked while y is still 64 bits wide, before it is narrowed to int.
        if (y < 100 || y > 9999) Raise(err::InvalidProcedureCall);
        p.year = static_cast<int>(y);
        p.month = m;
        // A day that the target month lacks becomes its last day: 2009-01-31 plus one month is
        // 2009-02-28.
        p.day = std::min(p.day, DaysInMonth(p.year, m));
        out = DateFromParts(p);
    } else if (iv == "d" || iv == "y" || iv == "w") {
        // "y" and "w" add single days, just as "d" does; whole weeks are "ww".
        out = FromLinear(l.day + n, l.sec);
    } else if (iv == "ww") {
        out = FromLinear(l.day + 7 * n, l.sec);
    } else if (iv == "h") {
        out = FromLinear(l.day, l.sec + 3600 * n);
    } else if (iv == "n") {
        out = FromLinear(l.day, l.sec + 60 * n);
    } else if (iv == "s") {
        out = FromLinear(l.day, l.sec + n);
    } else {
        Raise(err::InvalidProcedureCall);
    }
    CheckRange(out);
    return out;
}

// Apart from "w", the result counts the boundaries crossed, not the full units elapsed: from
// 2008-12-31 to 2009-01-01 is one year, and from 10:59 to 11:01 one hour. It is negative when
// date2 is the earlier.
long DateDiff(std::string_view interval, DateTime date1, DateTime date2, int firstDayOfWeek) {
    const std::string iv = LowerAscii(interval);
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) Raise(err::InvalidProcedureCall);
    const DateParts a = PartsFromSerial(date1.value), b = PartsFromSerial(date2.value);
    const Linear la = ToLinear(date1), lb = ToLinear(date2);
    long long r;
    if (iv == "yyyy") r = b.year - a.year;
    else if (iv == "q") r = (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
    else if (iv == "m") r = (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
    else if (iv == "d" || iv == "y") r = lb.day - la.day;
    else if (iv == "w") r = (lb.day - la.day) / 7;
    else if (iv == "ww") {
        auto weekStart = [&](const Linear& l) {
            // Moves each date back to the first day of its week, so that "ww" counts week starts.
            // From a Saturday to the next day is 1 with weeks starting on Sunday, while "w" gives
            // 1 / 7 = 0.
            int wd = Weekday(DateTime(static_cast<double>(l.day)), firstDayOfWeek);
            return l.day - (wd - 1);
        };
        r = (weekStart(lb) - weekStart(la)) / 7;
    } else if (iv == "h") r = FloorDiv(lb.day * 86400 + lb.sec, 3600) - FloorDiv(la.day * 86400 + la.sec, 3600);
    else if (iv == "n") r = FloorDiv(lb.day * 86400 + lb.sec, 60) - FloorDiv(la.day * 86400 + la.sec, 60);
    else if (iv == "s") r = (lb.day * 86400 + lb.sec) - (la.day * 86400 + la.sec);
    else Raise(err::InvalidProcedureCall);
    // The limit is that of a 32-bit value even where long is wider, so long spans in seconds raise
    // an overflow.
    if (r < -2147483648LL || r > 2147483647LL) Raise(err::Overflow);
    return static_cast<long>(r);
}

int Year(DateTime d) { return PartsFromSerial(d.value).year; }
int Month(DateTime d) { return PartsFromSerial(d.value).month; }
int Day(DateTime d) { return PartsFromSerial(d.value).day; }
int Hour(DateTime d) { return PartsFromSerial(d.value).hour; }
int Minute(DateTime d) { return PartsFromSerial(d.value).minute; }
int Second(DateTime d) { return PartsFromSerial(d.value).second; }

int Weekday(DateTime d, int firstDayOfWeek) {
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) Raise(err::InvalidProcedureCall);
    long long day = ToLinear(d).day;
    // Day 0 gives (0 + 7 + 6) % 7 + 1 = 7, Saturday counted from Sunday as 1. The extra 7 keeps
    // days before 1899-12-30 from leaving a negative remainder.
    int sundayBased = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;  // 1899-12-30 was a Saturday
    // Turns the count to begin at the chosen day: a Saturday (7) with weeks from Monday (2) gives
    // (7 - 2 + 7) % 7 + 1 = 6.
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

int Year(const Variant& v) { return Year(CDate(v)); }
int Month(const Variant& v) { return Month(CDate(v)); }
int Day(const Variant& v) { return Day(CDate(v)); }
int Hour(const Variant& v) { return Hour(CDate(v)); }
int Minute(const Variant& v) { return Minute(CDate(v)); }
int Second(const Variant& v) { return Second(CDate(v)); }
int Weekday(const Variant& v, int firstDayOfWeek) { return Weekday(CDate(v), firstDayOfWeek); }

std::string MonthName(int month, bool abbreviate) {
    if (month < 1 || month > 12) Raise(err::InvalidProcedureCall);
    const Locale& loc = CurrentLocale();
    auto k = static_cast<std::size_t>(month - 1);
    return abbreviate ? loc.monthAbbrevs[k] : loc.monthNames[k];
}

std::string WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    if (weekday < 1 || weekday > 7 || firstDayOfWeek < 1 || firstDayOfWeek > 7) Raise(err::InvalidProcedureCall);
    const Locale& loc = CurrentLocale();
    // Undoes the shift that Weekday makes: weekday 1 with firstDayOfWeek 2 picks index (0 + 1) % 7
    // = 1. Both calls need the same firstDayOfWeek, or the name will belong to another day.
    auto k = static_cast<std::size_t>((weekday - 1 + firstDayOfWeek - 1) % 7);
    return abbreviate ? loc.dayAbbrevs[k] : loc.dayNames[k];
}

}  // namespace vb
