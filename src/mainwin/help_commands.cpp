// Two Help menu commands with more to them: the update check and the
// permanent uninstall.
#include <algorithm>
#include <filesystem>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/update.h"
#include "platform/inet/download.h"
#include "platform/os/files.h"
#include "platform/os/settings.h"
#include "platform/os/shell.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace mainwin {

namespace {

void ShowMessageText(const std::string& text) {
    if (app::Startup().ShowMessage) app::Startup().ShowMessage(text, true);
}

void CloseMessage() {
    if (ui::Form* m = ui::FindForm("frmMessage")) {
        m->Hide();
        m->Unload();
    }
}

// Finds `what` from `start` (1-based), case ignored; 0 when absent.
long Find(const std::string& page, const std::string& what, long start) {
    if (start < 1) start = 1;
    if (start > static_cast<long>(page.size())) return 0;
    return vb::InStr(start, page, what, vb::vbTextCompare);
}

std::string ItemAt(const std::string& page, long pos) {
    long end = Find(page, "<br>", pos);
    std::string s = end > 0 ? vb::Mid(page, pos, end - pos) : vb::Mid(page, pos);
    return vb::Trim(s);
}

}  // namespace

std::optional<UpdatePage> ReadUpdatePage(const std::string& page) {
    long marker = Find(page, "Build 1", 1);
    if (marker == 0) return std::nullopt;
    UpdatePage u;
    std::string number = vb::Trim(vb::Mid(page, marker + 5, 5));
    u.build = vb::IsNumeric(vb::Variant(number)) ? static_cast<int>(vb::CDbl(vb::Variant(number))) : 0;
    long version = Find(page, "Version ", 1);
    if (version > 0 && version + 8 <= marker) u.version = vb::Trim(vb::Mid(page, version + 8, marker - version - 8));
    long pos = Find(page, "1.", 1);
    if (pos == 0) return u;
    u.items.push_back(ItemAt(page, pos));
    for (int n = 2; n <= 10; ++n) {
        const std::string label = std::to_string(n) + ".";
        if (Find(page, label, 1) == 0) continue;
        long next = Find(page, label, pos + (n == 2 ? 1 : 2));
        if (next == 0) continue;
        pos = next;
        u.items.push_back(ItemAt(page, pos));
    }
    return u;
}

void Form1Form::mnuHelpUpdate_Click() {
    // A capture's waits must not be disturbed, and nothing here may touch
    // the user's child windows.
    if (IsImportBusy() || CaptureBusy()) return;
    gfUpdate = true;
    const std::string address = app::UpdateCheckAddress();
    Skip([] {
        ShowMessageText("  Connecting to our server to check\r\n   for free updates ...");
        app::PauseMs(2500);
    });
    if (address.empty()) {
        Skip([] {
            ShowMessageText("\r\n   No update address is set up,\r\n   so updates cannot be checked.");
            app::DoEventsOnce();
            app::PauseMs(2200);
            CloseMessage();
        });
        gfUpdate = false;
        return;
    }
    std::string page;
    bool reached = false;
    Skip([&] {
        inet::Session session;
        session.options().fillCache = false;
        inet::Request only;
        only.httpsOnly = true;
        inet::Response r = session.Get(address, only);
        reached = r.ok();
        if (reached) page = r.body;
    });
    gfDontRunActivate = false;
    if (!reached) {
        Skip([] {
            CloseMessage();
            app::Box(app::Lines({"Couldn't connect to our server.", "", "Please try again later."}),
                     app::vbOKOnly | app::vbInformation, kTitle);
        });
        gfUpdate = false;
        return;
    }
    std::optional<UpdatePage> found;
    Skip([&] { found = ReadUpdatePage(page); });
    if (!found) {
        Skip([] { CloseMessage(); });
        gfUpdate = false;
        return;
    }
    if (found->build <= app::ProgramBuild()) {
        Skip([] {
            ShowMessageText("\r\n No new updates were found.");
            app::DoEventsOnce();
            app::PauseMs(2200);
            CloseMessage();
        });
        gfUpdate = false;
        return;
    }
    int answer = app::vbNo;
    Skip([&] {
        CloseMessage();
        std::string text = app::Lines({"A new eNotra build was found: ",
                                       "Version " + found->version + "  Build " + std::to_string(found->build), "",
                                       "What's New: "});
        for (const std::string& item : found->items) text += kCr + item;
        text += std::string(1, kCr) + kCr + "Do you want to install this new build?";
        answer = app::Box(text, app::vbYesNo | app::vbQuestion, kTitle);
    });
    if (answer == app::vbYes) {
        int close = app::vbNo;
        Skip([&] { close = app::AskToCloseForNewBuild(kTitle); });
        // The new build's page opens in the user's browser; the program
        // downloads and runs nothing itself.
        Skip([&] {
            os::ShellOpen(address);
            app::DoEventsOnce();
        });
        if (close == app::vbYes) {
            gfUpdate = false;
            Skip([this] { Unload(); });
            return;
        }
    }
    gfUpdate = false;
}

// ---- Permanent uninstall ----

namespace {

const char* const kSections[] = {"Form1",        "Form2",         "Form3",    "form4",          "frmDateChange",
                                 "frmEmail",     "frmEmailFilter", "frmFind",  "frmGoto",        "frmImportProg",
                                 "frmNewNode",   "frmPrefs",      "frmSearch", "HistoryList",   "eWiz",
                                 "frmAddUrl",    "frmLinks",      "frmMassDelete", "frmMessage", "frmMultipleSaveAs",
                                 "frmNotes",     "frmShortcut",   "frmTip",   "frmTips",        "Options",
                                 "FindText",     "DataPath"};

// Removes a folder only when nothing is left in it.
void RemoveIfEmpty(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec) && !fs::is_symlink(folder, ec) && fs::is_empty(folder, ec)) fs::remove(folder, ec);
}

// One of the program's own data folders, with what it holds; a link is
// removed as a link and never followed.
void RemoveDataFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_symlink(folder, ec)) {
        fs::remove(folder, ec);
        return;
    }
    if (fs::is_directory(folder, ec)) fs::remove_all(folder, ec);
}

bool Inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (f.empty()) return false;
    auto [end, _] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return end == f.end();
}

// Another copy of the program keeps its settings beside this one's, or its
// collection beside this one's: what the copies share stays for it.
bool AnotherCopyLeft(const fs::path& settingsFile) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(settingsFile.parent_path(), ec))
        if (e.path() != settingsFile && e.path().extension() == ".ini") return true;
    if (!gfDataApart) return false;
    for (const auto& e : fs::directory_iterator(fs::path(gsMyDocsPath) / "eNotra Scrivlet", ec)) {
        if (!e.is_directory(ec) || e.is_symlink(ec)) continue;
        if (!SameText(e.path().filename().string(), gsAppDir)) return true;
    }
    return false;
}

}  // namespace

// What the user's own account holds of the program goes: the collection
// (its database, backups, pages, pictures and logs), the settings, the
// caches, the folder of the program's own files in the user's data folder
// and a menu entry the user keeps of it. The program folder is the
// installation's, shared by every account and removed by the package
// manager: nothing in it is touched, whoever runs the command.
void Form1Form::mnuHelpUninstall_Click() {
    int answer = app::Box(
        app::Lines({"This is NOT a diagnostic uninstall.", "", "This will remove the following items:",
                    "   1. Your database, eNotra.mdb", "   2. Any Web pages you have saved",
                    "   3. Other Web content you have saved", "   4. Your eNotra settings, including history   ",
                    "       lists ", "", "eNotra itself stays installed for every user  ",
                    "of this computer until it is removed with the  ", "package manager.", "",
                    "Are you SURE you want to continue ? "}),
        app::vbOKCancel | app::vbExclamation, "               CAUTION: Permanent Uninstall");
    if (answer != app::vbOK) return;
    gfUnloading = true;
    Skip([this] { ReleaseDataControls(); });
    Skip([] {
        if (Database().CloseDB) Database().CloseDB();
    });
    for (ui::Form* f : ui::Forms())
        Skip([f] {
            if (!SameText(f->Name(), "Form1")) f->Unload();
        });
    app::DoEventsOnce();
    Skip([] {
        app::Box(app::Lines({"To  complete  this  uninstall,  remove  the   ", "eNotra  package  with  your  package  ",
                             "manager,  or  in  a  terminal  with:", "", "      sudo apt remove enotra", "",
                             "If you have any suggestions for new", "features  or  any  complaints,  please ",
                             "share them with us by writing to: ", app::SupportAddress() + ".", "",
                             "Thank you for trying eNotra Scrivlet."}),
                 app::vbOKOnly | app::vbInformation, "                        One Last Step ");
    });
    const fs::path data(gsDataPath);
    const fs::path program(gsAppPath);
    std::error_code ec;
    // With the old layout the collection lies inside the program folder of
    // the user's own copy: its data goes, never the program's own files.
    // The folders and files under the names the first start and the
    // program made them, compared as the file system compares names: on a
    // system that tells "temp" from "Temp" only the program's own goes.
    for (const char* sub : {"Reports", "Backup", "Images", "temp"}) RemoveDataFolder(data / sub);
    fs::remove(data / "eNotra.mdb", ec);
    for (const auto& e : fs::directory_iterator(data, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && vb::Like(name, "fav*.mdb")) fs::remove(e.path(), ec);
    }
    for (const char* file : {"eNotra.log", "eNotra.ldb", "forms.txt"}) fs::remove(data / file, ec);
    RemoveDataFolder(data / "Web");
    const fs::path settings(os::SettingsFile(gsAppDir));
    const bool shared = AnotherCopyLeft(settings);
    if (gfDataApart && !Inside(data, program)) {
        RemoveIfEmpty(data);
        RemoveIfEmpty(fs::path(gsMyDocsPath) / "eNotra Scrivlet");
    }
    // What every copy of the program shares in the user's folders: the
    // cache of fetched pages and of mail handed on, the folder the
    // program's first start lays down files in, a menu entry the user keeps
    // of the program's own.
    if (!shared) {
        for (const fs::path& own : {fs::path(os::CacheHome()) / "eNotra", fs::path(os::DataHome()) / "eNotra"})
            if (!Inside(program, own)) RemoveDataFolder(own);
        fs::remove(fs::path(os::DataHome()) / "applications" / "org.enotra.enotra.desktop", ec);
    }
    for (const char* section : kSections) Skip([section] { os::DeleteSetting(gsAppDir, section); });
    Skip([] { os::DeleteSetting(gsAppDir); });
    if (!shared) {
        // The settings store's lock is all that is left of it then.
        fs::remove(settings.parent_path() / ".lock", ec);
        RemoveIfEmpty(settings.parent_path());
    }
    EndNow();
}

}  // namespace mainwin
