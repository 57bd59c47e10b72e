// Record navigation of the main window: the four moves (first, previous,
// next, last), a record made current by its number (a list click, a saved
// page that loaded, the Go-to dialog), the navigation pane's record views,
// a new word-processor record and the deletion of the current record.
//
// Every move ends the same way: the record shown in the active child, the
// header, the keyword list, the records list, the favourites tree and the
// image list follow it. The moves are guarded by flags that a one-shot
// timer clears again, because the message loop keeps running during them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mainwin {

class Form1Form;

void cmdFirstRec();
void cmdPrevRec();
void cmdNextRec();
void cmdLastRec();
// Whether one of the four moves is running (its waits let other events in
// meanwhile): the program's own filling of the windows is still going on.
bool MoveRunning();
// Makes a switch to a record it names (the Go-to dialog's) now, or, while
// another move or switch waits for its page, once that one is over: of
// those asked for meanwhile, the last.
void SwitchInTurn(const std::function<void()>& go);

// Form1.CheckTitle: the current record's title repaired in the header and
// in its row before a switch.
void CheckTitle();

void lstAllRecs_Click();
void lstSearchResults_Click();
// Makes the record named by `text` current: a record number, or a path
// whose last folder is one. Always false.
bool NavToRecord(const std::string& text);
void mnuEditGoto_Click();

void ShowAllRecs();
void cmdAllRecs_Click();
void cmdSearchResults_Click();

void cmdAddNewRec();
void mnuEditAddRecord_Click();
void cmdDel_Rec();
void mnuEditDeleteRecord_Click();

// The next current record after `deleted` went: the nearest lower record
// number, else the lowest there is; 0 for an empty table.
std::int32_t NeighbourAfterDelete(std::int32_t deleted);

// The main window's controls take the navigation's handlers (called while
// the window is made); the navigation fills the main window's hooks.
void AttachNavigation(Form1Form& f);
void RegisterNavigation();

}  // namespace mainwin
