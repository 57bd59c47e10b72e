// The main window's services for the progress bars of the program's windows
// and its own window class. Nothing in the program needs them today; they
// answer for any of its windows, given by handle.
#pragma once

#include <cstdint>

namespace mainwin {

// Colours a progress bar given by its window handle: the filled part, or
// the part behind it. A negative colour gives back the desktop's own; a
// handle that names no progress bar changes nothing.
void SetPBBarColor(std::int64_t hwnd, std::int32_t colour);
void SetPBBackColor(std::int64_t hwnd, std::int32_t colour);
// Whether the main window is one of the program's own forms, by the window
// class the window services read for it.
bool IsOwnFormClass();

}  // namespace mainwin
