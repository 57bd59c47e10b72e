// Small text tests of the page, script and style-sheet scanners that other
// subsystems call by name too: comments, visible characters, the delimiter
// pickers, ports, script variables and the text-file test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace capture {

// True when the 1-based position p of a script, sheet or page lies inside a
// comment: a "/*" before it that a "*/" after it closes, or the last "//"
// before it on the same line (not the "//" after a scheme's ":").
bool IsComment(std::string_view text, std::int32_t p);

// The same test over one text many times: the comment marks and line ends
// are listed once, so each test is a few binary searches. Offsets are
// 0-based here.
class CommentIndex {
public:
    explicit CommentIndex(std::string_view text);
    bool Inside(std::size_t p) const;

private:
    std::string_view text_;
    std::vector<std::uint32_t> open_, close_, line_, cr_, lf_;  // "/*", "*/", "//", CR, LF
};

// True when the text holds anything but blanks, CR and LF (a tab counts).
bool HasVisibleChar(std::string_view text);

// Pickers over a position list ("57 0 112 31", 0 meaning not found):
// the largest value and its 1-based place in the list (a largest value of -1
// gives 0), and the smallest value other than 0 (0 when there is none).
std::int32_t GetHighVal(std::string_view list, std::int32_t& position);
std::int32_t GetLowVal(std::string_view list);

// True when a colon of the reference (or its escape %3A) is followed by a
// digit.
bool UrlHasPort(std::string_view reference);

// The value a script gives the variable that `reference` names ("+imgPath+",
// "imgPath;"), from its "var" declaration or an assignment, one level of a
// variable naming another followed; the reference unchanged (found False)
// when nothing is found. Names are matched whole. "about:blank" and "null;"
// come back unchanged without touching `found`.
std::string GetJsVar(std::string_view text, const std::string& reference, bool& found);

// True when the file can be taken in as text: an empty file (emptyFile
// set), one of the text extensions, or a file whose first 1000 characters
// are at least 95 % printable; below that, True with `percent` and
// `cleaned` (the letters, digits and blanks of the text) unless nothing is
// left. Raises the runtime's error 53 for a missing file.
bool IsTextFile(const std::string& path, bool& emptyFile, float& percent, std::string& cleaned);

// An attribute value of the markup as the browser reads it: its character
// references (&quot; &amp; &lt; &gt; &apos; and numbered ones) made the
// characters they stand for.
std::string DecodeAttribute(std::string_view value);

}  // namespace capture
