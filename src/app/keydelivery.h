// Delivery of synthetic key events: they go to the program's own control
// that has the keyboard focus, never to another program's window.
#pragma once

#include <vector>

#include "app/sendkeys.h"

namespace app {
// Hands the events, in order, to the key sink of the system layer; when
// none is set, first installs the one that types into the program's
// focused control.
void DeliverKeyEvents(const std::vector<KeyEvent>& events);
// Makes the program's focused control the receiver of synthetic keys.
void InstallFocusedControlKeySink();
}  // namespace app
