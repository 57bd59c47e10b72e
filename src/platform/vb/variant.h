// The loosely typed value that database fields, control properties and most
// of the program's routines pass around, with the conversion rules and error
// numbers of the runtime the program's algorithms were written against.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/vb/error.h"

namespace vb {

// The kinds a Variant can hold; the numbers are the runtime's VarType codes.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Byte = 17,
};

// A date value: days since 1899-12-30, the fraction being the time of day.
struct DateTime {
    double value = 0.0;
    constexpr DateTime() = default;
    constexpr explicit DateTime(double v) : value(v) {}
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.value == b.value; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.value <=> b.value; }
};

// A currency amount: a 64-bit integer scaled by 10 000 (four decimals).
struct Currency {
    std::int64_t scaled = 0;
    static Currency FromDouble(double d);
    double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

// Base of every object a Variant can refer to (forms, controls, recordsets,
// documents). Object identity is pointer identity.
class Object {
public:
    virtual ~Object() = default;
};
using ObjectPtr = std::shared_ptr<Object>;

class Variant {
public:
    struct NullTag {
        friend constexpr bool operator==(NullTag, NullTag) { return true; }
    };
    struct ErrorTag {
        int code = 0;
        friend constexpr bool operator==(ErrorTag a, ErrorTag b) { return a.code == b.code; }
    };

    Variant() = default;  // Empty
    Variant(std::int16_t v) : v_(v) {}
    Variant(int v) : v_(static_cast<std::int32_t>(v)) {}
    Variant(long v);      // Long, or error 6 beyond 32 bits
    Variant(long long v); // Long, or error 6 beyond 32 bits
    Variant(unsigned v);  // Long, or error 6 beyond 32 bits
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(Currency v) : v_(v) {}
    Variant(DateTime v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(std::uint8_t v) : v_(v) {}
    Variant(const char* s) : v_(std::string(s ? s : "")) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(ObjectPtr o) : v_(std::move(o)) {}
    Variant(NullTag n) : v_(n) {}
    Variant(ErrorTag e) : v_(e) {}

    static Variant Null() { return Variant(NullTag{}); }
    static Variant Empty() { return Variant(); }
    static Variant Int(std::int16_t v) { return Variant(v); }
    static Variant Long(std::int32_t v) { return Variant(static_cast<int>(v)); }
    static Variant CVErr(int code) { return Variant(ErrorTag{code}); }

    VarType Type() const;
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsNull() const { return std::holds_alternative<NullTag>(v_); }
    bool IsString() const { return std::holds_alternative<std::string>(v_); }
    bool IsObject() const { return std::holds_alternative<ObjectPtr>(v_); }
    bool IsBoolean() const { return std::holds_alternative<bool>(v_); }
    bool IsDate() const { return std::holds_alternative<DateTime>(v_); }
    // Integer, Long, Single, Double, Currency or Byte (not Boolean, not a text).
    bool IsNumber() const;

    // Direct access to the held alternative; nullptr when it holds another kind.
    const std::string* StringPtr() const { return std::get_if<std::string>(&v_); }
    ObjectPtr AsObject() const;  // nullptr unless it holds an object

    template <class T>
    std::shared_ptr<T> As() const { return std::dynamic_pointer_cast<T>(AsObject()); }

    // The name the runtime's TypeName gives ("Empty", "Null", "Integer", ...).
    std::string TypeName() const;

    const auto& Raw() const { return v_; }

private:
    std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, float, double, Currency,
                 DateTime, std::string, bool, std::uint8_t, ObjectPtr, ErrorTag>
        v_;
};

inline const Variant Null = Variant::Null();

// Conversions with the runtime's results and errors: a Null raises 94
// ("Invalid use of Null"), a text that is not a number raises 13 ("Type
// mismatch"), a value out of range raises 6 ("Overflow"). Integer
// conversions round half to even, as the runtime does.
std::string CStr(const Variant& v);
std::int16_t CInt(const Variant& v);
std::int32_t CLng(const Variant& v);
double CDbl(const Variant& v);
float CSng(const Variant& v);
bool CBool(const Variant& v);
Currency CCur(const Variant& v);
std::uint8_t CByte(const Variant& v);
DateTime CDate(const Variant& v);  // texts are parsed under the current Locale

// The runtime's Nz-like text read used everywhere a field is shown in a box:
// Null and Empty give "", everything else its CStr.
std::string ToText(const Variant& v);

// Whether a value holds something worth using (the program's own rule: any
// non-zero number, any date, a text that is neither "" nor exactly one blank;
// never Empty, Null, Boolean, Byte, object or error).
bool HasValue(const Variant& v);

bool IsNull(const Variant& v);
bool IsEmpty(const Variant& v);
bool IsNumeric(const Variant& v);
bool IsObject(const Variant& v);

// Comparison as the runtime's "=" and "<" do for two values, with text
// compared binary (or without case when textCompare is set). Returns -1, 0,
// 1, or raises nothing but gives 2 when either side is Null (the comparison
// is Null: neither equal nor unequal).
int Compare(const Variant& a, const Variant& b, bool textCompare = false);
// True only when the runtime's "a = b" is True (a Null on either side gives
// False, as an If on a Null comparison does).
bool Equals(const Variant& a, const Variant& b, bool textCompare = false);

}  // namespace vb
