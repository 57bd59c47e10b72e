// The program's clock on the desktop view can run faster than the wall
// clock (the desktop loop's ENOTRA_TIME_SCALE), so that the program's own
// waits of seconds cost a test less. `make test` leaves it at the real pace:
// some of the program's waits for a page are judged on its own clock, and a
// page that loads at the wall clock's pace would then seem slow to it. A
// developer may set it for a quicker look at a desktop test (most pass at 2,
// not all). A test that acts at a user's pace (a key every 80 ms, a click
// and Next within a second) gives that pace in the program's time through
// RealMs, so that it holds at any scale.
#pragma once

#include <cstdlib>

namespace testclock {

// The factor in force in this process (1 unless set from outside).
inline int Scale() {
    const char* v = std::getenv("ENOTRA_TIME_SCALE");
    const int n = v ? std::atoi(v) : 1;
    return n >= 1 && n <= 20 ? n : 1;
}

// Wall-clock milliseconds that make `programMs` of the program's time.
inline int RealMs(int programMs) { return programMs <= 0 ? programMs : (programMs + Scale() - 1) / Scale(); }

}  // namespace testclock
