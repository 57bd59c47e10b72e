// The capture state: what a capture command is doing right now. The capture
// commands set and clear it; the shared services read it (the busy guard, the
// logs, the folder removal), so it is kept here, beneath both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/framed_list.h"

// One flag per kind of capture, True while that capture runs.
extern bool gfSaveWebPage;    // Save Web Page (and Links), any browser
extern bool gfExternalSave;   // ... on a page shown in another browser
extern bool gfWebImport;      // a web page import with its files
extern bool gfAddSelection;   // copied or selected text added to a record
extern bool gfSaveAllText;    // Save All Text
extern bool gfDropPadDrop;    // a drop on the drop target window
extern bool gfRtbDropPadDrop; // a drop on the main window's drop pad

// The user cancelled the running import.
extern bool gbCancelImport;
// ... and chose to keep what was saved so far (the import progress window's
// Cancel answered No).
extern bool gbSalvageImport;
// Skip this link was pressed: the linked page in work is given up.
extern bool gbSkipLink;
// The linked pages of a Save Web Page and Links capture are being imported.
extern bool gbLinksImport;
// The address of the page whose links Save Page Links is saving, and that
// page's HTML kept for the link pass; both empty otherwise.
extern std::string gsLinksPageUrl;
extern std::string gsLinksPageHtml;
// The program's own browser is loading or reading a page for a capture; the
// child's page-load completion leaves the capture's watchdog alone meanwhile.
extern bool gbCaptureNav;
// The address being captured names a PDF document.
extern bool gfPdfUrl;
// The address of the page or resource being captured.
extern std::string gUrl;
// The address kept for checking the capture under way; empty when none.
extern std::string gUrlCheck;
// A drag began in the program's own browser: text dropped from there takes
// the page shown as its source.
extern bool gbOwnBrowserDrag;
// The last-modified date of the page a Save All Text capture took its text
// from, as the page date text Quick Save shows; emptied when a capture
// starts and by the reset.
extern std::string gvAllTextDate;
// The task under way ("Internal Web page import", ...); empty when none.
extern std::string gsTask;
// The last record that existed before the capture under way, and the record
// that was current when it began; neither folder may be removed meanwhile.
extern std::int32_t glLastDocNum;
extern std::int32_t glLastCurRec;
// The caption of the window of the program a capture came from.
extern std::string gLastAppFullCap;
// Start time, summary lines and extra text of the running page capture,
// read (and the first two cleared) by the flow log's import summary.
extern std::string gsImportStart;
extern std::string gsImportSummary;
extern std::string gsImportInfo;
// The Content-Type the server gave the page being captured ("" when it came
// from elsewhere), and the character set its references are read in: the
// one it declares, else the server's, else UTF-8 for valid UTF-8 and code
// page 1252 for anything else (as a browser reads it).
extern std::string gsPageContentType;
extern std::string gsPageCharset;

// The references and local file names the running capture has dealt with,
// each framed by blanks; a name found here is not fetched again.
extern app::FramedList gsDupes;
// Hidden switches of the keyword box, all off at the start: the social
// widgets are let through, advertising paths and the search company's
// scripts are skipped.
extern bool gbAllowFacebook;
extern bool gbSkipPagead;
extern bool gbSkipGoog;

// A drop on the main window's drop pad is being imported; text was dropped
// while no source address could be read. Either one stops the open-file
// dialog's band of instructions.
extern bool gbInternalDrop;
extern bool gbNoSourceUrl;
// Non-zero while the file explorer's dialog is open: text dropped on the
// drop pad beside it may come from a file opened through it. The explorer
// clears it when its dialog closes, and the reset of the capture state when
// a capture ends.
extern std::int64_t glExplorerHwnd;
// True while the explorer's dialog is up. It shows the main window's drop pad
// for the files dragged out of it, so a page finishing its load meanwhile
// leaves that pad shown.
extern bool gfExplorerOpen;

// Where the drop target and the drop pad hand a dropped picture: a file of
// the browser's cache (AddWebImage, the page's address in gUrl when known)
// or any other file (AddDiskImage). Filled by the record images; empty
// while they are not part of the program.
struct ImageAttachHooks {
    std::function<void(const std::string& path)> AddWebImage;
    std::function<void(const std::string& path)> AddDiskImage;
};
ImageAttachHooks& ImageAttach();

// True when any capture flag is set (the wizard is not looked at).
bool AnyCaptureFlag();

// Every value above back to a fresh run's (tests start the program many
// times in one process).
void ForgetCaptureState();
