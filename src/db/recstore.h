// The record store: the records table Imports and its current row, the
// records made by every kind of capture, the header of the main window that
// shows the current record, saving the user's edits, removing a failed
// capture's record, the tutorial record's guard, keyword rows, clean and
// distinct titles, the records list position and the display date formats.
//
// The store reaches the windows around it through three seams that their
// owners fill in when they load (each left empty does nothing):
//   - RecordHeader: the main window's header boxes and lists;
//   - ChildHooks: the child-window manager (the arrays MDI() and fState(),
//     ShowNewChild and the finders);
//   - OtherHooks: routines of the favourites, images, browser bar and
//     timer form that the store calls on its way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/dblife.h"
#include "platform/dao/dao.h"
#include "platform/ui/picture.h"
#include "platform/vb/datetime.h"
#include "platform/vb/variant.h"

namespace ui {
class Form;
class MDIForm;
class TextBox;
class ListBox;
class DBList;
class Toolbar;
class Control;
}  // namespace ui
namespace rtf {
class RichTextBox;
}
namespace web {
class WebBrowser;
}
namespace dao {
class Data;
}

namespace records {

// ---- The database objects the store works through ----
// The main database, the records recordset (its current row is the current
// record), the settings row UserSelections and the keyword rows of the
// current record. They are the database lifecycle's objects; the store
// reaches them only through these accessors.
dao::DatabasePtr& Db();
dao::RecordsetPtr& Rst();
dao::RecordsetPtr& RstPrefs();
dao::RecordsetPtr& RstKeys();

// The store's writes made while one of these lives reach the disk in one
// commit instead of one each: a commit waits for the disk four times, and a
// capture writes a dozen columns and keywords one after the other. For a
// stretch that refreshes nothing the record list shows (the list reads
// through a connection of its own, which sees the writes once the stretch
// ends) and files nothing in the favourites. One made inside another joins
// the outer one. A commit that fails is logged and undone, as a single
// write's failed commit would be.
class WritesTogether {
public:
    WritesTogether();
    ~WritesTogether();
    WritesTogether(const WritesTogether&) = delete;
    WritesTogether& operator=(const WritesTogether&) = delete;

private:
    dao::DatabasePtr db_;
};

// ---- The header of the main window ----
struct RecordHeader {
    ui::MDIForm* Form1 = nullptr;
    ui::TextBox* txtTitle = nullptr;
    ui::TextBox* txtURL = nullptr;     // "Source": SectionName
    ui::TextBox* txtSource = nullptr;  // "Notes": ForumName
    ui::TextBox* txtDate = nullptr;
    ui::TextBox* txtSize = nullptr;
    ui::TextBox* txtRecNum = nullptr;
    ui::TextBox* txtAddKey = nullptr;
    ui::ListBox* lstKeys = nullptr;
    ui::Control* txtRecCount = nullptr;  // the count label (its caption is set through SetRecordCount)
    ui::DBList* lstAllRecs = nullptr;
    dao::Data* Data2 = nullptr;
    ui::Toolbar* Toolbar1 = nullptr;
    ui::Control* TreeView1 = nullptr;
    // The count label's caption (txtRecCount), the tree's node count, the
    // address box's text (txtAddress) and the status light.
    std::function<void(const std::string&)> SetRecordCount;
    std::function<long()> TreeNodeCount;
    // The address of the record's page; left out while the user types a
    // new address into the box (AddressTyped), whose keys a record's window
    // made active leaves there.
    std::function<void(const std::string&)> SetAddress;
    std::function<bool()> AddressTyped;
    std::function<void(const std::string&)> FocusByName;  // "txtAddress" and the like
    std::function<void()> ShowOffline;  // green light, "  Offline  (saved)", drop pad hidden
};
RecordHeader& Header();

// ---- The child windows ----
// One child window: the form and its two display controls.
struct ChildWindow {
    ui::Form* form = nullptr;
    rtf::RichTextBox* Text1 = nullptr;
    web::WebBrowser* WebBrowser1 = nullptr;
    explicit operator bool() const { return form != nullptr; }
};
// The fields of a slot's state record the store reads and writes.
struct ChildStateRef {
    bool* Closed = nullptr;
    std::string* BF = nullptr;
    std::string* Icon = nullptr;
    std::int32_t* Size = nullptr;
    std::string* Caption = nullptr;
    std::int32_t* SelLength = nullptr;
};
struct ChildHooks {
    std::function<ChildWindow(int slot)> MDI;          // raises 9 beyond the array
    std::function<ChildStateRef(int slot)> fState;     // raises 9 beyond the array
    std::function<int()> UBoundMDI;                    // -1 while there are no slots
    std::function<ChildWindow()> ActiveChild;          // Form1.ActiveForm as a child, or none
    std::function<void(const std::string& target, bool sizeFlag)> ShowNewChild;
    std::function<int()> GetTotalChildren;
    std::function<bool()> IsActiveDBform;
    std::function<std::int32_t(int slot)> GetChildDocNum;
    std::function<std::int32_t(std::int32_t docNum)> GetLastDocNum;
    std::function<int(bool& isActive)> FindOpenRecordChild;
    std::function<ui::PicturePtr(int index)> ChildIcon;  // ChildImageList picture 1, 2 or 5
    // The page text shown by the active child's browser (GetOuterText3 of
    // GetOuterHtmlWB); empty when none can be had.
    std::function<std::string()> ActivePageText;
    // The page counts as displayed (IsFullPage and not IsWBBlank).
    std::function<bool()> PageDisplays;
};
ChildHooks& Children();

// The slot numbers of the child-window manager. They point at the
// manager's own globals once it registers; until then at the store's.
struct ChildSlots {
    std::int16_t* giMDI;
    std::int16_t* giChangedMDI;
    std::int16_t* giNewMDI;
    std::int16_t* giMaxChild;
    bool* gfChildRecSwitch;
};
ChildSlots& Slots();

// ---- Routines of other windows the store calls ----
struct OtherHooks {
    std::function<void()> SyncTV;                     // Form1.SyncTV
    std::function<void()> SyncTVtitle;                // Form1.SyncTVtitle
    std::function<void(std::int32_t)> SyncDelRecTV2;  // favourites rows of a deleted record
    // The same for many records, the tree written once.
    std::function<void(const std::vector<std::int32_t>&)> SyncDelRecsTV;
    std::function<void()> UpdateImages;
    std::function<void()> SetDoc;                     // Form1.SetDoc
    std::function<void(const std::string& name, long ms)> ArmTimer;  // Form1a.TimerNN
    std::function<bool(const std::string& name)> TimerEnabled;
    std::function<void(bool back, bool forward)> EnableBackForward;  // cmdBackWB, cmdForwardWB
    std::function<void(bool back)> EnableBack;
    std::function<void(bool forward)> EnableForward;
    std::function<void()> ResetFinderStart;           // frmFind's search start = 0
    // The address of the page shown in another program (GetUrl,
    // FindUrlInWindows, Form1a.GetFF2): puts it into gUrl.
    std::function<void()> GetUrl;
    std::function<void()> FindUrlInWindows;
    std::function<void()> GetFF2;
    std::function<void(const std::string& text, bool bold)> ShowMessage;  // frmMessage
    std::function<void()> CloseMessage;
};
OtherHooks& Others();

// Installs the store's entries of the start routine's table.
void Register();

// While the database is open, the records list follows what another
// program writes to it: a change none of the program's own writes made has
// the list read again once the program is between routines.
void WatchOtherWriters(const std::string& dbPath);
void StopWatchingOtherWriters();

}  // namespace records

// ---- Record-state flags ----
namespace records {
extern bool gfRecDeleted;     // a record is being deleted; change handlers stand still
extern bool gfNoRichText;     // Text1 receives plain text until the program ends
extern bool gfNewRecChild;    // the child of the record a capture just made exists
extern bool mbAddBlankRec;    // Form1: a new row is being filled
extern bool gfNewRecord;      // a capture's record whose title is not checked yet
extern bool gfRecSwitching;   // the records list is being moved by the program
// The title was edited since the record was shown; another record was
// retitled to keep titles distinct (both kept by the database lifecycle,
// which clears them when it opens the database).
using ::gfTitleChanged;
using ::gfDupeTitleFixed;
extern std::string gsLastRecDate;  // the newest record's date before the capture

// State of the neighbours that the store reads (the capture commands, the
// header's own handling, the word processor, the bulk tools). Their owners
// set them; they live here, beneath those owners.
extern bool gfWBCapture, gfSaveSelectedText, gfUrlDropRecord, gfOtherBrowser, gfPdfSource, gbLocalText;
extern bool gfForceSaveText, gfLinksSave, gfLinksAbort;
extern std::string gsLocalFile, gUrlWB, gPreUrl, gsIETitle, gsPageTitle, LastApp;
// The file explorer's last pick (its token and gsLocalFile) names no source
// of a later drop: what a drop brings is never mixed with it.
void ForgetExplorerPick();
extern bool gfKeepChildText, gfCtrlKey, gfBulkOperation, gfShowAfterDelete, gfCompacting, gfBackFwdNav;
extern bool mbTextChange, mfLegitChange, mfBackWB, mfForwardWB;
extern std::string gsClosedChildSize;
extern std::string gsRec1Notes, gsRec1Date;
}  // namespace records

namespace records {

// ---- Records: new rows ----
// Appends a row with the next record number (the last DocNum the table
// holds as the row is stored, + 1, whoever wrote it) and makes it current;
// returns the number. Raises 6 when the number would overflow. With
// `title`, the row is written with "Record #" and its number as its title,
// in the same write. AppendRecordRow makes the row the capture's own
// (glAppendedDocNum), which its clean-up may remove; NewRecordRow does not.
std::int32_t AppendRecordRow(bool title = false);
std::int32_t NewRecordRow(bool title = false);
void AddRec(std::string sText);
void AddRecImageOnly();
void AddRecWB();
void AddDroppedPdf(std::string sPath);
// The capture's source program (LastApp, gLastAppFullCap) is another
// browser or the online service's own program.
bool SourceIsAnotherBrowser();

// ---- The header ----
// The record whose fields the header's boxes hold: the number its Record
// box shows, and 0 while ShowFields is filling the boxes. What a header box
// holds is stored only into this record, never into another that became
// current meanwhile.
std::int32_t HeaderDocNum();
// The header holds the current record's fields.
bool HeaderOnCurrent();
// The Record box takes a record's number; when it is another record's, the
// keyword entry box starts empty (a keyword typed or just added belongs to
// the record it was typed for).
void ShowRecordNumber(const std::string& number);
void ShowFields();
void FillTxtSize();
void EnableFields();
void DisableFields();
void ClearHeaderFields();

// ---- Saving ----
void SaveChanges();
void SaveText1();

// ---- Edits a write could not store ----
// A save the database refused for want of room or of rights (a full disk,
// a read-only database) leaves the edit in the windows as it was typed, and
// the user is told it is there. It stays pending, whatever stores a part of
// it meanwhile (a header box left, a save of the text alone), until saves
// have stored all of it: every save tries it again, and a move to another
// record first saves it or stays.
// Whether a write's error is one of those (the edit is only in the window).
bool IsRefusedWrite(int errorNumber);
// Whether an edit a write refused is still only in the windows.
bool EditRefused();
// A write of record `docNum` refused: the user is told (one box at a time)
// and the edit marked; `slot` is the child window whose text was not
// stored, 0 when it was the header's boxes.
void RefuseEdit(std::int32_t docNum, std::int16_t slot, const vb::Error& e);
// The child window whose text a write refused (0: none).
std::int16_t RefusedSlot();
// A save stored the text of that child window.
void RefusedTextStored();
// A save stored the header's boxes: their part of the mark goes once the
// boxes hold what their record stores.
void RefusedHeaderStored();
// The user let the refused edit go (a window closed on it).
void ForgetRefusedEdit();
// The save before the header and the window show another record. When the
// save is refused the user is asked whether to leave anyway and lose the
// edit: false when the edit stays, and the caller stays on its record.
bool SaveBeforeLeaving();
// The combined copy written into FileName: the first 245 characters of the
// notes, U+0000, the date text.
std::string CombinedField(const std::string& notes, const std::string& dateText);
void CheckFields();

// ---- The record child ----
void CheckWebRecord();
void GetActiveBrowserInfo();
// The saved main file (WebRoot) of any record by its number, read apart
// from the records recordset so its current row stays; "" for a word
// processor record, an unknown number or no open database.
std::string WebRootOf(std::int32_t docNum);
// The kind word of a record by its WebRoot: "pdf", "web" or "rtb".
std::string RecordKind(const vb::Variant& webRoot);
// The browser address of a saved file: forward slashes, and "%2520" and
// "%20" of the stored name as blanks.
std::string SavedFileAddress(const std::string& dataPath, std::int32_t docNum, const std::string& webRoot);

// ---- Removing a failed capture's record ----
// The record the running capture appended (0 when none); DelRec removes
// only that row.
extern std::int32_t glAppendedDocNum;
void DelRec(bool bNoNewChild);
std::int32_t GetLastDBRecord();
bool RequeryX(dao::Recordset& rs);

// ---- Tutorial record and dialogs ----
void GetRecNotes();
void RestoreRecNotes();
void UnloadOtherForms();

// ---- Keywords ----
std::string AddKeywords(std::string sKey);
// Stores one keyword row as it is; a row the database refuses (3022: the
// record has it already) is dropped and the error passed on.
void AppendKey(const std::string& key, std::int32_t docNum);
void AddKeyToRec(const std::string& sKey);
// A keyword row for the record; raises 3022 when the record has the keyword
// already (letter case ignored, beyond ASCII too).
void AddKeywordRow(const std::string& key, std::int32_t docNum);
// Deletes the current record's keyword row of that value (the exact text,
// else the same in other letter case); false when there is none.
bool DeleteKeywordRow(const std::string& key);
void ShowKeys();

// ---- Titles ----
bool CleanTitle();
// Writes the cleaned title into the title box and the current record; when
// another record has that title already, the current record's title takes
// its own number as a mark (DupeMark), and the other record keeps its own.
void ChangeDupeTitle(std::string sNewTitle);
std::string DupeMark(std::int32_t docNum);

// ---- Records list ----
void SyncNavBox(bool fRequery);
// Makes a record's window the active one and gives it the keys, unless the
// user is typing an address into the box: the window is made active and
// the keys stay where the user types them.
void FocusRecordWindow(ui::Form& window);

// ---- Dates ----
// Every date the program shows, and every date the user types, is in one
// order: the user's choice in the preferences (Pref13: month before day, or
// day before month), and while the user has made none, the desktop's own.
// The desktop's separator stands between the numbers.
vb::DateOrder ShownDateOrder();
// Whether that order puts the month before the day.
bool ShowsMonthFirst();
// A date in that order, month and day without leading zeros, the year
// with four digits or two.
std::string FormatShownDate(vb::DateTime d, bool fourDigitYear);
// How such a date is written, for a hint to the user ("d.m.yy").
std::string ShownDateForm(bool fourDigitYear);
// A date for a file name the program makes: the shown order with a
// two-digit year, a separator no file name can hold written as "-".
std::string FileNameDate(vb::DateTime d);
// The header's form: the year's width as the preferences say (Pref12).
std::string FormatShowDate(const std::string& sDate);
std::string FormatShowDateValue(vb::DateTime d);
// With a four-digit year, whatever Pref12 says.
std::string FormatLongDate(const std::string& sDate);
std::string FormatLongDateValue(vb::DateTime d);
// A date text in the shown order, read back without ever swapping day and
// month (any of the usual separators between the numbers); nullopt when
// it is no date.
std::optional<vb::DateTime> ReadShownDate(const std::string& text);

}  // namespace records
