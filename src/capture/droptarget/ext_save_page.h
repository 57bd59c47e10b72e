// The drop target's page commands for a page shown in another program: Save
// Web Page and Save Web Page and Links. The address comes from the press on
// the drop target, the clipboard or Add URL Manually; the page is then saved
// directly (GetWebData) or loaded in a new child of the program's own browser
// and saved there by the main window's own command.
#pragma once

namespace capture {

void SaveWebPage();
void SaveWebPageLinks();

// The watchdog period of the page-load wait, in milliseconds.
inline constexpr int kPageLoadPeriodMs = 15000;

}  // namespace capture
