// The main window's page capture commands on the page shown in the
// program's own live browser child.
#pragma once

namespace capture {

// Save Web Page: the live page with all its files becomes a new record,
// finished by the import wizard or Quick Save; a failed or cancelled import
// leaves neither its record nor its folder (unless the user kept what was
// saved).
void SaveWebPageWB();

}  // namespace capture
