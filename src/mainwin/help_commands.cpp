// Two Help menu commands with more to them: the update check and the
// permanent uninstall.
#include <filesystem>
#include <set>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/update.h"
#include "platform/inet/download.h"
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

// The program-folder files the program itself lays down: its pictures,
// status lights, skins, sounds and the folder of its help pages. Anything
// else there is left alone.
bool ProgramMadeFile(const std::string& name) {
    static const std::set<std::string> fixed = {
        "greenled.gif", "redled.gif", "yellowled2.gif", "skin07.jpg", "skin10.jpg", "dizevoz2a.ico",
        "split.ico",    "click7.wav", "eNotra.chm"};
    if (fixed.count(name)) return true;
    // The child icons "child1.ico" .. "child5.ico".
    if (name.size() == 10 && name.rfind("child", 0) == 0 && name.substr(6) == ".ico") return true;
    // The toolbar's pictures "tb01.png" .. "tb22.png".
    if (name.size() == 8 && name.rfind("tb", 0) == 0 && name.substr(4) == ".png") return true;
    for (int code = 0; code <= 200; ++code) {
        std::string cue = app::CueFile(static_cast<std::int16_t>(code));
        if (!cue.empty() && GetFileName(cue) == name) return true;
    }
    return false;
}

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

}  // namespace

void Form1Form::mnuHelpUninstall_Click() {
    int answer = app::Box(
        app::Lines({"This is NOT a diagnostic uninstall.", "", "This will remove the following items:",
                    "   1. Your database, eNotra.mdb", "   2. Any Web pages you have saved",
                    "   3. Other Web content you have saved", "   4. Registry entries, including history   ",
                    "       lists ", "", "TIP: To ensure that saved items are deleted, ",
                    "    be sure there are NO Explorer windows or ", "    command prompts open to the saved data   ",
                    "    or to the parent folders of the data.  ", "", "Are you SURE you want to continue ? "}),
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
        app::Box(app::Lines({"To  complete  this  uninstall,  go  to   ", "Programs,  hover the  mouse pointer",
                             "over the  eNotra  folder you want to  ",
                             "uninstall, and click  \"Uninstall eNotra.\"", "", "If you have any suggestions for new",
                             "features  or  any  complaints,  please ", "share them with us by writing to: ",
                             app::SupportAddress() + ".", "", "Thank you for trying eNotra Scrivlet."}),
                 app::vbOKOnly | app::vbInformation, "                        One Last Step ");
    });
    const fs::path data(gsDataPath);
    std::error_code ec;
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
    for (const auto& e : fs::directory_iterator(fs::path(gsAppPath), ec)) {
        if (!ProgramMadeFile(e.path().filename().string())) continue;
        // The help pages are a folder of their own.
        if (e.is_directory() && !e.is_symlink()) RemoveDataFolder(e.path());
        else if (e.is_regular_file() || e.is_symlink()) fs::remove(e.path(), ec);
    }
    RemoveDataFolder(data / "Web");
    if (gfDataApart) {
        RemoveIfEmpty(data);
        RemoveIfEmpty(fs::path(gsMyDocsPath) / "eNotra Scrivlet");
    }
    for (const char* section : kSections) Skip([section] { os::DeleteSetting(gsAppDir, section); });
    Skip([] { os::DeleteSetting(gsAppDir); });
    EndNow();
}

}  // namespace mainwin
