#include "app/uistate.h"

#include "app/boxes.h"

#include "app/capture_state.h"
#include "app/text.h"

bool IsImportBusy() {
    if (AnyCaptureFlag()) return true;
    try {
        return IsFormLoaded("eWiz");
    } catch (...) {
        app::PassOver();
        return false;
    }
}
