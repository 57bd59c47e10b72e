// What the handlers of a child's page events share with the header fields:
// the focus hand-over between the page and the main window's fields.
#pragma once

namespace child {

// A header field took the focus while a page was shown (Form1.mbWBSetFocus):
// the body click it makes goes through, the next page key clears it.
extern bool& gbWBSetFocus;
// A title edit was saved: the browser's next focus goes back to the field
// the user was in (gsLastFocus).
extern bool gfReturnFocus;
// The hand-back itself: the field gsLastFocus names (the notes, source,
// address or keyword box) takes the focus, gsLastFocus is emptied unless
// `keepAddress` and it names the address box, and the flag is cleared.
void ReturnFocusToHeaderField(bool keepAddress);
// Find sends its own Ctrl+F to the page: page Ctrl keys pass untouched.
extern bool& gfFindKeys;
// Clicks the current child's page body, as a header field does when it
// takes the focus (the page's click handler lets it through).
void ClickPageBody();
// Puts the flags above back to a fresh run's.
void ResetPageEventState();

}  // namespace child
