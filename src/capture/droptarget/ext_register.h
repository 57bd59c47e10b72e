// Capture from other programs and page text joins the program: the record
// store's and the import engine's hooks it answers, and the drop target's
// page commands.
#pragma once

namespace capture {

void RegisterExternal();

}  // namespace capture
