// The capture subsystems join the program here: their commands, drop routes
// and answers to the other subsystems' hooks are filled in by Register().
#pragma once

namespace capture {

void Register();

}  // namespace capture
