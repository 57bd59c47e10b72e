// The record header's keyword box: the list of the current record's
// keywords, the entry box under it with its Add and Delete buttons, and the
// two popup commands that make a selection (in a page, in the word
// processor) a keyword. Every change goes through the keyword rows of the
// record store, whose unique index refuses a keyword a record already has
// (letter case ignored), and ends with the list read again.
#pragma once

// The developer switch that lets the navigation filter pass its list of ad
// and tracker hosts (flipped in the entry box; never stored).
extern bool gbSkipCancel;

namespace ui {
class Form;
class DataObject;
}

namespace header {

// The entry box's text as a keyword of the current record.
void cmdAdd_Key();
void cmdAddKey_Click();
void cmdDelKey_Click();
void txtAddKey_GotFocus();
void txtAddKey_LostFocus();
void txtAddKey_KeyUp(int& KeyCode, int Shift);
void txtAddKey_MouseUp(int Button, int Shift, float X, float Y);
void txtAddKey_OLEDragDrop(ui::DataObject& Data, int& Effect);
void Timer22_Timer();
void lstKeys_MouseMove(int Button, int Shift, float X, float Y);
// The word processor's and the page's "Add to Keywords".
void AddtoKeywords_Click();
void mnuAddToKeywords_Click();

// Joins the handlers to the main window's keyword controls.
void AttachKeywords(ui::Form& form);
// Gives the child windows' popup menus the two commands.
void RegisterKeywordCommands();

}  // namespace header
