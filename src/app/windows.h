// Window services: showing, hiding and closing the program's windows by
// handle, reading a window's text, finding a window by part of its caption,
// reading an address out of a window's text, and closing the program's own
// file explorer at exit. Other programs' windows are only ever read: their
// titles, as the desktop offers them.
#pragma once

#include <cstdint>
#include <string>

// The web-mail service whose pages show somebody's mail rather than a page
// to keep: its domain.
inline constexpr const char kWebMailDomain[] = "hotmail.com";

// 0 close, 1 show, 2 hide, 3 maximise, 4 minimise, 5 restore; any other
// code does nothing. A handle that names none of the program's windows
// does nothing either.
void WindowHandle(std::int64_t window, std::int32_t action);

// The window's text, or ">No text<" when it has none.
std::string GetWindowTextByMessage(std::int64_t window);
// The window's text; `className` receives the window's class ("ThunderForm"
// for the program's forms, empty for other programs' windows).
std::string ReadWindowText(std::int64_t window, std::int64_t unused, std::string& className);

// Looks at one child window's text for the address of a page: an http, https
// or ftp address with a host name (and not a page of the web-mail service) is taken into
// `gUrl`, without a fragment that carries no data, and ends the search (0);
// anything else goes on (1).
int FindAddressChildProc(const std::string& windowText);
// The same callback under the name the capture code knows it by.
inline int wndenum_proc(const std::string& windowText) { return FindAddressChildProc(windowText); }

// The handle of the first top-level window whose caption contains `text`
// (case ignored): the program's own windows first, then other programs'.
std::int64_t FindWindowPartial(const std::string& text);
// Finds that window, restores it when minimised and brings it forward (only
// the program's own windows can be moved); `window` receives its handle.
void ActivateWindowPartial(const std::string& text, std::int64_t& window);

// Closes the program's own file explorer window (" eNotra Explorer ").
void CloseeNotraExplorer();

// True while the left mouse button is held down.
bool IsLButtonDown();

namespace app {
// The address without its fragment, unless the fragment carries data ("=",
// "?", "&", "%" or ",").
std::string WithoutFragment(const std::string& url);
}  // namespace app
