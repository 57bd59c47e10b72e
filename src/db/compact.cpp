#include "db/compact.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/waits.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "db/diskspace.h"
#include "db/template/recipe.h"
#include "platform/dao/lock_file.h"
#include "platform/ui/screen.h"
#include "platform/vb/format.h"

bool gfCompacting = false;
bool gfSkipExitBackup = false;

using database::Caught;
using database::CopyTable;
using database::DataFile;
using database::Win;
namespace fs = std::filesystem;

namespace {

constexpr int kHourglass = 11;
constexpr const char* kLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

std::string Size(double bytes) { return vb::Format(vb::Variant(bytes), "###,###,###"); }
std::string Num(const vb::Error& e) { return std::to_string(e.Number()); }
std::string Support() { return app::SupportAddress(); }
std::string LogFileLine() { return gsDataPath + "/eNotra.log,"; }

// The drive of the messages: where the data folder's volume is mounted.
std::string Drive() { return database::VolumeRoot(gsDataPath); }

bool RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(path, ec) && !ec;
}

void DefaultPointer() { ui::Screen().MousePointer(0); }

// The free-space gate: false (nothing changed) when the volume lacks room.
bool SpaceGate(int factor, bool compact) {
    std::error_code ec;
    const auto len = fs::file_size(DataFile("eNotra.mdb"), ec);
    const double size = ec ? 0.0 : static_cast<double>(len);
    const double free = GetFreeDiskSpace(gsDataPath);
    const double needed = size * factor;
    if (free == 0) {
        const int answer = app::Box(
            app::Lines({"Could not determine free disk space", "on drive " + Drive() + ".", "",
                        "You need at least " + Size(needed) + " bytes", "free to compact your database.", "",
                        "If you're SURE you have this much space", "free, click Retry; otherwise click Cancel."}),
            app::vbRetryCancel | app::vbExclamation);
        return answer == app::vbRetry;
    }
    if (free < needed) {
        app::Box(app::Lines({"You don't have enough space",
                             "on drive " + Drive() + (compact ? " to do a compact." : " to do a repair."), "",
                             "You only have " + Size(free) + " bytes free.", "",
                             "You need at least " + Size(needed) + " bytes."}),
                 compact ? app::vbExclamation : app::vbInformation);
        return false;
    }
    return true;
}

// The work each operation shares: one object for a run, so the files and
// the outcome stay together.
class Maintenance {
public:
    explicit Maintenance(const char* proc) : proc_(proc) {}
    // The safety copy is a second name of the database file: once the
    // database is open again and written in place, it would no longer be a
    // copy of anything, so a run that ends with it still naming the live file
    // (a failure before the work replaced the file, or one that put the
    // safety copy back by renaming it onto itself) lets the name go.
    ~Maintenance() {
        std::error_code ec;
        if (fs::exists(bak, ec) && fs::equivalent(bak, main, ec) && !ec) fs::remove(bak, ec);
    }
    const std::string main = DataFile("eNotra.mdb");
    const std::string bak = DataFile("eNotraBak.mdb");
    const std::string work = DataFile("eNotraCom.mdb");
    double oldSize = 0;

    void Log(const vb::Error& e, int step) { LogErr(proc_, e.Number(), e.Description(), step, database::LastDllError()); }
    void Caption(const std::string& text) { Win().ShowProgress(text); }
    bool Fail(bool closeProgress = true) {
        if (closeProgress) Win().CloseProgress();
        RemoveFile(bak);
        DefaultPointer();
        return false;
    }

    // Steps 1 to 7 of both: the safety copy, the work file cleared, nobody
    // else holding the database, the workspace closed. False when it stopped.
    bool Prepare(const std::string& caption, bool compact) {
        std::error_code ec;
        const auto len = fs::file_size(main, ec);
        oldSize = ec ? 0.0 : static_cast<double>(len);
        app::DoEventsOnce();
        ui::Screen().MousePointer(kHourglass);
        if (fs::exists(bak, ec) || fs::is_symlink(bak, ec)) {
            // One file (or link) of that name goes; a folder in its place is
            // never emptied for it.
            std::error_code rc;
            fs::remove(bak, rc);
            if (rc || fs::exists(bak)) {
                const vb::Error e(vb::err::PermissionDenied, rc ? rc.message() : "The file cannot be removed.");
                app::Box(app::Lines({"Error deleting backup file.  ", "Error code [" + Num(e) + "]",
                                     "Error Msg: " + e.Description()}),
                         app::vbInformation);
                DefaultPointer();
                return false;
            }
        }
        pending_.reset();
        Caption(caption);
        try {
            SafetyCopy();
            haveSafety_ = true;
        } catch (...) {
            const vb::Error e = Caught();
            const int answer = app::Box(
                app::Lines({"An error, \"" + e.Description() + "\", occurred", "when backing up your database.  ", "",
                            compact ? "Proceed with compact anyway ?" : "Proceed with repair anyway ?"}),
                app::vbOKCancel | app::vbQuestion);
            Log(e, 4);
            if (answer != app::vbOK) return Fail();
            haveSafety_ = false;
        }
        if (compact && fs::exists(work) && !RemoveFile(work)) {
            const vb::Error e(vb::err::PermissionDenied, "The file " + work + " cannot be removed.");
            app::Box(app::Lines({"Error deleting compact file.  ", "Error code " + Num(e), "Error Msg: " + e.Description()}),
                     app::vbInformation);
            Log(e, 5);
            return Fail();
        }
        pending_.reset();
        try {
            auto probe = dao::DBEngine.OpenDatabase(main, true, false);
            probe->Close();
        } catch (...) {
            const vb::Error e = Caught();
            // A damaged file cannot be opened at all; it is still ours to
            // work on when nobody holds its lock.
            const bool damaged = e.Number() == vb::err::DbCorrupt || e.Number() == vb::err::NotADatabase;
            if (damaged && !dao::IsLockFileHeld(dao::LockFilePath(main))) goto probed;
            app::Box(app::Lines({"Cannot open database exclusively.",
                                 "Please make sure nobody else is using this database before you compact it.", "",
                                 "Error: " + e.Description()}),
                     app::vbExclamation);
            Log(e, 6);
            return Fail();
        }
    probed:
        try {
            dao::DBEngine.Workspaces(0).Close();
        } catch (...) {
            pending_ = Caught();  // counts as a failure of the work that follows
        }
        return true;
    }

    // One engine operation; its failure (or one left by the steps before) in `failure`.
    std::optional<vb::Error> Run(const std::function<void()>& op) {
        if (pending_) {
            auto e = pending_;
            pending_.reset();
            return e;
        }
        try {
            op();
            return std::nullopt;
        } catch (...) {
            return Caught();
        }
    }
    // The engine never writes the database in place: compaction and repair
    // each finish by renaming a checked new file over it. So a second name
    // for the same file is a safety copy that no later step can change, and
    // costs nothing; a file system without links gets a real copy.
    void SafetyCopy() {
        if (link(main.c_str(), bak.c_str()) == 0) return;
        database::CopyFileWhole(main, bak);
    }
    // The engine puts the compacted copy at the work file's name only once
    // it has passed the engine's integrity check and holds every row.
    void Compact() { dao::DBEngine.CompactDatabase(main, work, kLocale); }
    void Repair() { dao::DBEngine.RepairDatabase(main); }
    // Puts the safety copy back over the main database; without a safety
    // copy the main database stays as it is.
    void RestoreSafety() {
        if (!haveSafety_ || !fs::exists(bak)) return;
        try {
            database::CopyFileWhole(bak, main);
        } catch (...) {
            Caught();
        }
    }
    bool HaveSafety() const { return haveSafety_; }

private:
    const char* proc_;
    bool haveSafety_ = false;
    std::optional<vb::Error> pending_;
};

std::string ErrorLines(const vb::Error& e) { return "Error " + Num(e); }

void ShowSendLog(std::initializer_list<std::string> head, const char* to) {
    std::vector<std::string> lines(head);
    for (const std::string& l :
         {std::string("Please send your error log file, "), std::string(), LogFileLine(), std::string(),
          std::string(to), Support(), std::string("and we will try to fix this problem.")})
        lines.push_back(l);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
    app::Box(text, app::vbExclamation);
}

// Brings the favourites back after the work on the file, or marks the run
// when they were not saved aside or the work failed.
void CarryFavourites(bool saved, bool worked) {
    if (!saved || !worked) {
        gfSkipExitBackup = true;
        return;
    }
    if (FileExist(DataFile("fav.mdb"))) RestoreFavorites();
}

// A repair keeps the rows it can read: when the page of a settings table
// was lost, the table comes back empty, and every step of the open that
// reads its one row would fail. It gets the row a new collection starts
// with (the first start is not run again); the records are not touched.
void RestoreSettingsRows() {
    try {
        auto d = dao::DBEngine.OpenDatabase(DataFile("eNotra.mdb"));
        auto empty = [&](const char* table) {
            if (!d->TableDefs().Exists(table)) return false;
            auto rs = d->OpenRecordset(std::string("SELECT count(*) AS n FROM [") + table + "]", dao::dbOpenSnapshot);
            const bool none = vb::CLng(rs->Fields("n").Value()) == 0;
            rs->Close();
            return none;
        };
        if (empty("UserSelections")) {
            recipe::Row row = recipe::FirstSettings();
            for (auto& [name, value] : row)
                if (std::string(name) == "Pref16") value = vb::Variant(false);
            recipe::AddRow(*d, "UserSelections", row);
            LogErr("RepairDB", 0, "The settings row was lost in the repair: it starts again from the first settings.", 0, "");
        }
        if (empty("UserSelections2")) recipe::AddRow(*d, "UserSelections2", {{"Pref31", vb::Variant(true)}});
        d->Close();
    } catch (...) {
        const vb::Error e = Caught();
        LogErr("RepairDB", e.Number(), e.Description(), 0, "");
    }
}

void TakeDatabaseOutOfUse() {
    try {
        Win().UnloadOtherForms();
    } catch (...) {
        Caught();
    }
    // The reopen puts the main window where its stored geometry says: store
    // where the user has it now, or a compaction would move it back to where
    // it was at the last exit.
    try {
        Win().SaveGeometry();
    } catch (...) {
        Caught();
    }
    try {
        database::Obj(rstPrefs).Edit();
        database::Obj(rstPrefs).Fields("LastCurrentRec").SetValue(vb::Variant(database::CurrentRecNum()));
        database::Obj(rstPrefs).Update();
    } catch (...) {
        Caught();
        try {
            if (rstPrefs) database::Obj(rstPrefs).CancelUpdate();
        } catch (...) {
            Caught();
        }
    }
}

}  // namespace

namespace database {

void RemoveStrayWorkFiles() {
    try {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(gsDataPath, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".eNotra.mdb.work-", 0) == 0 || name.rfind(".eNotraCom.mdb.work-", 0) == 0) {
                std::error_code rc;
                if (e.is_regular_file(rc)) fs::remove(e.path(), rc);
            }
        }
    } catch (const fs::filesystem_error&) {
        // A folder that cannot be read to its end keeps what is left.
    }
}

void CopyTable(dao::Database& from, const std::string& table, dao::Database& to, const std::string& newName) {
    auto source = from.TableDefs(table);
    auto def = to.CreateTableDef(newName);
    for (int i = 0; i < source->Fields().Count(); ++i) {
        const dao::Field f = source->Fields().Item(i);
        dao::Field nf = def->CreateField(f.Name(), f.Type(), f.Size());
        nf.SetAllowZeroLength(f.AllowZeroLength());
        def->Fields().Append(nf);
    }
    to.TableDefs().Append(def);
    try {
        // The source's rows in one read: row by row, each row was a read of
        // its own (a lock of the file each), which made a copy of a large
        // favourites tree take most of a second.
        auto in = from.OpenRecordset(source->Name(), dao::dbOpenSnapshot);
        auto out = to.OpenRecordset(newName, dao::dbOpenTable);
        const int n = in->FieldCount();
        to.BeginTrans();
        try {
            for (; !in->EOF_(); in->MoveNext()) {
                out->AddNew();
                for (int i = 0; i < n; ++i) out->Fields(i).SetValue(in->Fields(i).Value());
                out->Update();
            }
            to.CommitTrans();
        } catch (...) {
            to.Rollback();
            throw;
        }
        if (out->RecordCount() != in->RecordCount())
            vb::Raise(vb::err::DbCorrupt, "The copy of table " + table + " lost rows.");
        in->Close();
        out->Close();
    } catch (...) {
        try {
            to.TableDefs().Delete(newName);
        } catch (...) {
            Caught();
        }
        throw;
    }
}

}  // namespace database

bool CompactDB(std::string* success) {
    if (!SpaceGate(3, true)) return false;
    Maintenance m("CompactDB");
    const std::string& P = gsDataPath;
    if (!m.Prepare("Preparing to compact database.\r\nBacking up your database to \r\n " + P + "/eNotraBak.mdb.", true))
        return false;
    m.Caption("Compacting database");
    if (auto e = m.Run([&] { m.Compact(); })) {
        RemoveFile(m.work);
        m.Caption("Restoring database");
        m.RestoreSafety();
        m.Log(*e, 8);
        const int answer = app::Box(
            app::Lines({"There was an error compacting your database.", ErrorLines(*e), "Error: " + e->Description(),
                        "", "It is recommended that you repair your", "database now.", "",
                        "Do you want to do a repair now ?"}),
            app::vbOKCancel | app::vbQuestion);
        if (answer != app::vbOK) {
            app::Box(app::Lines({"It is highly recommended that", "you repair your database soon!"}), app::vbInformation);
            return m.Fail();
        }
        m.Caption("Repairing database");
        if (auto r = m.Run([&] { m.Repair(); })) {
            m.Caption("Database repair failed.");
            ShowSendLog({"Error " + Num(*r) + " occurred when", "attempting to repair your database.", ""}, "to:");
            m.Caption("Restoring database");
            m.RestoreSafety();
            m.Log(*r, 12);
            return m.Fail();
        }
        m.Caption("Trying again to compact database");
        if (auto c = m.Run([&] { m.Compact(); })) {
            ShowSendLog({"There was an error compacting your ", "database.", ErrorLines(*c), "Error: " + c->Description(), ""},
                        "to: ");
            m.Log(*c, 14);
            return m.Fail();
        }
    }
    // The checked work file takes the main file's place in one step.
    Win().CloseProgress();
    std::error_code ec;
    fs::rename(m.work, m.main, ec);
    RemoveFile(DataFile("eNotraCom.ldb"));
    if (!ec && database::OpensAsDatabase(m.main)) {
        RemoveFile(m.bak);
        DefaultPointer();
        const auto len = fs::file_size(m.main, ec);
        const std::string told =
            app::Lines({"Your database was compacted", "successfully.", "", "Old database size: " + Size(m.oldSize), "",
                        "New database size: " + Size(ec ? 0.0 : static_cast<double>(len))});
        if (success) *success = told;
        else app::Box(told, app::vbInformation);
        return true;
    }
    RemoveFile(m.work);
    if (m.HaveSafety() && fs::exists(m.bak)) {
        std::error_code rc;
        fs::rename(m.bak, m.main, rc);
        if (rc) {
            const vb::Error e(vb::err::PathFileAccessError, rc.message());
            m.Log(e, 17);
            ShowSendLog({"There was an error compacting your ", "database.", ErrorLines(e) + "]", "Error: " + e.Description(), ""},
                        "to: ");
        }
    }
    DefaultPointer();
    return false;
}

bool RepairDB(std::string* success) {
    if (!SpaceGate(2, false)) return false;
    Maintenance m("RepairDB");
    const std::string& P = gsDataPath;
    if (!m.Prepare("Preparing to repair database.\r\nBacking up your database to \r\n " + P + "/eNotraBak.mdb.", false))
        return false;
    m.Caption("Repairing database");
    if (auto e = m.Run([&] { m.Repair(); })) {
        m.Caption("Restoring database");
        m.RestoreSafety();
        m.Log(*e, 8);
        const int answer = app::Box(
            app::Lines({"There was an error repairing your database.", "Error code [" + Num(*e) + "]",
                        "Error Msg: " + e->Description(), "", "It is recommended that you compact your", "database now.",
                        "", "Do you want to do a compact now ?"}),
            app::vbOKCancel | app::vbQuestion);
        if (answer != app::vbOK) {
            app::Box(app::Lines({"It is highly recommended that", "you compact and repair your", "database soon!"}),
                     app::vbExclamation);
            return m.Fail();
        }
        m.Caption("Compacting database");
        if (auto c = m.Run([&] {
                RemoveFile(m.work);
                m.Compact();
            })) {
            m.Caption("Database compact failed.");
            ShowSendLog({"Error #" + Num(*c) + " occurred when", "attempting to compact your database.", ""}, "to:");
            m.Caption("Restoring database");
            m.RestoreSafety();
            m.Log(*c, 12);
            return m.Fail();
        }
        m.Caption("Trying again to repair database");
        if (auto r = m.Run([&] {
                database::CopyFileWhole(m.work, m.main);
                m.Repair();
            })) {
            ShowSendLog({"There was an error repairing your ", "database.", "Error code [" + Num(*r) + "]",
                         "Error Msg: " + r->Description(), ""},
                        "To: ");
            m.Log(*r, 14);
            Win().CloseProgress();
            m.RestoreSafety();
            RemoveFile(m.work);
            return m.Fail(false);
        }
    }
    Win().CloseProgress();
    RemoveFile(m.bak);
    DefaultPointer();
    const std::string told = app::Lines({"Your database was repaired", "successfully."});
    if (success) *success = told;
    else app::Box(told, app::vbInformation);
    return true;
}

namespace {
// A database that may not be written is not rebuilt either.
bool RefusedReadOnly(const char* what) {
    if (!gfReadOnlyDB) return false;
    app::Box(app::Lines({"Your database is read-only:", std::string("it cannot be ") + what + "."}), app::vbExclamation);
    return true;
}
}  // namespace

void CompactDB2() {
    if (RefusedReadOnly("compacted")) return;
    gfCompacting = true;
    TakeDatabaseOutOfUse();
    const bool saved = SaveFavsToFavMdb();
    CloseDB();
    // The box that tells of the success waits until the database is open
    // again: shown while it was closed, the records list behind it was blank.
    std::string success;
    const bool worked = CompactDB(&success);
    if (worked) RestoreSettingsRows();
    CarryFavourites(saved, worked);
    OpenDB();
    gfCompacting = false;
    if (!success.empty()) app::Box(success, app::vbInformation);
}

void RepairDatabase() {
    if (RefusedReadOnly("repaired")) return;
    TakeDatabaseOutOfUse();
    const bool saved = SaveFavsToFavMdb();
    CloseDB();
    std::string success;
    const bool worked = RepairDB(&success);
    if (worked) RestoreSettingsRows();
    CarryFavourites(saved, worked);
    if (!OpenDB()) app::Box("Error opening database.", app::vbExclamation);
    else if (!success.empty()) app::Box(success, app::vbInformation);
}

bool SaveFavsToFavMdb() {
    // Every step runs even after a failed one; nothing is shown or logged.
    bool ok = true;
    const std::string p = DataFile("fav.mdb");
    if (fs::exists(p) && !RemoveFile(p)) ok = false;
    try {
        dao::DBEngine.Workspaces(0).CreateDatabase(p, kLocale)->Close();
    } catch (...) {
        Caught();
        ok = false;
    }
    try {
        if (!db) vb::Raise(vb::err::ObjectVariableNotSet);
        auto fav = dao::DBEngine.OpenDatabase(p);
        try {
            CopyTable(*db, "tv", *fav, "TVtemp");
        } catch (...) {
            fav->Close();
            throw;
        }
        fav->Close();
    } catch (...) {
        Caught();
        ok = false;
    }
    return ok;
}

bool RestoreFavorites() {
    const std::string p = DataFile("fav.mdb");
    dao::DatabasePtr fav, target;
    const char* kNew = "tv_restored";
    try {
        fav = dao::DBEngine.OpenDatabase(p);
        target = dao::DBEngine.OpenDatabase(DataFile("eNotra.mdb"));
        if (target->TableDefs().Exists(kNew)) target->TableDefs().Delete(kNew);
        CopyTable(*fav, "TVtemp", *target, kNew);
        // The old table goes only now that the new one is whole.
        target->BeginTrans();
        try {
            if (target->TableDefs().Exists("tv")) target->Execute("DROP TABLE [tv]");
            target->Execute(std::string("ALTER TABLE [") + kNew + "] RENAME TO [tv]");
            target->CommitTrans();
        } catch (...) {
            target->Rollback();
            throw;
        }
        target->Close();
        fav->Close();
        return true;
    } catch (...) {
        const vb::Error e = Caught();
        try {
            if (target && target->IsOpen() && target->TableDefs().Exists(kNew)) target->TableDefs().Delete(kNew);
        } catch (...) {
            Caught();
        }
        if (target) target->Close();
        if (fav) fav->Close();
        LogErr("RestoreFavorites", e.Number(), e.Description(), 0, "fav.mdb kept: " + p);
        app::Box(app::Lines({"Your favourites could not be brought back", "after the database maintenance.", "",
                             "They are kept in", p, "", "Error " + Num(e) + ": " + e.Description()}),
                 app::vbExclamation, "RestoreFavorites");
        return false;
    }
}
