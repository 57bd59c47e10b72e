// The program a capture by the drop target came from: its kind in LastApp
// ("IE", "Firefox", "Chrome", "Mozilla", ... or empty), its caption, and the
// address of the page it showed (gUrl, gUrlCheck).
#pragma once

namespace ui {
class DataObject;
}

namespace capture {

// The source program as far as this desktop tells it. Other programs'
// windows cannot be read here, so the press on the drop target learns
// nothing new: the page addresses of an earlier capture are emptied and the
// rest stays until the capture state is reset. Does nothing while a capture
// runs.
void GetLastApp();
// The same for a drop, which can tell more: a browser that names the page
// a selection was dragged from is a browser of that page.
void GetLastApp(const ui::DataObject& drop);

// Whether the source program (or the window caption read with it) is a web
// browser.
bool IsBrowserSource();

}  // namespace capture
