#include "app/datafolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/boxes.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/waits.h"
#include "platform/inet/file_address.h"
#include "platform/os/files.h"
#include "platform/os/shell.h"
#include "platform/ui/services.h"
#include "platform/vb/own_files.h"

namespace fs = std::filesystem;

ui::FormRef<frmMyDocsForm> frmMyDocs;

namespace app {

namespace {

const char* const kDq = "\"";

std::string Marker() { return gsDataPath + "/Web/1/v32.txt"; }

void StoreDataPath(const std::string& value) { SaveSetting("DataPath", "Value", value); }

bool MakeFolder(const std::string& path) {
    if (DirExists(path)) return true;
    vb::own::MakeFolder(path);
    return DirExists(path);
}

// Procedure C: every plain file of the installer's folder, replacing files
// of the same name in the target. A failed copy is passed over.
// The marker goes last, so that an interrupted copy is never taken for a
// finished one.
void CopyFolder(const std::string& from, const std::string& to) {
    std::error_code ec;
    bool marker = false;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec) || it->is_symlink(fec)) continue;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (name == "v32.txt") {
            marker = true;
            continue;
        }
        fec = vb::own::CopyFile(it->path().string(), (fs::path(to) / name).string());
    }
    if (marker) ec = vb::own::CopyFile((fs::path(from) / "v32.txt").string(), (fs::path(to) / "v32.txt").string());
    DoEventsOnce();
}

// Procedure R: the installer's folder goes once its files are copied. Only
// the folder of that name directly in the system root is removed, on its
// real path, without following links out of it.
void RemoveTempFolder(const std::string& folder) {
    std::string dir = folder;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::error_code ec;
    fs::path real = fs::canonical(dir, ec);
    fs::path root = fs::canonical(SystemRoot(), ec);
    bool ours = !ec && !fs::is_symlink(dir, ec) && real.parent_path() == root && real.filename() == "eNotraTmp";
    if (ours) fs::remove_all(real, ec);
    DoEventsOnce();
    if (DirExists(dir)) {
        Box(Lines({"A  small temporary folder,  " + std::string(kDq) + dir + "," + kDq,
                   "that should have been deleted, still exists.  ", "",
                   "You can delete it yourself in your file manager."}),
            vbOKOnly | vbInformation | vbSystemModal, "            A Folder Should Be Deleted");
    }
}

// The installer's step, for each user: one program folder serves every
// account of the machine, and the first start removes the installer's
// folder it copies. For a user who has no data folder yet, the folder is
// laid down from the program folder's own copy of the tutorial, which
// nothing removes. Without that copy nothing is laid down, and a missing
// folder is a failed installation as before.
void LayDownInstallerFolder(const std::string& tmp) {
    const std::string pristine = gsAppPath + "/tutorial";
    if (DirExists(tmp) || !DirExists(pristine)) return;
    if (!os::MakeFolders(tmp)) return;
    CopyFolder(pristine, tmp);
}

void FailedInstallation(const std::string& tmp) {
    Box(Lines({"A temporary folder, " + std::string(kDq) + tmp + "," + kDq + "   ",
               "was not found.  The installation did ", "not complete successfully.  ", "",
               "You can try to install the eNotra  ", "package again,  in a terminal with: ", "",
               "    sudo apt install --reinstall enotra", "",
               "If this fails, please  contact  eNotra  ", "technical support at: ", SupportAddress(),
               "and report that Error S16 occurred. "}),
        vbOKOnly | vbExclamation, "                    Failed Installation");
}

void CopyErrorNotFatal() {
    Box(Lines({"A  file-copy  error  occurred  during  the ", "installation.  The  eNotra tutorial was not",
               "updated.", "", "To view the new features of this version,   ", "navigate to: ",
               " " + OnlineManualAddress() + ", ", "and read the beginning of the tutorial.", "",
               "You  may  want to  save this  information  ", "by  dragging it  to the  eNotra Drop Target ",
               "and then  adding  it to  eNotra Favorites in ", "the eNotra/Help folder. "}),
        vbOKOnly | vbInformation | vbSystemModal, "                     Copy Error");
}

void CopyErrorFatal() {
    Box(Lines({"A serious file-copy  error  occurred ", "during  setup.  eNotra will now have ", "to exit.", "",
               "You  should  install  the  eNotra  ", "package again,  in a terminal with: ", "",
               "    sudo apt install --reinstall enotra", "",
               "If that doesn't help,  please contact  ", "eNotra  technical  support  at:", SupportAddress(),
               "and note that Error S46 occurred. "}),
        vbOKOnly | vbExclamation | vbSystemModal, "                  Copy Error");
}

void CouldNotCreateDataFolder() {
    Box(Lines({"Could not create your eNotra data folder: ", gsDataPath + ".   ", "",
               "Please check that your documents folder, ", std::string(kDq) + gsMyDocsPath + "," + kDq,
               "belongs to you  and that you may write in it. ", "",
               "eNotra will now have to exit.  Please set ", "the folder's permissions and try again."}),
        vbOKOnly | vbInformation | vbSystemModal, "            Could Not Create Your Data Folder ");
}

void CouldNotCreateFolder(const std::string& target) {
    Box(Lines({"Could  not  create  the  folder  ", std::string(kDq) + target + "." + kDq + "   ", "",
               "Please check the permission settings for ", std::string(kDq) + gsMyDocsPath + "." + kDq + "  ", "",
               "eNotra will now have to exit. ", "",
               "If that does not help, please contact  ", "eNotra  technical  support  at:", SupportAddress(),
               "and note that Error S49 occurred. "}),
        vbOKOnly | vbExclamation | vbSystemModal, "                Couldn't Create Folder");
}

// The two lookups of the documents folder the system offers, then the user.
std::string FindMyDocs() {
    std::string docs = os::DocumentsFolder();
    if (DirExists(docs)) return docs;
    std::string fallback = os::HomeFolder() + "/Documents";
    if (DirExists(fallback)) return fallback;
    // A new account whose desktop has not yet made its documents folder (a
    // first login without a desktop session): the folder is made where the
    // desktop names it, as its own first session would. Only a folder that
    // cannot be made is asked for.
    std::error_code ec;
    if (!docs.empty() && fs::create_directories(docs, ec) && DirExists(docs)) return docs;
    gsMyDocsPath.clear();
    frmMyDocs->Show(ui::vbModal);
    return gsMyDocsPath;
}

}  // namespace

std::string InstallerTempFolder() { return SystemRoot() + "/eNotraTmp/"; }

namespace {

// Takes the rights of the group and of others from `path`, which must be
// the user's own (a link is never followed). True when it was open to them.
bool TakeOthersRights(const std::string& path, mode_t keep) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return false;
    const mode_t mode = st.st_mode & 07777;
    if ((mode & ~keep) == 0) return false;
    ::chmod(path.c_str(), mode & keep);
    return true;
}

}  // namespace

void KeepDataFolderPrivate() {
    if (gsDataPath.empty()) return;
    if (!gfDataApart) {
        TakeOthersRights(gsDataPath + "/eNotra.mdb", 0700);
        return;
    }
    TakeOthersRights(fs::path(gsDataPath).parent_path().string(), 0700);
    if (!TakeOthersRights(gsDataPath, 0700)) return;
    // A folder found open: once through what it holds (links not followed),
    // so that copies taken of it keep no rights for others either.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(gsDataPath, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        TakeOthersRights(it->path().string(), 0700);
}

std::string SavedPagePath(const std::string& docNum, const std::string& webRoot) {
    if (!inet::IsPlainFileName(webRoot)) return {};
    return gsDataPath + "/Web/" + docNum + "/" + webRoot;
}

bool SetUpDataFolder(bool oldLayout) {
    gsDataPath = GetSetting("DataPath", "Value", "");
    if (DirExists(gsDataPath) && FileExist(Marker())) return true;

    bool newUser = false;
    if (!oldLayout) {
        gsMyDocsPath = FindMyDocs();
        if (!DirExists(gsMyDocsPath)) return false;
        gsDataPath = gsMyDocsPath + "/eNotra Scrivlet/" + gsAppDir;
        newUser = !DirExists(gsDataPath);
        MakeFolder(gsMyDocsPath + "/eNotra Scrivlet");
        MakeFolder(gsDataPath);
        if (!DirExists(gsDataPath)) {
            CouldNotCreateDataFolder();
            return false;
        }
        StoreDataPath(gsDataPath);
    } else {
        gsDataPath = gsAppPath;
        StoreDataPath(gsDataPath);
    }
    if (FileExist(Marker())) return true;

    const std::string tmp = InstallerTempFolder();
    if (newUser) LayDownInstallerFolder(tmp);
    if (!DirExists(tmp)) {
        FailedInstallation(tmp);
        StoreDataPath("");
        return false;
    }
    const std::string target = gsDataPath + "/Web/1/";
    if (oldLayout) {
        CopyFolder(tmp, target);
        if (!FileExist(Marker())) GeteNotraTmp();
        if (!FileExist(Marker())) CopyErrorNotFatal();
        RemoveTempFolder(tmp);
        return true;
    }
    gfDataApart = true;
    gsDataPath = gsMyDocsPath + "/" + "eNotra Scrivlet" + "/" + gsAppDir;
    MakeFolder(gsMyDocsPath + "/eNotra Scrivlet");
    MakeFolder(gsMyDocsPath + "/eNotra Scrivlet/" + gsAppDir);
    MakeFolder(gsDataPath + "/Web");
    MakeFolder(gsDataPath + "/Web/1");
    if (!DirExists(target)) {
        CouldNotCreateFolder(target);
        StoreDataPath("");
        return false;
    }
    CopyFolder(tmp, target);
    if (!FileExist(Marker())) GeteNotraTmp();
    if (!FileExist(Marker())) {
        CopyErrorFatal();
        StoreDataPath("");
        return false;
    }
    RemoveTempFolder(tmp);
    return true;
}

}  // namespace app

void GeteNotraTmp() {
    const std::string from = app::InstallerTempFolder();
    const std::string to = gsDataPath + "/Web/1/";
    for (const char* name : app::kTutorialFiles) {
        vb::own::CopyFile(from + name, to + name);
    }
}

// ---- frmMyDocs ----

frmMyDocsForm::frmMyDocsForm()
    : ui::Form("frmMyDocs"), Label1(this, "Label1"), txtMyDocs(this, "txtMyDocs"), cmdMyDocs(this, "cmdMyDocs") {
    Caption("        The \"Documents\" Location Was Not Found");
    BorderStyle(ui::vbFixedToolWindow);
    ShowInTaskbar(false);
    Move(0, 0, 6300, 2700);
    Label1.Move(120, 120, 6000, 1200);
    Label1.Caption(
        "Locate your  documents  folder and enter its full path into the box below  (for example "
        "\"/home/you/Documents\").  Then click  OK or press Enter.");
    txtMyDocs.Move(120, 1440, 6000, 315);
    cmdMyDocs.Move(2520, 1920, 1215, 375);
    cmdMyDocs.Caption("&OK");
    cmdMyDocs.Default(true);
    txtMyDocs.KeyPress = [this](int& k) { txtMyDocs_KeyPress(k); };
    txtMyDocs.MouseMove = [this](int b, int s, float x, float y) { txtMyDocs_MouseMove(b, s, x, y); };
    cmdMyDocs.Click = [this] { cmdMyDocs_Click(); };
}

void frmMyDocsForm::Form_Load() { TopMost(true); }

void frmMyDocsForm::Form_Activate() { Visible(true); }

void frmMyDocsForm::txtMyDocs_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        Unload();
    }
}

void frmMyDocsForm::txtMyDocs_MouseMove(int, int, float, float) { txtMyDocs.ToolTipText(txtMyDocs.Text()); }

void frmMyDocsForm::cmdMyDocs_Click() { Unload(); }

void frmMyDocsForm::Form_QueryUnload(int& Cancel, int UnloadMode) {
    using namespace app;
    auto keepOpen = [&] {
        Cancel = 1;
        try {
            txtMyDocs.SetFocus();
        } catch (const vb::Error&) {
        }
    };
    if (UnloadMode == ui::vbFormControlMenu) closeButton_ = true;
    std::string entry = vb::Variant(txtMyDocs.Text()).IsString() ? txtMyDocs.Text() : std::string();
    bool ask = closeButton_ || entry.empty();
    closeButton_ = false;
    if (!ask) {
        // A full path starts at the root of the file system.
        if (entry[0] != '/') {
            Box(Lines({"The full path of the documents  ", "folder  must be  entered.  It should  ",
                       "start with something like \"/home/...\"."}),
                vbOKOnly | vbInformation | vbSystemModal, "              Not a Full Path");
            keepOpen();
            return;
        }
        if (DirExists(entry)) {
            gsMyDocsPath = entry;
            return;
        }
        Box(Lines({"The location you entered ", "could not be found. ", "", "Please check your spelling  ",
                   "and try again."}),
            vbOKOnly | vbInformation | vbSystemModal, "        Path Not Found");
        keepOpen();
        return;
    }
    int answer = Box(Lines({"Your database, saved Web pages, and   ", "saved images are stored in your ",
                            "documents folder.", "",
                            "Without knowing this information,  eNotra  ",
                            "cannot  function  properly.  Do you want  ", "to exit eNotra and try again later ?"}),
                     vbYesNo | vbDefaultButton2 | vbQuestion | vbSystemModal,
                     "      Can't Continue without this Path");
    if (answer != vbYes) keepOpen();
}
