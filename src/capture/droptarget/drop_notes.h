// Boxes both drop targets show: refusals and advice on what to drop instead.
#pragma once

#include <string>

namespace capture {

void BitmapNote();
void LinksAndImagesNote();
void OpenOfficeAdvice();
void ShortcutNote();
void NoUrlFoundNote();
// The shortcut's web address is about to open in the desktop's browser.
void UrlTargetNote(const std::string& target);
void NonStandardBrowserNote();

// A dropped file's name the program will not use: a line break in it, or
// a path that is not plain (relative, or with "." or ".." steps).
bool BadDropName(const std::string& path);
// Says why a dropped file is not taken: its name, its size, its reading.
void BadNameNote(const std::string& path);
void TooLargeNote();
void UnreadableNote(const std::string& path);
// The dropped file holds binary data, no text to keep.
void BinaryFileNote(const std::string& path);

}  // namespace capture
