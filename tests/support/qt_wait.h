// The one wait of the desktop tests: Qt's loop runs (and with it the
// program's timers, posted work and the browser engine) until what the test
// needs holds, never longer than a ceiling.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <functional>

namespace testwait {

// Runs Qt's loop until `done` holds or `ms` of waiting have passed; whether
// it holds. The ceiling counts the steps waited, not the wall clock: a step
// that runs a long handler of the program (a wait of its own inside an
// event) costs the test's ceiling no more than the step, so a loaded
// machine does not cut a wait short.
inline bool Until(const std::function<bool()>& done, int ms) {
    constexpr int kStep = 10;
    for (int waited = 0; !done(); waited += kStep) {
        if (waited >= ms) return done();
        QTest::qWait(kStep);
    }
    return true;
}

}  // namespace testwait
