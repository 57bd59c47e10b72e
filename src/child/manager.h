// The child-window registry: the arrays MDI() and fState(), one slot per
// child created during the run, and the finders and counters every part of
// the program uses to reach its children. A slot is never handed to another
// child: a closed child keeps its slot, marked Deleted, for the rest of the
// run, so a slot number stored anywhere keeps naming the same window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Form;
}

namespace child {

class frmChildForm;

// The state record of one slot, fields in the order the program keeps them.
struct ChildState {
    bool Deleted = false;     // the slot is out of use (unloaded, or hidden as a blank child)
    std::string BF;           // "b" while Back is possible, "f" while Forward is
    std::string Icon;         // kind word: "web", "pdf", "rtb", "online", "tmp" or ""
    bool Minimized = false;
    std::int16_t ChildNum = 0;
    std::int32_t Size = 0;    // text length as last loaded or saved
    std::string Caption;
    bool AnchorNav = false;   // an in-page "#" link was followed
    std::int32_t SelStart = 0;
    std::int32_t SelLength = 0;
};

// ---- The arrays ----
// False until the first slot is added, and again after the arrays are
// released at shutdown.
bool IsArrayDimensioned();
// The upper bound of MDI() (and fState()); -1 while not dimensioned.
int UBoundMDI();
// The child in slot i; null for slot 0 and for a slot not yet filled.
// Raises 9 beyond the bounds.
frmChildForm* MDI(int i);
void SetMDI(int i, std::shared_ptr<frmChildForm> form);
// The state record of slot i; raises 9 beyond the bounds.
ChildState& fState(int i);
// Grows both arrays by one slot with an empty record; returns the new slot.
std::int16_t AddChildSlot();
// Empties both arrays (the main window's query-unload).
void ReleaseChildArrays();

// ---- Slot numbers (0 = none) ----
extern std::int16_t giMDI;          // the current child
extern std::int16_t giPrevMDI;      // the child current before it
extern std::int16_t giLastBrowser;  // the live browser the address box drives

// ---- Finders and counters ----
std::int16_t CountRecordChildren();
std::int16_t FindChildByDocNum(std::int32_t docNum);
std::int32_t GetChildDocNum(int slot);
std::int16_t CountOnlineChildren();
std::int16_t GetTotalChildren();
std::int32_t GetLastDocNum(std::int32_t docNum);
std::int16_t FindOpenRecordChild(bool& isActive);
std::int16_t FindOnlineChild(int skip);
void CloseBlankChildren();
bool IsActiveForm();
bool IsActiveDBform();
void ReportChildForms();

// ---- Identity marks ----
// A text reads as a number when it is plain decimal digits (blanks around
// them allowed, a sign in front).
bool IsNumberText(const std::string& text);
// The slot a child form names in its Tag, 0 when the Tag is not a number.
std::int16_t SlotOf(const ui::Form* form);
// The active child of the main window as a child window, or null.
frmChildForm* ActiveChild();
// The active child's window, and the state of the slot its Tag names,
// captioned `title`; nothing happens when no child is active.
void CaptionActiveChild(const std::string& title);

}  // namespace child
