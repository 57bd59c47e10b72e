// The place in the source a call was written at, for the error skips that
// report where they met a fault. std::source_location where the standard
// library gives it; where it does not (clang before 15 over libstdc++, which
// lacks the builtin the library's version needs), the same four members from
// the compiler builtins that every supported compiler has.
#pragma once

#include <cstdint>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace vb {

#if defined(__cpp_lib_source_location)
using SourcePlace = std::source_location;
#else
class SourcePlace {
public:
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                                         std::uint_least32_t line = __builtin_LINE(),
                                         std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        SourcePlace p;
        p.file_ = file;
        p.function_ = function;
        p.line_ = line;
        p.column_ = column;
        return p;
    }
    constexpr SourcePlace() noexcept = default;
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};
#endif

}  // namespace vb
