// The capture commands' entries in the main window's and the child windows'
// hook tables.
#pragma once

namespace capture {

// The drop pad's click: saves pending edits, sets the add-to-current items
// and opens the import popup at the mouse.
void DropPadClick();

void RegisterCommands();

}  // namespace capture
