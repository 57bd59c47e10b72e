// The program's start routine. It refuses a second start of the same
// program folder, works out the environment, finds or sets up the data
// folder, loads the main window, shows it in its remembered arrangement,
// opens the first record, and arms the two deferred checks; then the
// message loop takes over.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "platform/vb/variant.h"

namespace ui {
class Form;
}
namespace web {
class Document;
}

// Returns True when the program goes on (its main window is up); False when
// it ended during the start (the user was told why where there was anything
// to tell). After False the process ends.
bool Main();

namespace app {

// The start routine and the shared services call routines of the
// subsystems above them: the main
// window, the database's settings, the child windows, the favourites, the
// information windows. Each subsystem supplies them by filling in its part
// of this table (in the program's entry, before Main runs); a routine left
// empty does nothing, and where the start cannot go on without it (the
// main window's load), the start ends there.
// One slot of the child-window arrays: MDI(i) with fState(i).
struct ChildSlot {
    ui::Form* child = nullptr;
    bool closed = false;
    std::string kind;  // "web", "pdf", "rtb", "online", "tmp"
};

struct StartupRoutines {
    // ---- The main window and its timer form (main window frame) ----
    // Loads Form1 without showing it: opens the database, restores the last
    // state, leaves the window hidden.
    std::function<void()> LoadMainWindow;
    // Loads Form1a (when not loaded) and enables its txtHtml, txtPlain, txtTmp.
    std::function<void()> LoadTimerForm;
    std::function<void()> HideHeader;  // Form1.HideHeader
    // Another start of the program was made while this one runs: the main
    // window, restored when minimised, comes to the front.
    std::function<void()> BringMainWindowForward;

    // ---- Settings tables (database) ----
    // A column of UserSelections or UserSelections2 by name ("Pref36"),
    // Empty when unknown; and its update (edit, set, update).
    std::function<vb::Variant(const std::string&)> Pref;
    std::function<void(const std::string&, const vb::Variant&)> SetPref;
    // The current record's WebRoot column (Null when none).
    std::function<vb::Variant()> CurrentWebRoot;

    // ---- Record store ----
    std::function<void()> EnableFields;
    std::function<void(bool)> SyncNavBox;

    // ---- Navigation and favourites ----
    std::function<void()> ShowFavorites;
    std::function<void()> ShowAllRecs;
    std::function<void()> ShowFirstChild;
    std::function<void()> SyncTV;
    std::function<bool()> IsNodeSelected;
    std::function<bool()> IsDocTV;
    // The favourites tree: its node count (raises when unreadable), the
    // selected node's index and key and those of its parent.
    std::function<long()> FavoritesNodeCount;
    std::function<vb::Variant(bool parent)> SelectedNodeIndex;
    std::function<std::string(bool parent)> SelectedNodeKey;
    std::function<void()> ReselectSelectedNode;
    std::function<void(int)> RestoreTVSelection;  // TreeView1 and the scroll count
    std::function<int(const std::string&)> FavsIntegrityCheck;

    // ---- Child windows ----
    std::function<void(const std::string&)> ShowNewChild;
    std::function<void(bool)> FinalIconCheck;
    // The current child (MDI(giMDI)) and its state record.
    std::function<ui::Form*()> CurrentChild;
    std::function<std::string()> CurrentChildKind;      // fState(giMDI).Icon
    std::function<void(const std::string&)> SetChildBF;  // fState(...).BF
    std::function<void(long)> SetChildSize;              // fState(giMDI).Size
    std::function<bool()> ChildIndexBeyondArray;        // giMDI > UBound(MDI)
    std::function<int()> ChildReadyState;               // WebBrowser1.ReadyState
    std::function<bool()> ChildBusy;                    // WebBrowser1.Busy
    std::function<std::string()> ChildLocationURL;      // WebBrowser1.LocationURL
    std::function<bool()> ChildBrowserVisible;
    std::function<void()> FocusChildBrowser;
    std::function<long()> ChildRtfLength;                // Len(Text1.TextRTF)
    std::function<void()> UnloadCurrentChild;
    // frmChild.Doc of the current child: the page document attached for its
    // page events (null when none).
    std::function<std::shared_ptr<web::Document>()> ChildDoc;
    // Every slot of MDI() and fState(), first position first.
    std::function<std::vector<ChildSlot>()> ChildSlots;

    // ---- Information windows ----
    std::function<void()> ShowSplash;  // frmSplash shown, not modal
    std::function<void(const std::string&, bool bold)> ShowMessage;  // frmMessage owned by Form1
    std::function<void()> ShowTip;     // frmTip owned by Form1
    std::function<void()> ShowDropTarget;  // form4 shown, visible, focused
};

StartupRoutines& Startup();

// A settings flag counts as set when it compares equal to True and as clear
// when it compares equal to False; an empty value is neither.
bool PrefIsTrue(const vb::Variant& v);
bool PrefIsFalse(const vb::Variant& v);

// The update page's announcement: the build number, the version text and
// the "What's New" items, or nothing when the page announces no build.
struct UpdateNews {
    int build = 0;
    std::string version;
    std::vector<std::string> items;
};
std::optional<UpdateNews> ParseUpdatePage(const std::string& html);

// The question asked once the user wants a new build: the program must be
// closed before it is installed. Yes or No (the start's check and the Help
// menu's ask it alike).
int AskToCloseForNewBuild(const std::string& title = "");

// The address box text for the first child's location: a saved page's file
// address as a plain path, a web address as the record's folder path.
std::string FirstChildAddress(const std::string& location, const std::string& recNum, const vb::Variant& webRoot);

}  // namespace app
