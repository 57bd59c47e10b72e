// Faults of the program's own code met by an error skip or a handler. The
// skips pass over the runtime's errors (vb::Error), the system's refusals
// (std::system_error, a file-system error) and a failed allocation, as the
// routines are written to. Any other exception (a bad index, a failed
// check, a logic error) is a fault in the code: the program still goes on
// as the skip says, and tells the fault listener, which writes a line to
// the standard error; a test harness installs one that fails the test.
#pragma once

#include <functional>
#include <string>

#include "platform/vb/source_place.h"

namespace vb {

using FaultListener = std::function<void(const std::string& what, const SourcePlace& where)>;

// Installs the listener (an empty one: the standard-error line) and returns
// the one it replaces.
FaultListener SetFaultListener(FaultListener listener);

// Inside a catch block: whether the exception in flight is one the
// runtime's skips pass over (see above).
bool IsRuntimeError();

// Inside a catch block: tells the listener when the exception in flight is
// a fault; `where` is the skip that met it.
void NoteIfFault(const SourcePlace& where);

}  // namespace vb
