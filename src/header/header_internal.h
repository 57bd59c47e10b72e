// What the record header's handlers share: the main window, its toolbar's
// edit and Save buttons, the status bar's first panel and the current record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vb/error.h"

namespace dao {
class Recordset;
}
namespace mainwin {
class Form1Form;
}
namespace web {
class WebBrowser;
}

namespace header::detail {

inline constexpr const char* kTutorialTitle = "eNotra Scrivlet Tutorial";

// The main window while it is loaded, else null.
mainwin::Form1Form* MainWindow();
// Toolbar button `index` enabled or not (a missing button is passed over).
void ToolbarButton(int index, bool on);
inline void SaveButton(bool on) { ToolbarButton(17, on); }
// Cut and Copy follow a selection.
inline void CutCopy(bool on) {
    ToolbarButton(7, on);
    ToolbarButton(8, on);
}
// The current row's record number; raises 91 without a records recordset.
std::int32_t CurrentDocNum();
// Whether the records recordset stands on the record the Record box shows:
// while it stands elsewhere (a switch under way) a field's edit is the
// switch's to store, never written into another record.
bool OnShownRecord();
// Writes the columns into the current row; a refused write is taken back and
// reported to the caller, so the edit stays pending (the record switch or
// the close stores it and says so when it cannot).
bool Write(const std::function<void(dao::Recordset&)>& assign);
// The Source box's text into `SectionName`, the Notes box's into `ForumName`
// with the combined column rebuilt from them and the date (a null text leaves
// its column alone), each cut to its column's 255 characters.
bool StoreSourceAndNotes(const std::string* source, const std::string* notes, const std::string& date);
// Whether the record had edits pending when the user entered the Title,
// Source or Notes box (after the record's text was stored on the way in):
// Escape in the box takes back only what was typed there.
bool& PendingAtBoxEntry();
// Escape put a box's stored value back: when nothing was pending as the box
// was entered and the three boxes now hold what the record stores, the
// record is no longer marked changed, and leaving the box saves nothing.
void UnmarkWhenAsStored();
// The status bar's first panel emptied, its picture removed, when it shows
// the browser-keys hint (a text written over the hint since stays).
void HintOff();

// Asks the active child's page to drop its own selection (not a PDF's;
// with `hostToo` not where the address names a PDF anywhere).
void ClearPageSelection(bool hostToo);
// The browser's page and its document drop their selection.
void ClearSelectionIn(web::WebBrowser& browser);
// The current child's page events come from the document now shown.
void ReattachPage();

// A step that fails is passed over and the next one runs: the header's
// handlers neither log nor stop the user.
template <class F>
void Step(F&& f) {
    try {
        f();
    } catch (const vb::Error&) {
    }
}

// Ctrl+Shift+S saves the record, Ctrl+Shift+L opens the online browser (the
// key is then marked handled); true for every key with Ctrl+Shift held, after
// which a box's key handling ends.
bool CtrlShiftShortcut(int& KeyCode, int Shift);

// A main-window command that the child windows also call, by its handler's
// name ("mnuFileSave_Click"); one not built yet does nothing.
void RunMainCommand(const std::string& name);
// The key-up guard: a release of Ctrl stands for 300 ms (a second release
// meanwhile does not prolong it).
void ArmKeyUpGuard();
// The Paste button on when the clipboard holds plain or rich text; never off.
void PasteIfClipboardText();
// The virtual-key code of a capital letter.
constexpr int Letter(char c) { return 65 + (c - 'A'); }
// Modifier masks, compared whole.
inline constexpr int kMaskCtrl = 2, kMaskCtrlShift = 3;

}  // namespace header::detail
