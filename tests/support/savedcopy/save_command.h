// Saving the live page for the end-to-end checks and the capture
// benchmark's saver: with links, the main window's own Save Web Page and
// Links command, the user's part in the link selector played while it
// waits; without, what Save Web Page does around the page import (the
// capture flags, the record with its child window, the import of the live
// page, the failure clean-up) without its finishing questions. Everything it
// calls is the program's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// Saves the page the active (live) child shows with the main window's own
// Save Web Page command, whatever finishes it (Quick Save or the wizard, as
// the preferences say) included.
SaveResult SaveWithCommand();

// Once the link selector is up, `choose` acts on it as the user would (the
// command that opened it waits for it meanwhile). Setting the returned flag
// false stops the watch.
std::shared_ptr<bool> WhenSelectorShown(const std::function<void(capture::frmLinksForm&)>& choose);

// Ticks every row of the selector that is a page of the site and presses OK.
void TickEveryPage(capture::frmLinksForm& f);

}  // namespace savedcopy
