// What the child windows need of the main window and the record store. The
// owners of those routines fill these in from their Register(); an entry
// left empty does nothing (a menu item whose main-window command is missing
// is shown disabled), so the child windows work on their own until then.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/ui/picture.h"
#include "platform/vb/variant.h"

namespace child {

// The current row of the records recordset, as far as the children read it.
struct CurrentRecord {
    bool exists = false;        // false: no current row (EOF or BOF)
    std::int32_t DocNum = 0;
    vb::Variant Title, WebRoot, LastMsgNum, PartNumber, Text1;
    long AbsolutePosition = -1;
    long RecordCount = 0;
};

struct MainWindowHooks {
    // ---- Record store ----
    std::function<CurrentRecord()> Record;
    // Moves the records recordset to the record (find-first on DocNum);
    // false when there is no such record (the row stays where it was).
    std::function<bool(std::int32_t)> FindRecord;
    std::function<void(const std::string&)> SetRecordTitle;  // Edit, Title =, Update
    std::function<void()> SaveChanges;
    std::function<void()> ShowFields;
    std::function<void()> ShowKeys;
    std::function<void()> UpdateImages;
    std::function<void()> CheckWebRecord;
    std::function<void()> DisableFields;
    std::function<void(const std::string&)> ChangeDupeTitle;
    std::function<bool()> RecDeleted;  // gfRecDeleted: a record was just deleted
    std::function<bool()> BulkJob;     // gfBulkJob: Mass Delete or Multiple Save As runs
    std::function<bool()> ListShift;   // Form1.mfShift: Shift held on the last list click
    std::function<void()> CloseDB;
    // Ends the process at once, no unload handlers. Empty: nothing ends.
    std::function<void()> EndProgram;

    // ---- Header, browser bar and status of the main window ----
    std::function<std::string()> GetAddress;                  // txtAddress.Text
    // A page's address; left out while the user types into the box.
    std::function<void(const std::string&)> SetAddress;
    // The user is typing an address into the box: a loaded page does not
    // take the keys from it.
    std::function<bool()> AddressTyped;
    std::function<std::string()> GetTitle;                    // txtTitle.Text
    std::function<void(const std::string&)> SetTitle;
    std::function<std::string()> GetSourceUrl;                // txtURL.Text
    std::function<void(const std::string&)> SetSize;          // txtSize.Text
    std::function<void(const std::string&)> SetStatusLight;   // Picture1 = LoadPicture(gsAppPath & file)
    std::function<void(const std::string&)> SetStatusLabel;   // lblImportStatus.Caption
    std::function<void(bool)> ShowDropPad;                    // rtbDropPad.Visible
    std::function<void(bool)> EnableBack;                     // cmdBackWB.Enabled
    std::function<void(bool)> EnableForward;                  // cmdForwardWB.Enabled
    std::function<void(int, bool)> EnableToolbarButton;       // Toolbar1.Buttons(i).Enabled
    std::function<ui::PicturePtr(int)> ChildIcon;             // ChildImageList image i
    std::function<bool()> FocusOnStatusLight;                 // the focus is on Picture1
    std::function<std::string()> StatusPanelText;             // StatusBar1 panel 1
    std::function<void(const std::string&)> SetStatusPanelText;
    std::function<void()> ClearStatusPanelPicture;
    std::function<bool()> FavoritesDragging;                  // Form1.mbIndrag
    std::function<void()> CancelFavoritesDrag;                // mbIndrag = False, DragIcon cleared
    std::function<void()> ToggleFavoritesNode;                // F2: the selected node opens or closes
    std::function<void()> FocusFavoritesTree;                 // TreeView1.SetFocus
    std::function<void()> EditFavoritesLabel;                 // TreeView1.StartLabelEdit
    std::function<void()> SetDoc;                             // Form1.SetDoc
    std::function<void()> UnloadDropTarget;                   // form4
    std::function<void(bool)> HideHeader;                     // workspace strip

    // ---- Record commands the factory runs ----
    std::function<void()> cmdFirstRec, cmdPrevRec, cmdNextRec, cmdLastRec, cmdAddNewRec, AddRecImageOnly;
    std::function<void()> TestDatabase;
    std::function<void()> FindNext;   // frmFind shown, then its Find Next
    std::function<void()> ShowNotes;  // frmNotes
    // A main window's item that this copy greys for what it lacks (a Help
    // item's online page), whatever routine stands behind it.
    std::function<bool(const std::string&)> ItemGreyed;

    // ---- One-shot timers of the timer form ----
    // Arms the named timer ("Timer5") with the interval. Empty: the child
    // windows' own guard timers take the job (see guard_timers.h).
    std::function<void(const std::string&, long)> ArmTimer;

    // ---- The main window's menu handlers, by name ("mnuFileSave_Click") ----
    std::map<std::string, std::function<void()>> Commands;
};

MainWindowHooks& Main();

// Helpers that call a hook when it is set.
inline CurrentRecord Rec() { return Main().Record ? Main().Record() : CurrentRecord{}; }
inline std::string Address() { return Main().GetAddress ? Main().GetAddress() : std::string(); }
inline void SetAddress(const std::string& s) { if (Main().SetAddress) Main().SetAddress(s); }
inline bool AddressTyped() { return Main().AddressTyped && Main().AddressTyped(); }
inline std::string TitleBox() { return Main().GetTitle ? Main().GetTitle() : std::string(); }
inline void SetSaveButton(bool on) { if (Main().EnableToolbarButton) Main().EnableToolbarButton(17, on); }
inline void SetBackForward(bool back, bool fwd) {
    if (Main().EnableBack) Main().EnableBack(back);
    if (Main().EnableForward) Main().EnableForward(fwd);
}
void SaveChanges();
void EnableFields();
void DisableFields();
// The offline display: green light, "  Offline  (saved)", drop pad hidden.
void ShowOffline();
ui::PicturePtr ChildIcon(int index);
// Arms a one-shot timer of the timer form (or of our own guard timers).
void ArmTimer(const std::string& name, long ms);
// A setting of the settings rows by column name; Empty when unknown.
vb::Variant Pref(const std::string& name);

}  // namespace child
