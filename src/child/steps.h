// Small helpers the child windows' routines share: a step whose error is
// passed over so the next step runs, and case-ignoring text tests.
#pragma once

#include <string>

#include "app/boxes.h"
#include "app/text.h"

namespace child {

// Runs one step; an error in it is passed over and the next step runs.
template <class F>
void Step(F&& f) {
    try {
        f();
    } catch (...) {
        app::PassOver();
    }
}

inline std::string Lower(const std::string& s) { return ::LowerAscii(s); }
inline bool Has(const std::string& text, const std::string& part) { return ::InStrText(text, part); }
inline bool Begins(const std::string& text, const std::string& start) {
    return Lower(text.substr(0, start.size())) == Lower(start);
}

}  // namespace child
