#include "app/waits.h"

#include "app/settings.h"
#include "platform/os/shell.h"
#include "platform/ui/loop.h"

void WaitMs(std::int32_t milliseconds) {
    if (milliseconds <= 0) return;
    ui::Wait(static_cast<std::uint32_t>(milliseconds));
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
