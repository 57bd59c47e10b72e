// The change handlers of the record header's boxes. A change counts as the
// user's when the main window's active control is the box itself; every
// other change is the program's (a record switch, a capture, a repair). An
// accepted change marks the record changed (the flag, the Save button, the
// child whose record it is), so that leaving the field or the next record
// switch stores it.
#pragma once

namespace ui {
class Form;
}

namespace header {

void txtTitle_Change();   // Title: record 1 keeps the tutorial's title
void txtURL_Change();     // Source
void txtSource_Change();  // Notes: at most 255 characters, with a notice

// Joins the handlers to the main window's boxes.
void Attach(ui::Form& form);
// Fills the main window's hook that attaches them.
void Register();

// The flag the handlers set before their own cut to 255 characters, so the
// change the cut raises is passed over.
bool& SkipNextChange();

}  // namespace header
