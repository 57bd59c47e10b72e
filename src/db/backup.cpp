#include "db/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/waits.h"
#include "db/dbcommon.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace {

// The day number of a file time in local time, so that two times on either
// side of one midnight are one day apart.
long LocalDay(const struct timespec& t) {
    std::tm tm {};
    const time_t s = t.tv_sec;
    localtime_r(&s, &tm);
    // Days from 1970-03-01 in the proleptic calendar (civil day count).
    int y = tm.tm_year + 1900, m = tm.tm_mon + 1;
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + tm.tm_mday - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

struct timespec ModTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        vb::Raise(vb::err::FileNotFound, "File not found: " + path + " (" + std::strerror(errno) + ")");
    return st.st_mtim;
}

// A consistent copy of an SQLite database through the engine's online
// backup, written beside the target and moved into place when whole.
}  // namespace

void SnapshotCopy(const std::string& source, const std::string& target, bool check) {
    const struct timespec when = ModTime(source);
    std::string work = target + ".part";
    unlink(work.c_str());
    // The copy is the user's alone, as the database is, whatever the umask:
    // the backup folder may stand outside the closed data folder. The
    // engine takes an empty file for a new database.
    if (int made = open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); made >= 0) {
        fchmod(made, 0600);
        close(made);
    }
    sqlite3 *from = nullptr, *to = nullptr;
    auto cleanup = [&] {
        sqlite3_close_v2(from);
        sqlite3_close_v2(to);
        from = to = nullptr;
    };
    if (sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string msg = from ? sqlite3_errmsg(from) : "cannot open";
        cleanup();
        vb::Raise(vb::err::PathFileAccessError, "Path/File access error: " + source + " (" + msg + ")");
    }
    sqlite3_busy_timeout(from, 5000);
    if (sqlite3_open_v2(work.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string msg = to ? sqlite3_errmsg(to) : "cannot open";
        cleanup();
        unlink(work.c_str());
        vb::Raise(vb::err::PathFileAccessError, "Path/File access error: " + target + " (" + msg + ")");
    }
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    if (b) sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        const std::string msg = sqlite3_errmsg(to);
        cleanup();
        unlink(work.c_str());
        vb::Raise(rc == SQLITE_FULL ? vb::err::DiskFull : vb::err::PathFileAccessError,
                  "The backup of " + source + " could not be written: " + msg);
    }
    if (check) {
        // The copy must read back whole before it takes the old one's place.
        sqlite3_stmt* st = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(to, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (result != "ok") {
            cleanup();
            unlink(work.c_str());
            vb::Raise(vb::err::DbCorrupt, "The backup of " + source + " failed its check: " + result);
        }
    }
    cleanup();
    int fd = open(work.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        // The copy carries the database's time, which the exit's wait compares.
        const struct timespec times[2] = {when, when};
        futimens(fd, times);
        close(fd);
    }
    if (rename(work.c_str(), target.c_str()) != 0) {
        const int e = errno;
        unlink(work.c_str());
        vb::Raise(vb::err::PathFileAccessError, "Cannot write " + target + ": " + std::strerror(e));
    }
}

bool BackupDB(const std::string& path) {
    int step = 1;
    auto& win = database::Win();
    try {
        const std::string source = database::DataFile("eNotra.mdb");
        step = 2;
        std::string folder = GetParentFolder(path);
        if (folder.empty() || folder.back() != '/') folder += "/";
        step = 3;
        if (!DirExists(folder.substr(0, folder.size() - 1))) {
            app::Box(app::Lines({"Your backup folder, ", folder + ", ", "wasn't found."}), app::vbInformation);
            return false;
        }
        step = 4;
        app::DoEventsOnce();
        step = 5;
        win.ShowProgress("Backing up your database to \r\n" + folder);
        step = 6;
        app::PauseMs(1500);
        step = 7;
        const std::string target = folder + "eNotra.mdb";
        step = 8;
        if (gfDBSuspect) {
            const std::string second = folder + "eNotra01.mdb";  // the folder's own name is never touched
            const bool haveTarget = fs::exists(target), haveSecond = fs::exists(second);
            if (haveSecond && haveTarget) {
                if (LocalDay(ModTime(target)) - LocalDay(ModTime(second)) > 6) {
                    fs::remove(second);
                    fs::rename(target, second);
                }
            } else if (haveTarget) {
                fs::rename(target, second);
            }
        }
        step = 9;
        SnapshotCopy(source, target);
        step = 10;
        win.CloseProgress();
        return true;
    } catch (...) {
        vb::Error e = database::Caught();
        win.CloseProgress();
        LogErr("BackupDB", e.Number(), e.Description(), step, database::LastDllError());
        app::Box(app::Lines({"An error occurred when trying  ", "to back up your database:", "", e.Description()}),
                 app::vbExclamation, "              Backup Error");
        return false;
    }
}
