// Text functions with the runtime's rules: 1-based positions, lengths in
// characters of UTF-8 text, error 5 for a start or length out of range.
// Text compare ignores case for every script that has case (accented Latin,
// Greek, Cyrillic, ...); accents themselves still count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/bytes.h"

namespace vb {

// One character folded for a text compare (its case-blind form).
char32_t FoldCase(char32_t cp);

long Len(std::string_view s);
long InStr(long start, std::string_view s1, std::string_view s2, CompareMethod cmp = vbBinaryCompare);
long InStr(std::string_view s1, std::string_view s2, CompareMethod cmp = vbBinaryCompare);
// Searches backwards from character start (-1: the end); the match must lie
// wholly within the first start characters.
long InStrRev(std::string_view s1, std::string_view s2, long start = -1, CompareMethod cmp = vbBinaryCompare);
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);
std::string Left(std::string_view s, long length);
std::string Right(std::string_view s, long length);
// Trims blanks (spaces only, as the runtime does; tabs and line breaks stay).
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string Trim(std::string_view s);
std::string LCase(std::string_view s);
std::string UCase(std::string_view s);
// Replaces every non-overlapping match from left to right (at most count;
// -1 = all). As in the runtime, the result begins at character start: the
// text before it is dropped.
std::string Replace(std::string_view expr, std::string_view find, std::string_view with, long start = 1,
                    long count = -1, CompareMethod cmp = vbBinaryCompare);
// An empty text gives no items; an empty delimiter gives the whole text as
// one item; limit (-1 = none) caps the number of items, the last holding the rest.
std::vector<std::string> Split(std::string_view expr, std::string_view delimiter = " ", long limit = -1,
                               CompareMethod cmp = vbBinaryCompare);
std::string Join(const std::vector<std::string>& items, std::string_view delimiter = " ");
// -1, 0 or 1.
int StrComp(std::string_view a, std::string_view b, CompareMethod cmp = vbBinaryCompare);
std::string Space(long n);
// n copies of the first character of ch (error 5 for an empty ch).
std::string String(long n, std::string_view ch);
std::string String(long n, int charCode);
// The character of an ANSI code (0..255, code page 1252); error 5 otherwise.
std::string Chr(int code);
// The character of a Unicode code point.
std::string ChrW(long code);
// The ANSI code of the first character ('?' = 63 when the code page lacks
// it); error 5 for an empty text.
int Asc(std::string_view s);
// The code point of the first character; error 5 for an empty text.
long AscW(std::string_view s);
std::string StrReverse(std::string_view s);
// The runtime's pattern match: * any run, ? one character, # one digit,
// [abc] [a-z] one of, [!a-z] none of. A "[" without its "]" raises 93.
bool Like(std::string_view text, std::string_view pattern, CompareMethod cmp = vbBinaryCompare);

}  // namespace vb
