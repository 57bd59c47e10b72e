// The flow log: a trace of what long operations do, step by step, with the
// time of each step and the seconds since the step before. During a capture
// the lines go into "Flow.log" in the record's folder; otherwise into one
// file per day in the data folder's Web folder. The caller decides whether
// to trace; nothing reaches the caller.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vb/variant.h"

// The tick count taken right after the previous entry; 0 before the first.
extern std::uint32_t gvLastLogTick;

// mark: "s" start, "e" end (any case), anything else "Mid". An entry whose
// text holds "End of Import" rewrites the capture's trace with its summary.
void Log(const std::string& procedure, const std::string& mark, const std::string& text,
         std::int32_t errNumber = 0, std::int32_t lineNumber = 0, const std::string& extra = {},
         const std::string& fallbackName = {});

// The seconds from the start tick to now, as "###,###.###" gives them
// ("0.25", "2." and "1,234.5"); "0" when no time has passed.
std::string GetTime(std::uint32_t startTick);

namespace app {
// The current date and time as a date value (local time).
vb::DateTime Now();
// The file the next flow-log entry goes to.
std::string FlowLogPath();
}  // namespace app
