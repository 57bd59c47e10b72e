// Shared user-interface state: the guard that tells whether a capture is
// under way, which about sixty handlers use in place of a lock.
#pragma once

// The status words beside the main window's light while the file explorer
// (or a local page it led to) is what the window shows.
inline constexpr const char kExplorerStatus[] = "    eNotra    Explorer";

// True while a capture runs: a capture flag is set, or the import wizard is
// loaded (shown or hidden).
bool IsImportBusy();
// True while a capture runs or its wizard is open, so a second capture
// command must not start: it would run over the first one's record and
// address. An open wizard is brought forward, since finishing it is what
// the user has to do first.
bool CaptureRefused();
// The same for a command the user gave who is told why nothing happens: a
// box says that a capture is under way (an open wizard is brought forward
// instead, which shows what is left to do). True when the command ends here.
bool RefusedWhileCapturing();

// True when the current child shows a saved page ("web") in its visible
// browser but has no page document attached (or it has no body): the
// caller then repairs the display.
bool IsWBBlank();
// Closes the live-browser children that show the current record's source
// address (case ignored).
void CloseLive();
// Enables or disables the toolbar's Cut (button 7) and Copy (8) from the
// selection in the control that has the keyboard focus.
void UpdateEditButtons();
// The same under the name some callers use.
inline void EnableCopyButton() { UpdateEditButtons(); }
// Makes the main window's nine menus and the active child's Help menu
// visible again.
void ShowMenu();
