/*
 * Mirrors a folder on disk into a tree control and opens the shortcut whose node the mouse is
 * released over. GetFaves adds the root, ListSubDirs walks the folders depth first and
 * ListFavFiles adds the files of each one, all three working on the tree held in `filling`. Every
 * node below the root has its full path as its key, so TV_MouseUp can go from a node straight to
 * its file, read the address through ReadIniValue and pass it on in gsTxtAddress.
 */
#include "favorites/iefaves.h"

#include <filesystem>
#include <vector>

#include "app/boxes.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/waits.h"
#include "favorites/load.h"
#include "favorites/nodes.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/os/ini.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace favorites {

namespace {

// Set by GetFaves for the length of one fill and null otherwise, so ListSubDirs and ListFavFiles
// may run only inside that call.
ui::TreeView* filling = nullptr;  // the tree being filled

// Called from catch blocks. An index out of range is passed over in silence; other errors go to
// DebugBox, which shows them only while giDebug is above 0.
void ReportWalkError(const char* routine) {
    const vb::Error e = Caught();
    if (e.Number() != vb::err::SubscriptOutOfRange)
        DebugBox(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine 0", routine);
}

// The entries of a folder in the order the file system gives them; links
// are never followed.
std::vector<fs::directory_entry> Entries(const std::string& path) {
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    // The error_code overloads report a missing or unreadable folder without throwing: the loop
    // ends, and what was gathered so far is returned.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        // is_directory looks through a link to its target, so a link to a folder higher up would
        // send ListSubDirs round in circles.
        if (it->is_symlink(ec)) continue;
        out.push_back(*it);
    }
    return out;
}

}  // namespace

// A missing key gives the default "" and a failed read ends with the same value, so a caller
// cannot tell the two apart.
std::string ReadIniValue(const std::string& file, const std::string& section, const std::string& key) {
    try {
        return os::GetPrivateProfileString(section, key, "", file, 255);
    } catch (...) {
        app::PassOver();
        return {};
    }
}

// `path` must end in "/", as file names are appended to it directly, and `parentKey` must belong
// to a node already in the tree.
void ListFavFiles(const std::string& path, const std::string& parentKey) {
    try {
        const std::int32_t colour = Win().txtTVColor.ForeColor();
        for (const fs::directory_entry& e : Entries(path)) {
            std::error_code ec;
            if (!e.is_regular_file(ec)) continue;
            const std::string name = e.path().filename().string();
            // The match is case-sensitive and may lie anywhere in the name: "My Desktop.url" is
            // left out, "my desktop.url" is not.
            if (name.find("Desktop") != std::string::npos) continue;
            try {
                // The text loses its last four characters, whatever they are: "News.url" shows as
                // "News". The max keeps the length from going negative for names shorter than
                // four.
                ui::Node& n = filling->Nodes().Add(vb::Variant(parentKey), ui::tvwChild, path + name,
                                                   vb::Left(name, std::max<long>(0, vb::Len(name) - 4)),
                                                   vb::Variant(3), vb::Variant(3));
                n.ForeColor(colour);
            } catch (...) {
                // A file that cannot be added is skipped and the rest still get their nodes.
                app::PassOver();
            }
        }
    } catch (...) {
        app::PassOver();
    }
}

void ListSubDirs(const std::string& path, std::string parentKey) {
    try {
        // Folder keys end in "/", so a key passed without it is completed here to match its node.
        // `path` is used as it comes and must already end that way.
        if (parentKey.empty() || parentKey.back() != '/') parentKey += '/';
        std::vector<std::string> names;
        for (const fs::directory_entry& e : Entries(path)) {
            std::error_code ec;
            if (e.is_directory(ec)) names.push_back(e.path().filename().string());
        }
        const std::int32_t colour = Win().txtTVDirColor.ForeColor();
        for (const std::string& name : names) {
            // Serves as key, as path and as parent key one level down: "Favorites/" and "News"
            // give "Favorites/News/".
            const std::string sub = path + name + "/";
            try {
                ui::Node& n =
                    filling->Nodes().Add(vb::Variant(parentKey), ui::tvwChild, sub, name, vb::Variant(1), vb::Variant(2));
                // The folder's node must exist before this call, since its contents are added
                // under its key. Sub-folders go in ahead of files.
                ListSubDirs(sub, sub);
                n.ForeColor(colour);
                ListFavFiles(sub, sub);
            } catch (...) {
                ReportWalkError("ListSubDirs");
            }
        }
        app::DoEventsOnce();
    } catch (...) {
        ReportWalkError("ListSubDirs");
    }
}

// The tree is not cleared here and must be empty on entry, because TV_MouseUp recognises the root
// by its index 1.
void GetFaves(ui::TreeView* tree) {
    if (!tree) return;
    filling = tree;
    try {
        // No favourites folder: the root alone (never a walk from "/").
        const std::string folder = os::FavoritesFolder();
        const std::string path = folder.empty() ? std::string() : folder + "/";
        const std::string rootKey = folder.empty() ? std::string("\\") : path;
        ui::Node& root = tree->Nodes().Add(vb::Variant(), ui::tvwLast, rootKey, "Web Shortcuts",
                                           vb::Variant(1), vb::Variant(2));
        if (!path.empty()) {
            ListSubDirs(path, rootKey);
            ListFavFiles(path, rootKey);
        }
        if (tree->Nodes().Count() > 0) {
            // Set after the fill, when all the root's children are there to be sorted. Deeper
            // levels keep the order of the file system.
            root.Sorted(true);
            root.Expanded(true);
            tree->SelectedItem(&root);
        }
    } catch (...) {
        ReportWalkError("GetFaves");
    }
    // Reached after an error too, as the catch above does not throw on.
    filling = nullptr;
}

void cmdIEFavs_Click() {
    try {
        mainwin::Form1Form& f = Win();
        PlayClick();
        // With the button up, only the focus moves. Otherwise the three other views are switched
        // off and hidden before TV is shown.
        if (f.cmdIEFavs.Value() == 0) {
            mainwin::Skip([&f] { f.TV.SetFocus(); });
            return;
        }
        f.cmdAllRecs.Value(0);
        f.cmdFavorites.Value(0);
        f.cmdSearchResults.Value(0);
        ChangeIEFavBackground();
        f.lstAllRecs.Visible(false);
        f.TreeView1.Visible(false);
        f.lstSearchResults.Visible(false);
        f.TV.Visible(true);
        mainwin::Skip([&f] { f.TV.SetFocus(); });
        // The count takes in the root and the folders, not just the shortcuts.
        f.txtRecCount.Caption(std::to_string(f.TV.Nodes().Count()));
    } catch (...) {
        const vb::Error e = Caught();
        DebugBox(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine: 0", "cmdIEFavs_Click");
    }
}

void cmdIEFavs_MouseMove() {
    mainwin::Skip([] {
        mainwin::Form1Form& f = Win();
        // The preference is read at each move, so a change to it takes effect at once.
        f.cmdIEFavs.ToolTipText(mainwin::ReadsTrue(mainwin::PrefValue("Pref11")) ? vb::CStr(f.cmdIEFavs.Tag()) : "");
    });
}

// Button and shift state are ignored: releasing any button over a shortcut opens it.
void TV_MouseUp(int, int, float X, float Y) {
    mainwin::Skip([X, Y] {
        mainwin::Form1Form& f = Win();
        ui::Node* n = f.TV.HitTest(X, Y);
        if (!n || n->Index() == 1) return;
        const std::string url = ReadIniValue(n->Key(), "InternetShortcut", "URL");
        // Only web addresses leave a shortcut file for the browser.
        if (!app::IsWebAddress(url)) return;
        const app::StartupRoutines& s = app::Startup();
        // The hook may be unset. `shown` is then empty and the comparison below holds nothing
        // back.
        const std::string shown = s.ChildLocationURL ? s.ChildLocationURL() : std::string();
        if (vb::LCase(url) == vb::LCase(shown)) return;
        // ShowNewChild is given a tag and not the address, so both globals must be set before the
        // call.
        gsTxtAddress = url;
        gsTxtAddressSave = url;
        if (s.ShowNewChild) s.ShowNewChild("iefavs");
    });
}

}  // namespace favorites
