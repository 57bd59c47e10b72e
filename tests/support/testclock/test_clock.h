// The desktop tests run the program's clock faster than the wall clock
// (the desktop loop's ENOTRA_TIME_SCALE), all by the same factor, so that
// the program's own waits of seconds do not cost the tests that long. A
// test that acts at a user's speed (a key every 80 ms, a click and Next
// within a second) says so in the program's time, through RealMs.
#pragma once

#include <cstdlib>
#include <string>

namespace testclock {

// How many times faster the program's clock runs in the desktop tests.
inline constexpr int kScale = 4;

// Sets the switch for every desktop loop this process makes from now on
// (every test program does at its start);
// one already set from outside (to 1, say, to watch a test at its real
// pace) is kept.
inline void UseFastProgramClock() { ::setenv("ENOTRA_TIME_SCALE", std::to_string(kScale).c_str(), 0); }

// The factor in force in this process.
inline int Scale() {
    const char* v = std::getenv("ENOTRA_TIME_SCALE");
    const int n = v ? std::atoi(v) : 1;
    return n >= 1 && n <= 20 ? n : 1;
}

// Wall-clock milliseconds that make `programMs` of the program's time.
inline int RealMs(int programMs) { return programMs <= 0 ? programMs : (programMs + Scale() - 1) / Scale(); }

}  // namespace testclock
