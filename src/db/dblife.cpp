/*
 * Opens the main database at program start, opens it again after work that needed it closed, and
 * closes it, keeping the connection and its recordsets in globals the rest of the program reads.
 * Both opens run a table of steps in order and catch each step's error on its own, so the number
 * attached to the step decides whether the program closes, tries again or goes on. The connection
 * has to come first, then records, settings and favourites, because later steps read the earlier
 * handles. Closing goes the other way: pending edits are saved, recordsets closed, then the
 * connection, then the workspace. Whole-file copying, the registered main window and the list of
 * timers to stop are kept here too.
 */
#include "db/dblife.h"
#include "db/text_index.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/recordset_view.h"
#include "app/settings.h"
#include "app/waits.h"
#include "db/capture_mark.h"
#include "db/unsaved_copy.h"
#include "db/compact.h"
#include "db/dbcommon.h"
#include "db/template/recipe.h"
#include "db/recstore.h"
#include "platform/dao/lock_file.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/ui/timer.h"
#include "platform/vb/variant.h"
#include "platform/vb/own_files.h"

// Empty while the database is closed. OpenDatabaseObject fills it before any recordset below is
// opened from it, and CloseDB empties it after them; code that reaches it through Obj gets error
// 91 in between.
dao::DatabasePtr db;
dao::RecordsetPtr rst;
dao::RecordsetPtr rstPrefs;
dao::RecordsetPtr rstPrefs2;
dao::RecordsetPtr rstTV;
dao::RecordsetPtr rstTVDocNum;
dao::RecordsetPtr rstImages;
dao::RecordsetPtr rstKeys;
std::string gsDBPath;
// The DocNum that rstImages was last queried for. OpenDB sets the two together, so that the image
// rows and this number speak of the same record.
std::int32_t glImagesDocNum = 0;
bool gfTitleChanged = false;
bool gfDupeTitleFixed = false;

namespace database {

namespace {
// Not owned. Null until SetMainWindow is called, and whoever destroys the window has to set it
// back to null first, or Win() would hand out a dead object.
MainWindow* gWindow = nullptr;
// The list lives inside the function so that it is built on first use, even when a timer registers
// before this file's globals are initialised.
std::vector<ui::Timer*>& Timers() {
    static std::vector<ui::Timer*> t;
    return t;
}
}  // namespace

void SetMainWindow(MainWindow* window) { gWindow = window; }

// Callers need no null test: with no window registered they all get one shared default object.
MainWindow& Win() {
    static MainWindow none;
    return gWindow ? *gWindow : none;
}

// A null or already listed timer is ignored, so registering twice still leaves one entry. The list
// does not own the timers: each must be unregistered before it is destroyed, since StopAllTimers
// calls through the pointer.
void RegisterStopTimer(ui::Timer* timer) {
    if (timer && std::find(Timers().begin(), Timers().end(), timer) == Timers().end()) Timers().push_back(timer);
}
void UnregisterStopTimer(ui::Timer* timer) { std::erase(Timers(), timer); }

// Text in the box wins over the current row. With an empty box, rst must be open: Obj raises error
// 91 otherwise.
std::int32_t CurrentRecNum() {
    const std::string text = Win().RecNumText();
    if (!text.empty()) return vb::CLng(vb::Variant(text));
    return vb::CLng(Obj(rst).Value("DocNum"));
}

std::string DataFile(const std::string& name) { return gsDataPath + "/" + name; }

// Reads errno at the moment of the call, so it has to come right after the failed call; any
// library call in between may replace the code.
std::string LastDllError() { return "LastDllError = " + std::to_string(errno); }

namespace {

// Turns a system error code into the runtime's error number, with path access error for codes not
// listed. The code is a parameter, not read from errno here, because callers close and unlink
// first, which can change errno. ENOSPC for /d/x.mdb, for example, raises DiskFull with the path
// and the system's own words after the runtime's text.
[[noreturn]] void RaiseFileError(int e, const std::string& what) {
    int n = vb::err::PathFileAccessError;
    if (e == ENOENT) n = vb::err::FileNotFound;
    else if (e == ENOSPC || e == EFBIG || e == EDQUOT) n = vb::err::DiskFull;
    else if (e == EACCES || e == EPERM || e == EROFS) n = vb::err::PermissionDenied;
    else if (e == EIO) n = vb::err::DeviceIOError;
    vb::Raise(n, vb::ErrorText(n) + ": " + what + " (" + std::strerror(e) + ")");
}

}  // namespace

// Copies into a hidden work file beside the target and renames it over the target at the end.
// Until that rename an existing target keeps its old contents, and a failure on the way removes
// the work file and raises. With keepTime the copy carries the source's access and modification
// times.
void CopyFileWhole(const std::string& from, const std::string& to, bool keepTime) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) RaiseFileError(errno, from);
    struct stat st {};
    fstat(in, &st);
    std::filesystem::path target(to);
    // The work file must be in the target's own folder, as rename cannot move a file between file
    // systems. For /d/eNotraBak.mdb the pattern is /d/.eNotraBak.mdb.copy-XXXXXX.
    std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".copy-XXXXXX")).string();
    // mkstemp writes the name it chose back into tmpl, so the later unlink and rename act on the
    // real file.
    int out = mkstemp(tmpl.data());
    if (out < 0) {
        // Saved first, since close may overwrite errno.
        const int e = errno;
        close(in);
        RaiseFileError(e, to);
    }
    // For failures while both descriptors are open. It never returns, because RaiseFileError
    // throws, so the loops need no exit after calling it. The errno passed in is read before the
    // closes can change it.
    auto fail = [&](int e) {
        close(in);
        close(out);
        unlink(tmpl.c_str());
        RaiseFileError(e, to);
    };
    std::vector<char> buf(1 << 20);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0) {
            // A signal interrupted the read before any data came; nothing is lost by asking again.
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n == 0) break;
        // write may take fewer bytes than it was given. Of a full buffer of 1048576 bytes, a write
        // that takes 4096 leaves done at 4096, and the next one asks for the other 1044480.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                fail(errno);
            }
            done += w;
        }
    }
    // The data must be on the disk before the rename; otherwise a power cut could leave the
    // target's name on a file whose contents never arrived.
    if (fsync(out) != 0) fail(errno);
    // A database and its copies are their owner's alone, whatever the
    // rights of the file copied (the template of the program folder is
    // open to every account, and may be read-only for all): made so by
    // mkstemp, kept so here.
    fchmod(out, vb::own::kFileMode);
    // Done after the last write, which would set the modification time anew.
    if (keepTime) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    close(in);
    // Some file systems report a failed write only at close. The fail helper cannot be used from
    // here on, as it would close both descriptors a second time.
    if (close(out) != 0) {
        const int e = errno;
        unlink(tmpl.c_str());
        RaiseFileError(e, to);
    }
    if (rename(tmpl.c_str(), to.c_str()) != 0) {
        const int e = errno;
        unlink(tmpl.c_str());
        RaiseFileError(e, to);
    }
}

namespace {
// True when the query's first row has a non-null first column that equals `expected`, or has any
// value when `expected` is null. A missing file, a file that is no database and a query without
// rows all give false rather than an error.
bool FirstRowIs(const std::string& path, const char* sql, const char* expected) {
    if (!std::filesystem::is_regular_file(path)) return false;
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and it has to be closed all
        // the same.
        sqlite3_close_v2(c);
        return false;
    }
    bool ok = false;
    sqlite3_stmt* s = nullptr;
    // Opening alone does not read the file; a file that is not a database shows itself only here,
    // when the schema is read.
    if (sqlite3_prepare_v2(c, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The text belongs to the statement, so it is compared before the finalize below frees it.
        ok = t && (!expected || std::strcmp(t, expected) == 0);
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(c);
    return ok;
}
}  // namespace

// Opens the file for writing when the rights allow it, otherwise read-only, and sets gfReadOnlyDB,
// which the later steps consult before they write. A failed open raises and leaves the flag as it
// was.
dao::DatabasePtr OpenMainDatabase(const std::string& path) {
    const bool wasReadOnly = gfReadOnlyDB;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The folder counts as well as the file, because SQLite creates its journal beside the
    // database while it writes.
    const bool writable = ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    dao::DatabasePtr d = dao::DBEngine.Workspaces(0).OpenDatabase(path, false, !writable);
    // Taken from the opened database, not from the rights tested above, so the flag follows what
    // the engine granted.
    gfReadOnlyDB = !d->Updatable();
    if (!gfReadOnlyDB) RemoveStrayWorkFiles();
    // Shown only on the change from writable to read-only. A reopen of a database already known as
    // read-only stays quiet.
    if (gfReadOnlyDB && !wasReadOnly)
        app::Box(app::Lines({"Your database", path, "is read-only: you may not write to it or to its folder.", "",
                             "eNotra shows your records, but it cannot save", "edits, new records or settings until you",
                             "may write there again."}),
                 app::vbExclamation, "Read-Only Database");
    return d;
}

// The count yields one row even when there are no tables, so an empty database passes too; only a
// file SQLite cannot read fails.
bool OpensAsDatabase(const std::string& path) { return FirstRowIs(path, "SELECT count(*) FROM sqlite_master", nullptr); }

}  // namespace database

using database::Caught;
using database::Win;

namespace {

int MsgBox(const std::string& text, int flags, const std::string& title = {}) { return app::Box(text, flags, title); }

std::string Support() { return app::SupportAddress(); }

// ---- Messages of the reopen

void ShowM1() {
    MsgBox(app::Lines({"Couldn't find your database file,", gsDataPath + "/eNotra.mdb", "",
                       "It may have been moved or deleted."}),
           app::vbCritical);
}
void ShowM2() {
    MsgBox(app::Lines({"Your database appears to be corrupt.", "It should be compacted and repaired.",
                       "Choose Compact, then Repair from the", "Tools Menu."}),
           app::vbCritical);
}
// The first open passes the system-modal flag and the reopen passes 0; the text is the same for
// both.
void ShowM3(int flags) {
    MsgBox(app::Lines({"An error occurred when loading your database, eNotra.mdb.", "",
                       "A system component that eNotra needs to open its database, ",
                       "the SQLite database library, could not be started.", "",
                       "It may have been removed or replaced by a program",
                       "you installed recently. Please report the names of any programs   ",
                       "you recently installed to " + Support() + ". ", "This will help us improve eNotra.", "",
                       "Installing eNotra again, or the SQLite library of your system,",
                       "should fix this problem. eNotra will now exit. ",
                       "If this problem persists, please send your error log file,", "", gsDataPath + "/eNotra.log",
                       "", "to " + Support() + ", and we will attempt to ", "fix the problem."}),
           app::vbExclamation | flags);
}
void ShowM4(const vb::Error& e, long marker) {
    MsgBox(app::Lines({"Error " + std::to_string(e.Number()) + " occurred: ", e.Description(),
                       "at Line number " + std::to_string(marker) + ".", "", "Error: " + e.Description()}),
           app::vbInformation);
}
// Carries the log's contents in the box, so OpenDB logs the error before calling this; called
// earlier, the text would lack the very error it is about.
void ShowM5() {
    MsgBox(app::Lines({"An  error  occurred trying to load your ", "database, eNotra.mdb.", "",
                       "Please  send  your  error  log  file,", "", gsDataPath + "/eNotra.log  ", "", "to:",
                       Support() + "   ", "", "and we will attempt to fix this problem.", ""}) +
               "\r" + app::LogContentsText(),
           app::vbExclamation);
}
void ShowM6() {
    MsgBox(app::Lines({"The current record may", "be corrupt.", "", "It should be deleted."}), app::vbExclamation);
}

// ---- Messages of the first open

void ShowF1() {
    MsgBox(app::Lines({"Couldn't find your database file,", gsDataPath + "/eNotra.mdb", "",
                       "It may have been moved or deleted,  ", "or a disk error may have occurred.  ", "",
                       "Please e-mail  your  error log file,  ", gsDataPath + "/eNotra.log, to:  ", "",
                       Support() + ".  ", ""}) +
               "\r" + app::LogContentsText(),
           app::vbInformation | app::vbSystemModal, "            Missing Database");
}
// The damaged database is the user's: it is repaired only when they say so,
// and then the file as it was is kept under `kept` first.
bool AskF2(const std::string& kept) {
    return MsgBox(app::Lines({"Your database", gsDBPath, "appears to be corrupt.",
                              "It should be repaired: eNotra keeps what can still be read,",
                              "and keeps the file as it is now as", kept, "",
                              "Repair it now? If you answer No, eNotra leaves the file", "as it is and closes."}),
                  app::vbYesNo | app::vbCritical | app::vbSystemModal) == app::vbYes;
}

// The first name of eNotraDamaged.mdb, eNotraDamaged2.mdb, ... that is free.
std::string FreeDamagedName() {
    for (int i = 1;; ++i) {
        const std::string p = database::DataFile(i == 1 ? "eNotraDamaged.mdb" : "eNotraDamaged" + std::to_string(i) + ".mdb");
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // taken and is not replaced by the copy. With eNotraDamaged.mdb and eNotraDamaged2.mdb
        // present the result is eNotraDamaged3.mdb.
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
}
void ShowF3() {
    MsgBox(app::Lines({"The file " + gsDataPath + "/eNotra.ldb   ", "should have been deleted when your ",
                       "database  was  closed.  It will have to", "be deleted manually. ", "",
                       "Close any other program that has the ", "database open,  and then delete the  ",
                       "file in your file manager. ", "", "Sorry for the inconvenience."}),
           app::vbExclamation | app::vbSystemModal, "                   Unknown error");
}
// The name of the account the program runs as, for a command the user types.
std::string OwnUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    // Left unexpanded on purpose of the command: the user's shell fills it in before sudo starts,
    // so it still names the user and not root.
    return "$USER";
}
void ShowF4() {
    // In the command shown, the colon after the name hands the group over as well, and the quotes
    // keep a data folder with spaces in one piece.
    MsgBox(app::Lines({"Error 3051  occurred  when  trying to    ", "load your database. This can happen  ",
                       "when eNotra was once started as root ", "(with sudo):  the database  and its ",
                       "folder then belong to root,  and you  ", "cannot write them. ", "",
                       "To give them back to your account,  ", "run in a terminal: ", "",
                       "  sudo chown -R " + OwnUserName() + ": \"" + gsDataPath + "\"", "",
                       "Sorry for the inconvenience. "}),
           app::vbExclamation | app::vbSystemModal, "              Improper Installation");
}
void ShowF5(const vb::Error& e, long marker) {
    MsgBox(app::Lines({"Error " + std::to_string(e.Number()) + " occurred: ", e.Description(), "",
                       "Line number " + std::to_string(marker)}),
           app::vbInformation | app::vbSystemModal);
}
void ShowF6() {
    MsgBox(app::Lines({"An error occurred trying to load", "your database, eNotra.mdb.", "",
                       "Please send your error log file,", gsDataPath + "/eNotra.log",
                       "to " + Support() + " and we will", "attempt to fix this problem."}),
           app::vbInformation | app::vbSystemModal);
}

// ---- The steps both opens share

void OpenDatabaseObject() { db = database::OpenMainDatabase(gsDBPath); }

void OpenRecords() {
    // A database made before the text index (or one whose index was taken
    // out, or found out of step with the records) gets it here, filled from
    // its records.
    // Without it the searches read every record, so a failure here costs
    // time, not records, and the open goes on.
    try {
        // Skipped when read-only, since making the index writes to the file. With no database
        // open, the error 91 swallowed here comes up again at the OpenRecordset below, where it is
        // reported.
        if (!gfReadOnlyDB && !textindex::InStepUncounted(database::Obj(db))) textindex::Make(database::Obj(db));
    } catch (const vb::Error&) {
    }
    rst = database::Obj(db).OpenRecordset("SELECT * FROM Imports");
    app::ViewRecordset(rst);
    // Paired with StopWatchingOtherWriters in CloseDB.
    records::WatchOtherWriters(gsDBPath);
}

void OpenSettings() {
    rstPrefs = database::Obj(db).OpenRecordset("UserSelections", dao::dbOpenTable);
    app::ViewSettingsRecordsets(rstPrefs, rstPrefs2);
}

void OpenFavourites() {
    // CreateTableTV makes both tables but only logs its failures, so a table that could not be
    // made comes to light in the OpenRecordset calls below.
    if (!TableExists("tv")) CreateTableTV();
    rstTV = database::Obj(db).OpenRecordset("tv", dao::dbOpenTable);
    rstTVDocNum = database::Obj(db).OpenRecordset("tvdocnum", dao::dbOpenDynaset);
}

// Goes back to the record of LastCurrentRec; when it is gone (or was never
// stored), the last record becomes current and its number is stored.
void GoToLastCurrentRec() {
    const vb::Variant last = database::Obj(rstPrefs).Value("LastCurrentRec");
    // A number never stored becomes 0 and goes through the same search. If 12 was stored but is
    // gone and the last row is 15, row 15 becomes current and 15 is stored.
    const std::int32_t n = last.IsNull() || last.IsEmpty() ? 0 : vb::CLng(last);
    database::Obj(rst).MoveLast();
    database::Obj(rst).MoveFirst();
    database::Obj(rst).FindFirst("DocNum = ?", {vb::Variant(n)});
    if (database::Obj(rst).NoMatch()) {
        database::Obj(rst).MoveLast();
        // The move to the last record still counts; only storing its number has to be left out.
        if (gfReadOnlyDB) return;
        database::Obj(rstPrefs).Edit();
        database::Obj(rstPrefs).Fields("LastCurrentRec").SetValue(database::Obj(rst).Value("DocNum"));
        database::Obj(rstPrefs).Update();
    }
}

// One step of the reopen. A marker other than 0 is essential: an error there closes the window,
// save for UpdateWithoutEdit. With marker 0 most errors are shown and logged and the next step
// runs.
struct Step {
    long marker;
    std::function<void()> run;
};

}  // namespace

namespace database {

// Decides what becomes of the start after a step failed: Closed when the window was told to close,
// RetryOpen when a stale lock file was removed, GoOn when the next step may run. The order of the
// tests matters: the read-only case must come before the general corrupt case, which offers a
// repair, and the lock file case before the general one for a file that cannot be opened.
OpenFailure FirstOpenFailure(const vb::Error& e, long line, long marker) {
    const int n = e.Number();
    auto close = [](bool failed) {
        if (failed) Win().SetLoadFailed();
        Win().CloseMainWindow();
        return OpenFailure::Closed;
    };
    if (n == vb::err::DbFileNotFound) {
        ShowF1();
        LogErr("frmMain Load", n, e.Description(), line, "");
        // No database was opened, so the window's full exit would only fail at
        // each of its steps (and log each failure): take the short one.
        return close(true);
    }
    if (n == vb::err::DbCorrupt && gfReadOnlyDB) {
        MsgBox(app::Lines({"Your database", gsDBPath, "appears to be corrupt, and it is read-only:",
                           "eNotra cannot repair it.", "", "eNotra leaves the file as it is and closes."}),
               app::vbCritical | app::vbSystemModal);
        LogErr("frmMain Load", n, e.Description(), line, "read-only");
        return close(true);
    }
    if (n == vb::err::DbCorrupt) {
        // Chosen before the question because the box names the file the copy will go to.
        const std::string kept = FreeDamagedName();
        const bool repair = AskF2(kept);
        LogErr("frmMain Load", n, e.Description(), line, repair ? "repair" : "left as it is");
        if (!repair) return close(true);
        try {
            // The copy has to succeed before the repair touches the file; any failure ends the
            // start with the database unchanged. It keeps the damaged file's times.
            database::CopyFileWhole(gsDBPath, kept, true);
        } catch (...) {
            const vb::Error c = Caught();
            MsgBox(app::Lines({"eNotra could not keep a copy of your database", "before repairing it:", c.Description(), "",
                               "eNotra leaves the file as it is and closes."}),
                   app::vbCritical | app::vbSystemModal);
            return close(true);
        }
        // Straight to the repair: the engine's compaction refuses a damaged
        // file, and would only end in the question of a repair once more.
        RepairDatabase();
        // The reopen at its end failed and closes the main window.
        return db ? OpenFailure::GoOn : OpenFailure::Closed;
    }
    if (n == vb::err::ActiveXCannotCreate) {
        // Nothing is registered with the system here: the message
        // explains, and the program closes.
        ShowM3(app::vbSystemModal);
        LogErr("frmMain Load", n, e.Description(), line, "Regsvr32: not started");
        return close(true);
    }
    // Neither error stops the start. A copy in step 50 or 51 whose source has vanished ends here,
    // for instance, and the opening step then meets the database folder as it is.
    if (n == vb::err::UpdateWithoutEdit || n == vb::err::FileNotFound) return OpenFailure::GoOn;
    if (n == vb::err::DbCannotOpen && std::filesystem::exists(dao::LockFilePath(gsDBPath))) {
        // Only a lock file that no live process holds is removed; one in use
        // means the database is open elsewhere.
        if (!dao::RemoveStaleLockFile(dao::LockFilePath(gsDBPath))) {
            ShowF3();
            LogErr("frmMain_Load", n, e.Description(), line, "Line = " + std::to_string(marker));
            return close(true);
        }
        return OpenFailure::RetryOpen;
    }
    // Reached only when no lock file lies beside the database, so the message speaks of ownership
    // instead of another program.
    if (n == vb::err::DbCannotOpen) {
        LogErr("frmMain_Load 2", n, e.Description(), line, "lLineNum = " + std::to_string(marker));
        ShowF4();
        return close(true);
    }
    ShowF5(e, line);
    LogErr("frmMain_Load", n, e.Description(), line, "Line = " + std::to_string(marker));
    if (marker == 60 || marker == 80 || marker == 82) {
        ShowF6();
        return close(true);
    }
    LogErr("frmMain_Load", n, e.Description(), line, "lLineNum = " + std::to_string(marker));
    return OpenFailure::GoOn;
}

}  // namespace database

// Runs the first open of the program. False means the program or its window was told to close;
// true means the table was run to its end, which includes runs where a step failed and the handler
// chose to go on.
bool FirstOpenDB() {
    if (gfStopLogging) {
        Win().EndProgram();
        return false;
    }
    // Still set on return, unlike in OpenDB, which puts the earlier value back.
    gfStartup = true;
    gsDBPath = database::DataFile("eNotra.mdb");
    // Allows one retry only; a lock file that keeps coming back would otherwise repeat the opening
    // step without end.
    bool retriedOpen = false;
    // Asked before the steps, so a refused database is not opened or changed by them.
    if (database::RefuseGivenDatabase(gsDBPath, 45)) {
        Win().SetLoadFailed();
        Win().CloseMainWindow();
        return false;
    }
    // Each step carries its line label (shown and logged when it fails) and
    // the stage marker the failure handler decides by.
    struct LabelledStep {
        long line;
        long marker;
        std::function<void()> run;
    };
    std::vector<LabelledStep> steps = {
        {50, 0, [] {
             // The backup is tried before the program's template: if it is copied here, step 51
             // finds a database and leaves it alone.
             const std::string bak = database::DataFile("eNotraBak.mdb");
             if (!FileExist(gsDBPath) && FileExist(bak)) database::CopyFileWhole(bak, gsDBPath);
         }},
        {51, 0, [] {
             // A new database is made from the template only when fav01.mdb is missing too. With
             // that file present, a missing database stays missing and the opening step has to
             // deal with it.
             if (!FileExist(database::DataFile("fav01.mdb")) && !FileExist(gsDBPath))
                 database::CopyFileWhole(gsAppPath + "/eNotra.eno", gsDBPath);
         }},
        {55, 0, [] { app::DoEventsOnce(); }},
        {60, 60, OpenDatabaseObject},
        // A capture the last run left half made goes before the records
        // are read.
        {70, 0, records::RemoveUnfinishedCapture},
        {80, 80, OpenRecords},
        {82, 82, OpenSettings},
        {85, 0, [] { app::DoEventsOnce(); }},
        {90, 0, CheckPaneColour},
        {100, 0, CheckWorkspaceColour},
        {110, 0, OpenOrCreateUserSelections2},
        {120, 0, CheckHistorySize},
        {130, 0, CheckDisplayFlag},
        {150, 0, RunFirstStartIfDue},
        {160, 0, OpenFavourites},
        // What the last run was stopped before saving is offered back, and
        // the record it went into is the one the start shows.
        {225, 0, [] {
             // Zero means no record took back any edits. Otherwise the number must be stored
             // before step 230, which reads LastCurrentRec to choose the record shown.
             if (const std::int32_t n = records::OfferUnsavedEdits(); n != 0) {
                 database::Obj(rstPrefs).Edit();
                 database::Obj(rstPrefs).Fields("LastCurrentRec").SetValue(vb::Variant(n));
                 database::Obj(rstPrefs).Update();
             }
         }},
        {230, 0, GoToLastCurrentRec},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const long marker = steps[i].marker;
        const long line = steps[i].line;
        try {
            steps[i].run();
        } catch (...) {
            const vb::Error e = Caught();
            switch (database::FirstOpenFailure(e, line, marker)) {
                case database::OpenFailure::Closed: return false;
                case database::OpenFailure::RetryOpen:
                    // The stale lock is gone: the database is opened again.
                    if (marker == 60 && !retriedOpen) {
                        retriedOpen = true;
                        // Cancels the loop's own increment: the opening step has index 3, so i
                        // drops to 2 and comes back as 3. A second stale lock is not retried; db
                        // is then still empty, and at the latest OpenRecords raises error 91 at
                        // marker 80, which closes the window.
                        --i;
                    }
                    break;
                case database::OpenFailure::GoOn: break;
            }
        }
    }
    return true;
}

// Opens the database again and refreshes the window from it. The last step sets the result to
// true, so an earlier failure that let the steps go on does not make the reopen fail; false comes
// from an early close or, as a rule, from a failure in the last step.
bool OpenDB() {
    if (gfStopLogging) {
        Win().EndProgram();
        return false;
    }
    // Start-up is marked only while the reopen runs: leaving it set would
    // stop every later edit from being saved.
    const bool startupBefore = gfStartup;
    gfStartup = true;
    gsDBPath = database::DataFile("eNotra.mdb");
    bool result = false;
    std::vector<Step> steps = {
        {8060, OpenDatabaseObject},
        {8080, OpenRecords},
        {8082, OpenSettings},
        {8083, [] { rstPrefs2 = database::Obj(db).OpenRecordset("UserSelections2", dao::dbOpenTable); }},
        {0, OpenFavourites},
        {0, GoToLastCurrentRec},
        {0, [] { Win().RestoreGeometry(); }},
        {0, [] { Win().ShowFieldsAndKeys(); }},
        {0, [] { Win().LoadFromTableTV(); }},
        {0, [] { Win().ResetDropPadAndEditButtons(); }},
        {0, [] { Win().ShowRecordCount(database::Obj(rst).RecordCount()); }},
        {0, [] { Win().BindRecordsList(gsDBPath, "select Title, DocNum from Imports order by Imports.Docnum"); }},
        {0, [] {
             glImagesDocNum = database::CurrentRecNum();
             // Holds the image rows of this one record, so it has to be queried again for another
             // record.
             rstImages = database::Obj(db).OpenRecordset("SELECT DocNum, ImagePath FROM Images WHERE DocNum = ? ORDER BY ImagePath;",
                                           dao::dbOpenDynaset, {vb::Variant(glImagesDocNum)});
             Win().SetImageButtonState(glImagesDocNum);
         }},
        {0, [] { Win().SelectCurrentInRecordsList(); }},
        {0, [] {
             // Comes after the fields were filled, so that a flag set by the filling is not taken
             // for an edit, which CloseDB would then save.
             gfRecChanged = false;
             Win().DisableSaveButton();
             gfTitleChanged = false;
             gfDupeTitleFixed = false;
         }},
        {0, [] {
             // Caught inside the step, so a browser that fails brings up no message. Caught() is
             // still called, as it lets a test harness's refusals through.
             try {
                 Win().SilenceActiveChildBrowser();
             } catch (...) {
                 Caught();
             }
         }},
        {0, [] {
             // A title box still disabled at this point is taken as the sign of a damaged record.
             // The test must run before the EnableFields step, after which it would tell nothing.
             if (!Win().TitleBoxEnabled()) {
                 ShowM6();
                 try {
                     Win().HideBrowserControls();
                 } catch (...) {
                     Caught();
                 }
             }
         }},
        {0, [] { Win().EnableFields(); }},
        {0, [] {
             try {
                 // With no folder selected, giIndex keeps its earlier value.
                 if (auto index = Win().SelectedFolderIndex()) giIndex = *index;
             } catch (...) {
                 Caught();
             }
         }},
        {0, [&result] {
             // Set before the call, so that an error in RestoreTVSelection can turn it back to
             // false in the handler below.
             result = true;
             Win().RestoreTVSelection(12);
         }},
    };
    for (const auto& step : steps) {
        try {
            step.run();
        } catch (...) {
            const vb::Error e = Caught();
            result = false;
            const int n = e.Number();
            auto close = [&] {
                Win().SetLoadFailed();
                Win().CloseMainWindow();
                // Needed here as well, since this way out skips the restore at the end of the
                // function.
                gfStartup = startupBefore;
                return false;
            };
            if (n == vb::err::DbFileNotFound) {
                ShowM1();
                LogErr("OpenDB", n, e.Description(), step.marker, "");
                return close();
            } else if (n == vb::err::DbCorrupt) {
                ShowM2();
                LogErr("OpenDB", n, e.Description(), step.marker, "");
                return close();
            } else if (n == vb::err::ActiveXCannotCreate) {
                ShowM3(0);
                LogErr("OpenDB", n, e.Description(), step.marker, "Regsvr32: not started");
                return close();
            } else if (n == vb::err::UpdateWithoutEdit) {
                result = true;
            } else if (step.marker != 0) {
                ShowM4(e, step.marker);
                LogErr("OpenDB", n, e.Description(), step.marker, "lLineNum = " + std::to_string(step.marker));
                ShowM5();
                return close();
            } else {
                ShowM4(e, step.marker);
                LogErr("OpenDB", n, e.Description(), step.marker, "lLineNum = " + std::to_string(step.marker));
            }
        }
    }
    gfStartup = startupBefore;
    return result;
}

// Closes everything the opens made and carries on past each failure, which is logged or passed
// over, so that one broken handle does not keep the rest open. False is returned only when the
// workspace itself cannot be closed.
bool CloseDB() {
    // Saving and unloading the child windows need the recordsets, so they come first. Both are
    // skipped while the program is unloading.
    if (!gfUnloading) {
        try {
            if (gfRecChanged) Win().SaveChanges();
        } catch (...) {
            const vb::Error e = Caught();
            LogErr("CloseDB", e.Number(), e.Description(), 1, "");
        }
        try {
            Win().UnloadOtherChildren();
        } catch (...) {
            Caught();
        }
    }
    // A recordset never opened in this run (the keyword rows before the
    // first record switch) has nothing to close.
    auto closeOne = [](dao::RecordsetPtr& rs, int line) {
        if (!rs) return;
        try {
            rs->Close();
        } catch (...) {
            const vb::Error e = Caught();
            LogErr("CloseDB", e.Number(), e.Description(), line, "");
        }
        // Emptied even when Close failed, so a second CloseDB passes over it and no code goes on
        // using a half-closed recordset. The line number logged tells which one failed: 2 is rst,
        // 8 is rstPrefs2.
        rs.reset();
    };
    // Stopped before the recordsets go.
    records::StopWatchingOtherWriters();
    closeOne(rst, 2);
    closeOne(rstPrefs, 3);
    closeOne(rstImages, 4);
    closeOne(rstKeys, 5);
    closeOne(rstTVDocNum, 6);
    closeOne(rstTV, 7);
    try {
        // The window's data controls are let go before the database closes under them.
        Win().ReleaseDataControls();
    } catch (...) {
        Caught();
    }
    closeOne(rstPrefs2, 8);
    if (db) {
        try {
            database::Obj(db).Close();
        } catch (...) {
            const vb::Error e = Caught();
            LogErr("CloseDB", e.Number(), e.Description(), 9, "");
        }
        db.reset();
    }
    try {
        dao::DBEngine.Workspaces(0).Close();
    } catch (...) {
        const vb::Error e = Caught();
        LogErr("CloseDB", e.Number(), e.Description(), 10, "");
        return false;
    }
    return true;
}

// Each timer has its own try, so one that fails does not leave the others running. Switching a
// timer off must not register or unregister one, as that would change the list during the loop.
void StopAllTimers() {
    for (ui::Timer* t : database::Timers()) {
        try {
            t->Enabled(false);
        } catch (...) {
            Caught();
        }
    }
}

bool TableExists(const std::string& name) {
    // Present only when a lookup found it: an unanswered lookup (no database
    // open) must not hide a missing table from the code that would create it.
    try {
        if (!db || !database::Obj(db).IsOpen()) return false;
        // Saved queries count as well as tables, so a name held by a query is reported as present.
        return database::Obj(db).TableDefs().Exists(name) || database::Obj(db).QueryDefs().Exists(name);
    } catch (...) {
        Caught();
        return false;
    }
}

void CreateTableTV() {
    int line = 1;
    for (const auto& table : {recipe::Tv(), recipe::TvDocNum()}) {
        try {
            recipe::AppendTable(database::Obj(db), table);
        } catch (...) {
            const vb::Error e = Caught();
            LogErr("CreateTableTV", e.Number(), e.Description(), line, "");
        }
        ++line;
    }
}
