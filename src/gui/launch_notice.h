// Launches by the user, told to an X desktop: before the program starts
// another program for a window the user asked for (the mail program's
// compose window, a document's viewer), the desktop hears that a launch
// begins that answers the user's last key or click in the program (a
// startup notification with that time), and the program started gets its
// id. A mail program already running hands the id to the compose window it
// opens, and the window manager, seeing the user's own action behind it,
// brings that window to the front instead of keeping it behind the window
// the user worked in. The program's own windows stay where they are.
#pragma once

#include <string>

namespace gui {

// The id of a launch of `program` just announced, or empty where the
// desktop is no X desktop or the user has not yet worked in the program.
std::string AnnounceLaunch(const std::string& program);

}  // namespace gui
