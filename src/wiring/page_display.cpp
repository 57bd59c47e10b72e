// Whether the current child's page counts as displayed: the test behind the
// main window's and the record store's display checks.
#include "wiring/page_display.h"

#include "app/uistate.h"
#include "capture/common/page_text.h"

namespace wiring {

// The full-page test is the import engine's: it reads the page as a capture
// does.
bool IsFullPage() { return capture::IsFullPage(); }

bool PageDisplays() { return IsFullPage() && !::IsWBBlank(); }

}  // namespace wiring
