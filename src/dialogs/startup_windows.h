// Hands the start routine the information windows it shows.
#pragma once

namespace dialogs {
// Fills in the splash screen and the information window in the start
// routine's table of routines.
void RegisterStartupWindows();
}  // namespace dialogs
