#include "capture/register.h"

namespace capture {

// Each capture subsystem adds its hook entries here as it arrives; an entry
// left empty keeps its menu item disabled.
void Register() {}

}  // namespace capture
