// The drop target's text commands for the page shown in another program:
// Save All Text (the page's address, from the press on the drop target, the
// clipboard or Add URL Manually, loaded in a browser child and its whole
// text made a word-processor record by the main window's own command), Save
// Selected Text (another program's selection cannot be read: the user is
// told to drag it onto the drop target).
#pragma once

namespace capture {

void SaveAllTextFromDropTarget();
void SaveSelectionFromDropTarget();

}  // namespace capture
