// The main window: the MDI frame with its toolbar, the record header, the
// browser bar, the navigation pane with its splitter, and the status bar.
// Its load opens the database and restores the last session; its unload
// takes the whole program down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mainwin/splitter.h"
#include "platform/dao/data_control.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "platform/ui/tree_view.h"

namespace mainwin {

// The toolbar buttons, by index.
inline constexpr int kButtonCount = 22;
const char* ButtonToolTip(int index);  // 1 .. 22
// The font-size drop-down's entries: "8 pt" "pt8" .. "72 pt" "pt72".
inline constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 60, 72};

class Form1Form : public ui::MDIForm {
public:
    Form1Form();
    ~Form1Form() override;

    // ---- Toolbar and its pictures ----
    ui::ImageList TBRImageList;
    ui::ImageList ChildImageList;
    // The favourites tree's node pictures (1 folder, 2 open folder, 3 to 10
    // records by kind) and the browser favourites' (folders, a favourite).
    ui::ImageList TVWImageList;
    ui::ImageList IEFavImageList;
    ui::Toolbar Toolbar1;

    // ---- Record header ----
    ui::PictureBox picHeader;
    ui::Image Image1;
    ui::TextBox txtTitle, txtURL, txtSource;
    ui::Label Label1, Label2, Label3;  // "Title", "Source", "Notes"
    ui::Label Label4, Label5, Label6;
    ui::TextBox txtRecNum, txtDate, txtSize;
    ui::Label Label7;
    ui::ListBox lstKeys;
    ui::CommandButton cmdAddKey;
    ui::TextBox txtAddKey;
    ui::CommandButton cmdDelKey;

    // ---- Browser bar ----
    ui::PictureBox Picture2;
    ui::Shape Shape3;
    ui::CommandButton cmdBackWB, cmdForwardWB, cmdStopWB, cmdRefreshWB, cmdHomeWB, cmdSearchWB, cmdGoWB;
    ui::ComboBox txtAddress;
    ui::Label lblURL;  // "Address"
    ui::CommandButton cmdExplore;
    ui::PictureBox Picture1;  // status light and focus sink
    ui::Label lblImportStatus;
    ui::PictureBox rtbDropPad;
    ui::Label lblSearchTotal;
    ui::Label txtRecCount;
    ui::CommandButton cmdHideHeader;

    // ---- Navigation pane ----
    ui::PictureBox picSearchBar;
    ui::PictureBox picNav;
    ui::PictureBox picSplitter;
    ui::CheckBox cmdAllRecs, cmdFavorites, cmdIEFavs, cmdSearchResults;
    ui::CommandButton cmdAddTV, cmdDelTV, cmdNewTV;
    ui::DBList lstAllRecs;
    ui::TreeView TreeView1;
    ui::DBList lstSearchResults;
    ui::TreeView TV;
    // The splitter's outline while it is dragged over the window.
    ui::Shape shpSplitOutline;

    // ---- Status bar and the rest ----
    ui::StatusBar StatusBar1;
    ui::TextBox txtTVColor;     // its ForeColor: the colour of record nodes
    ui::TextBox txtTVDirColor;  // its ForeColor: the colour of folders
    ui::Timer Timer42;          // scrolls the favourites tree while a node is dragged near its edge
    ui::CommonDialog CommonDialog1;
    ui::Timer Timer23;
    ui::Timer Timer29;  // shows the browser's own address after a choice from the address list
    dao::Data Data1;  // the search results' rows
    dao::Data Data2;
    dao::Data Data3;

    // ---- Menus ----
    ui::Menu mnuFile;
    ui::Menu mnuFileBackupDatabase, mnuFileSpace3, mnuFileSave, mnuFileSaveAs, mnuFileMultipleSaveAs, mnuFileSpace1,
        mnuFilePrint, mnuFilePrintPreview, mnuFilePageSetup, mnuFileSpace2, mnuFileDropDown, mnuFileAddressBar,
        mnuFileExit;
    ui::Menu mnuEdit;
    ui::Menu mnuEditUndo, mnuEditCut, mnuEditCopy, mnuEditPaste, mnuEditPasteTable, mnuEditSpace1, mnuSelectAll,
        mnuEditSpace2, mnuEditAddRecord, mnuEditDeleteRecord, mnuEditDeleteMultiple, mnuEditGoto;
    ui::Menu mnuSearch;
    ui::Menu mnuSearchSearchAll, mnuSearchFindText, mnuSearchFindNext;
    ui::Menu mnuImportWB;  // the import popup of the drop pad
    ui::Menu SaveWebPageWB, SavePageLinksWB, mnuImportSpace1, SaveAllTextWB, SaveSelectedWB, mnuImportSpace2,
        AddSelectionToCurrentWB, AddCopiedToCurrentWB, mnuImportSpace3, mnuImportCancel;
    ui::Menu mnuBrowser;
    ui::Menu mnuBrowserCancel;
    ui::Menu mnuOptions;
    ui::Menu mnuOptionsPreferences, mnuOptionsWizard, mnuOptionsFavorites, mnuOptionsPopups;
    // The word processor's Format menu, also while no record window is open.
    ui::Menu mnuFormat;
    ui::Menu mnuFormatBold, mnuFormatItalic, mnuFormatUnderline, mnuFormatSpace1, mnuRTBFontsize, mnuFormatSpace2,
        mnuFormatFont, mnuFormatSpace3, mnuFormatBullets, mnuFormatSpace4, mnuFormatLeft, mnuFormatCenter,
        mnuFormatRight, mnuFormatSpace5, mnuFormatMargin1, mnuFormatMargin5, mnuFormatMargin0;
    ui::Menu mnuTools;
    ui::Menu mnuToolsAddImage, mnuToolsDropTarget, mnuToolsSpace2, mnuToolsPlainText, mnuToolsNoRichText,
        mnuToolsSpace3, mnuToolsEmail, mnuToolsFilter, mnuToolsMaxWorkspace, mnuToolsSpace1,
        mnuFileCompactDB, mnuFileRepairDB, mnuToolsTestDB;
    // Open New Window with: a further child window on a record, a new text
    // record or the live web; the Window menu lists and arranges them.
    ui::Menu mnuNew;
    ui::Menu mnuNewOpen;
    ui::Menu mnuNewOpenNew, mnuNewSpace1, mnuNewOpenWeb, mnuNewSpace2, mnuNewOpenFirst, mnuNewOpenPrev,
        mnuNewOpenNext, mnuNewOpenLast;
    ui::Menu mnuWindow;
    ui::Menu mnuWindowArrange0, mnuWindowArrange1, mnuWindowArrange2, mnuWindowArrange3;
    ui::Menu mnuHelp;
    ui::Menu mnuHelpContents, mnuHelpFlash, mnuHelpBestResults, mnuHelpTips, mnuHelpShorcutKeys, mnuHelpSupport,
        mnuHelpEmail, mnuHelpUpdate, mnuHelpUninstall, mnuHelpRepair, mnuHelpAbout;
    ui::Menu mnuTV;  // the favourites popup
    ui::Menu mnuTVShift, mnuTVAlt, mnuTVSep1, mnuAddDocToFolder, mnuTVSep2, mnuPreviousFolder, mnuNextFolder,
        mnuChildFolder, mnuTVSep3, mnuMoveUp, mnuMoveDown, mnuTVSep4, mnuEditFolder, mnuTVSep5, mnuDeleteFolder,
        mnuTVSep6, mnuSortFolder, mnuSortAll, mnuTVSep7, mnuTVCancel;

    // ---- State ----
    bool mfLoadFailed = false;
    bool mfShift = false;
    // A favourites node is being dragged; a click on a favourites record
    // node is loading its record (a records-list click meanwhile is its echo).
    bool mbIndrag = false;
    bool mfTreeClick = false;
    bool mbToggleWiz = false, mbToggleFav = false, mbTogglePop = false;
    // The keyword entry box: the click that gave it the focus selects its
    // whole text, and 600 ms after the focus it is selected again.
    bool mbSelectAddKey = false;
    ui::Timer Timer22{this, "Timer22", 0, false};
    std::unique_ptr<cSplitDDC> Splitter;
    // The load's stage marker: the first open keeps its own while it opens
    // the database, so the rest of the load runs at 0.
    long lLineNum = 0;

    // ---- The window's handlers ----
    void MDIForm_Load() override;
    void MDIForm_Resize() override;
    void MDIForm_MouseMove(int Button, int Shift, float X, float Y) override;
    void MDIForm_MouseUp(int Button, int Shift, float X, float Y) override;
    void MDIForm_DragOver(ui::Control* Source, float X, float Y, int State) override;
    void MDIForm_QueryUnload(int& Cancel, int UnloadMode) override;
    void MDIForm_Unload(int& Cancel) override;
    void CloseMainWindow();
    // The records lists let go of their data controls, which close their
    // own connections to the database.
    void ReleaseDataControls();

    // ---- Navigation pane ----
    void ShowFavorites();
    void cmdFavorites_Click();

    // ---- Layout ----
    void picSearchBar_Resize();
    void picSplitter_MouseDown(int Button, int Shift, float X, float Y);
    void Timer23_Timer();
    void LayoutHeader(double w, bool maximized);
    void cmdHideHeader_Click();
    void cmdHideHeader_MouseMove(int Button, int Shift, float X, float Y);
    void Image1_MouseMove(int Button, int Shift, float X, float Y);
    void HideHeader();
    void ShowHeader();
    bool HeaderShown() const;

    // ---- Toolbar ----
    void Toolbar1_ButtonClick(ui::Button* Button);
    void Toolbar1_ButtonMenuClick(ui::ButtonMenu* ButtonMenu);
    void Toolbar1_MouseMove(int Button, int Shift, float X, float Y);
    void Toolbar1_MouseDown(int Button, int Shift, float X, float Y);

    // ---- Focus sink ----
    void Picture1_GotFocus();
    void Picture1_KeyDown(int& KeyCode, int Shift);
    void Picture1_KeyUp(int& KeyCode, int Shift);
    void Picture1_Click();
    void Picture1_MouseMove(int Button, int Shift, float X, float Y);
    void Picture2_MouseMove(int Button, int Shift, float X, float Y);
    void picHeader_MouseMove(int Button, int Shift, float X, float Y);

    // ---- File menu ----
    void mnuFile_Click();
    void mnuFileBackupDatabase_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileMultipleSaveAs_Click();
    void mnuFilePrintPreview_Click();
    void mnuFilePageSetup_Click();
    void mnuFileCompactDB_Click();
    void mnuFileRepairDB_Click();
    void mnuFileExit_Click();

    // ---- Edit, Search, New and Window ----
    void mnuSearchSearchAll_Click();
    void mnuNewOpenNew_Click();
    void mnuNewOpenWeb_Click();
    void mnuNewOpenFirst_Click();
    void mnuNewOpenPrev_Click();
    void mnuNewOpenNext_Click();
    void mnuNewOpenLast_Click();
    void mnuWindowArrange_Click(int Index);

    // ---- Options and Tools ----
    void mnuOptions_Click();
    void mnuOptionsPreferences_Click();
    void mnuOptionsWizard_Click();
    void mnuOptionsFavorites_Click();
    void mnuOptionsPopups_Click();
    void mnuToolsAddImage_Click();
    void mnuToolsEmail_Click();
    void mnuToolsFilter_Click();
    void mnuToolsMaxWorkspace_Click();
    void mnuToolsTestDB_Click();

    // ---- Help ----
    void mnuHelpContents_Click();
    void mnuHelpFlash_Click();
    void mnuHelpBestResults_Click();
    void mnuHelpTips_Click();
    void mnuHelpShorcutKeys_Click();
    void mnuHelpSupport_Click();
    void mnuHelpEmail_Click();
    void mnuHelpUpdate_Click();
    void mnuHelpUninstall_Click();
    void mnuHelpRepair_Click();
    void mnuHelpAbout_Click();

    // ---- Developer diagnostics ----
    void cmdGoWB_MouseDown(int Button, int Shift, float X, float Y);
    void cmdRefreshWB_MouseDown(int Button, int Shift, float X, float Y);
    void cmdSearchWB_MouseDown(int Button, int Shift, float X, float Y);
    void cmdStopWB_MouseDown(int Button, int Shift, float X, float Y);
    void Label4_MouseDown(int Button, int Shift, float X, float Y);
    void Label5_MouseDown(int Button, int Shift, float X, float Y);
    void Label6_MouseDown(int Button, int Shift, float X, float Y);
    void lblSearchTotal_MouseDown(int Button, int Shift, float X, float Y);

    // ---- Word processor: Edit, plain text, Format, highlights, finder ----
    void mnuEdit_Click();
    void mnuRtbPopup_Click();
    void mnuEditUndo_Click();
    void mnuRtbUndo_Click();
    void mnuEditCopy_Click();
    void mnuEditCut_Click();
    void mnuEditPaste_Click();
    void mnuSelectAll_Click();
    void PlainText();
    void mnuToolsPlainText_Click();
    void mnuToolsNoRichText_Click();
    void mnuEditPasteTable_Click();
    void mnuRtbPasteTable_Click();
    void mnuFormatBold_Click();
    void mnuFormatItalic_Click();
    void mnuFormatUnderline_Click();
    void mnuRTBBold_Click();
    void mnuRTBItalic_Click();
    void mnuRTBUnderline_Click();
    void mnuFormatBullets_Click();
    void mnuFormatLeft_Click();
    void mnuFormatCenter_Click();
    void mnuFormatRight_Click();
    void mnuFormatMargin0_Click();
    void mnuFormatMargin1_Click();
    void mnuFormatMargin5_Click();
    void mnuRTBFontsize_Click();
    void mnuFormatFont_Click();
    void mnuRtbChangeFont_Click();
    void ChangeFont();
    // The toolbar's font-size menu: the size at that position (1 .. 17).
    void FontSizeChosen(int position);
    void HighlightSelection(const std::string& colour);
    void RemoveHighlightSelection();
    void YellowHighlight_Click();
    void BlueHighlight_Click();
    void RemoveHighlight_Click();
    // Right clicks in pages show no menu for the next 5 seconds.
    void ArmPageMenuGuard();
    void FindText();
    void mnuSearchFindText_Click();
    void mnuSearchFindNext_Click();

    // ---- Browser bar and address box (browser_bar.cpp, address_box.cpp) ----
    bool mfNoAutoComplete = false;
    bool mfTakeBrowserAddress = false;
    // The user has typed into the address box since an address was last
    // opened from it or put there for a page: what the box holds is theirs.
    bool mbAddressTyped = false;
    // The address of the page a window shows, put into the box; left out
    // while the user is typing there, whose keys would then go on after
    // the page's address (a record's page that finishes loading as the
    // user types a new address).
    void ShowAddress(const std::string& address);
    bool AddressTyped() const;
    // The active child's page document hooked for its page events.
    void SetDoc();
    // The record's source address opened live in the online browser, and
    // the header fields enabled again.
    void ShowWebBrowser();
    void HideWebBrowser();
    void cmdBackWB_Click();
    void cmdForwardWB_Click();
    void cmdStopWB_Click();
    void cmdRefreshWB_Click();
    void cmdHomeWB_Click();
    void cmdSearchWB_Click();
    void cmdGoWB_Click();
    // Refreshes a page that does not show after `firstWaitMs`.
    void FixDisplayProblem(int firstWaitMs);
    void txtAddress_Change();
    void txtAddress_KeyDown(int& KeyCode, int Shift);
    void txtAddress_KeyPress(int& KeyAscii);
    void txtAddress_KeyUp(int& KeyCode, int Shift);
    void txtAddress_Click();
    void txtAddress_GotFocus();
    void txtAddress_LostFocus();
    void Dropdown();
    void mnuFileAddressBar_Click();
    void Timer29_Timer();
    void BrowserButtonMouseMove(ui::CommandButton& b);
    void lblURL_MouseMove();
    void AttachAddressBox();
    void AddressEntered();
    // Enter typed in the page while the address box is the field in use.
    void txtAddress_Enter();
    void OpenLocalAddress(const std::string& address, int entry, const std::string& task);

    // Enables the menu items whose commands are present (their routines'
    // hooks filled) and disables the others.
    void EnableAvailableCommands();

private:
    void LoadSteps();
    void LoadDatabaseAndSettings();
    void LoadRecordAndPanes();
    void LoadLayoutAndQuestions();
    // The load's error handler: true to go on with the next step, false
    // when the load ends (the window is being closed).
    bool LoadError(const vb::Error& e, int line);
    void UnloadMainPath();
    void UnloadShortPath();
    bool UnloadError(const vb::Error& e, int line);
    void ToolbarCut();
    void ToolbarCopy();
    void ToolbarPaste();
    void ToolbarEmailGate();
    void RecordMove(int index);
    void FlipOption(const char* setting, bool second, bool& member, ui::Menu& item);
    bool DiagnosticsUnlocked(int Shift) const;

    int unloadErrors_ = 0;
    bool unloadEnded_ = false;
};

extern ui::FormRef<Form1Form> Form1;

// The capture-busy test of the main window's menus: the import wizard is
// loaded or a capture flag other than the saved-page flag is set.
bool CaptureBusy();

}  // namespace mainwin
