/*
 * Provides pauses, waits for a condition with a time limit, and timers that come due early once a
 * page shows. Waits go through WaitMs in short steps; display timers share one map, filled by
 * ArmForDisplay and emptied by DueForDisplay.
 */
#include "app/waits.h"

#include <algorithm>
#include <map>

#include "app/settings.h"
#include "platform/os/shell.h"
#include "platform/ui/loop.h"
#include "platform/ui/timer.h"

void WaitMs(std::int32_t milliseconds) {
    // A negative value must not reach the cast: -1 would become 4294967295 milliseconds.
    if (milliseconds <= 0) return;
    ui::Wait(static_cast<std::uint32_t>(milliseconds));
}

bool WaitUntil(std::int32_t milliseconds, const std::function<bool()>& done) {
    const std::uint32_t start = ui::GetTickCount();
    // The condition is tested before the time, so it gets one look even with a limit of 0, and
    // another after the last step.
    while (!done()) {
        // Unsigned subtraction survives the wrap of the tick counter: from 4294967290 to 10 gives
        // 16.
        const auto spent = static_cast<std::int32_t>(ui::GetTickCount() - start);
        if (spent >= milliseconds) return false;
        WaitMs(std::min<std::int32_t>(25, milliseconds - spent));
    }
    return true;
}

void WaitUnjudged(std::int32_t milliseconds, const std::function<bool()>& until) {
    // The lower bound of 1 prevents a division by zero.
    const std::int32_t ms = milliseconds / std::max(1, ui::CurrentLoop().PauseScale());
    if (until) WaitUntil(ms, until);
    else WaitMs(ms);
}

namespace {
// How often a timer armed for a page looks whether the page shows.
constexpr std::int32_t kDisplayLookMs = 25;
struct DisplayTimer {
    std::uint32_t armedAt = 0;
    std::int32_t milliseconds = 0;
};
std::map<const ui::Timer*, DisplayTimer>& DisplayTimers() {
    static std::map<const ui::Timer*, DisplayTimer> timers;
    return timers;
}
}  // namespace

void ArmForDisplay(ui::Timer& timer, std::int32_t milliseconds) {
    DisplayTimers()[&timer] = {ui::GetTickCount(), milliseconds};
    // Ticks come at least every 25 ms to look at the page, and a period of 0 is raised to 1.
    timer.Interval(std::max<std::int32_t>(1, std::min(milliseconds, kDisplayLookMs)));
    timer.Enabled(true);
}

bool DueForDisplay(const ui::Timer& timer, const std::function<bool()>& shown) {
    auto it = DisplayTimers().find(&timer);
    // A timer without an entry was not armed for display, so its tick counts as due.
    if (it == DisplayTimers().end()) return true;
    const auto spent = static_cast<std::int32_t>(ui::GetTickCount() - it->second.armedAt);
    if (spent < it->second.milliseconds && !shown()) return false;
    DisplayTimers().erase(it);
    return true;
}

void SleepMs(std::int32_t milliseconds, std::int32_t) { WaitMs(milliseconds); }

bool InitCommonControlsAtStart() { return true; }

std::string GetWindowsDir() { return os::WindowsFolder(); }

std::string TrimAtNul(const std::string& text) {
    auto z = text.find('\0');
    return z == std::string::npos ? text : text.substr(0, z);
}

namespace app {
std::uint32_t TickCount() { return ui::GetTickCount(); }
void PauseMs(std::uint32_t ms) { ui::Sleep(ms); }
void DoEventsOnce() { ui::DoEvents(); }
void DoEventsBetweenSteps() { ui::DoEventsBetweenSteps(); }
}  // namespace app
