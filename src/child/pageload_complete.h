// What a browser child does when its browser reports progress: the page-load
// completion (checks, display repair, the document hook, the window update by
// kind of page), its deferred follow-up when no completion comes, the
// navigate-complete, status-text and command-state handling, and the minor
// browser events. frmChild's event handlers call these with themselves as
// `child`, the child whose browser raised the event.
#pragma once

#include <string>

#include "platform/web/dom.h"

namespace child {
class frmChildForm;
}

namespace nav {

// DocumentComplete of a child's WebBrowser1, for the top page and each frame.
void WebBrowser1_DocumentComplete(child::frmChildForm& child, const web::FramePtr& pDisp, const std::string& URL);
// The completion work for a live address whose completion never came; run by
// Timer7 on the current child.
void DocComplete_Alt(const std::string& URL);
void WebBrowser1_NavigateComplete2(child::frmChildForm& child, const web::FramePtr& pDisp, const std::string& URL);
void WebBrowser1_StatusTextChange(child::frmChildForm& child, const std::string& Text);
void WebBrowser1_CommandStateChange(child::frmChildForm& child, int Command, bool Enable);
void WebBrowser1_NavigateError(child::frmChildForm& child, const std::string& URL, int StatusCode, bool& Cancel);

// The timer form's steps: Timer7 hands a late live page to DocComplete_Alt,
// Timer33 applies the active child's Back/Forward letters to the buttons.
void Timer7_Timer();
void Timer33_Timer();

// The drop-target hint box; `fromOtherPage` picks the title with more blanks.
// Answered No, the hint is switched off for good.
void OfferDropHint(bool fromOtherPage);

}  // namespace nav
