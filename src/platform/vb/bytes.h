// The byte-level text view for the page parsers: the same 1-based InStr, Mid,
// Replace, ... rules as the text functions, but over raw bytes, so a saved
// page in any encoding is scanned and rewritten without being decoded. Text
// compare folds ASCII letters only; other bytes compare as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vb {

// The runtime's compare modes: binary compares exact bytes, text ignores case.
enum CompareMethod { vbBinaryCompare = 0, vbTextCompare = 1 };

namespace bytes {

inline constexpr std::size_t npos = std::string_view::npos;

// 0-based searches behind the 1-based functions: the offset of the first
// match at or after from (of the last match that ends at or before end), or
// npos. Text compare folds ASCII letters.
std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from, CompareMethod cmp);
std::size_t RFind(std::string_view hay, std::string_view needle, std::size_t end, CompareMethod cmp);
// Whether a and b hold the same bytes, ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

long Len(std::string_view s);
long InStr(long start, std::string_view s1, std::string_view s2, CompareMethod cmp = vbBinaryCompare);
long InStr(std::string_view s1, std::string_view s2, CompareMethod cmp = vbBinaryCompare);
long InStrRev(std::string_view s1, std::string_view s2, long start = -1, CompareMethod cmp = vbBinaryCompare);
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);
std::string Left(std::string_view s, long length);
std::string Right(std::string_view s, long length);
std::string Replace(std::string_view expr, std::string_view find, std::string_view with, long start = 1,
                    long count = -1, CompareMethod cmp = vbBinaryCompare);
std::string LCase(std::string_view s);
std::string UCase(std::string_view s);
int StrComp(std::string_view a, std::string_view b, CompareMethod cmp = vbBinaryCompare);

}  // namespace bytes
}  // namespace vb
