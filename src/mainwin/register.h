// Installs the main window frame's routines in the start routine's table.
#pragma once

namespace mainwin {

void Register();

}  // namespace mainwin
