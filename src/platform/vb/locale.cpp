/*
 * Builds Locale values from Qt's locale data and keeps the one in force. FromName turns Qt's
 * patterns into Format's syntax and then derives date order and separators from the translated
 * short date, so those fields agree with the pattern. CurrentLocale fills a single program-wide
 * slot on first use, SetLocale replaces its content and ResetLocale empties it. A reference from
 * CurrentLocale is therefore good only until the next of those two calls. ScopedLocale keeps a
 * copy, not a reference, for that reason.
 */
#include "platform/vb/locale.h"

#include "platform/vb/encoding.h"

#include <QLocale>
#include <QString>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>

namespace vb {

namespace {

std::string Utf8(const QString& s) {
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// A Qt date/time pattern in Format's syntax: M is the month, m the minute
// (written n), AP the AM/PM marker; quoted literals are kept.
std::string FromQtPattern(QString qt, bool shortDate) {
    // Direction marks (Arabic, Hebrew patterns) are no part of the text's meaning.
    qt.remove(QChar(0x200E)).remove(QChar(0x200F)).remove(QChar(0x061C));
    std::string out;
    const int n = static_cast<int>(qt.size());
    for (int i = 0; i < n;) {
        QChar c = qt[i];
        // A run of one letter is one field, so "MMM" is handled once with run 3.
        int run = 1;
        while (i + run < n && qt[i + run] == c) ++run;
        if (c == '\'') {
            int close = qt.indexOf('\'', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text, and i then lies
            // past n, which ends the loop.
            if (close < 0) close = n;
            out += '"' + Utf8(qt.mid(i + 1, close - i - 1)) + '"';
            i = close + 1;
            continue;
        }
        switch (c.unicode()) {
            // Cut to four because ddddd and dddddd are separate codes in Format.
            case 'd': out += std::string(static_cast<std::size_t>(std::min(run, 4)), 'd'); break;
            case 'M': out += std::string(static_cast<std::size_t>(std::min(run, 4)), 'm'); break;
            // A short date gets a four-digit year even where Qt has two: "dd.MM.yy" becomes
            // "dd.mm.yyyy".
            case 'y': out += (run >= 4 || shortDate) ? "yyyy" : "yy"; break;
            case 'h':
            case 'H': out += run >= 2 ? "hh" : "h"; break;
            case 'm': out += run >= 2 ? "nn" : "n"; break;
            case 's': out += run >= 2 ? "ss" : "s"; break;
            case 'z':
            case 't': break;  // milliseconds and time zones have no place in the runtime's texts
            case 'A':
            case 'a':
                out += "AM/PM";
                // For "AP" the run is 1 at the A; counting the P too keeps it from being copied as
                // a literal.
                if (i + 1 < n && (qt[i + 1] == 'P' || qt[i + 1] == 'p')) ++run;
                break;
            default: out += Utf8(QString(run, c)); break;
        }
        i += run;
    }
    // Drop blanks left over by a removed time zone.
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The long time in the desktop's sense: the short time with seconds added
// (Qt's long time would carry a time zone). Returns the separator between
// hour and minute through sep.
std::string LongTimeOf(const QLocale& q, const std::string& dateSep, std::string& sep) {
    std::string t = FromQtPattern(q.timeFormat(QLocale::ShortFormat), false);
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    // Without an hour followed by a minute there is nothing to take a separator from, hence the
    // fixed fallback.
    std::size_t h = t.find('h'), n = t.find('n');
    if (h == std::string::npos || n == std::string::npos || n < h) {
        sep = ":";
        return "hh:nn:ss";
    }
    // A minute follows the hour here, so hEnd is a real position. In "h:nn AM/PM" h is 0, hEnd 1
    // and n 2, which gives ":".
    std::size_t hEnd = t.find_first_not_of('h', h);
    sep = t.substr(hEnd, n - hEnd);
    if (sep.empty() || sep == dateSep) {
        // A time written like a date could not be told from one when read back.
        t.replace(hEnd, n - hEnd, ":");
        sep = ":";
        // The replaced separator may have had another length, so n is set anew before the seconds
        // are placed after it.
        n = hEnd + 1;
    }
    if (t.find('s') == std::string::npos) {
        // Seconds go right after the minutes, not at the end: "h:nn AM/PM" becomes "h:nn:ss
        // AM/PM".
        std::size_t nEnd = t.find_first_not_of('n', n);
        if (nEnd == std::string::npos) nEnd = t.size();
        t.insert(nEnd, sep + "ss");
    }
    return t;
}

DateOrder OrderOf(const std::string& pattern) {
    // A missing letter gives npos, the largest value, and so compares as last. "dd.mm.yyyy" has d
    // 0, m 3, y 6 and is DMY.
    std::size_t d = pattern.find('d'), m = pattern.find('m'), y = pattern.find('y');
    if (y < d && y < m) return DateOrder::YMD;
    if (d < m) return DateOrder::DMY;
    return DateOrder::MDY;
}

std::string SeparatorOf(const std::string& pattern) {
    // Takes one whole character, by CharLenAt and not by byte, as the pattern is UTF-8.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != 'd' && pattern[i] != 'm' && pattern[i] != 'y') return pattern.substr(i, CharLenAt(pattern, i));
    return "/";
}

std::unique_ptr<Locale>& Current() {
    // Null means no locale has been read or set yet; CurrentLocale depends on that to know when to
    // ask the system.
    static std::unique_ptr<Locale> current;
    return current;
}

}  // namespace

Locale Locale::UsEnglish() { return Locale{}; }

Locale Locale::DayFirst() {
    Locale l;
    l.dateOrder = DateOrder::DMY;
    l.shortDateFormat = "dd/mm/yyyy";
    l.longDateFormat = "dd mmmm yyyy";
    l.longTimeFormat = "hh:nn:ss";
    return l;
}

Locale Locale::YearFirst() {
    Locale l;
    l.dateOrder = DateOrder::YMD;
    // Set along with the pattern, since the default separator is "/" and the two must match.
    l.dateSeparator = "-";
    l.shortDateFormat = "yyyy-mm-dd";
    l.longDateFormat = "yyyy mmmm d";
    l.longTimeFormat = "hh:nn:ss";
    return l;
}

Locale Locale::FromName(const std::string& dates, const std::string& numbers) {
    auto qlocale = [](std::string name) -> std::optional<QLocale> {
        // Drops encoding and modifier: "en_GB.UTF-8" becomes "en_GB".
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
        QLocale q(QString::fromStdString(name));
        // Qt falls back to its C locale for a name it does not know; nullopt then leaves the
        // defaults in place.
        if (q.language() == QLocale::C) return std::nullopt;
        return q;
    };
    // Dates and numbers are filled independently over the US defaults, so "de_DE" with "C" gives
    // German dates and a "." decimal point.
    Locale l;
    if (auto q = qlocale(dates)) {
        l.shortDateFormat = FromQtPattern(q->dateFormat(QLocale::ShortFormat), true);
        l.longDateFormat = FromQtPattern(q->dateFormat(QLocale::LongFormat), false);
        l.dateOrder = OrderOf(l.shortDateFormat);
        l.dateSeparator = SeparatorOf(l.shortDateFormat);
        // Needs dateSeparator already set, for the comparison with the time separator, and writes
        // timeSeparator through its last argument.
        l.longTimeFormat = LongTimeOf(*q, l.dateSeparator, l.timeSeparator);
        l.amText = Utf8(q->amText());
        l.pmText = Utf8(q->pmText());
        for (int i = 0; i < 12; ++i) {
            l.monthNames[static_cast<std::size_t>(i)] = Utf8(q->monthName(i + 1, QLocale::LongFormat));
            l.monthAbbrevs[static_cast<std::size_t>(i)] = Utf8(q->monthName(i + 1, QLocale::ShortFormat));
        }
        for (int i = 0; i < 7; ++i) {
            int qtDay = i == 0 ? 7 : i;  // Qt counts Monday as 1, Sunday as 7
            l.dayNames[static_cast<std::size_t>(i)] = Utf8(q->dayName(qtDay, QLocale::LongFormat));
            l.dayAbbrevs[static_cast<std::size_t>(i)] = Utf8(q->dayName(qtDay, QLocale::ShortFormat));
        }
    }
    if (auto q = qlocale(numbers)) {
        l.decimalSeparator = Utf8(q->decimalPoint());
        // Held as text, since some locales group with a no-break space, which takes more than one
        // byte in UTF-8.
        l.thousandsSeparator = Utf8(q->groupSeparator());
    }
    return l;
}

Locale Locale::FromSystem() {
    // The first variable that is set and not empty wins, so an empty LC_ALL does not hide LANG.
    auto env = [](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (const char* v = std::getenv(n); v && *v) return std::string(v);
        return std::string();
    };
    return FromName(env({"LC_ALL", "LC_TIME", "LANG"}), env({"LC_ALL", "LC_NUMERIC", "LANG"}));
}

const Locale& CurrentLocale() {
    auto& c = Current();
    // The environment is read once and kept; later changes to it show only after ResetLocale.
    if (!c) c = std::make_unique<Locale>(Locale::FromSystem());
    return *c;
}

// The copy is made before the old locale is freed, so passing CurrentLocale() itself works.
void SetLocale(const Locale& locale) { Current() = std::make_unique<Locale>(locale); }

void ResetLocale() { Current().reset(); }

// saved_ is filled before the body replaces the locale. If none was in force, this reads the
// system's, which the destructor then sets explicitly.
ScopedLocale::ScopedLocale(const Locale& locale) : saved_(CurrentLocale()) { SetLocale(locale); }
ScopedLocale::~ScopedLocale() { SetLocale(saved_); }

}  // namespace vb
