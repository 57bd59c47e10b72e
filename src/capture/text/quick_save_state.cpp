/*
 * Holds the state Quick Save and the analysers share, and sets it back in one call.
 */
#include "capture/text/quick_save_state.h"

namespace capture {

bool gfQuickSave = false;
std::string gsFirstTextLine;
std::string gsSubjectLine;
std::string gsDateFromText;
std::string gsPageDate;
bool gfHeaderKeysAdded = false;
bool gfHeaderKeysDone = false;
bool gfFavTipShown = false;
bool gbSkipWizardUnload = false;

WizardBoxes& Wizard() {
    static WizardBoxes boxes;
    return boxes;
}

void ForgetQuickSaveState() {
    gfQuickSave = false;
    gsFirstTextLine.clear();
    gsSubjectLine.clear();
    gsDateFromText.clear();
    gsPageDate.clear();
    gfHeaderKeysAdded = false;
    gfHeaderKeysDone = false;
    gfFavTipShown = false;
    gbSkipWizardUnload = false;
    // The box pointers become null too, so a wizard still loaded must set them again before the
    // analysers can write to it.
    Wizard() = WizardBoxes{};
}

}  // namespace capture
