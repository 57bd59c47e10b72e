/*
 * Holds one value of a varying kind and converts it between kinds. Most numeric conversions pass
 * through CDbl, which reads numbers directly and parses texts, after which the narrower ones
 * round, check the range and raise an overflow rather than wrap. CBool and CDate treat texts
 * themselves, with their own order of attempts, and CStr goes the other way, to text. Compare and
 * Equals build on these conversions and on StrComp to relate values of different kinds.
 */
#include "platform/vb/variant.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

namespace vb {

namespace {

// Takes the widest signed type so the test sees the value before it is narrowed: 3000000000
// raises, where a plain cast would give -1294967296.
std::int32_t CheckedLong(long long v) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        Raise(err::Overflow);
    return static_cast<std::int32_t>(v);
}

// Round half to even, as the runtime's integer conversions do.
double RoundHalfEven(double d) {
    // 2.5 gives 2 and 3.5 gives 4. This follows the current floating-point rounding mode, so code
    // that changes the mode changes the integer and currency conversions as well.
    double r = std::nearbyint(d);  // default rounding mode is to nearest, ties to even
    return r;
}

std::string FormatDouble(double d, int precision) {
    // Catches negative zero too, which would otherwise print as "-0".
    if (d == 0) return "0";
    char buf[64];
    // %G drops trailing zeros and switches to an exponent once the number needs more digits than
    // precision. With 15 digits, 0.1 + 0.2 prints as "0.3" and 1e15 as "1E+15".
    std::snprintf(buf, sizeof buf, "%.*G", precision, d);
    std::string s = buf;
    // The runtime writes "1E+15" and "1E-05"; C already does the same.
    return s;
}

// Parses a text as the runtime's numeric conversions do: blanks around,
// an optional sign, digits with an optional decimal point and exponent,
// "&H" and "&O" prefixes. nullopt when it is not a number.
std::optional<double> ParseNumberText(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    s = s.substr(b, e - b);
    if (s.empty()) return std::nullopt;
    // A bare "&H" is too short for this branch and fails further down, as "&" is no digit.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        std::string digits(s.substr(2));
        char* end = nullptr;
        unsigned long long v = std::strtoull(digits.c_str(), &end, base);
        if (!end || *end != '\0') return std::nullopt;
        // &HFFFF is -1 as an Integer, &HFFFFFFFF is -1 as a Long.
        if (v <= 0xFFFF && digits.size() <= 4) return static_cast<double>(static_cast<std::int16_t>(v));
        // The number of digits written decides the width: "&HFFFF" has four and gives -1 above,
        // while "&H0FFFF" has five, lands here and gives 65535.
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    std::string t;
    t.reserve(s.size());
    for (char c : s) {
        // Commas are dropped wherever they stand, without checking groups of three: "1,234.5"
        // reads as 1234.5 and "1,2" as 12.
        if (c == ',') continue;  // thousands separators are accepted
        t.push_back(c);
    }
    // Only plain decimal syntax: strtod would also take "inf", "nan" and hex.
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // One digit on either side of the point is enough, so ".5" and "5." pass while "." and a lone
    // sign do not.
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; digits = true; }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; digits = true; }
    }
    if (!digits) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        // strtod does not know "d" as an exponent mark, so it is rewritten: "1d3" becomes "1e3"
        // and gives 1000.
        t[i] = 'e';
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t k = j;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
        // An exponent mark without digits, as in "1e" or "1e+", makes the whole text invalid.
        if (k == j) return std::nullopt;
        i = k;
    }
    // Leftover characters reject the text, so "12abc" is not read as 12.
    if (i != t.size()) return std::nullopt;
    return std::strtod(t.c_str(), nullptr);
}

}  // namespace

Currency Currency::FromDouble(double d) {
    // Rounding happens on the scaled value, that is at the fourth decimal: 2.03125 scales to
    // 20312.5 and is stored as 20312, or 2.0312.
    double scaled = RoundHalfEven(d * 10000.0);
    // The test is negated so that NaN fails it as well. The bound is 2 to the power 63, the first
    // value that no longer fits the integer.
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) Raise(err::Overflow);
    return Currency{static_cast<std::int64_t>(scaled)};
}

Variant::Variant(long v) : v_(CheckedLong(v)) {}
Variant::Variant(long long v) : v_(CheckedLong(v)) {}
// The value is widened first, so 4294967295 raises an overflow instead of turning into -1.
Variant::Variant(unsigned v) : v_(CheckedLong(static_cast<long long>(v))) {}

VarType Variant::Type() const {
    // Indexed by the position of the held alternative, so this list must keep the order of the
    // std::variant in the header; a new alternative needs its entry at the same place. The
    // position is not the type code: bool is at index 9 and has code 11.
    static constexpr VarType kinds[] = {VarType::Empty,  VarType::Null,     VarType::Integer,
                                        VarType::Long,   VarType::Single,   VarType::Double,
                                        VarType::Currency, VarType::Date,   VarType::String,
                                        VarType::Boolean, VarType::Byte,    VarType::Object,
                                        VarType::Error};
    return kinds[v_.index()];
}

// Date is left out although it holds a double; IsNumeric relies on that split.
bool Variant::IsNumber() const {
    switch (Type()) {
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Byte:
            return true;
        default:
            return false;
    }
}

// The returned pointer shares ownership. A null result can mean another kind or a held null
// pointer; IsObject tells the two apart.
ObjectPtr Variant::AsObject() const {
    if (auto p = std::get_if<ObjectPtr>(&v_)) return *p;
    return nullptr;
}

std::string Variant::TypeName() const {
    switch (Type()) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Integer: return "Integer";
        case VarType::Long: return "Long";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::Currency: return "Currency";
        case VarType::Date: return "Date";
        case VarType::String: return "String";
        // A held null pointer reads as "Nothing"; a live object gives the general word, not its
        // class.
        case VarType::Object: return AsObject() ? "Object" : "Nothing";
        case VarType::Error: return "Error";
        case VarType::Boolean: return "Boolean";
        case VarType::Byte: return "Byte";
    }
    return "Unknown";
}

// ---- conversions ---------------------------------------------------------

double CDbl(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty: return 0;
        case VarType::Null: Raise(err::InvalidUseOfNull);
        case VarType::Integer: return std::get<std::int16_t>(v.Raw());
        case VarType::Long: return std::get<std::int32_t>(v.Raw());
        case VarType::Single: return std::get<float>(v.Raw());
        case VarType::Double: return std::get<double>(v.Raw());
        case VarType::Currency: return std::get<Currency>(v.Raw()).ToDouble();
        case VarType::Date: return std::get<DateTime>(v.Raw()).value;
        // True is -1, not 1, and the other numeric conversions inherit this.
        case VarType::Boolean: return std::get<bool>(v.Raw()) ? -1.0 : 0.0;
        case VarType::Byte: return std::get<std::uint8_t>(v.Raw());
        case VarType::String: {
            const std::string& s = *v.StringPtr();
            // The number is tried first, so a text that would parse both ways becomes a number
            // here, whereas CDate prefers the date.
            if (auto d = ParseNumberText(s)) return *d;
            // "True" and "False" convert, as the runtime allows.
            if (s == "True" || s == "true" || s == "TRUE") return -1;
            // Only these exact spellings are accepted, without blanks around them; CBool takes any
            // mix of case and trims spaces.
            if (s == "False" || s == "false" || s == "FALSE") return 0;
            // A date text converts to its date value.
            if (auto dt = ParseDateText(s)) return dt->value;
            Raise(err::TypeMismatch);
        }
        case VarType::Object:
        case VarType::Error:
            Raise(err::TypeMismatch);
    }
    Raise(err::TypeMismatch);
}

float CSng(const Variant& v) {
    double d = CDbl(v);
    // Only finite values are tested: 1e39 raises, while an infinity passes through as an infinity.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Raise(err::Overflow);
    return static_cast<float>(d);
}

std::int32_t CLng(const Variant& v) {
    if (v.Type() == VarType::Long) return std::get<std::int32_t>(v.Raw());
    double d = RoundHalfEven(CDbl(v));
    // The range is checked after rounding, so 2147483647.4 passes and 2147483647.5 rounds up and
    // raises. The negated form also stops NaN, whose cast to an integer would be undefined.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) Raise(err::Overflow);
    return static_cast<std::int32_t>(d);
}

std::int16_t CInt(const Variant& v) {
    if (v.Type() == VarType::Integer) return std::get<std::int16_t>(v.Raw());
    double d = RoundHalfEven(CDbl(v));
    // Half to even shows at the limits: 32767.5 becomes 32768 and raises, while -32768.5 becomes
    // -32768 and fits.
    if (!(d >= -32768.0 && d <= 32767.0)) Raise(err::Overflow);
    return static_cast<std::int16_t>(d);
}

std::uint8_t CByte(const Variant& v) {
    double d = RoundHalfEven(CDbl(v));
    // A True arrives as -1 and so raises an overflow; 255.5 rounds to 256 and raises too, but
    // 254.5 gives 254.
    if (!(d >= 0 && d <= 255)) Raise(err::Overflow);
    return static_cast<std::uint8_t>(d);
}

Currency CCur(const Variant& v) {
    // Returning the stored amount keeps it exact; a trip through double would lose digits in large
    // amounts.
    if (v.Type() == VarType::Currency) return std::get<Currency>(v.Raw());
    return Currency::FromDouble(CDbl(v));
}

bool CBool(const Variant& v) {
    switch (v.Type()) {
        case VarType::Boolean: return std::get<bool>(v.Raw());
        case VarType::Null: Raise(err::InvalidUseOfNull);
        case VarType::String: {
            const std::string& s = *v.StringPtr();
            // The lower-case, trimmed copy serves only the two words; the number parser gets the
            // original text and trims it itself.
            std::string l;
            for (char c : s) l.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            size_t b = l.find_first_not_of(' '), e = l.find_last_not_of(' ');
            if (b != std::string::npos) l = l.substr(b, e - b + 1);
            if (l == "true") return true;
            if (l == "false") return false;
            // Any non-zero number is true. Date texts are not tried here, so one raises a mismatch
            // although CDbl would accept it.
            if (auto d = ParseNumberText(s)) return *d != 0;
            Raise(err::TypeMismatch);
        }
        default:
            // Empty becomes false through CDbl's 0; an object or an error value raises there.
            return CDbl(v) != 0;
    }
}

DateTime CDate(const Variant& v) {
    switch (v.Type()) {
        case VarType::Date: return std::get<DateTime>(v.Raw());
        case VarType::Null: Raise(err::InvalidUseOfNull);
        case VarType::String: {
            const std::string& s = *v.StringPtr();
            // Dates come before numbers, the reverse of CDbl, so a text valid as both is taken as
            // a date.
            if (auto dt = ParseDateText(s)) return *dt;
            if (auto d = ParseNumberText(s)) return DateTime(*d);
            Raise(err::TypeMismatch);
        }
        default: {
            // The upper bound is exclusive because the fraction is the time of day: 2958465.75 is
            // still 9999-12-31, at 18:00. A True gives -1, the day before the zero date.
            double d = CDbl(v);
            // The runtime's date range: 100-01-01 to 9999-12-31.
            if (d < -657434.0 || d >= 2958466.0) Raise(err::Overflow);
            return DateTime(d);
        }
    }
}

std::string CStr(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty: return "";
        case VarType::Null: Raise(err::InvalidUseOfNull);
        case VarType::Integer: return std::to_string(std::get<std::int16_t>(v.Raw()));
        case VarType::Long: return std::to_string(std::get<std::int32_t>(v.Raw()));
        case VarType::Byte: return std::to_string(std::get<std::uint8_t>(v.Raw()));
        // Seven digits hide the noise of a float: 0.1 prints as "0.1", where 15 digits would show
        // 0.100000001490116.
        case VarType::Single: return FormatDouble(std::get<float>(v.Raw()), 7);
        case VarType::Double: return FormatDouble(std::get<double>(v.Raw()), 15);
        case VarType::Currency: return FormatDouble(std::get<Currency>(v.Raw()).ToDouble(), 19);
        case VarType::Date: return FormatGeneralDate(std::get<DateTime>(v.Raw()));
        case VarType::String: return *v.StringPtr();
        case VarType::Boolean: return std::get<bool>(v.Raw()) ? "True" : "False";
        // An error value turns into text with its code and does not raise, unlike an object.
        case VarType::Error: return "Error " + std::to_string(std::get<Variant::ErrorTag>(v.Raw()).code);
        case VarType::Object: Raise(err::TypeMismatch);
    }
    Raise(err::TypeMismatch);
}

std::string ToText(const Variant& v) {
    // Must come before CStr, which raises for a Null. An object still raises from the call below.
    if (v.IsNull() || v.IsEmpty()) return "";
    return CStr(v);
}

bool HasValue(const Variant& v) {
    switch (v.Type()) {
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
            return CDbl(v) != 0;
        case VarType::Date:
            return true;
        case VarType::String: {
            const std::string& s = *v.StringPtr();
            // Two blanks count as a value, and so does the text "0", although the number 0 does
            // not.
            return !s.empty() && s != " ";
        }
        default:
            return false;
    }
}

bool IsNull(const Variant& v) { return v.IsNull(); }
bool IsEmpty(const Variant& v) { return v.IsEmpty(); }
bool IsObject(const Variant& v) { return v.IsObject(); }

bool IsNumeric(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
        // Empty and Boolean count because CDbl turns them into 0 and -1.
        case VarType::Boolean:
            return true;
        case VarType::String:
            // Narrower than what CDbl accepts: "True" and date texts convert there but are not
            // numeric here, which Compare depends on.
            return ParseNumberText(*v.StringPtr()).has_value();
        case VarType::Date:
        case VarType::Null:
        case VarType::Object:
        case VarType::Error:
            return false;
        default:
            return v.IsNumber();
    }
}

int Compare(const Variant& a, const Variant& b, bool textCompare) {
    // A caller that tests the sign must rule out 2 first, or a Null looks like "greater".
    if (a.IsNull() || b.IsNull()) return 2;
    auto asText = [](const Variant& x) { return x.IsString() || x.IsEmpty(); };
    if (a.IsString() && b.IsString()) {
        const std::string& x = *a.StringPtr();
        const std::string& y = *b.StringPtr();
        return StrComp(x, y, textCompare ? vbTextCompare : vbBinaryCompare);
    }
    // A text against a number compares as numbers when the text is numeric,
    // else the number is less than any text (as the runtime orders them).
    if (asText(a) && asText(b)) {
        // Reached when at least one side is Empty and the other is Empty or a text; Empty counts
        // as "". Against a number it becomes 0 below, so Empty equals both "" and 0, though those
        // two differ.
        return StrComp(ToText(a), ToText(b), textCompare ? vbTextCompare : vbBinaryCompare);
    }
    // At most one side can be a text from here on. "abc" against 5 gives 1, while "10" against 9
    // goes on to the numeric comparison and gives 1 because 10 > 9.
    if (a.IsString() && !IsNumeric(a)) return 1;
    if (b.IsString() && !IsNumeric(b)) return -1;
    // An object or error value that gets this far raises a type mismatch in CDbl.
    double x = CDbl(a), y = CDbl(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool Equals(const Variant& a, const Variant& b, bool textCompare) {
    // Objects are settled before Compare, whose CDbl would raise for them. Two null pointers are
    // equal, and an object never equals a value of another kind.
    if (a.IsObject() || b.IsObject()) return a.IsObject() && b.IsObject() && a.AsObject() == b.AsObject();
    return Compare(a, b, textCompare) == 0;
}

}  // namespace vb
