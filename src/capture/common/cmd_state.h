// State of the capture commands and the drop target: what one command or
// drop has decided so far, read by the commands it hands work to.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

// The caller has made the capture's record already (the drop target's
// address drop): Save Web Page makes none.
extern bool gbRecAlreadyAdded;
// The page shown is an image address the drop target opened so that the
// image can be dragged to the internal drop pad.
extern bool gbImageDragPage;
// The live browser child whose page Save Web Page saves.
extern std::int16_t giLastLiveBrowser;
// A capture of a page shown in a browser child has added its record.
extern bool gbRecAdded;
// A local file was dropped (its path is records::gsLocalFile); the capture
// is of a PDF. Text dropped with no web address behind it is the global
// gbNoSourceUrl (app/capture_state.h), which the open dialog reads too.
extern bool gbLocalFile;
extern bool gbPdfCapture;
// The drop target is capturing through the program's own browser (an
// address drop); an image address from the drop target is being opened;
// the next maximising of the browser workspace is skipped once.
extern bool gbBrowserCapture;
extern bool gbDropImageUrl;
extern bool gbSkipNextMaximize;
// The source program found for the drop or the drop target's popup
// ("IE", "Firefox", "Chrome", ... or empty) and that it is a browser
// other than the first.
extern bool gbNonIESource;
extern std::string gsUrlFileTarget;

}  // namespace capture
