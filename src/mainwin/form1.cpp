/*
 * Builds the main window: it creates the controls and menus, places them, loads their pictures and
 * joins their events to handlers. Part of the work belongs to other subsystems and is reached
 * through the hooks in Links(), which are looked up when the event comes. The constructor goes
 * from layout and wiring to registering two timers, then lets the record header, the word
 * processor menus, the browser bar and the favourites attach themselves, and ends by greying the
 * commands that are not available. The destructor takes back the favourites, the header and the
 * timers. The remaining methods show or hide the header, remembering the choice as Pref33, and
 * release the data before a close.
 */
#include "mainwin/form1.h"

#include <string>
#include <utility>

#include "mainwin/wp_commands.h"
#include "mainwin/browser_bar.h"
#include "mainwin/navigation.h"
#include "mainwin/options.h"

#include "app/capture_state.h"
#include "app/classes.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/text.h"
#include "db/dblife.h"
#include "mainwin/commands_built.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/mass_delete.h"
#include "mainwin/date_dialog.h"
#include "mainwin/search_dialog.h"
#include "app/sounds.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "mainwin/wire_records.h"
#include "platform/ui/data_object.h"

namespace mainwin {

ui::FormRef<Form1Form> Form1;

namespace {

// One tip for each toolbar button, in button order: the first entry belongs to button 1. A button
// put in the middle needs its tip at the same place here, and its picture file number must follow
// as well.
const char* const kToolTips[kButtonCount] = {
    "Go to First Record",
    "Go to Previous Record",
    "Go to Next Record",
    "Go to Last Record",
    "Add New Word Processor Record  -  Ctrl+W",
    "Delete Current Record  -  Ctrl+D",
    "Cut  -  Ctrl+X",
    "Copy  -  Ctrl+C",
    "Paste  -  Ctrl+V",
    "Print  -  Ctrl+P",
    "Search All Records  -  Ctrl+H",
    "Find Text in Current Record  -  Ctrl+F",
    "Add or View Image  -  Ctrl+M",
    "Preferences",
    "Open Drop Target/Import Menu  -  Ctrl+T",
    "E-mail Current Record  -  Ctrl+E",
    "Save  -  Ctrl+S",
    "Highlight Selected Web Page Text",
    "Bold (document text)  -  Ctrl+B",
    "Italic (document text)  -  Ctrl+I",
    "Underline (document text)  -  Ctrl+U",
    "Change Font Size (document text)  - Click Arrow",
};

void Place(ui::Control& c, float l, float t, float w, float h) { c.Move(l, t, w, h); }

}  // namespace

// Buttons count from 1 and the table from 0, so button 1 reads entry 0 and button 22 the last one.
// A number outside the range, such as 0 or 23, gives an empty text instead of reading past the
// table.
const char* ButtonToolTip(int index) { return index >= 1 && index <= kButtonCount ? kToolTips[index - 1] : ""; }

// Nothing is remembered here: the state is asked for at each call, so a handler has to ask when it
// runs, not when it is wired.
bool CaptureBusy() { return IsImportBusy(); }

// The members are built in the order the class declares them, whatever the order of this list. A
// control that is handed its parent's address, as txtTitle is with picHeader, therefore relies on
// the parent being declared ahead of it. The parent given here also decides where a control's
// coordinates count from and which menu an item appears in, whatever the item's name suggests.
Form1Form::Form1Form()
    : ui::MDIForm("Form1"),
      TBRImageList(this, "TBRImageList"),
      ChildImageList(this, "ChildImageList"),
      TVWImageList(this, "TVWImageList"),
      IEFavImageList(this, "IEFavImageList"),
      Toolbar1(this, "Toolbar1"),
      picHeader(this, "picHeader"),
      Image1(this, "Image1", &picHeader),
      txtTitle(this, "txtTitle", &picHeader),
      txtURL(this, "txtURL", &picHeader),
      txtSource(this, "txtSource", &picHeader),
      Label1(this, "Label1", &picHeader, "Title"),
      Label2(this, "Label2", &picHeader, "Source"),
      Label3(this, "Label3", &picHeader, "Notes"),
      Label4(this, "Label4", &picHeader, "Record"),
      Label5(this, "Label5", &picHeader, "Date"),
      Label6(this, "Label6", &picHeader, "Size"),
      txtRecNum(this, "txtRecNum", &picHeader),
      txtDate(this, "txtDate", &picHeader),
      txtSize(this, "txtSize", &picHeader),
      Label7(this, "Label7", &picHeader, "Keywords/Tags"),
      lstKeys(this, "lstKeys", &picHeader),
      cmdAddKey(this, "cmdAddKey", &picHeader),
      txtAddKey(this, "txtAddKey", &picHeader),
      cmdDelKey(this, "cmdDelKey", &picHeader),
      Picture2(this, "Picture2"),
      Shape3(this, "Shape3", &Picture2),
      cmdBackWB(this, "cmdBackWB", &Picture2),
      cmdForwardWB(this, "cmdForwardWB", &Picture2),
      cmdStopWB(this, "cmdStopWB", &Picture2),
      cmdRefreshWB(this, "cmdRefreshWB", &Picture2),
      cmdHomeWB(this, "cmdHomeWB", &Picture2),
      cmdSearchWB(this, "cmdSearchWB", &Picture2),
      cmdGoWB(this, "cmdGoWB", &Picture2),
      txtAddress(this, "txtAddress", &Picture2),
      lblURL(this, "lblURL", &Picture2),
      cmdExplore(this, "cmdExplore", &Picture2),
      Picture1(this, "Picture1", &Picture2),
      lblImportStatus(this, "lblImportStatus", &Picture2),
      rtbDropPad(this, "rtbDropPad", &Picture2),
      lblSearchTotal(this, "lblSearchTotal", &Picture2, "Total"),
      txtRecCount(this, "txtRecCount", &Picture2),
      cmdHideHeader(this, "cmdHideHeader", &Picture2),
      picSearchBar(this, "picSearchBar"),
      picNav(this, "picNav", &picSearchBar),
      picSplitter(this, "picSplitter", &picSearchBar),
      cmdAllRecs(this, "cmdAllRecs", &picNav),
      cmdFavorites(this, "cmdFavorites", &picNav),
      cmdIEFavs(this, "cmdIEFavs", &picNav),
      cmdSearchResults(this, "cmdSearchResults", &picNav),
      cmdAddTV(this, "cmdAddTV", &picNav),
      cmdDelTV(this, "cmdDelTV", &picNav),
      cmdNewTV(this, "cmdNewTV", &picNav),
      lstAllRecs(this, "lstAllRecs", &picNav),
      TreeView1(this, "TreeView1", &picNav),
      lstSearchResults(this, "lstSearchResults", &picNav),
      TV(this, "TV", &picNav),
      shpSplitOutline(this, "shpSplitOutline"),
      StatusBar1(this, "StatusBar1"),
      txtTVColor(this, "txtTVColor"),
      txtTVDirColor(this, "txtTVDirColor"),
      Timer42(this, "Timer42", 0, false),
      CommonDialog1(this, "CommonDialog1"),
      Timer23(this, "Timer23"),
      Timer29(this, "Timer29", 0, false),
      mnuFile(this, "mnuFile", nullptr, "&File"),
      mnuFileBackupDatabase(this, "mnuFileBackupDatabase", &mnuFile, "&Back Up Database", "Ctrl+K"),
      mnuFileSpace3(this, "mnuFileSpace3", &mnuFile, "-"),
      mnuFileSave(this, "mnuFileSave", &mnuFile, "&Save", "Ctrl+S"),
      mnuFileSaveAs(this, "mnuFileSaveAs", &mnuFile, "Save &As"),
      mnuFileMultipleSaveAs(this, "mnuFileMultipleSaveAs", &mnuFile, "&Multiple Save As"),
      mnuFileSpace1(this, "mnuFileSpace1", &mnuFile, "-"),
      mnuFilePrint(this, "mnuFilePrint", &mnuFile, "&Print", "Ctrl+P"),
      mnuFilePrintPreview(this, "mnuFilePrintPreview", &mnuFile, "Print Pre&view (Web pages)"),
      mnuFilePageSetup(this, "mnuFilePageSetup", &mnuFile, "Page Set&up (Web pages)"),
      mnuFileSpace2(this, "mnuFileSpace2", &mnuFile, "-"),
      mnuFileDropDown(this, "mnuFileDropDown", &mnuFile, "DropDown", "F4"),
      mnuFileAddressBar(this, "mnuFileAddressBar", &mnuFile, "GotoAddressBar", "F6"),
      mnuFileExit(this, "mnuFileExit", &mnuFile, "E&xit"),
      mnuEdit(this, "mnuEdit", nullptr, "&Edit"),
      mnuEditUndo(this, "mnuEditUndo", &mnuEdit, "&Undo"),
      mnuEditCut(this, "mnuEditCut", &mnuEdit, "Cu&t"),
      mnuEditCopy(this, "mnuEditCopy", &mnuEdit, "&Copy"),
      mnuEditPaste(this, "mnuEditPaste", &mnuEdit, "&Paste"),
      mnuEditPasteTable(this, "mnuEditPasteTable", &mnuEdit, "Paste Ta&ble"),
      mnuEditSpace1(this, "mnuEditSpace1", &mnuEdit, "-"),
      mnuSelectAll(this, "mnuSelectAll", &mnuEdit, "&Select All", "Ctrl+A"),
      mnuEditSpace2(this, "mnuEditSpace2", &mnuEdit, "-"),
      mnuEditAddRecord(this, "mnuEditAddRecord", &mnuEdit, "New &Word Processor Record"),
      mnuEditDeleteRecord(this, "mnuEditDeleteRecord", &mnuEdit, "&Delete Current Record", "Ctrl+D"),
      mnuEditDeleteMultiple(this, "mnuEditDeleteMultiple", &mnuEdit, "Delete &Multiple Records", "Ctrl+J"),
      mnuEditGoto(this, "mnuEditGoto", &mnuEdit, "&Go to a Record", "Ctrl+G"),
      mnuSearch(this, "mnuSearch", nullptr, "&Search"),
      mnuSearchSearchAll(this, "mnuSearchSearchAll", &mnuSearch, "&Search All Records", "Ctrl+H"),
      mnuSearchFindText(this, "mnuSearchFindText", &mnuSearch, "&Find Text in Current Record"),
      mnuSearchFindNext(this, "mnuSearchFindNext", &mnuSearch, "Find &Next (Word Processor)", "F3"),
      mnuImportWB(this, "mnuImportWB", nullptr, "ImportWB"),
      SaveWebPageWB(this, "SaveWebPageWB", &mnuImportWB, "Save &Web Page"),
      SavePageLinksWB(this, "SavePageLinksWB", &mnuImportWB, "Save Web Page and &Links"),
      mnuImportSpace1(this, "mnuImportSpace1", &mnuImportWB, "-"),
      SaveAllTextWB(this, "SaveAllTextWB", &mnuImportWB, "Save &All Text on Web Page"),
      SaveSelectedWB(this, "SaveSelectedWB", &mnuImportWB, "Save &Selected Text on Web Page"),
      mnuImportSpace2(this, "mnuImportSpace2", &mnuImportWB, "-"),
      AddSelectionToCurrentWB(this, "AddSelectionToCurrentWB", &mnuImportWB,
                              "Add Web Page S&election to Current Document"),
      AddCopiedToCurrentWB(this, "AddCopiedToCurrentWB", &mnuImportWB, "Add C&opied Text to Current Document"),
      mnuImportSpace3(this, "mnuImportSpace3", &mnuImportWB, "-"),
      mnuImportCancel(this, "mnuImportCancel", &mnuImportWB, "&Cancel"),
      mnuBrowser(this, "mnuBrowser", nullptr, "&Browser"),
      mnuBrowserCancel(this, "mnuBrowserCancel", &mnuBrowser, "C&ancel"),
      mnuOptions(this, "mnuOptions", nullptr, "&Options"),
      mnuOptionsPreferences(this, "mnuOptionsPreferences", &mnuOptions, "&Preferences"),
      mnuOptionsWizard(this, "mnuOptionsWizard", &mnuOptions, "&Use the Import Wizard"),
      mnuOptionsFavorites(this, "mnuOptionsFavorites", &mnuOptions, "&Add Imports to Favorites"),
      mnuOptionsPopups(this, "mnuOptionsPopups", &mnuOptions, "&Block Popups"),
      mnuFormat(this, "mnuFormat", nullptr, "Fo&rmat"),
      mnuFormatBold(this, "mnuFormatBold", &mnuFormat, "&Bold", "Ctrl+B"),
      mnuFormatItalic(this, "mnuFormatItalic", &mnuFormat, "&Italic", "Ctrl+I"),
      mnuFormatUnderline(this, "mnuFormatUnderline", &mnuFormat, "&Underline", "Ctrl+U"),
      mnuFormatSpace1(this, "format1", &mnuFormat, "-"),
      mnuRTBFontsize(this, "mnuRTBFontsize", &mnuFormat, "Font &Size"),
      mnuFormatSpace2(this, "format2", &mnuFormat, "-"),
      mnuFormatFont(this, "mnuFormatFont", &mnuFormat, "Change &Font and Color", "Ctrl+Q"),
      mnuFormatSpace3(this, "format3", &mnuFormat, "-"),
      mnuFormatBullets(this, "mnuFormatBullets", &mnuFormat, "Bulle&ts"),
      mnuFormatSpace4(this, "format4", &mnuFormat, "-"),
      mnuFormatLeft(this, "mnuFormatLeft", &mnuFormat, "Align &Left"),
      mnuFormatCenter(this, "mnuFormatCenter", &mnuFormat, "&Center"),
      mnuFormatRight(this, "mnuFormatRight", &mnuFormat, "Align &Right"),
      mnuFormatSpace5(this, "format5", &mnuFormat, "-"),
      mnuFormatMargin1(this, "mnuFormatMargin1", &mnuFormat, "Set Margins to 1 inch"),
      mnuFormatMargin5(this, "mnuFormatMargin5", &mnuFormat, "Set Margins to 1/2 inch"),
      mnuFormatMargin0(this, "mnuFormatMargin0", &mnuFormat, "Set Margins to 0"),
      mnuTools(this, "mnuTools", nullptr, "&Tools"),
      mnuToolsAddImage(this, "mnuToolsAddImage", &mnuTools, "&View/Add/Delete Image", "Ctrl+M"),
      mnuToolsDropTarget(this, "mnuToolsDropTarget", &mnuTools, "Show Drop &Target/Import Menu", "Ctrl+T"),
      mnuToolsSpace2(this, "mnuToolsSpace2", &mnuTools, "-"),
      mnuToolsPlainText(this, "mnuToolsPlainText", &mnuTools, "Convert to &Plain Text"),
      mnuToolsNoRichText(this, "mnuToolsNoRichText", &mnuTools, "&Don't Save Rich Text for this Session", "Ctrl+Y"),
      mnuToolsSpace3(this, "mnuToolsSpace3", &mnuTools, "-"),
      mnuToolsEmail(this, "mnuToolsEmail", &mnuTools, "Send &E-mail", "Ctrl+E"),
      mnuToolsFilter(this, "mnuToolsFilter", &mnuTools, "E-mail Text &Filter"),
      mnuToolsMaxWorkspace(this, "mnuToolsMaxWorkspace", &mnuTools, "&Maximize Workspace", "F11"),
      mnuToolsSpace1(this, "mnuToolsSpace1", &mnuTools, "-"),
      mnuFileCompactDB(this, "mnuFileCompactDB", &mnuTools, "&Compact Database"),
      mnuFileRepairDB(this, "mnuFileRepairDB", &mnuTools, "&Repair Database"),
      mnuToolsTestDB(this, "mnuToolsTestDB", &mnuTools, "Test Database &Integrity"),
      mnuNew(this, "mnuNew", nullptr, "&New"),
      mnuNewOpen(this, "mnuNewOpen", &mnuNew, "Open &New Window with"),
      mnuNewOpenNew(this, "mnuNewOpenNew", &mnuNewOpen, "&Word Processor", "Ctrl+W"),
      mnuNewSpace1(this, "mnuNewSpace1", &mnuNewOpen, "-"),
      mnuNewOpenWeb(this, "mnuNewOpenWeb", &mnuNewOpen, "&Online Web Browser", "Ctrl+L"),
      mnuNewSpace2(this, "mnuNewSpace2", &mnuNewOpen, "-"),
      mnuNewOpenFirst(this, "mnuNewOpenFirst", &mnuNewOpen, "&First Record"),
      mnuNewOpenPrev(this, "mnuNewOpenPrev", &mnuNewOpen, "&Previous Record"),
      mnuNewOpenNext(this, "mnuNewOpenNext", &mnuNewOpen, "&Next Record"),
      mnuNewOpenLast(this, "mnuNewOpenLast", &mnuNewOpen, "&Last Record"),
      mnuWindow(this, "mnuWindow", nullptr, "&Window"),
      mnuWindowArrange0(this, "mnuWindowArrange", &mnuWindow, "&Cascade"),
      mnuWindowArrange1(this, "mnuWindowArrange", &mnuWindow, "Tile &Horizontally"),
      mnuWindowArrange2(this, "mnuWindowArrange", &mnuWindow, "Tile &Vertically"),
      mnuWindowArrange3(this, "mnuWindowArrange", &mnuWindow, "&Arrange Icons"),
      mnuHelp(this, "mnuHelp", nullptr, "&Help"),
      mnuHelpContents(this, "mnuHelpContents", &mnuHelp, "&Contents", "F1"),
      mnuHelpFlash(this, "mnuHelpFlash", &mnuHelp, "&View Flash Tutorials"),
      mnuHelpBestResults(this, "mnuHelpBestResults", &mnuHelp, "&For Best Results ..."),
      mnuHelpTips(this, "mnuHelpTips", &mnuHelp, "&Tips and Tricks"),
      mnuHelpShorcutKeys(this, "mnuHelpShorcutKeys", &mnuHelp, "&Shortcut Keys"),
      mnuHelpSupport(this, "mnuHelpSupport", &mnuHelp, "&Online Support"),
      mnuHelpEmail(this, "mnuHelpEmail", &mnuHelp, "&E-mail Support"),
      mnuHelpUpdate(this, "mnuHelpUpdate", &mnuHelp, "Check for &Free Updates"),
      mnuHelpUninstall(this, "mnuHelpUninstall", &mnuHelp, "Permanent &Uninstall"),
      mnuHelpRepair(this, "mnuHelpRepair", &mnuHelp, "Repair &Installation"),
      mnuHelpAbout(this, "mnuHelpAbout", &mnuHelp, "&About eNotra Scrivlet"),
      mnuTV(this, "mnuTV", nullptr, "TV"),
      mnuTVShift(this, "mnuTVShift", &mnuTV, "Press Shift+Click to Open in a New Window"),
      mnuTVAlt(this, "mnuTVAlt", &mnuTV, "Drag, or Press Alt+Click, to Move Folders and Records"),
      mnuTVSep1(this, "mnuTVSep1", &mnuTV, "-"),
      mnuAddDocToFolder(this, "mnuAddDocToFolder", &mnuTV, "Add C&urrent Record to This Folder"),
      mnuTVSep2(this, "mnuTVSep2", &mnuTV, "-"),
      mnuPreviousFolder(this, "mnuPreviousFolder", &mnuTV, "Add Folder &Before This Folder or Record"),
      mnuNextFolder(this, "mnuNextFolder", &mnuTV, "Add Folder &After This Folder or Record"),
      mnuChildFolder(this, "mnuChildFolder", &mnuTV, "Add &Subfolder to This Folder or Record"),
      mnuTVSep3(this, "mnuTVSep3", &mnuTV, "-"),
      mnuMoveUp(this, "mnuMoveUp", &mnuTV, "Move This Item &Up"),
      mnuMoveDown(this, "mnuMoveDown", &mnuTV, "Move This Item &Down"),
      mnuTVSep4(this, "mnuTVSep4", &mnuTV, "-"),
      mnuEditFolder(this, "mnuEditFolder", &mnuTV, "&Edit Folder Name"),
      mnuTVSep5(this, "mnuTVSep5", &mnuTV, "-"),
      mnuDeleteFolder(this, "mnuDeleteFolder", &mnuTV, "&Remove  Folder or Record from Favorites"),
      mnuTVSep6(this, "mnuTVSep6", &mnuTV, "-"),
      mnuSortFolder(this, "mnuSortFolder", &mnuTV, "Sort Contents of &This Folder"),
      mnuSortAll(this, "mnuSortAll", &mnuTV, "Sort All Root-&Level Folders"),
      mnuTVSep7(this, "mnuTVSep7", &mnuTV, "-"),
      mnuTVCancel(this, "mnuTVCancel", &mnuTV, "Cancel") {
    Caption("eNotra Scrivlet");
    Move(0, 0, 12000, 9000);

    // Toolbar: 22 picture buttons, the last with the font-size menu.
    Toolbar1.Align(ui::vbAlignTop);
    Toolbar1.Height(420);
    for (int i = 1; i <= kButtonCount; ++i)
        Skip([&] {
            // The file numbers have two digits: button 1 loads tb01.png and button 22 loads
            // tb22.png. Each load stands in its own Skip, so one failure does not end the loop.
            std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            TBRImageList.Add(-1, "", ui::LoadPicture(gsAppPath + "/tb" + n + ".png"));
        });
    Toolbar1.ImageListControl(&TBRImageList);
    // The child windows' icons: 1 "web", 2 "rtb", 4 "online", 5 "pdf".
    for (int k = 1; k <= 5; ++k)
        Skip([&] { ChildImageList.Add(-1, "", ui::LoadPicture(gsAppPath + "/child" + std::to_string(k) + ".ico")); });
    // The trees' pictures keep their numbers even when a file is missing:
    // a node names its picture by number.
    auto treePicture = [](const std::string& file) {
        // Stays null when the load fails, and the null is still added to the list. If tree02.png
        // is missing, tree03.png is picture 3 all the same.
        ui::PicturePtr pic;
        Skip([&] { pic = ui::LoadPicture(gsAppPath + "/" + file); });
        return pic;
    };
    for (int i = 1; i <= 10; ++i)
        TVWImageList.Add(-1, "", treePicture(std::string(i < 10 ? "tree0" : "tree") + std::to_string(i) + ".png"));
    // The web shortcuts tree has a list of its own: it shares the first two pictures with the
    // favourites and has a different third.
    for (const char* file : {"tree01.png", "tree02.png", "iefav03.png"}) IEFavImageList.Add(-1, "", treePicture(file));
    // The button's number is also its picture's number in TBRImageList. The last button alone gets
    // the drop-down style, which the size menu added below needs.
    for (int i = 1; i <= kButtonCount; ++i)
        Toolbar1.Add(-1, "", "", i == kButtonCount ? ui::tbrDropdown : ui::tbrDefault, vb::Variant(i));
    // Each size becomes an entry with a key and a caption: a size of 12 would give the key "pt12"
    // and the caption "12 pt".
    for (int size : kFontSizes)
        Toolbar1.Buttons(vb::Variant(kButtonCount))
            .AddButtonMenu("pt" + std::to_string(size), std::to_string(size) + " pt");
    Toolbar1.ButtonClick = [this](ui::Button* b) { Toolbar1_ButtonClick(b); };
    Toolbar1.ButtonMenuClick = [this](ui::ButtonMenu* m) { Toolbar1_ButtonMenuClick(m); };
    Toolbar1.MouseMove = [this](int b, int s, float x, float y) { Toolbar1_MouseMove(b, s, x, y); };
    Toolbar1.MouseDown = [this](int b, int s, float x, float y) { Toolbar1_MouseDown(b, s, x, y); };

    // Record header.
    picHeader.Align(ui::vbAlignTop);
    picHeader.Height(1730);
    picHeader.BorderStyle(0);
    Place(Image1, 0, 0, 11895, 1760);
    Image1.Stretch(true);
    // The three rows stand 480 apart, at 200, 680 and 1160, and the labels sit 40 lower than their
    // boxes. The number, date and size boxes further right use the same rows, so moving a row
    // means changing both groups.
    Place(txtTitle, 840, 200, 5295, 315);
    Place(txtURL, 840, 680, 5295, 315);
    Place(txtSource, 840, 1160, 5295, 315);
    // Each box of the header named beside it, as the record's other boxes are.
    Place(Label1, 150, 240, 650, 255);
    Place(Label2, 150, 720, 650, 255);
    Place(Label3, 150, 1200, 650, 255);
    // Set to the right, the words end beside their boxes: the labels reach to 150 + 650 = 800 and
    // the boxes begin at 840.
    for (ui::Label* l : {&Label1, &Label2, &Label3}) l->Alignment(ui::vbRightJustify);
    Place(Label4, 6370, 240, 650, 255);
    Place(Label5, 6500, 720, 405, 255);
    Place(Label6, 6530, 1200, 350, 255);
    Place(txtRecNum, 7080, 200, 975, 315);
    Place(txtDate, 7080, 680, 975, 315);
    Place(txtSize, 7080, 1160, 975, 315);
    for (ui::TextBox* t : {&txtRecNum, &txtDate, &txtSize}) t->Alignment(ui::vbCenter);
    // The record number and the size are shown but cannot be typed over. The date is not locked
    // here; a click on it opens the date dialog.
    txtRecNum.Locked(true);
    txtSize.Locked(true);
    // A title is kept to 245 characters (the rest of its column is room for
    // the mark that tells two equal titles apart): the box takes no more.
    txtTitle.MaxLength(245);
    txtURL.MaxLength(255);
    Place(Label7, 9160, 50, 1455, 200);
    Place(lstKeys, 8240, 250, 3375, 860);
    // A keyword's place follows the alphabet and shifts as others are added, so an index is good
    // only until the next change of the list.
    lstKeys.Sorted(true);
    Place(cmdAddKey, 8240, 1200, 360, 360);
    Place(txtAddKey, 8730, 1200, 2360, 315);
    Place(cmdDelKey, 11240, 1200, 360, 350);
    // Style 1 is the graphical style; without it a command button does not show the picture loaded
    // for it below.
    cmdAddKey.Style(1);
    cmdDelKey.Style(1);
    Skip([this] { cmdAddKey.Picture(ui::LoadPicture(gsAppPath + "/key_add.png")); });
    Skip([this] { cmdDelKey.Picture(ui::LoadPicture(gsAppPath + "/key_del.png")); });
    picHeader.MouseMove = [this](int b, int s, float x, float y) { picHeader_MouseMove(b, s, x, y); };
    Image1.MouseMove = [this](int b, int s, float x, float y) { Image1_MouseMove(b, s, x, y); };

    // Browser bar.
    Picture2.Align(ui::vbAlignTop);
    Picture2.Height(620);
    Picture2.BorderStyle(0);
    Place(Shape3, 0, 0, 12000, 620);
    // This array and browserTips are read with the same index: a button added, removed or moved in
    // one must be changed in the other, and the loop's count of 7 with them.
    ui::CommandButton* browserButtons[] = {&cmdBackWB, &cmdForwardWB, &cmdStopWB, &cmdRefreshWB,
                                           &cmdHomeWB, &cmdSearchWB,  &cmdGoWB};
    // Each button's tag is its first tool tip; Home and Go have none: theirs
    // are made as the mouse moves over them.
    const char* browserTips[] = {"Go Back", "Go Forward", "Stop All Browser Activity", "Reload the Current Web Page",
                                 "", "Search the Web", ""};
    // Side by side, the last one (Go) ending before the "Address" label.
    for (int i = 0; i < 7; ++i) {
        // The buttons are 375 wide and start 405 apart, which leaves gaps of 30. Go, the last,
        // starts at 60 + 6 * 405 = 2490 and ends at 2865, just before the label at 2890.
        Place(*browserButtons[i], 60.0f + static_cast<float>(i) * 405.0f, 122, 375, 375);
        browserButtons[i]->Style(1);
        browserButtons[i]->ToolTipText(browserTips[i]);
        browserButtons[i]->Tag(vb::Variant(browserTips[i]));  // kept for the tool-tip switch
    }
    // Each button shows what it does; the pictures lie in the program folder.
    const std::pair<ui::CommandButton*, const char*> browserPictures[] = {
        {&cmdBackWB, "back"},    {&cmdForwardWB, "forward"}, {&cmdStopWB, "stop"},
        {&cmdRefreshWB, "refresh"}, {&cmdHomeWB, "home"},    {&cmdSearchWB, "search"},
        {&cmdGoWB, "go"},        {&cmdExplore, "explore"},   {&cmdHideHeader, "header"}};
    // The name completes the file name, so "back" loads bb_back.png. A picture that fails to load
    // leaves its button bare and the rest are still tried.
    for (const auto& [button, name] : browserPictures)
        Skip([b = button, n = std::string(name)] { b->Picture(ui::LoadPicture(gsAppPath + "/bb_" + n + ".png")); });
    Place(txtAddress, 3600, 140, 4450, 330);
    // Between the Go button and the box, wide enough for its word in this
    // desktop's fonts.
    Place(lblURL, 2890, 190, 700, 240);
    lblURL.Caption("Address");
    lblURL.BackStyle(0);
    Place(cmdExplore, 8110, 130, 360, 330);
    cmdExplore.Style(1);
    // The hook is looked up at the click, not now, so one that is set or replaced later is still
    // the one called. With no hook the click does nothing; EnableAvailableCommands greys the
    // button by the same test.
    cmdExplore.Click = [] {
        if (Links().cmdExplore_Click) Links().cmdExplore_Click();
    };
    cmdExplore.MouseDown = [](int b, int s, float x, float y) {
        if (Links().cmdExplore_MouseDown) Links().cmdExplore_MouseDown(b, s, x, y);
    };
    cmdExplore.MouseMove = [](int b, int s, float x, float y) {
        if (Links().cmdExplore_MouseMove) Links().cmdExplore_MouseMove(b, s, x, y);
    };
    Place(Picture1, 8630, 189, 180, 200);
    Picture1.BorderStyle(0);
    Picture1.BackColor(ui::RGB(255, 255, 128));
    Place(lblImportStatus, 8720, 100, 855, 375);
    lblImportStatus.Alignment(ui::vbCenter);
    Place(rtbDropPad, 9720, 40, 735, 500);
    // In manual mode the control takes nothing by itself: the OLEDragOver and OLEDragDrop handlers
    // set further down decide what is accepted.
    rtbDropPad.OLEDropMode(ui::vbOLEDropManual);
    Place(lblSearchTotal, 10560, 79, 555, 268);
    lblSearchTotal.Alignment(ui::vbCenter);
    Place(txtRecCount, 10560, 299, 555, 268);
    txtRecCount.Alignment(ui::vbCenter);
    Place(cmdHideHeader, 11240, 145, 360, 360);
    cmdHideHeader.Style(1);
    cmdHideHeader.Click = [this] { cmdHideHeader_Click(); };
    cmdHideHeader.MouseMove = [this](int b, int s, float x, float y) { cmdHideHeader_MouseMove(b, s, x, y); };
    Picture2.MouseMove = [this](int b, int s, float x, float y) { Picture2_MouseMove(b, s, x, y); };

    // Focus sink.
    Picture1.GotFocus = [this] { Picture1_GotFocus(); };
    Picture1.KeyDown = [this](int& k, int s) { Picture1_KeyDown(k, s); };
    Picture1.KeyUp = [this](int& k, int s) { Picture1_KeyUp(k, s); };
    Picture1.Click = [this] { Picture1_Click(); };
    // Both the press and the release go to SaveText1, whichever mouse button was used; without the
    // hook they pass without effect.
    Picture1.MouseDown = [](int, int, float, float) { Skip([] { if (Links().SaveText1) Links().SaveText1(); }); };
    Picture1.MouseUp = [](int, int, float, float) { Skip([] { if (Links().SaveText1) Links().SaveText1(); }); };
    Picture1.MouseMove = [this](int b, int s, float x, float y) { Picture1_MouseMove(b, s, x, y); };

    // Developer diagnostics.
    cmdGoWB.MouseDown = [this](int b, int s, float x, float y) { cmdGoWB_MouseDown(b, s, x, y); };
    cmdRefreshWB.MouseDown = [this](int b, int s, float x, float y) { cmdRefreshWB_MouseDown(b, s, x, y); };
    cmdSearchWB.MouseDown = [this](int b, int s, float x, float y) { cmdSearchWB_MouseDown(b, s, x, y); };
    cmdStopWB.MouseDown = [this](int b, int s, float x, float y) { cmdStopWB_MouseDown(b, s, x, y); };
    Label4.MouseDown = [this](int b, int s, float x, float y) { Label4_MouseDown(b, s, x, y); };
    Label5.MouseDown = [this](int b, int s, float x, float y) { Label5_MouseDown(b, s, x, y); };
    Label6.MouseDown = [this](int b, int s, float x, float y) { Label6_MouseDown(b, s, x, y); };
    lblSearchTotal.MouseDown = [this](int b, int s, float x, float y) { lblSearchTotal_MouseDown(b, s, x, y); };

    // Navigation pane.
    picSearchBar.Align(ui::vbAlignLeft);
    Place(picSearchBar, 0, 3420, 3285, 4515);
    picSearchBar.BorderStyle(0);
    Place(picSplitter, 3000, 0, 135, 4485);
    picSplitter.BackColor(ui::RGB(230, 245, 251));
    Place(picNav, 0, 0, 2895, 4485);
    picNav.BorderStyle(0);
    // These are check boxes, not command buttons: in the graphical style set below they look like
    // buttons that stay pressed, which lets the chosen view be seen. The tips and the pictures are
    // matched to them by position.
    ui::CheckBox* views[] = {&cmdAllRecs, &cmdFavorites, &cmdIEFavs, &cmdSearchResults};
    const char* viewTips[] = {"Records List", "eNotra Favorites", "Web Shortcuts", "Search Results"};
    for (int i = 0; i < 4; ++i) {
        Place(*views[i], 60.0f + static_cast<float>(i) * 405.0f, 20, 375, 375);
        views[i]->Style(1);
        views[i]->ToolTipText(viewTips[i]);
        views[i]->Tag(vb::Variant(viewTips[i]));
    }
    ui::CommandButton* favButtons[] = {&cmdAddTV, &cmdDelTV, &cmdNewTV};
    for (int i = 0; i < 3; ++i) {
        // The row goes on after the four view buttons. The last of those starts at 1275 and ends
        // at 1650; these three stand at 1680, 2085 and 2490.
        Place(*favButtons[i], 1680.0f + static_cast<float>(i) * 405.0f, 20, 375, 375);
        favButtons[i]->Style(1);
    }
    const char* viewPictures[] = {"allrecs", "favorites", "iefavs", "search"};
    // The names follow the order of the views array, so the first button loads pane_allrecs.png.
    // The three favourites buttons below are matched with their own list in the same way.
    for (int i = 0; i < 4; ++i) Skip([&] { views[i]->Picture(ui::LoadPicture(gsAppPath + "/pane_" + viewPictures[i] + ".png")); });
    const char* favPictures[] = {"add", "del", "new"};
    for (int i = 0; i < 3; ++i)
        Skip([&] { favButtons[i]->Picture(ui::LoadPicture(gsAppPath + "/pane_" + favPictures[i] + ".png")); });
    Place(lstAllRecs, 60, 585, 2415, 3630);
    // The list shows titles but its value is the DocNum, which still tells records apart when
    // their titles look alike. The search results list gets the same pair of fields further down.
    lstAllRecs.ListField("Title");
    lstAllRecs.BoundColumn("DocNum");
    Place(TreeView1, 60, 450, 2415, 3855);
    Place(lstSearchResults, 60, 585, 2415, 3420);
    // The two lists and the two trees lie over one another in the pane, so one at a time can be
    // seen. lstAllRecs is the one not hidden here and is therefore the view the window starts
    // with.
    lstSearchResults.Visible(false);
    Place(TV, 60, 600, 2415, 3735);
    TV.Visible(false);
    TreeView1.Visible(false);
    TreeView1.ImageListControl(&TVWImageList);
    TV.ImageListControl(&IEFavImageList);
    picSearchBar.Resize = [this] { picSearchBar_Resize(); };
    picSplitter.MouseDown = [this](int b, int s, float x, float y) { picSplitter_MouseDown(b, s, x, y); };
    // While the bar is dragged the pointer stays with it; its moves and the
    // release reach the window's handlers in the window's coordinates.
    picSplitter.MouseMove = [this](int b, int s, float x, float y) {
        // Splitter may be null, and moves without a drag are ignored. The pointer's place counts
        // from the bar's own corner, so the places of the bar and of the pane are added: with the
        // bar at 3000 in a pane at 0, an x of 10 becomes 3010 in the window.
        if (Splitter && Splitter->Dragging())
            MDIForm_MouseMove(b, s, x + picSearchBar.Left() + picSplitter.Left(), y + picSearchBar.Top() + picSplitter.Top());
    };
    picSplitter.MouseUp = [this](int b, int s, float x, float y) {
        // The release is converted exactly as the moves are; a different sum here would make the
        // bar jump when it is let go.
        if (Splitter && Splitter->Dragging())
            MDIForm_MouseUp(b, s, x + picSearchBar.Left() + picSplitter.Left(), y + picSearchBar.Top() + picSplitter.Top());
    };

    shpSplitOutline.Visible(false);
    shpSplitOutline.BorderWidth(2);
    shpSplitOutline.BorderColor(ui::RGB(64, 64, 64));

    // Status bar and the hidden helpers.
    StatusBar1.Align(ui::vbAlignBottom);
    StatusBar1.Height(315);
    // Two panels are added, and Panels counts from 1: the width set below is that of the first,
    // left one.
    StatusBar1.Add(-1, "", "");
    StatusBar1.Add(-1, "", "");
    StatusBar1.Panels(vb::Variant(1)).Width(6000);
    // The two boxes are never given a place or a text here; what is set on them is a text colour
    // each, dark blue and a darker blue.
    txtTVColor.Visible(false);
    txtTVColor.ForeColor(ui::RGB(0, 0, 128));
    txtTVDirColor.Visible(false);
    txtTVDirColor.ForeColor(ui::RGB(0, 0, 64));
    Timer23.Tick = [this] { Timer23_Timer(); };

    // Menus.
    mnuFile.Click = [this] { mnuFile_Click(); };
    mnuFileBackupDatabase.Click = [this] { mnuFileBackupDatabase_Click(); };
    mnuFileSave.Click = [this] { mnuFileSave_Click(); };
    mnuFileSaveAs.Click = [this] { mnuFileSaveAs_Click(); };
    mnuFileMultipleSaveAs.Click = [this] { mnuFileMultipleSaveAs_Click(); };
    // While a capture runs the click is dropped without a message, unlike the import commands
    // further down, where the user is told why.
    mnuFilePrint.Click = [] { Skip([] { if (!CaptureBusy() && Links().PrintDocument) Links().PrintDocument(); }); };
    mnuFilePrintPreview.Click = [this] { mnuFilePrintPreview_Click(); };
    mnuFilePageSetup.Click = [this] { mnuFilePageSetup_Click(); };
    // Neither this item nor the next shows in the File menu. They carry the shortcuts F4 and F6,
    // and the second moves the keyboard into the address box.
    mnuFileDropDown.Visible(false);
    mnuFileAddressBar.Visible(false);
    mnuFileAddressBar.Click = [this] { Skip([this] { txtAddress.SetFocus(); }); };
    mnuFileExit.Click = [this] { mnuFileExit_Click(); };
    // This item and the repair item after it appear in the Tools menu, where their parent puts
    // them, although their names begin like those of the File menu.
    mnuFileCompactDB.Click = [this] { mnuFileCompactDB_Click(); };
    mnuFileRepairDB.Click = [this] { mnuFileRepairDB_Click(); };
    mnuSearchFindText.Click = [] { Skip([] { if (Links().FindText) Links().FindText(); }); };
    mnuSearchSearchAll.Click = [this] { mnuSearchSearchAll_Click(); };
    mnuEditDeleteRecord.Click = [] { mnuEditDeleteRecord_Click(); };
    mnuEditGoto.Click = [] { mnuEditGoto_Click(); };
    // The header's date: the date dialog edits the current record's date.
    txtDate.Click = [this] {
        // No date is changed while a capture is at work; the click is ignored, without even the
        // sound.
        if (IsImportBusy()) return;
        Skip([] { PlayClick(); });
        // Has to be set before the dialog is shown: Show with vbModal returns only after the
        // dialog has closed, so a later value would come too late for it.
        gsDateTarget = "Main";
        Skip([this] { frmDateChange->Show(ui::vbModal, this); });
        app::DoEventsOnce();
    };
    mnuEditDeleteMultiple.Click = [] { mnuEditDeleteMultiple_Click(); };
    mnuNewOpenNew.Click = [this] { mnuNewOpenNew_Click(); };
    mnuNewOpenWeb.Click = [this] { mnuNewOpenWeb_Click(); };
    mnuNewOpenFirst.Click = [this] { mnuNewOpenFirst_Click(); };
    mnuNewOpenPrev.Click = [this] { mnuNewOpenPrev_Click(); };
    mnuNewOpenNext.Click = [this] { mnuNewOpenNext_Click(); };
    mnuNewOpenLast.Click = [this] { mnuNewOpenLast_Click(); };
    {
        ui::Menu* arrange[] = {&mnuWindowArrange0, &mnuWindowArrange1, &mnuWindowArrange2, &mnuWindowArrange3};
        for (int i = 0; i < 4; ++i) {
            // The four items share the name mnuWindowArrange, so the index is what tells them
            // apart. The handler copies i, because the loop variable is gone by the time of the
            // click.
            arrange[i]->SetIndex(i);
            arrange[i]->Click = [this, i] { mnuWindowArrange_Click(i); };
        }
    }
    // The open child windows are listed at the end of this menu, and choosing one brings it
    // forward.
    mnuWindow.WindowList(true);
    lstSearchResults.ListField("Title");
    lstSearchResults.BoundColumn("DocNum");
    mnuEditAddRecord.Click = [] { Skip([] { if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("blank"); }); };
    mnuOptions.Click = [this] { mnuOptions_Click(); };
    mnuOptionsPreferences.Click = [this] { mnuOptionsPreferences_Click(); };
    mnuOptionsWizard.Click = [this] { mnuOptionsWizard_Click(); };
    mnuOptionsFavorites.Click = [this] { mnuOptionsFavorites_Click(); };
    mnuOptionsPopups.Click = [this] { mnuOptionsPopups_Click(); };
    mnuToolsAddImage.Click = [this] { mnuToolsAddImage_Click(); };
    // The capture commands are the capture subsystem's; the popup is never
    // shown in the menu bar.
    mnuImportWB.Visible(false);
    // Each item is paired with a pointer to a member of Hooks, not with the function itself, so
    // the hook is read from Links() at the click. The test for a running capture comes first: the
    // user hears of the capture even when the hook is not set. A new capture command needs one
    // more pair here.
    for (auto [item, hook] : {std::pair{&SaveWebPageWB, &Hooks::SaveWebPageWB},
                              std::pair{&SavePageLinksWB, &Hooks::SavePageLinksWB},
                              std::pair{&SaveAllTextWB, &Hooks::SaveAllTextWB},
                              std::pair{&SaveSelectedWB, &Hooks::SaveSelectedWB},
                              std::pair{&AddSelectionToCurrentWB, &Hooks::AddSelectionToCurrentWB},
                              std::pair{&AddCopiedToCurrentWB, &Hooks::AddCopiedToCurrentWB},
                              std::pair{&mnuToolsDropTarget, &Hooks::mnuToolsDropTarget}})
        // While a capture runs the user is told why the command waits.
        item->Click = [hook] { Skip([hook] { if (!RefusedWhileCapturing() && Links().*hook) (Links().*hook)(); }); };
    // Cancel calls no hook; it sends an Escape keystroke, as if the user had pressed the key.
    mnuImportCancel.Click = [] { Skip([] { cSendKeys().SendKeys("{ESC}"); }); };
    rtbDropPad.Click = [] { Skip([] { if (Links().DropPadClick) Links().DropPadClick(); }); };
    // The effect goes back to the program the data came from. With no hook it is set to none, so
    // that the source does not take the data for copied or moved.
    rtbDropPad.OLEDragDrop = [](ui::DataObject& data, int& effect, int button, int shift, float x, float y) {
        if (Links().DropPadDrop) Links().DropPadDrop(data, effect, button, shift, x, y);
        else effect = ui::vbDropEffectNone;
    };
    // The pad's tooltip follows the tooltip setting at each move over it.
    rtbDropPad.MouseMove = [this](int, int, float, float) {
        Skip([this] {
            // The setting is compared as text, so a stored truth value has to read "True" to
            // count. Otherwise the tip is set to an empty text, which also removes one shown
            // before.
            const bool tips = SameText(vb::ToText(PrefValue("Pref11")), "True");
            rtbDropPad.ToolTipText(tips ? "Internal Drop Target - Click for an Import Menu" : "");
        });
    };
    // The same answer while the data is still over the pad: with no hook the pointer shows that
    // nothing can be dropped. Of the details, only the state is passed on to the hook.
    rtbDropPad.OLEDragOver = [](ui::DataObject& data, int& effect, int, int, float, float, int state) {
        if (Links().DropPadDragOver) Links().DropPadDragOver(data, effect, state);
        else effect = ui::vbDropEffectNone;
    };
    mnuToolsEmail.Click = [this] { mnuToolsEmail_Click(); };
    mnuToolsFilter.Click = [this] { mnuToolsFilter_Click(); };
    mnuToolsMaxWorkspace.Click = [this] { mnuToolsMaxWorkspace_Click(); };
    mnuToolsTestDB.Click = [this] { mnuToolsTestDB_Click(); };
    mnuHelpContents.Click = [this] { mnuHelpContents_Click(); };
    mnuHelpFlash.Click = [this] { mnuHelpFlash_Click(); };
    mnuHelpBestResults.Click = [this] { mnuHelpBestResults_Click(); };
    mnuHelpTips.Click = [this] { mnuHelpTips_Click(); };
    mnuHelpShorcutKeys.Click = [this] { mnuHelpShorcutKeys_Click(); };
    mnuHelpSupport.Click = [this] { mnuHelpSupport_Click(); };
    mnuHelpEmail.Click = [this] { mnuHelpEmail_Click(); };
    mnuHelpUpdate.Click = [this] { mnuHelpUpdate_Click(); };
    mnuHelpUninstall.Click = [this] { mnuHelpUninstall_Click(); };
    mnuHelpRepair.Click = [this] { mnuHelpRepair_Click(); };
    mnuHelpAbout.Click = [this] { mnuHelpAbout_Click(); };
    // The favourites menu serves as a popup and stays out of the menu bar. EnableAvailableCommands
    // leaves its items alone.
    mnuTV.Visible(false);
    // The two hints of the favourites popup carry their check marks from
    // the start.
    mnuTVShift.Checked(true);
    mnuTVAlt.Checked(true);
    cmdFavorites.Click = [this] { cmdFavorites_Click(); };

    // The database code is handed the addresses of two members of this window, so the destructor
    // has to take both back before the timers are destroyed.
    database::RegisterStopTimer(&Timer23);
    database::RegisterStopTimer(&Timer29);
    // These calls are given the whole window, so they come after its controls are placed and
    // wired. An event they assign again replaces the handler given above; moving them up would
    // turn that round.
    AttachRecordHeader(*this);
    AttachWordProcessorMenus(*this);
    AttachBrowserBar(*this);
    // The favourites tree's handlers join its controls.
    if (Links().AttachFavorites) Links().AttachFavorites(*this);
    // Comes last because it reads what is linked and built by now, the cmdExplore hook among them,
    // and sets the items and buttons to match.
    EnableAvailableCommands();
}

// The controls are still alive in this body and are destroyed after it, so the detaching code may
// touch them. Whatever the constructor registers or attaches under this window's address needs its
// counterpart here.
Form1Form::~Form1Form() {
    if (Links().DetachFavorites) Links().DetachFavorites(*this);
    DetachRecordHeader(*this);
    database::UnregisterStopTimer(&Timer23);
    database::UnregisterStopTimer(&Timer29);
}

// Works in passes: the menu items by CommandBuilt, then two Help items by OnlinePageMissing, then
// the toolbar by ButtonBuilt and cmdExplore by its hook. The Help pass can only switch an item
// off, so it must follow the general one, which would otherwise enable the item again.
void Form1Form::EnableAvailableCommands() {
    // Every item of the menu bar and of the import popup that is one of the
    // main window's commands; the favourites' popup is the tree's own.
    for (ui::Control* c : Controls()) {
        auto* m = dynamic_cast<ui::Menu*>(c);
        // Controls that are not menus give a null here. Top-level menus, which have no parent, and
        // separators are no commands and keep their state.
        if (!m || !m->ParentMenu() || m->IsSeparator()) continue;
        // Climbs to the top-level menu, through submenus as well: mnuNewOpenWeb passes mnuNewOpen
        // and ends at mnuNew.
        const ui::Menu* root = m;
        while (root->ParentMenu()) root = root->ParentMenu();
        // The command's name is made from the control's name: mnuFileSave gives
        // "mnuFileSave_Click". A renamed control loses its command unless the command's name
        // changes too. The four arrange items share one name and so get one answer.
        const std::string handler = m->Name() + "_Click";
        // An item that IsCommand does not know keeps the state it has; it is neither enabled nor
        // greyed.
        if (root != &mnuTV && IsCommand(handler)) m->Enabled(CommandBuilt(handler));
    }
    // A Help item whose online page this copy has not got is grey and says
    // why. The setting is read here, once the program knows its settings,
    // never when the commands are wired: a record window's item forwards
    // to the routine, which tells the same.
    for (ui::Menu* m : {&mnuHelpFlash, &mnuHelpSupport}) {
        // An empty answer means the page is there. The tip is set in both cases, so the empty text
        // clears an earlier reason, but the item itself is not enabled here.
        const std::string why = OnlinePageMissing(m->Name());
        m->ToolTipText(why);
        if (!why.empty()) m->Enabled(false);
    }
    // Toolbar buttons count from 1. Those that follow the state of the record or the program are
    // passed over, since a value set here would override what that state calls for.
    for (int i = 1; i <= Toolbar1.ButtonCount(); ++i)
        if (!ButtonFollowsState(i)) Toolbar1.Buttons(vb::Variant(i)).Enabled(ButtonBuilt(i));
    cmdExplore.Enabled(static_cast<bool>(Links().cmdExplore_Click));
}

// Both the strip and the number box inside it must be visible; with either one hidden the header
// counts as not shown.
bool Form1Form::HeaderShown() const { return txtRecNum.Visible() && picHeader.Visible(); }

// Hides the strip, moves the focus and stores the choice. The last two steps stand in separate
// Skips, so a child that cannot take the focus does not keep the setting from being stored.
void Form1Form::HideHeader() {
    picHeader.Visible(false);
    // The keyboard leaves the hidden fields for the record's window.
    Skip([] {
        const ChildLink& c = mainwin::Children();
        const int slot = c.giMDI ? *c.giMDI : 0;
        // Slot 0 means no child. A slot marked closed is given up before its window is asked for,
        // so the focus is not sent to a child that has gone. Without a Closed hook the slot is
        // taken as open.
        if (slot == 0 || !c.MDI || (c.Closed && c.Closed(slot))) return;
        if (ui::Form* child = c.MDI(slot)) child->SetFocus();
    });
    // The setting holds "hidden", not "shown": true is stored here and false in ShowHeader.
    Skip([] { StorePref("Pref33", vb::Variant(true), true); });
}

// The counterpart of HideHeader, except that the focus stays where it is.
void Form1Form::ShowHeader() {
    picHeader.Visible(true);
    Skip([] { StorePref("Pref33", vb::Variant(false), true); });
}

// Lets go of the data from the outside in. The lists drop their row sources first, then the search
// window releases its own, and only then are the data controls emptied, so that no list is still
// bound to a control whose source is being cleared.
void Form1Form::ReleaseDataControls() {
    lstAllRecs.RowSource(nullptr);
    lstSearchResults.RowSource(nullptr);
    // IfLoaded gives null when the search window is not open, so it is not loaded merely to
    // release data it does not hold.
    if (frmSearchForm* s = frmSearch.IfLoaded()) s->ReleaseData();
    // Clears both the database name and the query of each of the three, so that none of them still
    // names a source it could be opened on again.
    for (dao::Data* d : {&Data1, &Data2, &Data3}) {
        d->DatabaseName("");
        d->RecordSource("");
    }
}

// Closes by the ordinary Unload, so the window's own unload handlers run. Nothing is returned: a
// caller cannot learn from this call whether the window did close.
void Form1Form::CloseMainWindow() {
    Skip([this] { Unload(); });
}

}  // namespace mainwin
