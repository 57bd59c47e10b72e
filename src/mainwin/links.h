// What the main window uses of the subsystems beside and above it. The
// database lends its global objects by pointer, so the main window's load
// opens straight into them; the record store, the child windows and the
// tools supply their routines as hooks from their own Register(). A hook
// left empty does nothing (and the menu item that would call it stays
// disabled); a missing database link makes the load report that the
// database cannot be opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dao/dao.h"

namespace ui {
class Form;
class ComboBox;
class DataObject;
}

namespace mainwin {

struct DatabaseLink {
    // The database subsystem's globals.
    dao::DatabasePtr* db = nullptr;
    dao::RecordsetPtr* rst = nullptr;
    dao::RecordsetPtr* rstPrefs = nullptr;
    dao::RecordsetPtr* rstPrefs2 = nullptr;
    dao::RecordsetPtr* rstTV = nullptr;
    dao::RecordsetPtr* rstTVDocNum = nullptr;
    dao::RecordsetPtr* rstImages = nullptr;
    std::string* gsDBPath = nullptr;

    // Its routines.
    // The first open: restores or lays down the database file, opens the
    // recordsets, checks the settings, runs a new database's first start and
    // goes back to the last current record; false when the load must end
    // (the main window is being closed).
    std::function<bool()> FirstOpenDB;
    std::function<void()> CloseDB;         // closes every recordset and the database
    std::function<void()> CompactDB2;      // compacts, repairs and reopens
    std::function<void()> RepairDatabase;
    std::function<void()> FirstStartup;    // first-start set-up of a new database
    std::function<bool(const std::string& target)> BackupDB;
    std::function<void()> TestDatabase;
    std::function<void()> CreateTableTV;   // the favourites tables tv and tvdocnum
};
DatabaseLink& Database();

// Routines of the record store, the navigation, the favourites and the
// tools. Every one may be empty.
struct Hooks {
    // Record store and header fields.
    std::function<void()> SaveChanges;
    std::function<void()> ShowKeys;
    std::function<void()> DisableFields;
    std::function<void()> SetRecNotes;
    std::function<void()> ShowBrowserKeysHint;  // the status bar's hint for a box beside a shown page
    std::function<void()> SaveText1;
    std::function<void(long docNum)> SetImageButtonState;
    // The record store's switch and new-record flags, cleared by the timer
    // form (gfRecSwitching, gfNewRecord), and the maximised child's slot.
    std::function<void()> EndRecordSwitch;
    std::function<void()> EndNewRecord;
    std::function<int()> MaxChild;
    // Navigation, search and bulk tools.
    std::function<void()> cmdFirstRec, cmdPrevRec, cmdNextRec, cmdLastRec;
    std::function<void()> cmdDel_Rec;
    std::function<void()> ShowSearchTools;
    std::function<void()> MultipleSaveAs;
    std::function<void()> mnuNewOpenWeb;
    std::function<void()> UnloadOtherForms;
    // Child-window manager.
    std::function<bool()> IsActiveDBform;
    std::function<void(bool workspace, int a, int b, int c)> MaximizeBrowser;
    std::function<void()> ReportChildForms;
    std::function<void()> SetDoc;
    // Favourites.
    std::function<void()> LoadFromTableTV;
    std::function<void()> GetFaves;
    // The favourites tree's handlers join the main window's controls when it
    // is made (at the end of its constructor) and leave before it goes.
    std::function<void(ui::Form&)> AttachFavorites;
    std::function<void(ui::Form&)> DetachFavorites;
    // The record header's change handlers join the Title, Source and Notes
    // boxes when the main window is made.
    std::function<void(ui::Form&)> AttachHeaderFields;
    // Word processor, e-mail and printing.
    std::function<void()> PrintDocument;
    std::function<void()> FindText;
    std::function<void()> ShowEmail;        // frmEmail, modal
    std::function<void()> ShowEmailFilter;  // frmEmailFilter, modal
    std::function<void()> EmailSupport;
    std::function<void()> YellowHighlight;
    std::function<void(const std::string& key)> FontSizeMenu;  // "pt8" .. "pt72"
    // Captures: the drop target, the import popup's commands, Tools > Show
    // Drop Target/Import Menu (refused while a capture runs), and the drop
    // pad's click (the import popup) and drag and drop events.
    std::function<void()> ShowDropPad;
    std::function<void()> SaveWebPageWB, SavePageLinksWB, SaveAllTextWB, SaveSelectedWB;
    std::function<void()> AddSelectionToCurrentWB, AddCopiedToCurrentWB;
    std::function<void()> mnuToolsDropTarget;
    // Stops the capture under way as its Cancel does when the user lets its
    // record go: the capture ends at its next step and removes the record
    // and folder it made (the import wizard's, at once).
    std::function<void()> StopCapture;
    std::function<void()> DropPadClick;
    std::function<void(ui::DataObject& data, int& effect, int button, int shift, float x, float y)> DropPadDrop;
    std::function<void(ui::DataObject& data, int& effect, int state)> DropPadDragOver;
    // Images and the file explorer.
    std::function<void()> ShowImageViewer;  // Form3, modeless
    // The Explorer button's events (the address bar opens a folder through
    // the Click too).
    std::function<void()> cmdExplore_Click;
    std::function<void(int button, int shift, float x, float y)> cmdExplore_MouseDown, cmdExplore_MouseMove;
    // The address bar's way into a folder: the explorer in mode 1, the
    // folder remembered, opened at `startDir`.
    std::function<void(const std::string& folder, const std::string& startDir)> ExploreFolder;
    // Information windows.
    std::function<void()> ShowPrefs;     // frmPrefs, modal
    std::function<void()> ShowAbout;     // frmAbout1, modal
    std::function<void()> ShowNotes;     // frmNotes
    std::function<void()> ShowTips;      // frmTips
    std::function<void()> ShowShortcut;  // frmShortcut
    std::function<void()> ShowHelpContents;
    // frmWebText, the page-text viewer: shown (modeless, over the main
    // window) with that caption when `show`; its text replaced by `text` when
    // one is given and the viewer is open.
    std::function<void(bool show, const std::string& caption, const std::string* text)> ShowWebText;
    // Shutdown helpers.
    std::function<void(bool)> BackupFW;    // favourites backups
    // The Go-to dialog's tree sync: a record in no folder selects the folder
    // of the node selected, and a link whose node is gone is left alone.
    std::function<void()> SyncTVGoto;
    // A transaction holding favourites edits has ended (true: committed).
    std::function<void(bool)> FavoritesTransactionEnded;
    std::function<void()> StopAllTimers;   // timers of the other windows
    std::function<void()> CloseHelp;       // the help window, when open
    // Address bar: the address history's load into the box and the width
    // it asks for the box's drop-down list (pixels).
    std::function<void(ui::ComboBox&)> AddressHistoryLoad;
    std::function<long()> ComboDropWidth;
    // The process ends at once (no further unload handlers run). Empty: the
    // remaining forms are hidden and the program counts as ended.
    std::function<void()> EndProgram;
};
Hooks& Links();

// The child-window manager's state: the slots of MDI() and fState() by
// number, the current and previous slot. The child windows' Register()
// fills it; while empty, the timers that read it do nothing with children.
struct ChildLink {
    std::int16_t* giMDI = nullptr;
    std::int16_t* giPrevMDI = nullptr;
    std::function<ui::Form*(int slot)> MDI;  // the window in a slot, null for none
    std::function<bool(int slot)> Closed;
    std::function<void(int slot, bool closed)> SetClosed;
    std::function<std::string(int slot)> Icon;
    std::function<std::string(int slot)> BF;
    std::function<void(int slot, const std::string& bf)> SetBF;
    std::function<bool(int slot)> InPageNav;
    std::function<long(int slot)> ChildNum;
    std::function<bool(int slot)> DocIsSet;
    std::function<void()> CloseBlankChildren;
    std::function<void(const std::string& url)> DocComplete_Alt;
    // The child's page document is hooked for its page events: set to its
    // browser's current document (none when that is no HTML document).
    std::function<void(int slot)> HookDocument;
    // The last live browser (giLastBrowser, 0 for none), and the address
    // box's way into it (ReuseFirstBrowser with a target word).
    std::function<int()> LastBrowser;
    std::function<void(const std::string& target)> ReuseFirstBrowser;
    // Empties MDI() and fState() once every child has gone at shutdown.
    std::function<void()> ReleaseArrays;
};
ChildLink& Children();
// The slot of the main window's active child (its Tag), 0 when none.
int ActiveSlot();

// The desktop's work area in pixels (without task bars). The desktop view
// sets it from the real screen; by default it is the whole screen.
struct WorkArea {
    long left = 0, top = 0, right = 0, bottom = 0;
};
WorkArea CurrentWorkArea();
void SetWorkArea(const WorkArea& area);

// The user closes the program (the close box, File > Exit, the end of the
// desktop session) while a capture runs: asked whether to wait for it or
// stop it (its record removed), or to go on working. The close then waits
// and the program closes once the capture is over, never in the middle of
// it. False when no capture runs and the close may go on now.
bool CloseHeldForCapture();
// The desktop session is ending (its manager asks the program to close;
// `mayAsk`: the user may be asked). The program closes as at its close
// box: a capture is waited for or stopped, an edit saved. True when the
// session's end must be held back (the program stays, or closes later).
bool SessionEnding(bool mayAsk);
// The desktop ends the program's loop: a main window still open is closed
// as the session's end closes it.
void SessionEnded();

// Ends the program at once: the EndProgram hook, or hiding what is left.
void EndNow();
// Whether EndNow ran.
bool ProgramEnded();
// A new main window loads: the program runs (again, where one process
// starts it more than once).
void ProgramRunsAgain();

}  // namespace mainwin
