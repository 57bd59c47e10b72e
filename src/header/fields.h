// The record header's Title, Source and Notes boxes as the user moves in and
// out of them: getting the focus saves the child's pending text and sets the
// box up beside a page shown in the current child; leaving a box stores that
// one field into the record it shows, once, and lowers the edit flags, so
// the next record switch has nothing of it left to store. The Title box's
// leave also makes the title unique and brings the lists in line.
#pragma once

namespace ui {
class Form;
}

namespace header {

void txtTitle_GotFocus();
void txtURL_GotFocus();
void txtSource_GotFocus();
void txtTitle_LostFocus();
void txtURL_LostFocus();
void txtSource_LostFocus();

// The status bar's hint that some browser keys may not reach a box while a
// page is shown: scrolled in from the right, then left standing until the
// box loses the focus.
void ShowBrowserKeysHint();
// The hint's text.
extern const char* const kBrowserKeysHint;

// Record 1's notes are never empty: a single blank where they would be.
void SetRecNotes();

// Joins the focus handlers to the main window's boxes.
void AttachFields(ui::Form& form);

}  // namespace header
