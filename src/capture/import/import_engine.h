// The page import engine: turns the page shown in the program's own browser
// (GetWebDataWB) or handed over from another program (GetWebData) into the
// content of the capture's record: the record folder's files, and the
// record's source, text and main-file columns. The capture command sets the
// capture flags and gUrl and makes the record first; the import returns True
// when the capture may go on (wizard or Quick Save) and False when it was
// refused, failed or cancelled; it never deletes the record it was given.
#pragma once

#include <functional>
#include <string>

namespace capture {

bool GetWebDataWB();
bool GetWebData();

// The largest page the import takes: bigger pages are refused with a box
// naming the limit.
inline constexpr std::size_t kMaxPageBytes = 32u * 1024 * 1024;

// What the import calls of the text captures and of the other programs'
// capture; their owners fill these in. An entry left empty answers as the
// failure of that step does.
struct ImportHooksTable {
    // Makes the record for Save All Text and copies the page's whole text
    // into the record's child and the record; True on success.
    std::function<bool(const std::string& pageText)> CopyAllTextWB;
    // Makes the record for Save Selected Text and copies the page's
    // selection; True on success.
    std::function<bool()> CopySelectionOnPageWB;
    // The same for the external page.
    std::function<void()> CopyAllText;
    std::function<bool(bool& fromDrop)> CopySelectionOnPage;
};
ImportHooksTable& ImportHooks();

// Fills the other subsystems' hooks the import engine answers.
void RegisterImport();

}  // namespace capture
