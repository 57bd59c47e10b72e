// What the page-event handlers of the child window share among their files.
#pragma once

#include <string>

#include "platform/web/dom.h"

namespace ui {
class Control;
}

namespace child {

class frmChildForm;

// The control with the keyboard focus in the application, its name and
// its kind ("WebBrowser", "TextBox", "ComboBox", "TreeView"); "" for none.
ui::Control* Focused();
std::string FocusedName();
std::string FocusedType();
// The event being dispatched in the child's hooked page (null outside one).
web::EventObject* PageEvent(const frmChildForm& c);
// returnValue False as the page key handler writes it (the integer 0), True.
void Cancel(web::EventObject* ev);
void Allow(web::EventObject* ev);
// Paste on when the clipboard holds plain or rich text; `disable` turns it
// off otherwise.
void UpdatePasteButton(bool disable);
// The main window's Refresh button: the active child's page reloads.
void RefreshActivePage();
// The main window's routine of that name ("FindText"); whether it ran.
bool RunMainRoutine(const std::string& name);
// A flag of the main window's timer form's jobs.
extern bool& gfDocKeyDown;    // a page key-down was handled (Timer10, 150 ms)
extern bool& gfKeyUpGuard;    // a key handled with Ctrl held (Timer36, 300 ms)
extern bool& gfClickChild;    // a page mouse-down opened a child (Timer28, 4000 ms)

}  // namespace child
