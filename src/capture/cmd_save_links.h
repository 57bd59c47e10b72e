// Save Web Page and Links: the page of the program's own browser, or the
// page of another browser whose address its caller found, saved as a new
// record together with the linked pages the user chooses.
#pragma once

namespace capture {

// The main window's command. With the source another browser (its caller
// has found gUrl and set gfOtherBrowser) the record is made first and the
// page loaded in its child before the links are offered; the caller then
// removes the record when gbLinksAbort is set.
void SavePageLinksWB();

}  // namespace capture
