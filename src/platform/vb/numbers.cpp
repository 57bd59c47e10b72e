/*
 * Reads numbers from text, rounds or cuts them, and writes them in hexadecimal or octal. Val first
 * strips blanks, then either accumulates an "&" integer itself or gathers a plain decimal text for
 * strtod. Hex and Oct both pass through ToLong, which limits them to 32 bits. Halves go to the
 * even neighbour because nearbyint follows the floating-point rounding mode, which has to stay at
 * its default.
 */
#include "platform/vb/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/vb/error.h"

namespace vb {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::int32_t ToLong(double value) {
    double r = std::nearbyint(value);
    // Written as a negated range test so that NaN, which fails every comparison, raises too. The
    // test follows the rounding: 2147483647.4 passes, 2147483647.5 does not.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(err::Overflow);
    return static_cast<std::int32_t>(r);
}

}  // namespace

double Val(std::string_view text) {
    // Gather the characters the runtime would read, blanks left out.
    std::string t;
    t.reserve(text.size());
    for (char c : text)
        if (!IsBlank(c)) t.push_back(c);
    std::size_t i = 0;
    if (t.size() >= 2 && t[0] == '&' && (std::toupper(static_cast<unsigned char>(t[1])) == 'H' ||
                                         std::toupper(static_cast<unsigned char>(t[1])) == 'O')) {
        const int base = std::toupper(static_cast<unsigned char>(t[1])) == 'H' ? 16 : 8;
        std::uint64_t v = 0;
        for (i = 2; i < t.size(); ++i) {
            int d = std::isdigit(static_cast<unsigned char>(t[i])) ? t[i] - '0'
                    : base == 16 && std::isxdigit(static_cast<unsigned char>(t[i]))
                        ? std::toupper(static_cast<unsigned char>(t[i])) - 'A' + 10
                        : -1;
            // Stops at a digit outside the base: "&O18" gives 1.
            if (d < 0 || d >= base) break;
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            // Checked after each digit, so v has at most 32 bits before the next multiplication
            // and cannot wrap.
            if (v > 0xFFFFFFFFull) Raise(err::Overflow);
        }
        // Up to &HFFFF the value is an Integer, beyond it a Long, so both
        // &HFFFF and &HFFFFFFFF read as -1.
        if (v <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
        // &H10000 gives 65536, &H80000000 gives -2147483648.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    std::string num;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) num.push_back(t[i++]);
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { num.push_back(t[i++]); digits = true; }
    if (i < t.size() && t[i] == '.') {
        num.push_back(t[i++]);
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { num.push_back(t[i++]); digits = true; }
    }
    // A lone sign or point is no number.
    if (!digits) return 0;
    if (i < t.size() && std::string_view("eEdD").find(t[i]) != std::string_view::npos) {
        // The exponent is joined only if it has digits: "1e+" reads as 1. A "D" is passed to
        // strtod as "e", so "1D3" is 1000.
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) exp.push_back(t[j++]);
        std::size_t k = j;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) exp.push_back(t[k++]);
        if (k > j) num += exp;
    }
    double d = std::strtod(num.c_str(), nullptr);
    // strtod returns infinity for a value such as 1e400.
    if (!std::isfinite(d)) Raise(err::Overflow);
    return d == 0 ? 0.0 : d;  // never a negative zero
}

double Round(double value, int decimals) {
    if (decimals < 0) Raise(err::InvalidProcedureCall);
    if (!std::isfinite(value)) return value;
    if (decimals == 0) return std::nearbyint(value);
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Also covers a scale that overflowed: with huge decimals the product is infinite or, for
    // zero, NaN, and the value comes back unchanged. Otherwise Round(2.125, 2) goes 212.5, 212,
    // 2.12.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9e15) return value;  // nothing left to round
    return std::nearbyint(scaled) / scale;
}

// They differ below zero: Fix(-2.5) is -2, Int(-2.5) is -3.
double Fix(double value) { return std::trunc(value); }
double Int(double value) { return std::floor(value); }

std::string Hex(double value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<std::uint32_t>(ToLong(value)));
    return buf;
}

std::string Oct(double value) {
    // 32 bits need at most 11 octal digits, as in Oct(-1) = "37777777777", plus the final null.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%o", static_cast<std::uint32_t>(ToLong(value)));
    return buf;
}

}  // namespace vb
