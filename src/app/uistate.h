// Shared user-interface state: the guard that tells whether a capture is
// under way, which about sixty handlers use in place of a lock.
#pragma once

// True while a capture runs: a capture flag is set, or the import wizard is
// loaded (shown or hidden).
bool IsImportBusy();
