// The start's first record window: the current record shown in a new child
// window, built directly rather than through the child factory (whose
// activation steps stand still while the program starts).
#pragma once

namespace wiring {

void ShowFirstChild();

}  // namespace wiring
