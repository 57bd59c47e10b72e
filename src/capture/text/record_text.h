// The record text of a capture stored, and its first line taken as a title
// candidate.
#pragma once

#include <string>

namespace capture {

// The active child's text stored in its record (plain while rich text is
// switched off), and its first line delivered to gsFirstTextLine during
// Quick Save, else to the wizard's first-line box; a text of blanks and
// line breaks delivers nothing.
void SaveRecordText();
// The first line: from the start of the text to the first line end after
// its first visible character (the first 70 characters when no line end
// follows), cleaned of control characters, bars and character references.
std::string FirstLineOf(const std::string& text);

}  // namespace capture
