/*
 * Appends error blocks and a system header block to a text log in the data folder, and closes the
 * program once too many errors have piled up. An error passes through LogErr, which checks the
 * stop switch, the data folder and the count, then has ComposeBlock build the text and appends it
 * in a single write. Error texts, extra information and the current address are stripped of
 * private paths and address parts on the way. The counter and flags defined here are shared with
 * the rest of the program, so their order of change matters at the limit. Failures are caught, so
 * logging does not raise errors of its own to the routine that reported one.
 */
#include "app/errlog.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/records_view.h"
#include "app/registry.h"
#include "platform/web/web_browser.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/version.h"
#include "app/waits.h"
#include "platform/os/app.h"
#include "platform/os/program_version.h"
#include "platform/os/shell.h"
#include "platform/ui/basic_controls.h"
#include "platform/os/sysinfo.h"
#include "platform/os/version.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

std::int16_t giErrCount = 0;
bool gfStopLogging = false;
bool gfErrorLogged = false;
bool gfDBSuspect = false;

namespace app {

// Joined anew at each call, so the path follows gsDataPath if that changes during the run.
std::string ErrorLogPath() { return gsDataPath + "/eNotra.log"; }

std::string ProgramVersion() { return os::VersionText(); }

int ProgramBuild() { return os::App.Revision(); }

std::string ShownVersion() { return "Version " + ProgramVersion(); }

}  // namespace app

namespace {

const std::string kRule(45, '=');
const char* const kCrLf = "\r\n";

std::string Line(const std::string& s) { return s + kCrLf; }

// Replaces the folder where it stands as a whole path or as the head of one
// ("/home/ann" and "/home/ann/x", not "/home/anna").
void ReplaceFolder(std::string& text, const std::string& folder, const std::string& to) {
    // An empty folder would be found at every position, and the loop could go on inserting text
    // without end.
    if (folder.empty()) return;
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
        const std::size_t end = at + folder.size();
        // A match counts when the text ends there, a "/" follows, or the next character is not one
        // taken as continuing a name. So "/home/ann" before a quote or a blank is replaced, while
        // "/home/ann-old" and "/home/ann.bak" are left alone.
        const bool whole = end == text.size() || text[end] == '/' ||
                           !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                             text[end] == '_' || text[end] == '-');
        if (!whole) {
            at = end;
            continue;
        }
        const bool slash = end < text.size() && text[end] == '/';
        // An empty `to` makes the path relative, so the slash after the folder goes as well: with
        // "/d" as the folder, "/d/Web/42" becomes "Web/42" and a bare "/d" becomes ".". With "~"
        // the slash stays, as in "~/x".
        const std::string by = to.empty() ? (slash ? "" : ".") : to;
        text.replace(at, folder.size() + (slash && to.empty() ? 1 : 0), by);
        // The search goes on behind the inserted text, so a replacement is never matched again.
        at += by.size();
    }
}

// Paths in an error text name the user's home folder (and with it, often,
// the user's name): the log is sent to the maker, so a path inside the data
// folder is written relative to it and any other path under the home folder
// begins with "~".
std::string PathsForLog(std::string text) {
    // Trailing slashes go because ReplaceFolder looks for the slash after the folder itself. A
    // root folder becomes the empty text, which ReplaceFolder ignores; otherwise slashes
    // throughout the text could be taken for the folder.
    auto folderOf = [](std::string p) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p == "/" ? std::string() : p;
    };
    // The data folder must come before the home folder: if it lies under home, replacing home
    // first would turn its head into "~" and this search would no longer find it.
    ReplaceFolder(text, folderOf(gsDataPath), "");
    const char* home = std::getenv("HOME");
    ReplaceFolder(text, folderOf(home ? home : ""), "~");
    return text;
}

// The program's own loaded windows, by name. Captions are not listed: a
// child's caption is the title of the user's record, and other programs'
// windows are none of the log's business.
std::vector<std::string> OwnWindows() {
    std::vector<std::string> names;
    for (ui::Form* f : ui::Forms())
        if (f) names.push_back(f->Name());
    return names;
}

// Does nothing when no such window is found, and swallows what an unload throws, so that the
// remaining steps at the error limit still run.
void UnloadByName(const char* name) {
    try {
        if (ui::Form* f = ui::FindForm(name)) f->Unload();
    } catch (...) {
    app::PassOver();
    }
}

}  // namespace

std::string app::LogContentsText() {
    return app::Lines({"It holds the errors, with the record numbers,", "the sites and paths of the pages and the",
                  "names of the files eNotra was working on,", "and a description of this computer, but no",
                  "passwords and no text of your records.", "It can be read in any text editor."});
}

namespace {

std::string BoxCText() {
    return app::Lines({"eNotra will now exit since your database", "appears to be out of sync.", "",
                       "To help us improve eNotra, please e-mail ", "the error log file,", "",
                       app::ErrorLogPath(), "to " + app::SupportAddress() + "   ",
                       "with  any  comments on what you were   ", "just doing in eNotra.", "",
                       "Sorry for the inconvenience.", ""}) +
           "\r" + app::LogContentsText();
}

// Box C, then the flags, then the main window goes: whatever else failed
// before, the user is told and the program closes.
void EndAtLimit() {
    // The box has its own guard: if it cannot be shown, the flags are still set and the main
    // window is still unloaded.
    try {
        app::Box(BoxCText(), app::vbExclamation);
    } catch (...) {
    app::PassOver();
    }
    gfErrorLogged = false;
    gfDBSuspect = true;
    UnloadByName("Form1");
}

std::string ComposeBlock(const std::string& procedure, std::int32_t number, const std::string& text,
                         std::int32_t line, const std::string& otherInfo) {
    // This text stands both when there is no records view and when DocNum cannot be read or
    // converted.
    std::string record = "Database is closed";
    if (app::RecordsView* rv = app::Records()) {
        try {
            record = std::to_string(vb::CLng(rv->Field("DocNum")));
        } catch (...) {
        app::PassOver();
        }
    }
    std::int16_t resources = GetFreeResources();
    // Where gOS contains one of these texts the processor is not sampled and "0" is written.
    // Elsewhere each block costs the 500 ms pause in GetCpuUsage.
    bool oldFamily = InStrText(gOS, "95") || InStrText(gOS, "98") || InStrText(gOS, "Me") ||
                     InStrText(gOS, "2000") || InStrText(gOS, "nt");
    std::string cpu = oldFamily ? "0" : std::to_string(GetCpuUsage());

    std::string b;
    b += Line("");
    b += Line("eNotra Error/Event Log  " + vb::FormatGeneralDate(app::Now()));
    b += Line(kRule);
    b += Line("eNotra Ver   : " + app::ProgramVersion());
    b += Line("Procedure    : " + procedure);
    b += Line("Task         : " + gsTask);
    b += Line("Error Number : " + std::to_string(number));
    b += Line("Error String : " + PathsForLog(app::AddressesForLog(text)));
    b += Line("Line Number  : " + std::to_string(line));
    b += Line("Record Number: " + record);
    // The log is sent to the maker: an address goes without its user name,
    // password, query and fragment, wherever in the block it stands, and
    // another program's caption not at all.
    b += Line("URL          : " + PathsForLog(app::AddressForLog(gUrlCheck)));
    b += Line("Last Program : ");
    b += Line("CPU Usage    : " + cpu + "%");
    if (InStrText(gOS, "98") || InStrText(gOS, "Me") || InStrText(gOS, "95"))
        b += Line("Sys Resources: " + std::to_string(resources) + "% free");
    b += Line("Other Info   : " + PathsForLog(app::AddressesForLog(otherInfo)));
    b += Line("Programs and ");
    b += Line("   Processes :");
    int n = 0;
    // Fifteen blanks set the names under the values above, since a label such as "Error Number : "
    // is fifteen characters wide.
    for (const auto& name : OwnWindows()) b += Line(std::string(15, ' ') + std::to_string(++n) + ". " + name);
    b += Line(kRule);
    b += Line("");
    return b;
}

}  // namespace

void LogErr(const std::string& procedure, std::int32_t number, const std::string& text, std::int32_t line,
            const std::string& otherInfo) {
    if (gfStopLogging) return;
    try {
        // Without the data folder there is nowhere to write, so the error is neither logged nor
        // counted; a box shows it only while giDebug is set.
        if (!DirExists(gsDataPath)) {
            if (giDebug != 0)
                app::Box(app::Lines({"Exiting LogErr - gsDataPath doesn't exist.", "gsDataPath: " + gsDataPath,
                                     "Procedure:  " + procedure, "Err: " + std::to_string(number),
                                     "Err string: " + text, "Line " + std::to_string(line)}),
                         app::vbCritical, "LogErr");
            return;
        }
        if (number == 7 && LowerAscii(procedure) != "savewebpage" && giDebug != 0)
            app::Box(app::Lines({"There is not enough memory", "to run this operation.", "",
                                 "Try to close one or more ", "programs to free up some ", "memory."}),
                     app::vbInformation);
        if (giDebug != 0) PlaySnd(230);
        // One more would wrap the 16-bit count to -32768, and the limit test below would stop
        // holding.
        if (giErrCount == INT16_MAX) return;  // the counter cannot go further
        ++giErrCount;

        // The 200th error is still logged in the ordinary way; the 201st is the first to enter
        // here.
        if (giErrCount > 200) {
            if (!gfStartup && !gfUnloading) {
                // Set before any window is unloaded or any box is shown, so an error reported by
                // code that runs during those steps returns at the top of LogErr instead of
                // starting this sequence again.
                gfStopLogging = true;
                if (IsFormLoaded("eWiz")) UnloadByName("eWiz");
                if (IsFormLoaded("frmImportProg")) UnloadByName("frmImportProg");
                try {
                    app::RecordsView* rv = app::Records();
                    // A current record without a title gets one from its number before the program
                    // closes: DocNum 42 gives "Record #42", set in the text box when that is found
                    // and then in the record.
                    if (rv && rv->Field("Title").IsNull()) {
                        std::string title = "Record #" + vb::CStr(rv->Field("DocNum"));
                        if (ui::Form* f1 = ui::FindForm("Form1"))
                            if (auto* box = dynamic_cast<ui::TextBox*>(f1->FindControl("txtTitle")))
                                box->Text(title);
                        rv->SetField("Title", title);
                    }
                } catch (...) {
                    app::PassOver();
                    // No readable row: the box and the exit still follow.
                }
                // There is no return here: the stop switch is tested only on entry, so the error
                // that reached the limit is still written below. EndAtLimit clears gfErrorLogged,
                // and a successful append sets it again.
                EndAtLimit();
            } else if (!gfUnloading || giErrCount <= 500) {
                // During startup, errors 201 to 500 each bring the box without a block being
                // written. The 501st also sets the stop switch, so it is the last to show the box.
                if (!gfUnloading && giErrCount > 500) gfStopLogging = true;
                EndAtLimit();
                return;
            }
        }

        // The block is composed whole (the processor sample lets events run,
        // and a handler may log meanwhile), then appended in one write, so
        // blocks never split each other.
        std::string block = ComposeBlock(procedure, number, text, line, otherInfo);
        // The flag is raised only when the append succeeded, so it tells that a block really
        // reached the file.
        if (app::AppendToFile(app::ErrorLogPath(), block)) gfErrorLogged = true;
    } catch (...) {
        app::PassOver();
        // The logger never fails its caller.
    }
}

// Each reading of the system is guarded separately: one that throws leaves its starting value, an
// empty text or 0, and the header is still written with the rest.
void WriteLogHeader() {
    std::string ieVer, hardDrive, screen;
    std::int32_t memory = 0;
    try { ieVer = GetIEVer(); } catch (...) { app::PassOver(); }
    try {
        if (auto space = os::GetDiskSpace(gsDataPath))
            hardDrive = vb::FormatAsNumber(static_cast<double>(space->free), "###,###,###");
    } catch (...) {
    app::PassOver();
    }
    try { memory = GetTotalMemory(); } catch (...) { app::PassOver(); }
    try { screen = std::to_string(ui::Screen().WidthPx()) + "x" + std::to_string(ui::Screen().HeightPx()); } catch (...) { app::PassOver(); }

    // The header describes the machine the program really runs on.
    os::RealSystem real;
    try { real = os::GetRealSystem(); } catch (...) { app::PassOver(); }

    std::string b;
    b += Line("");
    b += Line("eNotra Error/Event Log  " + vb::FormatGeneralDate(app::Now()));
    b += Line(kRule);
    b += Line("eNotra Ver   : " + app::ProgramVersion());
    b += Line("System       : " + real.sysname + (real.machine.empty() ? "" : " " + real.machine));
    b += Line("Version/Build: " + std::to_string(real.major) + "." + std::to_string(real.minor) + "." +
              std::to_string(real.patch));
    b += Line("Total Memory : " + std::to_string(memory) + " MB");
    b += Line("Hard Drive   : " + hardDrive + " bytes free");
    b += Line("Screen Res   : " + screen);
    b += Line("Web Browser  : " + web::EngineName());
    b += Line("Programs/Processes :");
    int n = 0;
    for (const auto& name : OwnWindows()) {
        std::string caption = name;
        std::erase(caption, ']');
        b += Line("\t\t\t" + std::to_string(++n) + ". " + caption);
    }
    b += Line(kRule);
    b += Line("");
    // gfErrorLogged is not touched here, because a header alone does not mean that an error was
    // logged.
    app::AppendToFile(app::ErrorLogPath(), b);
}

// Compares two readings of the system's running time counters taken about 500 ms apart. Idle time
// is taken as part of kernel time, so the busy share is (kernel + user - idle) / (kernel + user):
// differences of 400, 100 and 300 give 200 / 500, which is 40.
std::int16_t GetCpuUsage() {
    try {
        auto first = os::GetSystemTimes();
        app::PauseMs(500);
        auto second = os::GetSystemTimes();
        // Pending events are handled after the second reading, so the work of their handlers here
        // does not count in the sample.
        app::DoEventsOnce();
        if (!first || !second) return 0;
        auto idle = static_cast<double>(second->idle - first->idle);
        auto kernel = static_cast<double>(second->kernel - first->kernel);
        auto user = static_cast<double>(second->user - first->user);
        double total = kernel + user;
        // With no time counted between the readings the division below would be by zero.
        if (total <= 0) return 0;
        // Rounds to a tenth first and then to a whole number, which can differ from rounding once:
        // 45.46 becomes 45.5 and then 46.
        double share = std::nearbyint((total - idle) * 100.0 / total * 10.0) / 10.0;
        return static_cast<std::int16_t>(std::nearbyint(share));
    } catch (...) {
        app::PassOver();
        return 0;
    }
}

std::int32_t GetTotalMemory() {
    try {
        std::uint64_t bytes = os::TotalPhysicalMemory();
        // The divisor depends on giDebug, so one machine can show two figures: 8589934592 bytes
        // give 8192 while debugging and 8589 otherwise.
        std::uint64_t mb = giDebug != 0 ? bytes / 1048576u : bytes / 1000000u;
        // Capped before the cast, so a huge value cannot turn negative.
        return mb > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(mb);
    } catch (...) {
        app::PassOver();
        return 0;
    }
}

std::int16_t GetFreeResources() { return 0; }

std::string GetSystemDir() { return os::SystemFolder(); }
