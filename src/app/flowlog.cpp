/*
 * Writes trace entries to a log file and, at the end of an import, rebuilds that file with a
 * heading and the total time. Log takes its target from FlowLogPath and its elapsed seconds from
 * GetTime, measured from gvLastLogTick, and then sets that tick anew for the next entry. Whether a
 * failure shows a box depends on giDebug.
 */
#include "app/flowlog.h"

#include <cmath>
#include <ctime>
#include <filesystem>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/records_view.h"
#include "app/text.h"
#include "app/waits.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

std::uint32_t gvLastLogTick = 0;

namespace app {

vb::DateTime Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 stand for January 2025. Whole days
    // and the fraction of a day add up to one value.
    return vb::DateTime(vb::SerialFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
                        vb::SerialFromHms(tm.tm_hour, tm.tm_min, tm.tm_sec));
}

std::string FlowLogPath() {
    if (AnyCaptureFlag()) return gsDataPath + "/Web/" + CurrentDocNumText() + "/Flow.log";
    return gsDataPath + "/Web/" + vb::FormatAsDate(Now(), "yyyy-mm-dd") + "_Flow.Log";
}

}  // namespace app

std::string GetTime(std::uint32_t startTick) {
    try {
        std::uint32_t now = app::TickCount();
        // Unsigned subtraction survives one wrap of the counter: start 4294967000 and now 500 give
        // 796 ms.
        std::uint32_t elapsed = now - startTick;
        std::string text = vb::FormatAsNumber(elapsed / 1000.0, "###,###.###");
        if (app::TickCount() == startTick) text = "0";
        // The # places print no leading zero, so with a decimal point 250 ms comes out as ".25"
        // and becomes "0.25".
        if (!text.empty() && text.rfind(vb::CurrentLocale().decimalSeparator, 0) == 0) text = "0" + text;
        return text;
    } catch (...) {
        app::PassOver();
        if (giDebug > 1) {
            vb::Error e = vb::CurrentError();
            app::Box("Error " + std::to_string(e.Number()) + ":  " + e.Description(), app::vbExclamation,
                     "GetTime");
        }
        return {};
    }
}

namespace {

void ShowBoxD(int number, const std::string& text, int line, const std::string& path) {
    app::Box(std::to_string(number) + ":  " + text + "\r\rLine " + std::to_string(line) + "\rsSavePath: " + path,
             app::vbInformation, "   Log");
}

}  // namespace

void Log(const std::string& procedure, const std::string& mark, const std::string& text,
         std::int32_t errNumber, std::int32_t lineNumber, const std::string& extra,
         const std::string& fallbackName) {
    // An entry dropped here leaves gvLastLogTick alone, so the time of the next one still counts
    // from the older tick.
    if (gsDataPath.empty() || app::Records() == nullptr) return;
    try {
        std::string path = app::FlowLogPath();
        std::string lower = LowerAscii(mark);
        std::string word = lower == "s" ? "Start" : lower == "e" ? "End" : "Mid";
        std::string time = vb::FormatAsDate(app::Now(), "h:mm:ss");
        std::string since = GetTime(gvLastLogTick);
        std::string entry;
        if (errNumber == 0) {
            entry = procedure + " - " + word + "  " + text + " " + extra + "  " + time + " [" + since + "]";
        } else {
            entry = procedure + " --" + text + " ERROR " + std::to_string(errNumber) + "  Line " +
                    std::to_string(lineNumber) + "  " + extra + "  " + time + " [" + since + "]";
        }
        std::string block = "\r\n" + entry + "\r\n";
        if (!app::AppendToFile(path, block)) {
            // With giDebug at 0 a failed append is given up without a box. Otherwise a missing
            // folder leads to the fallback file, and a folder that is there leads to the box for
            // error 75.
            bool folderMissing = !DirExists(GetParentFolder(path));
            if (giDebug != 0 && folderMissing) {
                // The capture's record folder is not there yet: the entry goes
                // into a file of its own in the Web folder.
                std::string docNum = app::CurrentDocNumText();
                // path itself changes, so the rewrite at the end of an import works on the file
                // meant to hold this entry.
                path = gsDataPath + "/Web/Flow" + (fallbackName.empty() ? docNum : fallbackName) + ".log";
                if (!app::AppendToFile(path, block) && gfUnloading) ShowBoxD(76, vb::ErrorText(76), 4, path);
            } else if (giDebug != 0 && (gfUnloading || !folderMissing)) {
                ShowBoxD(75, vb::ErrorText(75), 4, path);
            }
        }
        gvLastLogTick = app::TickCount();

        if (!InStrText(text, "End of Import")) return;
        std::string docNum = app::CurrentDocNumText();
        std::string head = "        START of IMPORT: " + gsImportStart + "    Record #" + docNum + "\r\n" +
                           std::string(63, '=') + " \r\n\r\n" + "GetWebData  - START    gUrl:" + gUrl + "   " +
                           gsImportInfo + "\r\n" + gsImportSummary;
        // Read after the append above, so the old trace already includes the "End of Import"
        // entry.
        std::string previous = ReadFile(path);
        std::string seconds;
        if (auto start = vb::ParseDateText(gsImportStart)) {
            // Date values count days, hence 86400. The product may land just beside a whole
            // second, so 89.9999 is rounded to 90 rather than cut to 89.
            double secs = (app::Now().value - start->value) * 86400.0;
            seconds = std::to_string(static_cast<long long>(std::floor(secs + 0.5)));
        } else {
            seconds = vb::ErrorText(vb::err::TypeMismatch);
        }
        std::string content = head + previous + "   " + vb::FormatGeneralDate(app::Now()) +
                              "   Import Time: " + seconds + " sec" + "   giDebug: " + std::to_string(giDebug);
        // content already holds both texts; clearing them before the cancel test keeps them out of
        // the next import either way.
        gsImportStart.clear();
        gsImportSummary.clear();
        // A cancelled import leaves its trace as it stands.
        if (!gbCancelImport) app::WriteWholeFile(path, content, true);
    } catch (...) {
        app::PassOver();
        if (giDebug != 0) {
            vb::Error e = vb::CurrentError();
            if (e.Number() != 52 && e.Number() != 76) ShowBoxD(e.Number(), e.Description(), 0, app::FlowLogPath());
        }
    }
}
