#include "platform/vb/datetime.h"

#include <cmath>
#include <cstdio>

namespace vb {

namespace {

// Days from the civil calendar (proleptic Gregorian) to 1970-01-01.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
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
    y += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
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

}  // namespace vb

namespace vb {

std::string FormatGeneralDate(DateTime d) {
    DateParts p = PartsFromSerial(d.value);
    double whole = std::trunc(d.value);
    bool hasTime = d.value != whole;
    char buf[64];
    std::string out;
    if (whole != 0 || !hasTime) {
        std::snprintf(buf, sizeof buf, "%d/%d/%04d", p.month, p.day, p.year);
        out = buf;
    }
    if (hasTime) {
        int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

std::optional<DateTime> ParseDateText(std::string_view text) {
    int y, m, d, n = 0;
    std::string s(text);
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &n) == 3 && n == static_cast<int>(s.size()) &&
        m >= 1 && m <= 12 && d >= 1 && d <= 31)
        return DateTime(SerialFromYmd(y, m, d));
    return std::nullopt;
}

}  // namespace vb
