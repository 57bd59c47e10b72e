// Save All Text and Save Selected Text: the whole text, or the selected
// text, of the page in the program's own live browser becomes a new
// word-processor record.
#pragma once

namespace capture {

// The page's whole text. The drop target calls it too, for another
// browser's page loaded in a browser child (gfOtherBrowser set): then the
// browser child goes and the caller finishes the capture.
void SaveAllTextWB();
// The page's selection.
void SaveSelectedWB();

}  // namespace capture
