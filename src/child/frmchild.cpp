/*
 * Builds the child window that shows a record or a live page, and answers its load, resize, focus,
 * mouse, key and paint events. A static table drives the menus: BuildMenus turns its rows into
 * items, and a click runs either a method of the window or a command looked up by name in the main
 * window's map. The same tables and hooks decide which items are enabled. Loading keeps a window
 * hidden, and painting sets its visibility from its tag, which holds the slot number. The handlers
 * share the slot arrays MDI and fState and the current slot giMDI with the rest of the child code.
 */
#include "child/frmchild.h"
#include "child/nav_filter.h"

#include <cmath>

#include "app/boxes.h"
#include "app/datafolder.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/text.h"
#include "child/child_globals.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/frmchild_internal.h"
#include "child/steps.h"
#include "child/text_hooks.h"
#include "child/window_size.h"
#include "platform/inet/file_address.h"
#include "platform/ui/screen.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace child {

using detail::EndAfterRunaway;
using detail::TagOf;

std::string detail::TagOf(const ui::Control& c) { return vb::CStr(c.Tag()); }
// A window's tag is a Variant; as text it can go to IsNumberText, which is how the resize and
// paint handlers recognise a window that has its slot number.
std::string detail::TagOf(const ui::Form& f) { return vb::CStr(f.Tag()); }

// The size text of a text length: "##,###,###", "0" for none and for one
// character.
std::string detail::TextSize(long length) {
    std::string s = vb::Format(vb::Variant(static_cast<std::int32_t>(length)), "##,###,###");
    if (s.empty() || s == "1") return "0";
    std::string digits;
    // A length of 1234567 is formatted as "1,234,567". The separators are dropped for the test,
    // because stol would stop at the first one; 1234567 is above 0, so the formatted text is
    // returned with its separators.
    for (char c : s)
        if (c >= '0' && c <= '9') digits += c;
    return (!digits.empty() && std::stol(digits) > 0) ? s : "0";
}

// FinalIconCheck builds the address-box path with the same call, so both name the same file for a
// record.
std::string detail::RecordFile(const CurrentRecord& r) { return app::SavedPagePath(r.DocNum, vb::CStr(r.WebRoot)); }

std::string detail::FileSize(const std::string& path) {
    // The formatted text goes back as it is, without the fallback to "0" that TextSize has.
    return vb::Format(vb::Variant(static_cast<std::int32_t>(vb::FileLen(path))), "##,###,###");
}






// Ends the program after runaway re-entry, keeping the user's data: pending
// edits are saved and the database closed first.
void detail::EndAfterRunaway() {
    // The save must come before CloseDB, since it writes to the database, and EndProgram comes
    // last. The two main-window hooks may be unset and are tested before the call.
    if (gfRecChanged) SaveChanges();
    if (Main().CloseDB) Main().CloseDB();
    if (Main().EndProgram) Main().EndProgram();
}

namespace {

// One row of the menu table. A parent's row must stand above the rows that name it, because
// BuildMenus looks the parent up among the items already built.
struct MenuDef {
    const char* parent;  // "" for a top-level menu
    const char* name;    // "-" for a separator
    const char* caption;
    const char* shortcut;
    // True for the two popups, which have no place in the bar, and for the File items kept for
    // their F4, F5 and F6 keys.
    bool hidden;
    const char* forward;  // main-window handler, "" when the child handles it
};

// The child's menu bar and its two popups, top to bottom.
const MenuDef kMenus[] = {
    {"", "mnuFile", "&File", "", false, ""},
    {"mnuFile", "mnuFileBackupDatabase", "&Back Up Database", "Ctrl+K", false, "mnuFileBackupDatabase_Click"},
    {"mnuFile", "-", "-", "", false, ""},
    {"mnuFile", "mnuFileSave", "&Save", "Ctrl+S", false, "mnuFileSave_Click"},
    {"mnuFile", "mnuFileSaveAs", "Save &As", "", false, "mnuFileSaveAs_Click"},
    {"mnuFile", "mnuFileMultipleSaveAs", "&Multiple Save As", "", false, "mnuFileMultipleSaveAs_Click"},
    {"mnuFile", "-", "-", "", false, ""},
    {"mnuFile", "mnuFilePrint", "&Print", "Ctrl+P", false, "mnuFilePrint_Click"},
    {"mnuFile", "mnuFilePrintPreview", "Print Pre&view (Web pages)", "", false, "mnuFilePrintPreview_Click"},
    {"mnuFile", "mnuFilePageSetup", "Page Set&up (Web pages)", "", false, "mnuFilePageSetup_Click"},
    {"mnuFile", "-", "-", "", false, ""},
    {"mnuFile", "mnuFileDropDown", "DropDown", "F4", true, "Dropdown"},
    {"mnuFile", "mnuFileRefresh", "RefreshWB", "F5", true, "cmdRefreshWB_Click"},
    {"mnuFile", "mnuFileAddressBar", "GotoAddressbar", "F6", true, "mnuFileAddressBar_Click"},
    {"mnuFile", "mnuFileExit", "&Exit", "", false, "mnuFileExit_Click"},
    {"", "mnuEdit", "&Edit", "", false, ""},
    {"mnuEdit", "mnuEditUndo", "&Undo", "", false, ""},
    {"mnuEdit", "-", "-", "", false, ""},
    {"mnuEdit", "mnuEditCut", "Cu&t", "", false, "mnuEditCut_Click"},
    {"mnuEdit", "mnuEditCopy", "&Copy", "", false, "mnuEditCopy_Click"},
    {"mnuEdit", "mnuEditPaste", "&Paste", "", false, "mnuEditPaste_Click"},
    {"mnuEdit", "mnuEditPasteTable", "Paste Ta&ble", "", false, "mnuEditPasteTable_Click"},
    {"mnuEdit", "-", "-", "", false, ""},
    {"mnuEdit", "mnuSelectAll", "&Select All", "Ctrl+A", false, "mnuSelectAll_Click"},
    {"mnuEdit", "-", "-", "", false, ""},
    {"mnuEdit", "mnuEditAddRecord", "New &Word Processor Record", "", false, "mnuEditAddRecord_Click"},
    {"mnuEdit", "mnuEditDeleteRecord", "&Delete Current Record", "Ctrl+D", false, "mnuEditDeleteRecord_Click"},
    {"mnuEdit", "mnuEditDeleteMultiple", "Delete &Multiple Records", "Ctrl+J", false, "mnuEditDeleteMultiple_Click"},
    {"mnuEdit", "mnuEditGoto", "&Go to a Record", "Ctrl+G", false, "mnuEditGoto_Click"},
    {"", "mnuOptions", "&Options", "", false, ""},
    {"mnuOptions", "mnuOptionsPreferences", "&Preferences", "", false, "mnuOptionsPreferences_Click"},
    {"mnuOptions", "mnuOptionsWizard", "&Use the Import Wizard", "", false, "mnuOptionsWizard_Click"},
    {"mnuOptions", "mnuOptionsFavorites", "&Add Imports to Favorites", "", false, "mnuOptionsFavorites_Click"},
    {"mnuOptions", "mnuOptionsPopups", "&Block Popups", "", false, "mnuOptionsPopups_Click"},
    {"", "mnuSearch", "&Search", "", false, ""},
    {"mnuSearch", "mnuSearchSearchAll", "&Search All Records", "Ctrl+H", false, "mnuSearchSearchAll_Click"},
    {"mnuSearch", "mnuSearchFindText", "&Find Text in Current Record", "Ctrl+F", false, "mnuSearchFindText_Click"},
    {"mnuSearch", "mnuSearchFindNext", "Find &Next (Word Processor)", "F3", false, ""},
    {"", "mnuFormat", "Fo&rmat", "", false, ""},
    {"mnuFormat", "mnuFormatBold", "&Bold", "Ctrl+B", false, "mnuFormatBold_Click"},
    {"mnuFormat", "mnuFormatItalic", "&Italic", "Ctrl+I", false, "mnuFormatItalic_Click"},
    {"mnuFormat", "mnuFormatUnderline", "&Underline", "Ctrl+U", false, "mnuFormatUnderline_Click"},
    {"mnuFormat", "-", "-", "", false, ""},
    {"mnuFormat", "mnuRTBFontsize", "Font &Size", "", false, "mnuRTBFontsize_Click"},
    {"mnuFormat", "-", "-", "", false, ""},
    {"mnuFormat", "mnuFormatFont", "Change &Font and Color", "Ctrl+Q", false, "mnuFormatFont_Click"},
    {"mnuFormat", "-", "-", "", false, ""},
    {"mnuFormat", "mnuFormatBullets", "Bulle&ts", "", false, "mnuFormatBullets_Click"},
    {"mnuFormat", "-", "-", "", false, ""},
    {"mnuFormat", "mnuFormatLeft", "Align &Left", "", false, "mnuFormatLeft_Click"},
    {"mnuFormat", "mnuFormatCenter", "&Center", "", false, "mnuFormatCenter_Click"},
    {"mnuFormat", "mnuFormatRight", "Align &Right", "", false, "mnuFormatRight_Click"},
    {"mnuFormat", "-", "-", "", false, ""},
    {"mnuFormat", "mnuFormatMargin1", "Set Margins to 1 inch", "", false, "mnuFormatMargin1_Click"},
    {"mnuFormat", "mnuFormatMargin5", "Set Margins to 1/2 inch", "", false, "mnuFormatMargin5_Click"},
    {"mnuFormat", "mnuFormatMargin0", "Set Margins to 0", "", false, "mnuFormatMargin0_Click"},
    {"", "mnuTools", "&Tools", "", false, ""},
    {"mnuTools", "mnuToolsAddImage", "&View/Add/Delete Image", "Ctrl+M", false, "mnuToolsAddImage_Click"},
    {"mnuTools", "-", "-", "", false, ""},
    {"mnuTools", "mnuToolsDropTarget", "Show Drop &Target/Import Menu", "Ctrl+T", false, "mnuToolsDropTarget_Click"},
    {"mnuTools", "-", "-", "", false, ""},
    {"mnuTools", "mnuToolsPlainText", "Convert to &Plain Text", "", false, "mnuToolsPlainText_Click"},
    {"mnuTools", "mnuToolsNoRichText", "&Don't Save Rich Text for this Session", "Ctrl+Y", false,
     "mnuToolsNoRichText_Click"},
    {"mnuTools", "-", "-", "", false, ""},
    {"mnuTools", "mnuToolsEmail", "&E-mail this Record", "Ctrl+E", false, "mnuToolsEmail_Click"},
    {"mnuTools", "mnuToolsFilter", "E-mail Text &Filter", "", false, "mnuToolsFilter_Click"},
    {"mnuTools", "-", "-", "", false, ""},
    {"mnuTools", "mnuToolsMaxWorkspace", "&Maximize Workspace", "F11", false, "mnuToolsMaxWorkspace_Click"},
    {"mnuTools", "-", "-", "", false, ""},
    {"mnuTools", "mnuFileCompactDB", "&Compact Database", "", false, "mnuFileCompactDB_Click"},
    {"mnuTools", "mnuFileRepairDB", "&Repair Database", "", false, "mnuFileRepairDB_Click"},
    {"mnuTools", "mnuToolsTestDB", "Test Database &Integrity", "", false, ""},
    {"", "mnuNew", "&New", "", false, ""},
    {"mnuNew", "mnuNewOpen", "Open &New Window with", "", false, ""},
    {"mnuNewOpen", "mnuNewOpenNew", "&Word Processor", "Ctrl+W", false, ""},
    {"mnuNewOpen", "-", "-", "", false, ""},
    {"mnuNewOpen", "mnuNewOpenWeb", "&Online Web Browser", "Ctrl+L", false, ""},
    {"mnuNewOpen", "-", "-", "", false, ""},
    {"mnuNewOpen", "mnuNewOpenFirst", "&First Record", "", false, ""},
    {"mnuNewOpen", "mnuNewOpenPrev", "&Previous Record", "", false, ""},
    {"mnuNewOpen", "mnuNewOpenNext", "&Next Record", "", false, ""},
    {"mnuNewOpen", "mnuNewOpenLast", "&Last Record", "", false, ""},
    {"", "mnuWindow", "&Window", "", false, ""},
    {"mnuWindow", "mnuWindowArrange", "&Cascade", "", false, ""},
    {"mnuWindow", "mnuWindowArrange", "Tile &Horizontally", "", false, ""},
    {"mnuWindow", "mnuWindowArrange", "Tile &Vertically", "", false, ""},
    {"mnuWindow", "mnuWindowArrange", "&Arrange Icons", "", false, ""},
    {"", "mnuHelp", "&Help", "", false, ""},
    {"mnuHelp", "mnuHelpContents", "&Contents", "F1", false, "mnuHelpContents_Click"},
    {"mnuHelp", "mnuHelpFlash", "&View Flash Tutorials", "", false, "mnuHelpFlash_Click"},
    {"mnuHelp", "mnuHelpBestResults", "For &Best Results ...", "", false, ""},
    {"mnuHelp", "mnuHelpTips", "&Tips and Tricks", "", false, "mnuHelpTips_Click"},
    {"mnuHelp", "mnuHelpShortcut", "&Shortcut Keys", "", false, "mnuHelpShorcutKeys_Click"},
    {"mnuHelp", "mnuHelpSupport", "&Online Support", "", false, "mnuHelpSupport_Click"},
    {"mnuHelp", "mnuHelpEmail", "&E-mail Support", "", false, "mnuHelpEmail_Click"},
    {"mnuHelp", "mnuHelpUpdate", "Check for &Free Updates", "", false, "mnuHelpUpdate_Click"},
    {"mnuHelp", "mnuHelpUninstall", "Permanent &Uninstall", "", false, "mnuHelpUninstall_Click"},
    {"mnuHelp", "mnuHelpRepair", "Repair &Installation", "", false, "mnuHelpRepair_Click"},
    {"mnuHelp", "mnuHelpAbout", "&About eNotra Scrivlet", "", false, "mnuHelpAbout_Click"},
    {"", "mnuBrowser", "mnuBrowser", "", true, ""},
    {"mnuBrowser", "mnuAddToKeywords", "Add to &Keywords", "", false, "mnuAddToKeywords_Click"},
    {"mnuBrowser", "-", "-", "", false, ""},
    {"mnuBrowser", "YellowHighlight", "&Yellow Highlight", "", false, "YellowHighlight_Click"},
    {"mnuBrowser", "BlueHighlight", "&Blue Highlight", "", false, "BlueHighlight_Click"},
    {"mnuBrowser", "RemoveHighlight", "&Remove Highlight", "", false, "RemoveHighlight_Click"},
    {"mnuBrowser", "-", "-", "", false, ""},
    {"mnuBrowser", "mnuBrowserCopy", "&Copy", "", false, ""},
    {"mnuBrowser", "-", "-", "", false, ""},
    {"mnuBrowser", "mnuBrowserCancel", "C&ancel", "", false, ""},
    {"", "mnuRtbPopup", "rtbPopup", "", true, ""},
    {"mnuRtbPopup", "AddtoKeywords", "Add to &Keywords", "", false, "AddtoKeywords_Click"},
    {"mnuRtbPopup", "-", "-", "", false, ""},
    {"mnuRtbPopup", "mnuRtbUndo", "U&ndo", "", false, "mnuRtbUndo_Click"},
    {"mnuRtbPopup", "-", "-", "", false, ""},
    {"mnuRtbPopup", "mnuRtbCut", "Cu&t", "", false, "mnuEditCut_Click"},
    {"mnuRtbPopup", "mnuRtbCopy", "&Copy", "", false, "mnuEditCopy_Click"},
    {"mnuRtbPopup", "mnuRtbPaste", "&Paste", "", false, "mnuEditPaste_Click"},
    {"mnuRtbPopup", "mnuRtbPasteTable", "Paste Table", "", false, "mnuEditPasteTable_Click"},
    {"mnuRtbPopup", "-", "-", "", false, ""},
    {"mnuRtbPopup", "mnuRtbSelectAll", "&Select All", "", false, "mnuSelectAll_Click"},
    {"mnuRtbPopup", "-", "-", "", false, ""},
    {"mnuRtbPopup", "mnuRTBBold", "&Bold", "", false, "mnuRTBBold_Click"},
    {"mnuRtbPopup", "mnuRTBItalic", "&Italic", "", false, "mnuRTBItalic_Click"},
    {"mnuRtbPopup", "mnuRTBUnderline", "&Underline", "", false, "mnuRTBUnderline_Click"},
    {"mnuRtbPopup", "-", "-", "", false, ""},
    {"mnuRtbPopup", "mnuRtbChangeFont", "Change &Font and Color", "", false, "mnuRtbChangeFont_Click"},
};

// The key texts the load writes behind the captions.
const std::pair<const char*, const char*> kKeyCaptions[] = {
    {"mnuEditPaste", "&Paste\tCtrl+V"},
    {"mnuFileExit", "E&xit\tAlt+F4"},
    {"mnuEditAddRecord", "New &Word Processor Record\tCtrl+W"},
    {"mnuEditUndo", "&Undo\tCtrl+Z "},
    {"mnuEditCopy", "&Copy\tCtrl+C"},
    {"mnuEditCut", "Cu&t\tCtrl+X"},
    {"mnuBrowserCancel", "C&ancel\tEsc"},
    {"mnuRTBBold", "&Bold\tCtrl+B"},
    {"mnuRtbChangeFont", "Change &Font and Color\tCtrl+Q"},
    {"mnuRtbCopy", "&Copy\tCtrl+C"},
    {"mnuRtbCut", "Cu&t\tCtrl+X"},
    {"mnuRTBItalic", "&Italic\tCtrl+I"},
    {"mnuRtbPaste", "&Paste\tCtrl+V"},
    {"mnuRtbSelectAll", "&Select All\tCtrl+A"},
    {"mnuRTBUnderline", "&Underline\tCtrl+U"},
    {"mnuRtbUndo", "U&ndo\tCtrl+Z"},
};

}  // namespace

std::string CleanAddress(std::string s) {
    // File addresses are turned into paths by the library; other text only has its escaped spaces
    // undone. %2520 is a space escaped twice, %25 being the percent sign itself, so "a%2520b%20c"
    // becomes "a b c". Other escapes stay as they are.
    if (inet::IsFileAddress(s)) {
        s = inet::FileAddressToPath(s);
    } else {
        s = vb::Replace(s, "%2520", " ", 1, -1, vb::vbTextCompare);
        s = vb::Replace(s, "%20", " ", 1, -1, vb::vbTextCompare);
    }
    // "C:/My%20Docs/a.htm" ends as "C:\My Docs\a.htm", while an http address has no colon in
    // second place and keeps its slashes. The size test guards the index for empty and one-letter
    // text.
    if (s.size() > 1 && s[1] == ':') s = vb::Replace(s, "/", "\\");
    return s;
}

// The caller shares ownership through the returned pointer. The window is constructed but not
// loaded; its record size and the key captions come in Form_Load.
std::shared_ptr<frmChildForm> NewChild() { return std::make_shared<frmChildForm>(); }

frmChildForm::frmChildForm()
    : ui::Form("frmChild", true),
      WebBrowser1(this, "WebBrowser1"),
      Text1(this, "Text1"),
      Timer2(this, "Timer2", 0, false),
      Timer3(this, "Timer3", 0, false),
      Timer4(this, "Timer4", 0, false),
      Timer5(this, "Timer5", 0, false) {
    // The window names what it shows once it is known, never the form's
    // own name in the meantime.
    Caption("");
    ShowInTaskbar(false);
    BackColor(ui::RGB(255, 255, 255));
    // A starting size in twips. The normal path of Form_Load replaces it, but a load that hides
    // the window returns before that and keeps it.
    Width(8295);
    Height(5085);
    BuildMenus();
    // The browser's navigation filter, pop-up blocker and page-load
    // handlers, and the pop-up timers.
    nav::WireChild(*this);
    // Typing into the text box marks the record and stores its text.
    if (WordProcessorAttach()) WordProcessorAttach()(*this);
}

frmChildForm::~frmChildForm() = default;

void frmChildForm::BuildMenus() {
    // Finds parents by lower-case name during this one pass. The raw pointers stay valid as menus_
    // grows, because the vector moves the unique_ptrs and not the menus they own.
    std::map<std::string, ui::Menu*> byName;
    int arrange = 0;
    int sep = 0;
    for (const MenuDef& d : kMenus) {
        std::string parent = d.parent;
        // at() throws for a parent that has no entry yet, so a misplaced or misspelt row fails
        // while the window is constructed.
        ui::Menu* p = parent.empty() ? nullptr : byName.at(Lower(parent));
        std::string name = d.name;
        // Separators share "-" in the table and become sep1, sep2 and so on, so that each has a
        // name of its own in the map.
        if (name == "-") name = "sep" + std::to_string(++sep);
        auto m = std::make_unique<ui::Menu>(this, name, p, d.caption, d.shortcut);
        ui::Menu* item = m.get();
        // Four rows share this name and are told apart by index: 0 cascade, 1 tile horizontally, 2
        // tile vertically, 3 arrange icons. They stay out of byName, where each would overwrite
        // the one before.
        if (name == "mnuWindowArrange") {
            int index = arrange++;
            item->SetIndex(index);
            item->Click = [this, index] { mnuWindowArrange_Click(index); };
        } else {
            byName[Lower(name)] = item;
            if (*d.forward) forward_[Lower(name)] = d.forward;
            // The name is captured by value, since the local is gone when the click comes.
            // Capturing this is sound because the window owns its menus through menus_.
            item->Click = [this, name] { RunItem(name); };
        }
        if (d.hidden) item->Visible(false);
        if (name == "mnuWindow") item->WindowList(true);
        menus_.push_back(std::move(m));
    }
    // Availability is read from the main window's hooks as they stand now, so commands registered
    // later do not enable an item by themselves; EnableItem has to be called for it.
    for (auto& m : menus_) m->Enabled(m->IsSeparator() || Available(m->Name()));
}

ui::Menu* frmChildForm::Item(const std::string& name, int index) const {
    // Names match without regard to case. A negative index takes the first item of that name,
    // which for mnuWindowArrange is Cascade. The result is null when nothing matches, and the
    // window keeps ownership of the item.
    for (auto& m : menus_)
        if (Lower(m->Name()) == Lower(name) && (index < 0 || m->Index() == index)) return m.get();
    return nullptr;
}

std::string frmChildForm::ForwardsTo(const std::string& item) const {
    auto it = forward_.find(Lower(item));
    // An empty result means that the item has no main-window command: the window runs it itself,
    // it is only a title or separator, or the name is unknown.
    return it == forward_.end() ? std::string() : it->second;
}

std::string frmChildForm::WindowListText() const {
    // The tag read here is the text box's, not the window's: "online" marks a live page and a
    // number is the record shown. With a tag of "37" the text is the caption followed by "
    // (Record #37)"; any other tag gives the bare caption.
    const std::string shown = vb::Trim(vb::CStr(Text1.Tag()));
    if (Lower(shown) == "online") return Caption() + "  (live page)";
    if (IsNumberText(shown)) return Caption() + "  (Record #" + shown + ")";
    return Caption();
}

bool frmChildForm::Available(const std::string& item) const {
    std::string n = Lower(item);
    // The main window's veto comes first and overrules everything below.
    if (Main().ItemGreyed && Main().ItemGreyed(item)) return false;
    std::string handler = ForwardsTo(item);
    // A forwarded item depends on its command being registered. The names after this line are
    // items the window handles itself, which still need a main-window command or hook to do their
    // work.
    if (!handler.empty()) return Main().Commands.count(handler) > 0;
    if (n == "mnuedituundo" || n == "mnueditundo") return Main().Commands.count("mnuEditUndo_Click") > 0;
    if (n == "mnutoolstestdb") return static_cast<bool>(Main().TestDatabase);
    if (n == "mnusearchfindnext") return static_cast<bool>(Main().FindNext);
    if (n == "mnuhelpbestresults") return static_cast<bool>(Main().ShowNotes);
    if (n == "mnunewopenfirst") return static_cast<bool>(Main().cmdFirstRec);
    if (n == "mnunewopenprev") return static_cast<bool>(Main().cmdPrevRec);
    if (n == "mnunewopennext") return static_cast<bool>(Main().cmdNextRec);
    if (n == "mnunewopenlast") return static_cast<bool>(Main().cmdLastRec);
    if (n == "mnunewopennew") return static_cast<bool>(Main().cmdAddNewRec);
    if (n == "mnufiledropdown") return false;  // the key only; nothing to run
    // Menu titles, separators and items that need no hook, such as the one for a new web browser
    // window, end here and are available.
    return true;
}

void frmChildForm::EnableItem(const std::string& name, bool on) {
    // Turning an item off always works, but turning it on takes effect only if Available agrees,
    // so a caller cannot enable an item that has nothing to run. Unknown names are ignored.
    if (ui::Menu* m = Item(name)) m->Enabled(on && Available(name));
}

void frmChildForm::Forward(const std::string& handler) {
    auto it = Main().Commands.find(handler);
    // A command that is not registered, or registered with an empty function, makes the click do
    // nothing; calling an empty std::function would throw.
    if (it == Main().Commands.end() || !it->second) return;
    Step([&] { it->second(); });
}

void frmChildForm::RunItem(const std::string& item) {
    std::string n = Lower(item);
    // The window's own handlers are tried first. A table row with an empty forward text needs a
    // branch here, or its click does nothing, as is intended for titles such as mnuTools and for
    // separators.
    if (n == "mnufile") return mnuFile_Click();
    if (n == "mnuedit") return mnuEdit_Click();
    if (n == "mnuoptions") return mnuOptions_Click();
    if (n == "mnurtbpopup") return mnuRtbPopup_Click();
    if (n == "mnunewopennew") return mnuNewOpenNew_Click();
    if (n == "mnunewopenweb") return mnuNewOpenWeb_Click();
    if (n == "mnunewopenfirst") return mnuNewOpenFirst_Click();
    if (n == "mnunewopenprev") return mnuNewOpenPrev_Click();
    if (n == "mnunewopennext") return mnuNewOpenNext_Click();
    if (n == "mnunewopenlast") return mnuNewOpenLast_Click();
    if (n == "mnubrowsercopy") return mnuBrowserCopy_Click();
    if (n == "mnubrowsercancel") return mnuBrowserCancel_Click();
    if (n == "mnusearchfindnext") return mnuSearchFindNext_Click();
    if (n == "mnueditundo") return mnuEditUndo_Click();
    if (n == "mnuhelpbestresults") return mnuHelpBestResults_Click();
    if (n == "mnutoolstestdb") return mnuToolsTestDB_Click();
    // Different items may share one command: mnuRtbCut in the popup and mnuEditCut in the menu bar
    // both forward to mnuEditCut_Click.
    std::string handler = ForwardsTo(item);
    if (!handler.empty()) Forward(handler);
}

// ---- Load ----

void frmChildForm::Form_Load() {
    try {
        if (gfHideLoadingChild) {
            // Loaded outside the factory: out of sight until the next chance.
            Visible(false);
            // The next Form_Resize hides the window again and clears this; Form_Paint clears it
            // too and then goes by the tag. The return below also skips the sizing, the captions
            // and the two steps at the end.
            mbHidePending = true;
            return;
        }
        Text1.Enabled(true);
        if (gfUnloading) {
            Visible(false);
            return;
        }
        // The window stays out of sight while it is sized; Form_Paint later decides by the tag
        // whether it shows.
        Visible(false);
        // At startup with this preference off the window is 5 by 5 twips, less than one pixel at
        // the usual 15 twips a pixel.
        if (gfStartup && app::PrefIsFalse(Pref("Pref35"))) {
            Height(5);
            Width(5);
        } else {
            // The size the user gave the last record window, else the whole
            // workspace: a size fixed in twips by the screen's width (the
            // design's table) opened every window small on a large screen
            // and beyond the workspace's edge on a small or scaled one.
            SizeNewRecordWindow(*this);
        }
        // Text after the tab is only displayed beside the caption and registers no key. The table
        // gives Paste, Copy and Cut no shortcut, so their keys are left to the control that has
        // the focus.
        for (const auto& [name, caption] : kKeyCaptions)
            if (ui::Menu* m = Item(name)) m->Caption(caption);
        // Silent keeps the browser control from opening dialogs of its own, such as script error
        // messages.
        WebBrowser1.Silent(true);
    } catch (const vb::Error& e) {
        // This number alone is taken as runaway re-entry and ends the program after telling the
        // user. Any other Visual Basic error is passed over, and the two steps after the try block
        // still run.
        if (e.Number() == 28) {
            app::Box(app::Lines({"This Web page refuses to unload.   ", "This can be done with JavaScript",
                                 "and may be intentional.", "", "eNotra  will now try  to shut  itself",
                                 "down,  so you can start again.", "", "All  data  appears  to  be  saved.  ", "",
                                 "Sorry for the inconvenience."}),
                     app::vbInformation);
            EndAfterRunaway();
            return;
        }
        app::PassOver();
    }
    Step([&] {
        // The document is stored only for a window that already has a slot and whose browser is
        // showing; a window still without a slot is left alone.
        int slot = SlotOf(this);
        if (slot > 0 && slot <= UBoundMDI() && MDI(slot) && MDI(slot)->WebBrowser1.Visible())
            MDI(slot)->Doc = WebBrowser1.Document();
    });
    Step([&] {
        // The pointer goes to the active child's browser, which need not be this window's. It owns
        // nothing and holds good only while that child exists.
        if (frmChildForm* a = ActiveChild()) Web_V1 = &a->WebBrowser1;
    });
}

// ---- Resize ----

void frmChildForm::Form_Resize() {
    // During unload the window is hidden and nothing else runs, so no save is started and no slot
    // is touched.
    if (gfUnloading) {
        Visible(false);
        return;
    }
    // Carries out the hide that Form_Load left pending, once; later resizes leave the visibility
    // alone.
    if (mbHidePending) {
        Visible(false);
        mbHidePending = false;
    }
    Step([] {
        // Pending edits are saved before the layout work below, except while the program starts or
        // unloads.
        if (!gfStartup && !gfUnloading && gfRecChanged) SaveChanges();
    });
    Step([] {
        if (!IsActiveForm()) return;
        frmChildForm* a = ActiveChild();
        if (a->WindowState() == ui::vbMaximized) {
            // A maximised active window with a number in its tag gives its own slot. Without one,
            // the current slot giMDI is used if it is live and also maximised; if that fails too,
            // giMaxMDI keeps its old value. An active window that is not maximised resets it to 0.
            if (IsNumberText(TagOf(*a)))
                giMaxMDI = SlotOf(a);
            else if (giMDI > 0 && !fState(giMDI).Deleted && MDI(giMDI) &&
                     MDI(giMDI)->WindowState() == ui::vbMaximized)
                giMaxMDI = giMDI;
        } else {
            giMaxMDI = 0;
        }
    });
    if (!gfStartup) {
        Step([&] {
            // This only raises the flag; nothing in this handler lowers it again.
            if (IsActiveForm() && WindowState() == ui::vbMinimized) gfChildMinimized = true;
        });
        Step([] {
            for (int i = 1; i <= UBoundMDI(); ++i) {
                ChildState& s = fState(i);
                frmChildForm* c = MDI(i);
                // Looks for the window that has just been minimised: its state says so while the
                // stored flag is still false. This must run before the loop further down that
                // refreshes the flags, or no window would look newly minimised.
                if (s.Deleted || !c || c->WindowState() != ui::vbMinimized || s.Minimized) continue;
                s.Minimized = true;
                // The last used browser window has just been minimised, so FindOnlineChild is
                // asked to look again.
                if (giLastBrowser > 0 && giLastBrowser == i) FindOnlineChild(0);
                std::string k = Lower(s.Icon);
                // A kind of "pdf" gives icon 5; an unknown kind gives 0, which leaves the window's
                // icon as it is.
                int icon = k == "web" ? 1 : k == "rtb" ? 2 : k == "online" ? 4 : k == "pdf" ? 5 : 0;
                if (icon) c->Icon(ChildIcon(icon));
                // One newly minimised window is handled per resize; the search stops at the first.
                break;
            }
        });
    }
    Step([] {
        for (int i = 1; i <= UBoundMDI(); ++i) {
            if (fState(i).Deleted || !MDI(i)) continue;
            // Restored windows go back to false here, so that minimising them again is noticed.
            // This also runs during startup, when the search above does not.
            fState(i).Minimized = MDI(i)->WindowState() == ui::vbMinimized;
        }
    });
    Step([&] {
        // The browser and the text box get the same rectangle, the whole client area, so whichever
        // is visible fills the window.
        WebBrowser1.Move(ScaleLeft(), ScaleTop(), ScaleWidth(), ScaleHeight());
        Text1.Move(ScaleLeft(), ScaleTop(), ScaleWidth(), ScaleHeight());
    });
    // Pending edits stay marked until a save has taken them.
    if (!gfRecChanged) SetSaveButton(false);
}

// ---- Focus, mouse, key and paint ----

void frmChildForm::Form_GotFocus() {
    Step([&] {
        // The window is made usable again and the block on its activation code is lifted.
        Enabled(true);
        gfDontRunActivate = false;
    });
}

void frmChildForm::Form_KeyDown(int& KeyCode, int Shift) {
    // Exactly Ctrl and Shift must be down; with Alt added, or with Ctrl alone, the key is left to
    // others, such as the menu shortcuts.
    if (Shift != (ui::vbShiftMask | ui::vbCtrlMask)) return;
    // Key codes 83 and 76 are the letters S and L. The code is set to 0 through the reference
    // before the action runs, which by Visual Basic convention marks the key as used.
    if (KeyCode == 83) {
        KeyCode = 0;
        RunItem("mnuFileSave");
    } else if (KeyCode == 76) {
        KeyCode = 0;
        mnuNewOpenWeb_Click();
    }
}

void frmChildForm::Form_MouseDown(int, int, float, float) {
    Step([&] {
        int s = SlotOf(this);
        // SetDoc is called only if the window has a slot and its browser is showing; a press on a
        // text record leaves the document alone.
        if (s > 0 && MDI(s) && MDI(s)->WebBrowser1.Visible() && Main().SetDoc) Main().SetDoc();
    });
    gfDontRunActivate = false;
}

void frmChildForm::Form_MouseUp(int, int, float, float) {
    // The flag is cleared outside the steps, so activation is let through whatever happens in
    // them.
    gfDontRunActivate = false;
    Step([] {
        if (Main().SetDoc) Main().SetDoc();
    });
    Step([&] {
        int s = SlotOf(this);
        if (s < 1) return;
        // Puts back the selection stored for this slot. The start goes first, because in Visual
        // Basic setting SelStart resets the selection length to zero. A window without a slot has
        // nothing stored and is skipped.
        Text1.SelStart(fState(s).SelStart);
        Text1.SelLength(fState(s).SelLength);
    });
}

void frmChildForm::Form_MouseMove(int, int, float, float) {
    Step([] {
        // Only a hint containing "Left-Shift" is removed; other status text stays while the mouse
        // moves.
        if (Main().StatusPanelText && Main().SetStatusPanelText && Has(Main().StatusPanelText(), "Left-Shift"))
            Main().SetStatusPanelText("");
        if (Main().ClearStatusPanelPicture) Main().ClearStatusPanelPicture();
    });
    Step([] {
        // A Favorites drag still under way when the mouse moves over a child window has left its
        // list. It is cancelled before the message opens, not after the user answers.
        if (!Main().FavoritesDragging || !Main().FavoritesDragging()) return;
        if (Main().CancelFavoritesDrag) Main().CancelFavoritesDrag();
        app::Box(app::Lines({"You may have moved the drag icon  ", "(orange  arrow)  outside  of  eNotra  ",
                             "Favorites.", "", "To  preserve  data  integrity,  this ",
                             "drag/drop has been canceled."}),
                 app::vbInformation, "               Illegal Drag/Drop");
    });
    // The keyboard focus goes back to the page, without a click on it: a
    // click would run the page's own click handlers at every mouse move.
    Step([] {
        // The focus goes to the browser of the current slot, not necessarily of this window, and
        // only if it is showing and accepts input. Text records are left alone.
        if (giMDI < 1 || !MDI(giMDI)) return;
        frmChildForm* c = MDI(giMDI);
        if (c->WebBrowser1.Visible() && c->WebBrowser1.AcceptsInput()) c->WebBrowser1.SetFocus();
    });
}

void frmChildForm::Form_Paint() {
    // A pending hide, then shown by the slot (or the update check's page):
    // only the outcome is applied, since showing paints again.
    Step([&] {
        mbHidePending = false;
        // A tag of "3" shows the window and an empty tag hides it, unless gfUpdate is set for a
        // page that has no slot number.
        bool show = IsNumberText(TagOf(*this)) || gfUpdate;
        if (Visible() != show) Visible(show);
    });
}

}  // namespace child
