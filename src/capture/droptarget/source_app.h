// The program a capture by the drop target came from: its kind in LastApp
// ("IE", "Firefox", "Chrome", "Mozilla", ... or empty), its caption, its
// window, and the address of the page it showed (gUrl, gUrlCheck).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class DataObject;
}

namespace capture {

// The source program's window. Other programs' windows cannot be read on
// this desktop, so no capture ever holds one: it stays 0.
extern std::int64_t gLastAppHwnd;
// Captions of the open programs, read by GetAllApps (element 0 never
// filled).
extern std::vector<std::string> gAllApps;

// The source program as far as this desktop tells it. Other programs'
// windows cannot be read here, so the press on the drop target learns
// nothing new: the page addresses of an earlier capture are emptied and the
// rest stays until the capture state is reset. Only the program's own
// windows are walked: more than five of them standing alone in the way give
// the box that asks the user to make the program of interest active, and
// empty the source. Does nothing while a capture runs.
void GetLastApp();
// The same for a drop, which can tell more: a browser that names the page
// a selection was dragged from is a browser of that page.
void GetLastApp(const ui::DataObject& drop);

// Whether the source program (or the window caption read with it) is a web
// browser.
bool IsBrowserSource();

// The source is a browser other than the shell's own, or the online
// service's window.
bool IsOtherBrowser();
// The source window's caption is the online service's (AOL or CompuServe).
bool IsAolSource();
// For the online service's window: its page address into gUrl (searched in
// the source window's controls, which this desktop cannot read); True when
// the source is that service.
bool FindAolUrl();

// The number of open programs listed into gAllApps(1..n). The program reads
// no other program's windows and lists none of its own captions (they hold
// record titles), so it is always 0 and gAllApps stays as it was.
int GetAllApps();
// Whether a window is a tool window; False for any window this desktop
// cannot examine, which is every other program's.
bool IsToolWindow(std::int64_t hwnd);
// Whether the shell's own browser is open among the listed programs.
bool IsIEOpen();

}  // namespace capture
