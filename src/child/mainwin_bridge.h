// Joins the child windows to the main window of this build, when it has one.
#pragma once

namespace child {

// Answers the child windows' hooks with the main window's controls, handlers
// and timers, and gives the main window the children's slots. Without a main
// window in the build it does nothing.
void ConnectMainWindow();

}  // namespace child
