// The main database "eNotra.mdb" of the data folder and the recordsets the
// whole program works through: opened once by the main window's load, closed
// and opened again around maintenance (compaction, repair, mass delete), and
// closed at exit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dao/dao.h"

namespace ui {
class Timer;
}

// ---- The database objects, from the first open to CloseDB ----
extern dao::DatabasePtr db;
extern dao::RecordsetPtr rst;          // "SELECT * FROM Imports": its current row is the current record
extern dao::RecordsetPtr rstPrefs;     // table UserSelections, one row
extern dao::RecordsetPtr rstPrefs2;    // table UserSelections2, one row
extern dao::RecordsetPtr rstTV;        // table tv
extern dao::RecordsetPtr rstTVDocNum;  // tvdocnum, dynaset
extern dao::RecordsetPtr rstImages;    // the image rows of the current record
extern dao::RecordsetPtr rstKeys;      // the keyword rows of the current record (opened by the keyword list)
// gsDataPath + "/eNotra.mdb".
extern std::string gsDBPath;
// The record whose image rows rstImages holds.
extern std::int32_t glImagesDocNum;
// The title was edited since the record was shown, and the duplicate-title
// repair ran; both are cleared by the reopen.
extern bool gfTitleChanged;
extern bool gfDupeTitleFixed;

namespace database {

// What the database routines need of the main window (Form1). Form1
// implements it and registers itself with SetMainWindow when it loads; until
// then, and for a window that lacks a control, a call does nothing.
class MainWindow {
public:
    virtual ~MainWindow() = default;

    // ---- Ending ----
    // Form1.CloseMainWindow: closes the main window; its unload ends the program.
    virtual void CloseMainWindow() {}
    // Marks the main window's load as failed (Form1.mfLoadFailed): its unload
    // then only closes the database and ends.
    virtual void SetLoadFailed() {}
    // Ends the program at once (the error logger's stop switch is set).
    virtual void EndProgram() {}

    // ---- Colours ----
    // Background of the panes picHeader, Shape3, Picture1, txtRecCount,
    // rtbDropPad, Picture2, picNav and picSearchBar.
    virtual void SetPaneColor(std::int32_t colour) {}
    // Background of the document area (Form1.BackColor).
    virtual void SetWorkspaceColor(std::int32_t colour) {}
    // Saves the main window's size and position (SaveFormGeometry).
    virtual void SaveGeometry() {}

    // ---- The current record ----
    // The text of the record-number box txtRecNum.
    virtual std::string RecNumText() { return {}; }
    // SaveChanges: writes the current record's pending edits.
    virtual void SaveChanges() {}
    // Closes the other windows of the program (UnloadOtherForms).
    virtual void UnloadOtherForms() {}
    // Unloads every child window except the active one (MDI(), fState()).
    virtual void UnloadOtherChildren() {}
    // Data1 and Data2: database name and record source emptied, their
    // recordsets closed.
    virtual void ReleaseDataControls() {}

    // ---- Bringing the window in line after a reopen, in this order ----
    virtual void RestoreGeometry() {}       // RestoreFormGeometry on Form1
    virtual void ShowFieldsAndKeys() {}     // ShowFields, then ShowKeys
    virtual void LoadFromTableTV() {}       // the favourites tree from tv
    // Drop pad hidden with its picture "dizevoz2a.ico"; Cut and Copy off
    // (buttons 7, 8, mnuEditCut, mnuEditCopy); Paste (button 9) as the
    // clipboard allows.
    virtual void ResetDropPadAndEditButtons() {}
    // txtRecCount: the record count while lstAllRecs shows, else the tree's node count.
    virtual void ShowRecordCount(long recordCount) {}
    // Data2 bound to the database with the records list's query, refreshed.
    virtual void BindRecordsList(const std::string& databasePath, const std::string& recordSource) {}
    virtual void SetImageButtonState(std::int32_t docNum) {}
    // lstAllRecs selects the entry of the title in txtTitle.
    virtual void SelectCurrentInRecordsList() {}
    virtual void DisableSaveButton() {}       // toolbar button 17
    virtual void SilenceActiveChildBrowser() {}
    virtual bool TitleBoxEnabled() { return true; }  // txtTitle.Enabled
    // The active child's Text1 shown and its browser hidden; Picture1,
    // lblImportStatus, the browser buttons, rtbDropPad and txtAddress hidden.
    virtual void HideBrowserControls() {}
    virtual void EnableFields() {}
    // The favourites folder in use: the selected node's index, or its
    // parent's for a record node; nothing when no node is selected.
    virtual std::optional<int> SelectedFolderIndex() { return std::nullopt; }
    // RestoreTVSelection with TreeView1 and the scroll count; raises on failure.
    virtual void RestoreTVSelection(int scroll) {}

    // ---- The information window frmMessage ----
    // Shown without waiting, its label bold with the caption, repainted.
    virtual void ShowProgress(const std::string& caption) {}
    virtual void CloseProgress() {}
};

// The main window the routines talk to (nullptr: none).
void SetMainWindow(MainWindow* window);

// The deferred-work timers that StopAllTimers disables: the main window
// registers Timer23 and Timer29, the timer form its 34 timers, each when it
// is made, and unregisters them before they go.
void RegisterStopTimer(ui::Timer* timer);
void UnregisterStopTimer(ui::Timer* timer);

}  // namespace database

// The first open, the database's stretch of the main window's load: restores
// a missing database from "eNotraBak.mdb" or the template, opens the
// recordsets, checks the settings, creates the missing tables, runs the first
// start of a new database and goes back to the last current record. False
// when the load cannot go on (the main window is being closed).
bool FirstOpenDB();
namespace database {
// What the first open's failure handler decided.
enum class OpenFailure {
    GoOn,       // the load goes on with the next step
    RetryOpen,  // a stale lock file was removed: the open may be tried again
    Closed,     // the main window is being closed; the load ends
};
// The first open's failure handler, which also serves the rest of the main
// window's load: a message and an orderly close for a database that cannot
// be used, recovery where it can be, a report and the next step otherwise.
// `line` is the failing step's label, shown and logged; `marker` the stage
// (60, 80, 82 while the database and its first recordsets open, 0 after).
OpenFailure FirstOpenFailure(const vb::Error& e, long line, long marker);
}  // namespace database
// Form1.OpenDB: the reopen after compaction, repair and mass delete. True
// when it reached its end.
bool OpenDB();
// Form1.CloseDB: saves pending edits and unloads the other children (unless
// the program is closing), then closes every recordset and the database.
// False when closing the default workspace failed.
bool CloseDB();
// Form1.StopAllTimers.
void StopAllTimers();
// Whether a table or stored query of that name exists in the open database.
bool TableExists(const std::string& name);
// Form1.CreateTableTV: adds the empty favourites tables tv and tvdocnum.
void CreateTableTV();

namespace database {
// Copies a file through a work file beside the target that is renamed into
// place, so the target is either the old file or a whole copy, never part of
// one. With keepTime the copy takes the source's modification time. Raises
// the runtime's file errors (53 missing source, 75, 61, ...).
void CopyFileWhole(const std::string& from, const std::string& to, bool keepTime = false);
// The first open's look at what stands in the database's place, read
// without writing: a folder, an empty file, a file cut short inside its
// first page, another kind of file, another program's database, or one
// whose list of tables cannot be read (a repair rebuilds the file from it),
// is told to the user in one box and logged under `line`, and true is
// returned: the load ends, and the file stays as it was. False when
// nothing is there (the open restores a database) or the file may be
// opened; damage the open itself meets is the failure handler's, which
// offers the repair.
bool RefuseGivenDatabase(const std::string& path, long line);
// Whether the file opens as a database and its list of tables can be read.
bool OpensAsDatabase(const std::string& path);
// Opens the main database. One the user may not write (its file, or the
// folder its journal and lock file go in) opens for reading alone and sets
// gfReadOnlyDB, with a plain notice the first time; one that may be written
// first loses the work files a killed compaction or repair left.
dao::DatabasePtr OpenMainDatabase(const std::string& path);
}  // namespace database
