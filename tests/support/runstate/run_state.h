// A test that starts the program (or its main window) more than once in one
// process begins each run as a new process would: the flags an earlier run
// left behind (its exit's gfUnloading, the stopped error log, a pending
// record edit, ...) are back at their start values.
#pragma once

namespace runstate {

void ForgetEarlierRun();

}  // namespace runstate
