// Whether the routine behind a command of the main window is there: a hook
// that its subsystem fills from its own Register(), or the main window's
// own code. A command whose routine is missing is shown disabled, on the
// main window and in the child windows' menus that forward to it, so that
// nothing the user can click does nothing; a subsystem that fills its hook
// switches its commands on without any table to edit.
#pragma once

#include <string>

namespace mainwin {

// A command of the main window by its handler's name ("mnuFilePrint_Click",
// "SaveWebPageWB_Click"); false for a name that is not one of its commands.
bool CommandBuilt(const std::string& handler);
// Whether the name is one of the main window's commands at all.
bool IsCommand(const std::string& handler);
// A toolbar button by position (1 .. 22).
bool ButtonBuilt(int index);
// Buttons whose state follows the focus, the clipboard and the record's
// edits (Cut, Copy, Paste, Save): their routines are always there, and the
// code that watches that state enables them.
bool ButtonFollowsState(int index);

}  // namespace mainwin
