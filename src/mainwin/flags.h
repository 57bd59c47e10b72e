// Flags of the main window frame that the child windows, the browsers and
// the captures read and write: the guard flags that Form1a's timers clear a
// fixed time after an action set them, the waits the shutdown releases, and
// the main window's own state. They live here, beneath the subsystems that
// use them; nobody defines them a second time.
#pragma once

#include <cstdint>
#include <string>

#include "db/compact.h"  // gfSkipExitBackup

// ---- Guard flags cleared by Form1a's timers ----
extern bool gfWaitTimedOut;        // Timer6: a page-load wait has run out
extern bool gbDocShift;            // Timer8: Shift held at a key-down in a page
extern std::string gsLastLocation; // Timer9: address at the last page mouse-down
extern bool gbDocKeyBusy;          // Timer10
extern bool gbChildJustOpened;     // Timer11
extern bool gfDontRunMouseDown;    // Timer14
extern bool gbDocDblClick;         // Timer17
extern bool gbPageMenuBlocked;     // Timer19
extern bool gbAddressNav;          // Timer20
extern bool gbAddressSetByCode;    // Timer20
extern bool gbImageViewerClosed;   // Timer21
extern bool gbDocLinkHandled;      // Timer28
extern bool gbOpeningRecChild;     // Timer31
extern std::int16_t giPrevMDISaved;  // Timer31
extern bool gbChildUnloadBusy;     // Timer34
extern bool gbCtrl;                // Timer36
extern bool gbBackForwardClick;    // Timer38
extern bool gbFocusReturnPending;  // Timer39
extern bool gbNavToRecordBusy;     // Timer40
// Timer41. The record display's own keep-the-child's-text flag: while a
// drag of the word processor's text is under way or has just ended, showing
// the record does not load the stored text over what the user dragged.
extern bool& gbTextDragging;
extern bool gbInPageNav;           // Timer33: a link inside the saved page was followed
extern bool gbBFUpdatePending;     // Timer33: the command-state handler waits for it
extern bool gbAnchorNav;           // Timer33: an in-page "#" link was just followed
extern std::string gUrlAlt;        // Timer7: an online page whose completion may come late
extern std::string gsStatusText;   // the last status text a browser reported

// ---- Waits the shutdown releases ----
extern bool gbLinksChosen;     // the link selector's wait
extern bool gbAddUrlClosed;    // Save All Text's address dialog wait
extern bool gfImportTimeout;   // every capture's wait for its page
extern bool gbDropHintShown;   // no drop-target hint any more

// ---- Main window state ----
extern bool gfUpdate;             // the menu update check is running
extern bool gfFlatMenu;           // never set on this platform: menus are not flat
extern bool gfShortTVKey;         // the favourites key column is 20 wide
extern bool gbAddKeyFocus;        // the keyword box has just taken the focus
extern bool gfFocusByProgram;     // the last focus change came from the program
extern std::string gsLastHeaderFocus;
extern std::string gsTxtAddressSave;
// The address box: a key went down or a character was typed in it since
// its last navigation; a character was typed (only typing autocompletes).
extern bool gfAddressTyping;
extern bool gfAddressKeyPress;
// Form1.mbWBSetFocus: a header field (the address box among them) has just
// taken the focus while a page was shown and clicked the page body to hand
// it the keys.
extern bool gbWBSetFocus;
extern bool gfBulkJob;            // Mass Delete or Multiple Save As is at work
extern bool IsNavigating;         // a child browser is between navigation and page complete
extern std::string gsLastNav;     // the address of the last navigate-complete of a child browser
