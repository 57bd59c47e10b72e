// The browser child's navigation filter, its pop-up blocker and guard
// timers, and the check for navigations a saved page starts by itself.
// frmChild's event handlers call these with themselves as `child`, the child
// whose browser raised the event; WireChild connects a child's browser events
// and timers to them.
#pragma once

#include <string>

#include "platform/web/dom.h"

namespace child {
class frmChildForm;
}

namespace nav {

// BeforeNavigate2 of a child's WebBrowser1: an ordered list of rules that
// lets the navigation go on or sets Cancel. A page shown from a record
// folder reaches nothing but files of that folder.
void WebBrowser1_BeforeNavigate2(child::frmChildForm& child, const web::FramePtr& pDisp, const std::string& URL,
                                 bool& Cancel);

// The block list of ad, widget and tracker addresses; true when it cancels
// (some entries only note the address and let the rules go on).
bool BlockListCancels(const std::string& address);

// True when the address names another existing file of the current record's
// folder that no page of its own would load (not its main page, a script, a
// style sheet, an image, a video or another page); the saved-page notice is
// then shown once per record shown, and Cancel is set when the file is binary.
bool ChkUnrequestedNav(child::frmChildForm& child, const std::string& address, bool& Cancel);

// The older interface's new-window request of the child's browser.
void Web_V1_NewWindow(child::frmChildForm& child, const std::string& URL, bool& Processed);
// The live address of an address a pop-up of a saved copy asked for.
std::string RebuildUrl(const std::string& sUrl);

// The child's guard timers: Timer2 ends its user click, Timer3 the pending
// link child, Timer4 the pending pop-up. Each disables itself.
void Timer2_Timer(child::frmChildForm& child);
void Timer3_Timer(child::frmChildForm& child);
void Timer4_Timer(child::frmChildForm& child);

// Connects the child's browser events and guard timers to the handlers of
// this folder (frmChild's constructor calls it once).
void WireChild(child::frmChildForm& child);

}  // namespace nav
