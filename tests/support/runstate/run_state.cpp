/*
 * Puts the program's process-wide flags, counters and texts back by plain assignment, then leaves
 * the capture side's own globals to ForgetCaptureState, so that a second run does not act on what
 * the first left set.
 */
#include "support/runstate/run_state.h"

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"

namespace runstate {

void ForgetEarlierRun() {
    gfUnloading = false;
    gfStartup = false;
    gfFirstStartup = false;
    gfLowRes = false;
    gfStopLogging = false;
    gfErrorLogged = false;
    gfDBSuspect = false;
    giErrCount = 0;
    giDebug = 0;
    gfRecChanged = false;
    gfDBNav = false;
    gfDontRunActivate = false;
    gfFocusPending = false;
    gbIndexDocComplete = false;
    gsFocusedField.clear();
    gsTxtAddress.clear();
    gsPageHtml.clear();
    gfReadOnlyDB = false;
    ForgetCaptureState();
}

}  // namespace runstate
