// UTF-8 walking and the single-byte code page the program's "ANSI" files use.
// Every text function counts characters the same way: a valid UTF-8 sequence
// is one character, and a byte that starts no valid sequence is one character
// of its own, so text of a foreign encoding is never split or corrupted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vb {

// Length in bytes of the character that starts at s[i] (1 for an invalid byte).
std::size_t CharLenAt(std::string_view s, std::size_t i);
// The code point at s[i]; an invalid byte gives its own value read as code
// page 1252, so every character has a code point.
char32_t CodePointAt(std::string_view s, std::size_t i, std::size_t* len = nullptr);
// Number of characters in s.
std::size_t CharCount(std::string_view s);
// Byte offset of the character number n (0-based); s.size() when n is past the end.
std::size_t ByteOffsetOfChar(std::string_view s, std::size_t n);
bool IsAscii(std::string_view s);
bool IsValidUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);

// Code page 1252: the code point of a byte, and the byte of a code point
// ('?' when the page has no such character).
char32_t Cp1252ToUnicode(unsigned char b);
unsigned char UnicodeToCp1252(char32_t cp, bool* ok = nullptr);
// Text of an "ANSI" file: the bytes as they are when they are valid UTF-8,
// else each byte read as code page 1252, converted to UTF-8.
std::string AnsiToUtf8(std::string_view bytes);
// UTF-8 text as code page 1252 bytes (characters outside the page become '?').
std::string Utf8ToAnsi(std::string_view text);

}  // namespace vb
