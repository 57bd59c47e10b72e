/*
 * Runs one load step and passes over its failure; the error box is itself a Step, so failing to
 * show it is passed over as well.
 */
#include "dialogs/steps.h"

#include <string>

#include "app/globals.h"
#include "platform/vb/error.h"

namespace dialogs {

void LoadStep(const char* routine, int shownAbove, int icon, const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        app::PassOver();
        if (giDebug <= shownAbove) return;
        vb::Error e = vb::CurrentError();
        Step([&] { app::Box(e.Description() + ":  " + std::to_string(e.Number()), icon, routine); });
    }
}

}  // namespace dialogs
