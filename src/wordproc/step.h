// The word processor's handlers pass over a failing step and go on with
// the next one.
#pragma once

#include "app/boxes.h"
#include "platform/vb/error.h"

namespace wordproc {

template <class F>
void Step(F&& f) {
    try {
        f();
    } catch (const vb::Error&) {
    } catch (...) {
        app::PassOver();
    }
}

}  // namespace wordproc
