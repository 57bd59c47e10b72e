// What the main window's Save Web Page and Save Web Page and Links commands
// do around the page import and the linked-page run, for the end-to-end
// checks and the capture benchmark's saver while those commands are still
// being written: the capture flags, the link selector, the record with its
// child window, the import of the live page, the linked pages, and the
// failure clean-up. Everything it calls is the program's own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace capture {
class frmLinksForm;
}

namespace savedcopy {

struct SaveResult {
    std::int32_t docNum = 0;  // the record made (0: none kept)
    std::string mainFile;     // its saved main page, a path ("" when none)
};

// Saves the page the active (live) child shows. With `choose`, the page's
// links are offered in the link selector first and `choose` acts on it as
// the user would (ticks, then OK or Cancel); the chosen pages are saved into
// the same record afterwards.
SaveResult SaveWebPage(const std::function<void(capture::frmLinksForm&)>& choose = {});

// Ticks every row of the selector that is a page of the site and presses OK.
void TickEveryPage(capture::frmLinksForm& f);

}  // namespace savedcopy
