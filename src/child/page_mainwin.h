// The main window's side of the page keys.
#pragma once

namespace child {

// Gives the page key handler the main window's fields to type into and its
// favourites tree (nothing without a main window in the build).
void ConnectPageKeys();

}  // namespace child
