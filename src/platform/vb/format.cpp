/*
 * Lays out numbers, dates and text by a format pattern, with separators and names taken from the
 * current locale. Format picks the route from the value's type and from IsDatePattern. A number
 * goes through FormatAsNumber, which chooses a section by sign, cuts it into tokens and lets
 * FormatSection place the digits that DecimalDigits rounded. A date goes through FormatAsDate to
 * FormatDateTokens, directly or by way of NamedDate. Nothing is kept between calls.
 */
#include "platform/vb/format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/vb/datetime.h"
#include "platform/vb/locale.h"

namespace vb {

namespace {

// Works byte by byte and keeps the length, so an index into the result fits the original too;
// FormatDateTokens depends on that. The cast is needed because tolower is undefined for negative
// char values.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// ---- sections -----------------------------------------------------------

// Splits a pattern at the ";" that are not inside quotes or escaped.
std::vector<std::string> Sections(std::string_view p) {
    // The list starts with one empty section, so callers can take the first one even for an empty
    // pattern. Quotes and backslashes stay in the text, because the tokenizer needs them later.
    // "0;" gives "0" and an empty second section.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '\\' && i + 1 < p.size()) {
            out.back() += c;
            out.back() += p[++i];
            continue;
        }
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// ---- numbers ------------------------------------------------------------

struct NumToken {
    enum Kind { Zero, Hash, Point, Comma, Percent, Exp, Literal } kind;
    std::string text;  // the literal, or "+"/"-" after an exponent E
};

// Turns one section into tokens, so that quoted and escaped characters can no longer be mistaken
// for placeholders. "0.0E+00" becomes Zero, Point, Zero, Exp with "+", Zero, Zero.
std::vector<NumToken> NumTokens(std::string_view p) {
    std::vector<NumToken> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        switch (c) {
            case '0': out.push_back({NumToken::Zero, {}}); break;
            case '#': out.push_back({NumToken::Hash, {}}); break;
            case '.': out.push_back({NumToken::Point, {}}); break;
            case ',': out.push_back({NumToken::Comma, {}}); break;
            case '%': out.push_back({NumToken::Percent, {}}); break;
            case '"': {
                std::size_t close = p.find('"', i + 1);
                // An unclosed quote runs to the end of the pattern.
                if (close == std::string_view::npos) close = p.size();
                out.push_back({NumToken::Literal, std::string(p.substr(i + 1, close - i - 1))});
                i = close;
                break;
            }
            case '\\':
                if (i + 1 < p.size()) out.push_back({NumToken::Literal, std::string(1, p[++i])});
                break;
            case 'E':
            case 'e':
                // An E is an exponent only with a sign right after it; otherwise it falls through
                // and is printed as a letter.
                if (i + 1 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-')) {
                    out.push_back({NumToken::Exp, std::string(1, p[++i])});
                    break;
                }
                [[fallthrough]];
            default: out.push_back({NumToken::Literal, std::string(1, c)}); break;
        }
    }
    return out;
}

bool IsDigitToken(const NumToken& t) { return t.kind == NumToken::Zero || t.kind == NumToken::Hash; }

// The decimal digits of |value| rounded to `decimals` places, a half going
// away from zero as the runtime's Format does. The value is first read to
// 15 significant digits, so 0.125 and 1.005 round up as written.
void DecimalDigits(double value, int decimals, std::string& whole, std::string& frac) {
    // 1.005 is stored slightly below that value but prints here as 1.00500000000000e+00. For two
    // decimals the digit after the cut is then 5, and the result is 1.01.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    std::string mant;
    // Takes the digit before the point and the 14 after it, leaving the point out.
    mant += buf[0];
    mant.append(buf + 2, 14);
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits of the number: mant with the point after position exp+1
    int point = exp + 1;
    std::string digits = mant;
    // Small numbers need zeros between the point and their first digit: 0.00123 has exponent -3,
    // so point is -2 and two zeros go in front, giving "00123" and so on.
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    // Pads so that the digit at the cut, which decides the rounding, exists even when more places
    // are asked for than the 15 digits supply.
    if (static_cast<int>(digits.size()) < point + decimals + 1)
        digits.append(static_cast<std::size_t>(point + decimals + 1 - static_cast<int>(digits.size())), '0');
    // round at point + decimals
    std::size_t cut = static_cast<std::size_t>(point + decimals);
    bool up = digits[cut] >= '5';
    digits.resize(cut);
    if (up) {
        // Carries the rounding leftwards through any nines. 9.99 to one decimal keeps "99", which
        // turns to "00" and runs off the front, so a 1 is added and the point moves right: "10"
        // and "0".
        std::size_t k = cut;
        while (k > 0) {
            if (digits[k - 1] == '9') {
                digits[k - 1] = '0';
                --k;
            } else {
                ++digits[k - 1];
                break;
            }
        }
        if (k == 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    whole = digits.substr(0, static_cast<std::size_t>(point));
    frac = digits.substr(static_cast<std::size_t>(point));
    // Leading zeros go, so any value that rounds below 1 has an empty whole part. The caller adds
    // a zero back if the pattern asks for one.
    std::size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

std::string Group(const std::string& digits, const std::string& sep) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes in wherever the number of digits left is a multiple of three: "1234567"
        // gets one before the 2 and one before the 5.
        if (i && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

// Works in two passes: the first counts placeholders and settles scaling, rounding and padding,
// the second walks the tokens again and writes the text. The caller chooses withSign; a section
// meant for negative values brings its own marks.
std::string FormatSection(double value, const std::vector<NumToken>& toks, bool withSign) {
    const Locale& loc = CurrentLocale();
    std::size_t point = toks.size(), exp = toks.size();
    for (std::size_t i = 0; i < toks.size(); ++i) {
        // The first point counts, and only if it stands before the exponent. An index equal to the
        // token count means there is none.
        if (toks[i].kind == NumToken::Point && point == toks.size() && exp == toks.size()) point = i;
        if (toks[i].kind == NumToken::Exp && exp == toks.size()) exp = i;
    }
    const std::size_t intEnd = std::min(point, exp);
    // Integer placeholders, grouping and scaling commas.
    int intDigits = 0, firstZero = -1;
    bool grouping = false, seenDigit = false;
    int scale = 0;
    for (std::size_t i = 0; i < intEnd; ++i) {
        if (IsDigitToken(toks[i])) {
            if (toks[i].kind == NumToken::Zero && firstZero < 0) firstZero = intDigits;
            ++intDigits;
            seenDigit = true;
            // Commas count as scaling until another digit follows. In "#,##0" the comma becomes
            // grouping, while in "0," it stays and divides by 1000, so 1234567 shows as 1235.
            if (scale) { grouping = true; scale = 0; }
        } else if (toks[i].kind == NumToken::Comma && seenDigit) {
            ++scale;  // a digit after it turns it into grouping
        }
    }
    // Every placeholder from the first 0 on shows a digit.
    const int minDigits = firstZero < 0 ? 0 : intDigits - firstZero;
    // The kinds are kept in step with the decimals, because the trimming below must know which of
    // them stand under a #.
    int fracDigits = 0;
    std::vector<NumToken::Kind> fracKinds;
    for (std::size_t i = point + 1; i < exp && point < toks.size(); ++i)
        if (IsDigitToken(toks[i])) { ++fracDigits; fracKinds.push_back(toks[i].kind); }
    // Each percent sign multiplies by 100, and this comes before rounding so that the decimals
    // apply to the percentage shown.
    for (const auto& t : toks)
        if (t.kind == NumToken::Percent) value *= 100;
    for (int i = 0; i < scale; ++i) value /= 1000;

    std::string whole, frac, expText;
    if (exp < toks.size()) {
        // The exponent is chosen so that the mantissa fills the integer placeholders. "##0.0E+0"
        // has three, so 12345 gets exponent 4 - 2 = 2 and shows as 123.5E+2. Zero has no logarithm
        // and keeps exponent 0.
        int placesLeft = std::max(intDigits, 1);
        int e = 0;
        if (value != 0) e = static_cast<int>(std::floor(std::log10(std::fabs(value)))) - (placesLeft - 1);
        double mant = value / std::pow(10.0, e);
        DecimalDigits(mant, fracDigits, whole, frac);
        // 9.996 under "0.00E+00" rounds to 10.00, one digit too many. The exponent is raised and
        // the value worked out again, giving 1.00E+01.
        if (static_cast<int>(whole.size()) > placesLeft) {  // rounding carried into a new digit
            ++e;
            DecimalDigits(value / std::pow(10.0, e), fracDigits, whole, frac);
        }
        int expMin = 0;
        for (std::size_t i = exp + 1; i < toks.size() && IsDigitToken(toks[i]); ++i) ++expMin;
        std::string ed = std::to_string(std::abs(e));
        if (static_cast<int>(ed.size()) < expMin) ed.insert(0, static_cast<std::size_t>(expMin) - ed.size(), '0');
        // A minus is shown for any negative exponent, a plus only when the pattern says E+.
        expText = "E" + std::string(e < 0 ? "-" : (toks[exp].text == "+" ? "+" : "")) + ed;
    } else {
        DecimalDigits(value, fracDigits, whole, frac);
    }
    if (static_cast<int>(whole.size()) < minDigits)
        whole.insert(0, static_cast<std::size_t>(minDigits) - whole.size(), '0');
    // Trailing zeros under trailing # placeholders are not shown.
    std::size_t keep = frac.size();
    while (keep > 0 && fracKinds[keep - 1] == NumToken::Hash && frac[keep - 1] == '0') --keep;
    // Under "0.0#" 1.50 has the decimals "50"; the last zero stands under a # and is dropped,
    // leaving 1.5. A zero under a 0 placeholder stops the trimming.
    frac.resize(keep);

    std::string out;
    // The sign is written before any token, so it precedes leading literals: -5 under "$0" gives
    // "-$5".
    if (withSign && value < 0) out += '-';
    int placeholder = 0;
    std::size_t fracUsed = 0;
    bool expDone = false;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const NumToken& t = toks[i];
        if (i < intEnd) {
            if (IsDigitToken(t)) {
                // With grouping the whole part is written at once at the first placeholder, and
                // the others print nothing, so a literal between them comes after the complete
                // number.
                if (grouping) {
                    if (placeholder == 0) out += Group(whole, loc.thousandsSeparator);
                } else {
                    // Right-aligned: the last placeholders take the last digits,
                    // the first one any digits there is no room for.
                    long idx = static_cast<long>(whole.size()) - intDigits + placeholder;
                    // 1234567 under "000-00" has two digits too many: idx starts at 2, so "12"
                    // goes out before the first placeholder's own digit, and the result is
                    // 12345-67. A negative idx means a # with no digit to show.
                    if (placeholder == 0 && idx > 0) out += whole.substr(0, static_cast<std::size_t>(idx));
                    if (idx >= 0) out += whole[static_cast<std::size_t>(idx)];
                }
                ++placeholder;
            } else if (t.kind == NumToken::Literal) {
                out += t.text;
            } else if (t.kind == NumToken::Percent) {
                out += '%';
            }
            continue;
        }
        if (i == point) {
            if (intDigits == 0 && !whole.empty()) out += whole;  // ".##" still shows the whole part
            out += loc.decimalSeparator;
            continue;
        }
        if (i == exp) {
            // With neither integer placeholders nor a point, the whole part has not been written
            // yet and must come before the exponent.
            if (intDigits == 0 && point == toks.size() && !whole.empty()) out += whole;
            out += expText;
            expDone = true;
            continue;
        }
        if (IsDigitToken(t)) {
            if (expDone) continue;  // exponent digits were written with the E
            // Trimmed decimals leave frac shorter than its placeholders, so the remaining ones
            // print nothing.
            if (fracUsed < frac.size()) out += frac[fracUsed];
            ++fracUsed;
        } else if (t.kind == NumToken::Literal) {
            out += t.text;
        } else if (t.kind == NumToken::Percent) {
            out += '%';
        }
    }
    if (intDigits == 0 && point == toks.size() && exp == toks.size()) out += whole;  // a pattern of literals only
    return out;
}

// Relies on CStr writing a "." for the decimal point, and swaps it for the locale's separator.
std::string GeneralNumber(const Variant& v) {
    std::string s = CStr(v);
    const Locale& loc = CurrentLocale();
    if (loc.decimalSeparator != ".") {
        std::size_t p = s.find('.');
        if (p != std::string::npos) s.replace(p, 1, loc.decimalSeparator);
    }
    return s;
}

// Expects a lower-cased name. An empty result means the name is not known here, and the caller
// then uses the pattern as it stands.
std::string NamedNumberPattern(const std::string& lower) {
    if (lower == "fixed") return "0.00";
    if (lower == "standard") return "#,##0.00";
    if (lower == "percent") return "0.00%";
    if (lower == "scientific") return "0.00E+00";
    if (lower == "currency") return "$#,##0.00;($#,##0.00)";
    return {};
}

// ---- dates --------------------------------------------------------------

bool IsNamedDate(const std::string& lower) {
    return lower == "general date" || lower == "long date" || lower == "medium date" || lower == "short date" ||
           lower == "long time" || lower == "medium time" || lower == "short time";
}

// Whether a pattern asks for a date: a named date format, or date letters
// outside quotes and no digit placeholders.
bool IsDatePattern(std::string_view p) {
    std::string lower = Lower(p);
    if (IsNamedDate(lower)) return true;
    bool quoted = false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        char c = lower[i];
        if (c == '"') { quoted = !quoted; continue; }
        if (quoted) continue;
        if (c == '\\') { ++i; continue; }
        // The first telling character outside quotes decides and ends the scan: "0 d" is taken as
        // a number pattern, "d 0" as a date pattern.
        if (c == '0' || c == '#') return false;
        if (std::string_view("dmyhnsqwct").find(c) != std::string_view::npos) return true;
        if (lower.compare(i, 5, "am/pm") == 0 || lower.compare(i, 3, "a/p") == 0) return true;
    }
    return false;
}

// Subtracting serial day numbers takes care of leap years: 1 March 2024 is 31 + 29 + 1 = 61.
int DayOfYear(const DateParts& p) {
    return static_cast<int>(SerialFromYmd(p.year, p.month, p.day) - SerialFromYmd(p.year, 1, 1)) + 1;
}

std::string Two(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// Declared ahead because NamedDate needs it. It also calls itself for the locale's date and time
// formats, so those formats must not contain the long letter runs that stand for themselves, or
// the calls would not end.
std::string FormatDateTokens(DateTime dt, std::string_view p);

// Expects a lower-cased name that IsNamedDate has accepted; whatever is not matched before the
// last line is treated as short time.
std::string NamedDate(DateTime d, const std::string& lower) {
    const Locale& loc = CurrentLocale();
    if (lower == "general date") return FormatGeneralDate(d);
    if (lower == "long date") return FormatDateTokens(d, loc.longDateFormat);
    if (lower == "short date") return FormatDateTokens(d, loc.shortDateFormat);
    if (lower == "medium date") return FormatDateTokens(d, "dd-mmm-yy");
    if (lower == "long time") return FormatDateTokens(d, loc.longTimeFormat);
    if (lower == "medium time") return FormatDateTokens(d, "hh:nn AM/PM");
    return FormatDateTokens(d, "hh:nn");  // short time
}

std::string FormatDateTokens(DateTime dt, std::string_view p) {
    const Locale& loc = CurrentLocale();
    const DateParts t = PartsFromSerial(dt.value);
    const std::string lower = Lower(p);
    // A 12-hour clock when the pattern holds an AM/PM marker.
    bool twelve = false;
    {
        bool quoted = false;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            if (lower[i] == '"') quoted = !quoted;
            if (!quoted && (lower.compare(i, 5, "am/pm") == 0 || lower.compare(i, 3, "a/p") == 0 ||
                            lower.compare(i, 4, "ampm") == 0))
                twelve = true;
        }
    }
    // First pass: split into tokens so "m" can look at its neighbours.
    struct Tok { char c; int run; std::string lit; };
    // A token with c at 0 is finished text in lit; otherwise c is the pattern letter and run tells
    // how often it is repeated.
    std::vector<Tok> toks;
    for (std::size_t i = 0; i < p.size();) {
        char c = lower[i];
        if (c == '"') {
            std::size_t close = p.find('"', i + 1);
            if (close == std::string_view::npos) close = p.size();
            toks.push_back({0, 0, std::string(p.substr(i + 1, close - i - 1))});
            i = close + 1;
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            toks.push_back({0, 0, std::string(1, p[i + 1])});
            i += 2;
            continue;
        }
        // The markers are tested before the date letters, or the "m" in "am/pm" would be read as a
        // month or minute. The case of the pattern's first letter decides whether the locale's
        // text is lower-cased.
        if (lower.compare(i, 5, "am/pm") == 0) {
            bool upper = p[i] == 'A';
            const std::string& m = t.hour < 12 ? loc.amText : loc.pmText;
            toks.push_back({0, 0, upper ? m : Lower(m)});
            i += 5;
            continue;
        }
        if (lower.compare(i, 3, "a/p") == 0) {
            bool upper = p[i] == 'A';
            toks.push_back({0, 0, std::string(1, t.hour < 12 ? (upper ? 'A' : 'a') : (upper ? 'P' : 'p'))});
            i += 3;
            continue;
        }
        if (lower.compare(i, 4, "ampm") == 0) {
            toks.push_back({0, 0, t.hour < 12 ? loc.amText : loc.pmText});
            i += 4;
            continue;
        }
        // A run of one letter becomes a single token, since its length selects the form: "yyyy" is
        // y with run 4.
        if (std::string_view("dmyhnsqwct").find(c) != std::string_view::npos) {
            int run = 1;
            while (i + static_cast<std::size_t>(run) < p.size() && lower[i + static_cast<std::size_t>(run)] == c) ++run;
            toks.push_back({c, run, {}});
            i += static_cast<std::size_t>(run);
            continue;
        }
        if (c == '/') toks.push_back({0, 0, loc.dateSeparator});
        else if (c == ':') toks.push_back({0, 0, loc.timeSeparator});
        else toks.push_back({0, 0, std::string(1, p[i])});
        ++i;
    }
    // Finds the nearest date letter before a token, passing over literals such as separators, and
    // gives 0 when there is none. nextCode does the same forwards.
    auto prevCode = [&](std::size_t i) -> char {
        while (i-- > 0)
            if (toks[i].c) return toks[i].c;
        return 0;
    };
    auto nextCode = [&](std::size_t i) -> char {
        for (++i; i < toks.size(); ++i)
            if (toks[i].c) return toks[i].c;
        return 0;
    };
    std::string out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const Tok& k = toks[i];
        if (!k.c) { out += k.lit; continue; }
        const int r = k.run;
        switch (k.c) {
            // Weekday counts from 1 and the name tables from 0, hence the minus one. Five letters
            // stand for the locale's short date, six or more for its long date.
            case 'd':
                if (r == 1) out += std::to_string(t.day);
                else if (r == 2) out += Two(t.day);
                else if (r == 3) out += loc.dayAbbrevs[static_cast<std::size_t>(Weekday(dt) - 1)];
                else if (r == 4) out += loc.dayNames[static_cast<std::size_t>(Weekday(dt) - 1)];
                else if (r == 5) out += FormatDateTokens(dt, loc.shortDateFormat);
                else out += FormatDateTokens(dt, loc.longDateFormat);
                break;
            case 'm': {
                // One or two m's mean minutes right after an hour or right before seconds, as in
                // "hh:mm" and "mm:ss". In "dd/mm/yy" the neighbours are d and y, so it is the
                // month, and three or more m's are a month name anywhere.
                bool minute = r <= 2 && (prevCode(i) == 'h' || nextCode(i) == 's');
                if (minute) out += r == 1 ? std::to_string(t.minute) : Two(t.minute);
                else if (r == 1) out += std::to_string(t.month);
                else if (r == 2) out += Two(t.month);
                else if (r == 3) out += loc.monthAbbrevs[static_cast<std::size_t>(t.month - 1)];
                else out += loc.monthNames[static_cast<std::size_t>(t.month - 1)];
                break;
            }
            // For 1 March 2024, one y gives the day of the year, 61; two give 24; three give both
            // joined, 2461; four or more give 2024.
            case 'y':
                if (r == 1) out += std::to_string(DayOfYear(t));
                else if (r <= 3) out += Two(t.year % 100) + (r == 3 ? std::to_string(DayOfYear(t)) : "");
                else out += std::to_string(t.year);
                break;
            case 'h': {
                // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
                int h = twelve ? (t.hour % 12 == 0 ? 12 : t.hour % 12) : t.hour;
                out += r == 1 ? std::to_string(h) : Two(h);
                break;
            }
            case 'n': out += r == 1 ? std::to_string(t.minute) : Two(t.minute); break;
            case 's': out += r == 1 ? std::to_string(t.second) : Two(t.second); break;
            // Integer division groups the months in threes: May gives 4 / 3 + 1 = 2.
            case 'q': out += std::to_string((t.month - 1) / 3 + 1); break;
            case 'w':
                if (r == 1) {
                    out += std::to_string(Weekday(dt));
                } else {
                    // Week of the year, the first week holding 1 January, weeks from Sunday.
                    int jan1 = Weekday(DateTime(SerialFromYmd(t.year, 1, 1)));
                    // Adding the weekday of 1 January lines the count up with Sundays. When that
                    // day is a Monday, 6 January gives (5 + 1) / 7 + 1 = 1 and 7 January, a
                    // Sunday, (6 + 1) / 7 + 1 = 2.
                    out += std::to_string((DayOfYear(t) - 1 + jan1 - 1) / 7 + 1);
                }
                break;
            case 't':
                if (r >= 5) out += FormatDateTokens(dt, loc.longTimeFormat);
                else out += std::string(static_cast<std::size_t>(r), p[0] == 'T' ? 'T' : 't');
                break;
            case 'c': out += FormatGeneralDate(dt); break;
        }
    }
    return out;
}

}  // namespace

std::string FormatAsNumber(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return GeneralNumber(Variant(value));  // no digits to lay out
    std::string lower = Lower(pattern);
    if (pattern.empty() || lower == "general number") return GeneralNumber(Variant(value));
    if (lower == "yes/no") return value != 0 ? "Yes" : "No";
    if (lower == "true/false") return value != 0 ? "True" : "False";
    if (lower == "on/off") return value != 0 ? "On" : "Off";
    std::string named = NamedNumberPattern(lower);
    // A built-in name is replaced by its pattern before splitting, so from here on both kinds are
    // treated alike.
    std::vector<std::string> sec = Sections(named.empty() ? pattern : std::string_view(named));
    // The second section gets the value without its sign and must mark it itself: -1234.5 as
    // currency gives ($1,234.50). When that section is missing or empty, the first one is used
    // with a minus.
    if (value < 0 && sec.size() >= 2 && !sec[1].empty()) return FormatSection(-value, NumTokens(sec[1]), false);
    // Tests the value before rounding, so a tiny amount that would display as zero does not use
    // the third section.
    if (value == 0 && sec.size() >= 3 && !sec[2].empty()) return FormatSection(0, NumTokens(sec[2]), false);
    return FormatSection(value, NumTokens(sec[0]), true);
}

std::string FormatAsDate(DateTime value, std::string_view pattern) {
    std::string lower = Lower(pattern);
    if (pattern.empty()) return FormatGeneralDate(value);
    if (IsNamedDate(lower)) return NamedDate(value, lower);
    // The pattern is passed on in its own case, because that case controls how AM/PM and literal
    // letters appear.
    return FormatDateTokens(value, pattern);
}

std::string Format(const Variant& value, std::string_view pattern) {
    switch (value.Type()) {
        case VarType::Null: return "";
        // An Empty value counts as 0 once there is a pattern, and gives no text without one.
        case VarType::Empty: return pattern.empty() ? std::string() : FormatAsNumber(0, pattern);
        case VarType::Date:
            // A date under a number pattern is laid out as its serial number.
            if (!pattern.empty() && !IsDatePattern(pattern)) return FormatAsNumber(CDbl(value), pattern);
            return FormatAsDate(CDate(value), pattern);
        case VarType::Boolean:
            if (pattern.empty()) return CStr(value);
            return FormatAsNumber(CDbl(value), pattern);
        case VarType::String: {
            const std::string& s = *value.StringPtr();
            if (pattern.empty()) return s;
            if (IsDatePattern(pattern)) {
                // Text is tried as a date first and then as a number taken for a date serial. Text
                // that is neither comes back unchanged, with no error.
                if (auto d = ParseDateText(s)) return FormatAsDate(*d, pattern);
                if (IsNumeric(value)) return FormatAsDate(DateTime(CDbl(value)), pattern);
                return s;
            }
            if (IsNumeric(value)) return FormatAsNumber(CDbl(value), pattern);
            return s;
        }
        // The pattern has no effect on these types.
        case VarType::Object:
        case VarType::Error: return CStr(value);
        default:
            // A Single or Currency shows its own digits, not those of its double.
            if (pattern.empty() || Lower(pattern) == "general number") return GeneralNumber(value);
            // A plain number under a date pattern is read as a date serial, its fraction being the
            // time of day.
            if (IsDatePattern(pattern)) return FormatAsDate(DateTime(CDbl(value)), pattern);
            return FormatAsNumber(CDbl(value), pattern);
    }
}

}  // namespace vb
