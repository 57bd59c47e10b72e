// Hands the start routine the information windows it shows.
#pragma once

namespace dialogs {
// Fills in the splash screen, the information window and the tip of the
// day in the start
// routine's table of routines.
void RegisterStartupWindows();
}  // namespace dialogs
