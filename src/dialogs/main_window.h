// What the preferences, help and information windows do to the main window:
// its tips, its header date, its pane colours and header picture, the focus
// they hand back, and its Copy and Paste buttons. Each step is passed over
// when the main window is not there or refuses.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class Form;
}

namespace dialogs {

// Moves a window to the middle of the main window when that shows, else of
// the screen.
void CentreOnMainWindow(ui::Form& form);

// Tool tips on or off: the favourites tree's item tips, the toolbar's
// button tips, and every main-window control's tip (on: the tip kept in
// its Tag; off: empty).
void ApplyToolTips(bool on);
// The header's date box shows the current record's date in the format the
// settings select now; empty without a record or a date.
void ShowRecordDate();
// The background of the main window's eight panes.
void SetPaneColour(std::int32_t colour);
// The main window's own background, behind the child windows.
void SetWorkspaceColour(std::int32_t colour);
// Loads a picture file into the header picture (raises the loader's error).
void LoadHeaderPicture(const std::string& path);
void ShowHeaderPicture(bool visible);
// Whether the record header is shown (its record-number box is visible).
bool HeaderShown();
// The focus goes to the main window's status picture, now or after the
// deferred focus return of the timer form.
void FocusStatusPicture();
void ArmFocusReturn(const std::string& lastFocus);
// Toolbar buttons by index (8 Copy, 9 Paste).
void EnableToolbarButton(int index, bool on);
// Whether the clipboard holds plain or rich text.
bool ClipboardHasText();

}  // namespace dialogs
