// The favourites subsystem joins the program: its routines fill the main
// window's, the start routine's and the record store's hook tables, and its
// handlers join the main window's tree, buttons, popup and timer when the
// window is made.
#pragma once

#include <functional>

namespace favorites {

void Register();

// Routines of subsystems above or beside this one that the favourites call;
// each may be empty (the step is then left out).
struct OutsideHooks {
    // Form1.CheckTitle: repairs the current record's title before a switch.
    std::function<void()> CheckTitle;
};
OutsideHooks& Outside();

}  // namespace favorites
