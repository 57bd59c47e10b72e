#include "images/open_dialog.h"

#include <glob.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "db/recstore.h"
#include "images/image_state.h"
#include "mainwin/common.h"
#include "platform/os/files.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace images {

namespace {

// What the dialog hands the drop pad as its window: one token per dialog,
// never 0.
std::int64_t NextDialogToken() {
    static std::atomic<std::int64_t> next{0x7E000000};
    return ++next;
}

}  // namespace

std::string BandText(int mode) {
    if (mode == 1)
        return app::Lines({"    To SAVE A FILE, drag the file to the  Drop Target  (dizevoz) to the right of",
                           "    the Address Bar.", "",
                           "    To SAVE TEXT  from a  text-based or other file,  double-click the file  OR ",
                           "    select the file and click Open. Then select some text,  release the mouse ",
                           "    button, click down on the selected text,  and drag it to the Drop Target."});
    if (mode == 2)
        return app::Lines({"       Select a file and click  OPEN  to add it to your indexed image collection.",
                           "       Note that only images from the Web will be placed in the  eNotra/Images",
                           "       folder.  When a local file is added to your images collection, it will not be",
                           "       placed in this folder, so be sure not to delete the image itself."});
    return {};
}

std::string ShowOpenImage(long owner, std::string& filter, long flags, std::string& initDir, std::string& title,
                          bool overlay) {
    if (filter.empty()) filter = "All Files (*)|*";
    const bool hookActive = overlay;
    // The system drive's root stands for the home folder.
    if (initDir.empty()) initDir = os::HomeFolder();
    const int mode = giExploreMode;
    try {
        const vb::Variant stored = mode == 1 ? mainwin::PrefValue("PrefText24", true)
                                   : mode == 2 ? mainwin::PrefValue("ImageInitDir")
                                               : vb::Variant();
        if (vb::HasValue(stored)) initDir = vb::CStr(stored);
    } catch (...) {
        app::PassOver();
    }
    if (!gsOpenStartDir.empty()) {
        initDir = gsOpenStartDir;
        gsOpenStartDir.clear();
    }
    title = mode == 1 ? kExplorerTitle : kAddImageTitle;
    // The token tells the drop pad that text dropped on it may come from a
    // file the explorer opened: only the explorer's dialog sets it, so that
    // after picking an image a drop from a web page keeps its address.
    const bool explorer = mode == 1;
    if (explorer) glExplorerHwnd = owner;

    ui::FileDialogRequest req;
    req.title = title;
    req.initDir = initDir;
    req.filter = filter;
    req.flags = flags | kDialogFlags;
    // The explorer has no owner: the main window, its drop pad and its
    // address bar stay usable while it is open.
    req.modeless = mode == 1;
    if (hookActive) {
        req.band = BandText(mode);
        // A drop being imported, or text without a source, stops the band.
        req.bandStops = [] { return gbInternalDrop || gbNoSourceUrl; };
        if (explorer) req.shown = [] { glExplorerHwnd = NextDialogToken(); };
        // The stored start folder follows the browsing, also when the
        // dialog is cancelled, except while a local file is being captured.
        req.folderShown = [](const std::string& folder) {
            if (!records::gsLocalFile.empty()) return;
            SaveInitDir(folder == "/" ? folder : folder + "/");
        };
        req.closed = [] { records::gsLocalFile.clear(); };
    }
    // Restored, not cleared: an explorer opened again from inside the first
    // one's loop leaves the first one still up when it closes.
    struct OpenWhile {
        bool before = gfExplorerOpen;
        explicit OpenWhile(bool explorer) { gfExplorerOpen = gfExplorerOpen || explorer; }
        ~OpenWhile() { gfExplorerOpen = before; }
    } open(explorer);
    if (!ui::CurrentServices().FileDialog(req)) return "";
    return StripCrLf(vb::Trim(req.chosenPath));
}

void SaveInitDir(const std::string& sFilePath) {
    try {
        const std::size_t slash = sFilePath.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : sFilePath.substr(0, slash + 1);
        if (vb::Trim(folder).empty()) return;
        if (giExploreMode == 1) mainwin::StorePref("PrefText24", vb::Variant(folder), true);
        else mainwin::StorePref("ImageInitDir", vb::Variant(folder));
    } catch (const vb::Error& e) {
        if (giDebug > 1)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\r\rsFilePath: " + sFilePath,
                     app::vbCritical, "SaveInitDir");
    } catch (...) {
        app::PassOver();
    }
}

bool FileOrDriveExists(const std::string& path) {
    if (path == "/") return true;
    if (path.empty()) return false;
    // A folder written with its trailing separator names no entry.
    if (path.back() == '/') return false;
    if (path.find_first_of("*?[") != std::string::npos) {
        glob_t g{};
        const bool any = ::glob(path.c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0;
        ::globfree(&g);
        return any;
    }
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace images
