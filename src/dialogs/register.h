// The preferences, help and information windows join the program: the
// start routine's windows, the help viewer, and the main window's commands
// that open them.
#pragma once

class HTMLHelp;

namespace dialogs {

void Register();

// The main window's help instance (Help > Contents, and the close at exit).
HTMLHelp& MainWindowHelp();

}  // namespace dialogs
