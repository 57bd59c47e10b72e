// State that the start routine sets and the event handlers of the main
// window, the child windows and the favourites read later. It is kept here,
// beneath all of them, because the start routine is the first to write it.
#pragma once

#include <cstdint>
#include <string>

extern std::string gsTxtAddress;    // the address box's text
extern std::string gsPageHtml;      // HTML of the update page the check read
extern std::string gsFocusedField;  // the header or address box that last got the focus
extern bool gfRecChanged;           // the current record has unsaved edits
// The database is open for reading alone (its file or folder may not be
// written): edits, settings and maintenance stand still, with a notice.
extern bool gfReadOnlyDB;
extern bool gfDBNav;                // a record switch is under way
// The child-window manager runs a record move for a child it has just
// opened or reused (the move then waits for that child's page); the last
// Previous or Next ran off the table (every move clears it first).
extern bool gfChildNav;
extern bool gfNavAtEnd;
extern bool gfDontRunActivate;      // child activation handlers stand still
extern bool gfFocusPending;         // focus handlers wait for the first-focus timer
extern bool gbIndexDocComplete;     // an online page finished loading
extern long glTVNodeCount;          // favourites nodes at the last load or write
extern int giIndex;                 // the favourites folder node in use
extern std::string gsKey;           // key of the favourites folder last selected
extern std::string gsLastFocus;     // the control that had the focus last
// Download-attempt time-out in seconds (1 to 40), from the preferences.
extern std::int16_t giDownloadTimeout;
