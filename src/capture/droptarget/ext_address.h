// The page address of the drop target's page commands (Save Web Page, Save
// Web Page and Links): settled from what the press on the drop target found,
// from an address the user copied, or typed into Add URL Manually, with the
// frame pages refused.
#pragma once

#include <functional>

namespace capture {

enum class PageCommand { SavePage, SavePageLinks };

enum class AddressOutcome {
    Proceed,    // gUrl holds the address (it may be empty on the fallback)
    Refused,    // a frame page: the box shown, the state cleared, no end block
    Abandoned,  // no usable address or the user declined: the state cleared
};

// The address step. On Proceed it leaves gUrl, gUrlCheck, gfPdfUrl,
// gbCaptureNav and gfOtherBrowser for the capture; gbAddUrlClosed is False
// whatever the outcome.
AddressOutcome ResolveExternalAddress(PageCommand command);

// Add URL Manually, shown modal; it sets gbAddUrlClosed when it closes and
// leaves the address in gUrl and gUrlCheck. Filled by the dialog's owner;
// while it is empty the manual entry fails.
std::function<void()>& AddUrlDialog();

// The frame-page box (its last line names the command) and the clean-up of
// a refused page.
void RefuseFramePage(PageCommand command);
// The clean-up of an abandoned capture: addresses and source emptied, the
// capture state reset, the drop target shown again.
void AbandonExternalCapture();

}  // namespace capture
