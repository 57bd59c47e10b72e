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

// The advice for a page of the video site, whose video is better saved by
// Save Web Page: False when the user chooses to cancel the links capture (the
// capture state is then reset when `resetOnCancel` says so). `asked` tells
// whether the page was one of the video site's.
bool VideoPageGoesOn(bool resetOnCancel, bool* asked = nullptr);
// Set while the drop target hands a page it has asked about to the main
// window's command, which then does not ask again.
extern bool gbVideoAdviceGiven;

}  // namespace capture
