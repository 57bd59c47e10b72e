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
// Gives a page that was just asked for `milliseconds` to show before the
// caller judges it. Where the loop shortens the program's pauses (the test
// programs), the wait ends as soon as `shown` holds, or `settled` does (a
// saved page loaded to its end: what it shows now it shows for good):
// never later than the full wait, and with the verdict the full wait gives.
// A user's program waits it out.
void WaitForDisplay(std::int32_t milliseconds, const std::function<bool()>& shown,
                    const std::function<bool()>& settled = {});
// Waits as WaitMs does where nothing is judged by the time it took: a
// notice left up to be read, the last refresh's time before a question
// that comes whatever it brought. Where the loop shortens the program's
// pauses (the test programs), it is that many times shorter; a user's
// program waits it out. With `until`, the wait ends as soon as it holds (a
// notice about a page the user has left).
void WaitUnjudged(std::int32_t milliseconds, const std::function<bool()>& until = {});
// A one-time timer that gives a page time to show before its handler
// judges the page. For a user it fires once, `milliseconds` after it is
// armed. Where the loop shortens the program's pauses (the test programs)
// it fires as many times more often, and its handler goes on only once
// DueForDisplay says so: when `shown` holds, or the whole time has passed,
// so that a page that does not show is judged when it would be for a user.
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
