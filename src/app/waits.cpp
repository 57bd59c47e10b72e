#include "app/waits.h"

#include "app/settings.h"
#include "platform/os/shell.h"
#include "platform/ui/loop.h"

namespace {
// Waits `milliseconds` with window events processed in 10 ms steps, ending
// early once `done` (when given) holds.
void WaitProcessing(std::int32_t milliseconds, const std::function<bool()>& done) {
    if (milliseconds <= 0) return;
    std::uint32_t start = ui::GetTickCount();
    while (static_cast<std::uint32_t>(ui::GetTickCount() - start) < static_cast<std::uint32_t>(milliseconds)) {
        if (done && done()) return;
        ui::Sleep(10);
        ui::DoEvents();
    }
}
}  // namespace

void WaitMs(std::int32_t milliseconds) { WaitProcessing(milliseconds, nullptr); }

void WaitForDisplay(std::int32_t milliseconds, const std::function<bool()>& shown) {
    WaitProcessing(milliseconds, ui::CurrentLoop().PauseScale() > 1 ? shown : nullptr);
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
}  // namespace app
