// What Quick Save and the text analysers share while a capture is finished:
// the analysers' results for Quick Save, and the import wizard's boxes they
// fill instead when the wizard is finishing the capture.
#pragma once

#include <string>

namespace ui {
class ListBox;
class TextBox;
}  // namespace ui

namespace capture {

// True from the start of Quick Save to its clean-up: the analysers leave
// their results in the globals below instead of the wizard's boxes.
extern bool gfQuickSave;
// The analysers' results for Quick Save; emptied when it ends.
extern std::string gsFirstTextLine;  // first line of the record text
extern std::string gsSubjectLine;    // subject line of mail or forum text
extern std::string gsDateFromText;   // date found in the text, "m/d/yyyy"
extern std::string gsPageDate;       // last-modified date of the page or file
// E-mail header names or addresses became keywords during this capture.
extern bool gfHeaderKeysAdded;
// The wizard's keyword list was offered the header names and addresses in
// the keyword run under way.
extern bool gfHeaderKeysDone;
// The favourites tree showed its filing tip during this capture.
extern bool gfFavTipShown;
// True only while Quick Save unloads a wizard left open: its unload then
// only hides it.
extern bool gbSkipWizardUnload;

// The import wizard's boxes the analysers write when Quick Save is not
// running: its keyword lists and its subject, first-line and date boxes.
// The wizard points them at its controls while it is loaded; null while it
// is not (the analysers then write nothing).
struct WizardBoxes {
    ui::ListBox* List1 = nullptr;  // "Available Keywords"
    ui::ListBox* List2 = nullptr;  // "Selected Keywords"
    ui::TextBox* txtSubject = nullptr;
    ui::TextBox* txtLineNum = nullptr;
    ui::TextBox* txtDateFromText = nullptr;
    ui::TextBox* txtLastModified = nullptr;
};
WizardBoxes& Wizard();

// Every value above back to a fresh run's.
void ForgetQuickSaveState();

}  // namespace capture
