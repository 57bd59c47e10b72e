// Flags and values the child windows and their manager keep. Most are guard
// flags: an action sets one and a one-shot timer clears it a fixed time
// later, in place of a lock.
#pragma once

#include <cstdint>
#include <string>

namespace child {

// Flags declared as references are the same variables as the main window's
// flags of that meaning when the build has a main window, so its timers
// clear them; otherwise they are our own.

// ---- The child window ----
extern std::int16_t giUnloadedMDI;    // slot whose unload ran last; never reset
extern std::int16_t giMaxMDI;         // slot last seen maximised, 0 = none
extern bool gfChildMinimized;         // a resize found the active child minimised
extern bool& gbChildUnloadBusy;        // a child's unload is under way (Timer34 clears it)
extern bool& gfDontRunMouseDown;       // page mouse-downs are ignored (Timer14 clears it)
extern std::string gsPendingSize;     // size text the last record child left for the Size box
extern std::string& gsStatusText;      // last status text of the active browser child
extern bool& gbPageMenuBlocked;        // a right click in a page shows no menu (Timer19)
extern std::int16_t giChangedMDI;     // slot whose record has unsaved edits
extern bool& gfAddressKeyDown;        // the user typed into the address box
extern bool gfExtSaveLinks;           // Save Web Page and Links from another browser
extern std::int32_t glRestoredDocNum; // record whose page the navigation filter reloaded
extern bool& gfPageShift;              // Shift held at a key-down in a page (300 ms)
extern bool& gfPageDblClick;           // a double click in a page opened a child
extern bool& gfUpdate;                 // the update check loads its page

// ---- The factory ----
extern bool& gfNewChildRecent;         // a call just passed the one-call guard (Timer11)
extern bool gfHideLoadingChild;       // a child form that loads now hides itself
extern bool& gfAddressSetByCode;       // the next address-box change is the program's own
extern bool gfShowingNewChild;        // a new child is being set up
extern std::int16_t giNewChildIndex;
extern std::int16_t giNewChildIndexWB;
extern std::int16_t giLastOpenedChild;  // slot ShowNewChild opened last; the image-drag finish reads and clears it
extern bool& gfNewChildSetup;          // a record word's work runs for a new child (Timer31)
extern bool gfRecNavRefused;          // a record command stood at the first or last record
extern std::string& gsTxtAddressSave;  // the address kept for the live-web words
extern bool& gfImportTimedOut;         // the page-load watchdog fired (Timer6)
extern bool& gfLocalAddressNav;       // the address box opened a local file (Timer20)
extern bool gbDropTargetUrl;          // a URL dropped on the drop target is being opened
extern std::int16_t& giPrevMDIPending; // giPrevMDI as the factory left it (Timer31)
extern bool gfLinksHandover;
extern bool gfOtherBrowserCapture;
extern bool gfPdfImport;
extern bool gfWorkspaceShown;         // the Full-Screen Mode notice was shown this run
extern bool gfSkipMaximize;           // MaximizeBrowser only clears this once

// Puts every flag and slot number above, and the guard timers, back to a
// fresh run's (tests start the program many times in one process).
void ResetChildState();

}  // namespace child
