// The error policy of these windows: each step that fails is passed over
// and the next one runs.
#pragma once

#include <functional>

#include "app/boxes.h"

namespace dialogs {

template <class Fn>
void Step(Fn&& f) {
    try {
        f();
    } catch (...) {
        app::PassOver();
    }
}

// A step of a window's load: a failure is passed over, and first shown in a
// box titled `routine` (text, ":  ", number) while the debug level is above
// `shownAbove`.
void LoadStep(const char* routine, int shownAbove, int icon, const std::function<void()>& step);

}  // namespace dialogs
