// The runtime error number a call raises, 0 when it raises none.
#pragma once

#include "platform/vb/error.h"

template <class F>
int RaisedNumber(F&& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        return e.Number();
    }
    return 0;
}
