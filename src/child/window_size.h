// The size and state the user last gave a record window, kept from one
// start to the next in the per-user settings store (the section named after
// the window, "frmChild": "Width" and "Height" in twips as every window
// keeps them, and "WindowState", 0 normal or 2 maximised), so that record
// windows open as their user had them; and the first size of a new record
// window, which always fits the main window's workspace.
#pragma once

namespace ui {
class Form;
}

namespace child {

// The user gave `window` a size or a state of their own: it is noted, and
// written when a record window closes.
void NoteRecordWindowSize(const ui::Form& window);
// Writes what was noted since the last write.
void KeepRecordWindowSize();
// A new record window's first size: the one the user gave the last, else
// the whole workspace, and in either case no larger than the workspace the
// main window has now. The state the user left the last one in.
int SizeNewRecordWindow(ui::Form& window);

}  // namespace child
