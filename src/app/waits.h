// Waits that keep the message loop running, plain pauses, and the window
// services shared by the capture commands and the start routine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ui {
class Timer;
}

// Waits `milliseconds` while window events keep being processed (10 ms
// steps); 0 or less returns at once. The tick count may wrap meanwhile.
void WaitMs(std::int32_t milliseconds);
// Waits as WaitMs does for at most `milliseconds`, ending as soon as `done`
// holds (looked at between turns of the loop); whether it holds.
bool WaitUntil(std::int32_t milliseconds, const std::function<bool()>& done);
// Waits as WaitMs does where nothing is judged by the time it took: a
// notice left up to be read. Where the loop shortens the program's pauses
// (the test programs), it is that many times shorter; a user's program
// waits it out. With `until`, the wait ends as soon as it holds (a notice
// about a page the user has left).
void WaitUnjudged(std::int32_t milliseconds, const std::function<bool()>& until = {});
// A one-time timer that gives a page time to show before its handler
// judges the page: armed, it looks every little while, and its handler
// goes on once DueForDisplay says so: as soon as `shown` holds, or once the
// whole time has passed, so that a page that does not show is judged when
// the time is up.
void ArmForDisplay(ui::Timer& timer, std::int32_t milliseconds);
bool DueForDisplay(const ui::Timer& timer, const std::function<bool()>& shown);
// The same wait under its other name.
void SleepMs(std::int32_t milliseconds, std::int32_t extra = 0);

// Registers the common-control classes at start: nothing to register here.
bool InitCommonControlsAtStart();
// The folder that stands for the Windows folder (the system's own
// installation); the system drive's root is app::SystemRoot().
std::string GetWindowsDir();

// Text before its first NUL character.
std::string TrimAtNul(const std::string& text);

namespace app {
// The loop's millisecond tick count (32 bits, wrapping).
std::uint32_t TickCount();
// A pause that processes no window event.
void PauseMs(std::uint32_t ms);
// Processes the window events that are waiting, once.
void DoEventsOnce();
// The same between the steps of a long task (ui::DoEventsBetweenSteps).
void DoEventsBetweenSteps();
}  // namespace app
