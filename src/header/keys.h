// The keys of the record header's boxes: the Ctrl+Shift shortcuts (save the
// record, open the online browser), F5 in the Notes box, Ctrl+C, Ctrl+F and
// Ctrl+A, Escape putting the stored value back, the Title box's text in the
// active child's caption as it is typed, and the toolbar's Cut, Copy and
// Paste kept in step with the box. The keys themselves save nothing: the
// change marks the record, leaving the box stores it.
#pragma once

namespace ui {
class Form;
}

namespace header {

enum class Box { Title, Source, Notes, Date, Size };
void HeaderKeyUp(Box box, int& KeyCode, int Shift);

// Joins the key handlers to the main window's boxes.
void AttachKeys(ui::Form& form);

}  // namespace header
