/*
 * Writes the favourites tree to the tv table and makes, chooses and restores copies of that table.
 * A write goes from SaveFavoritesTree through WriteToTable, which asks about unexpected losses, to
 * Rewrite, which deletes and appends the rows inside a StoreEdit. StoreEdits nest and share static
 * flags: the outermost one purges orphan links, starts the backup or, after a failure, shows the
 * stored tree again. BackupFW rotates between two copies, and FavsIntegrityCheck offers these and
 * the last exit's copy to the user. glTVNodeCount carries the node count from one write to the
 * next for the loss check.
 */
#include "favorites/store.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "db/compact.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "favorites/load.h"
#include "favorites/nodes.h"
#include "favorites/sync.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/strings.h"
#include "platform/vb/own_files.h"

namespace fs = std::filesystem;

namespace favorites {

// While true, WriteToTable takes a fall of three or more nodes as intended and asks nothing. The
// write that follows clears it, so the pass covers one deletion.
bool gfFolderRemoved = false;
bool gfFavsRestored = false;
bool gfFavAddCancelled = false;

bool BulkRunning() { return records::gfBulkOperation || gfBulkJob; }

namespace {

constexpr const char* kLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";
constexpr const char* kCheckTitle = "  Favorites Integrity Check";

std::string DataFile(const std::string& name) { return gsDataPath + "/" + name; }
std::string BackupFile(const std::string& name) { return gsDataPath + "/Backup/" + name; }

long NodeCount() {
    // A tree that cannot be reached counts as 0, which BackupFW treats like an empty tree: it
    // writes no copy.
    try {
        return Tree().Nodes().Count();
    } catch (...) {
        app::PassOver();
        return 0;
    }
}

std::string CountInfo(const char* label = "Node Count = ") { return label + std::to_string(NodeCount()); }

// The rows of tv that name a link row's key, letter case and trailing blanks
// ignored; also a key that was cut from the link's key within its AM/PM
// marker (older databases cut keys at 20 characters).
class TvKeys {
public:
    TvKeys() {
        auto rs = database::Obj(db).OpenRecordset("SELECT key FROM tv", dao::dbOpenSnapshot);
        for (const vb::Variant& v : rs->ColumnValues("key"))
            if (!v.IsNull()) keys_.insert(Norm(vb::CStr(v)));
        rs->Close();
    }
    bool Names(const std::string& linkKey) const {
        const std::string k = Norm(linkKey);
        if (keys_.count(k)) return true;
        // An older key can lack one to three characters at the end: part of the marker, all of it,
        // or the blank before it as well. For "10:05:01 am" the tries are "10:05:01 a" and then
        // twice "10:05:01", since the blank left by the second cut is trimmed.
        for (std::size_t cut = 1; cut <= 3 && cut < k.size(); ++cut) {
            const std::string p = vb::RTrim(k.substr(0, k.size() - cut));
            if (CutWithinMarker(k, p) && keys_.count(p)) return true;
        }
        return false;
    }

private:
    // Rows and links must go through the same normal form, or a difference in case or outer blanks
    // would make a live link look orphaned and get it deleted.
    static std::string Norm(const std::string& k) { return vb::LCase(vb::Trim(k)); }
    std::unordered_set<std::string> keys_;
};

// Link rows whose node is no longer stored go with the write that removed it.
void PurgeOrphanLinks() {
    dao::Database& d = database::Obj(db);
    const TvKeys keys;
    auto rs = d.OpenRecordset("SELECT key FROM tvdocnum", dao::dbOpenSnapshot);
    std::vector<std::string> orphans;
    bool nulls = false;
    for (const vb::Variant& v : rs->ColumnValues("key")) {
        if (v.IsNull()) nulls = true;
        else if (!keys.Names(vb::CStr(v))) orphans.push_back(vb::CStr(v));
    }
    rs->Close();
    // The keys were gathered first and the snapshot closed, so rows are not deleted under the
    // reading loop. A key with several link rows is listed as often, and the later deletes just
    // match nothing. Null keys need the second statement, because in SQL a null equals no
    // parameter.
    for (const std::string& k : orphans) d.Execute("DELETE FROM tvdocnum WHERE key = ?", dao::dbFailOnError, {vb::Variant(k)});
    if (nulls) d.Execute("DELETE FROM tvdocnum WHERE key IS NULL", dao::dbFailOnError);
    if ((!orphans.empty() || nulls) && rstTVDocNum && rstTVDocNum->IsOpen()) rstTVDocNum->Requery();
}

void ReopenTreeRecordsets() {
    try {
        dao::Database& d = database::Obj(db);
        if (rstTV && rstTV->IsOpen()) rstTV->Requery();
        else rstTV = d.OpenRecordset("tv", dao::dbOpenTable);
        if (rstTVDocNum && rstTVDocNum->IsOpen()) rstTVDocNum->Requery();
    } catch (...) {
        app::PassOver();
    }
}

}  // namespace

// ---------------------------------------------------------------- StoreEdit

namespace {
bool heldBackup = false;  // a backup waiting for the caller's transaction
}  // namespace

void OuterTransactionEnded(bool committed) {
    // Read and cleared before the backup, so one held backup is made at most once. After a
    // rollback it is dropped, since the rows it was meant for are gone.
    const bool due = heldBackup;
    heldBackup = false;
    if (due && committed) BackupFW(false);
}

// These are static, so nested edits share them. An inner failure sets failed_, and it stays set
// until the outermost edit ends: with the edit of Move around that of Rewrite, a failed Rewrite
// makes the Commit in Move roll back as well.
int StoreEdit::depth_ = 0;
bool StoreEdit::failed_ = false;
bool StoreEdit::writeFailed_ = false;
bool StoreEdit::wrote_ = false;
bool StoreEdit::backupDue_ = false;

StoreEdit::StoreEdit() {
    // Without an open database the edit stays inactive and its end does nothing. active_ and
    // depth_ change after BeginTrans has succeeded, so a throw there leaves the counting right.
    if (!db || !db->IsOpen()) return;
    db->BeginTrans();
    active_ = true;
    ++depth_;
}

StoreEdit::~StoreEdit() {
    if (!active_) return;
    // An edit that ends without Commit, for instance because an exception passed through, counts
    // as failed and takes the edits around it with it.
    failed_ = true;
    try {
        Finish(false);
    } catch (...) {
        // Unwinding already: nothing more can be done here.
    }
}

void StoreEdit::Fail(bool writeFailed) {
    // Ignored outside an edit; otherwise the flag would stay behind and make the next edit roll
    // back.
    if (depth_ == 0) return;
    failed_ = true;
    if (writeFailed) writeFailed_ = true;
}

void StoreEdit::Wrote(bool backupDue) {
    if (depth_ == 0) return;
    wrote_ = true;
    if (backupDue) backupDue_ = true;
}

bool StoreEdit::Commit() {
    if (!active_) return !failed_;
    const bool ok = !failed_;
    Finish(ok);
    return ok;
}

void StoreEdit::Finish(bool commit) {
    // Both change first, so depth_ is 0 here exactly for the outermost edit, and the destructor
    // that follows a Commit finds nothing left to do.
    active_ = false;
    --depth_;
    bool rollbackFailed = false;
    if (commit) {
        try {
            // The purge waits for the outermost edit, as an inner write may yet be undone, and
            // runs before the commit so that both stand or fall together. If either throws, commit
            // is turned off and the rollback below takes over.
            if (depth_ == 0 && wrote_) PurgeOrphanLinks();
            db->CommitTrans();
        } catch (...) {
            const vb::Error e = Caught();
            LogErr("StoreEdit", e.Number(), e.Description(), 1, CountInfo());
            failed_ = writeFailed_ = true;
            commit = false;
        }
    }
    if (!commit) {
        try {
            db->Rollback();
        } catch (...) {
            app::PassOver();
            rollbackFailed = true;
        }
    }
    if (depth_ > 0) return;
    // Taken into locals and cleared before anything below runs. RestoreFavs, for one, opens a
    // StoreEdit through ReplaceTvFrom, and with failed_ still set that edit would roll back the
    // restore.
    const bool failed = failed_, writeFailed = writeFailed_, backup = backupDue_;
    failed_ = writeFailed_ = wrote_ = backupDue_ = false;
    if (!failed) {
        // A transaction still open after our own commit belongs to a caller. A backup now would
        // copy rows that may yet be undone, so it waits for OuterTransactionEnded.
        if (backup && db && db->InTransaction()) heldBackup = true;
        else if (backup) BackupFW(false);
        return;
    }
    ReopenTreeRecordsets();
    // Quietly while an error is on its way out: the caller reports it.
    if (std::uncaught_exceptions() > 0) return;
    // After a failed rollback the state of the table is unknown, so a copy is restored instead of
    // reloading from it.
    if (rollbackFailed) {
        if (!gfFavsRestored) {
            gfFavsRestored = true;
            RestoreFavs();
        }
        return;
    }
    // The store holds the tree as it was before the edit: show that.
    LoadFromTableTV();
    if (writeFailed)
        app::Box(app::Lines({"Your last change to eNotra Favorites", "could not be saved, so it was undone.", "",
                             "The details are in eNotra.log."}),
                 app::vbExclamation, "              Favorites Error");
}

// ---------------------------------------------------------------- Writing

void SaveFavoritesTree() {
    try {
        WriteToTable();
    } catch (...) {
        app::PassOver();
    }
}

namespace {

// The navigation pane shows the favourites tree, so the user sees what a
// question about it means.
void ShowFavouritesPane(long n) {
    mainwin::Form1Form& f = Win();
    f.lstSearchResults.Visible(false);
    f.lstAllRecs.Visible(false);
    f.TV.Visible(false);
    f.TreeView1.Visible(true);
    f.txtRecCount.Caption(std::to_string(n));
    f.picNav.Width(3000);
    f.picSplitter.Left(3000);
    f.picSearchBar.Width(f.picSplitter.Width() + f.picSplitter.Left());
}

int AskIntegrity(const std::string& text) {
    // No is the default button, so a hasty Enter leads to the integrity check instead of
    // confirming the loss.
    return app::Box(text, app::vbYesNo | app::vbQuestion | app::vbDefaultButton2, kCheckTitle);
}

// An error WriteChild has logged already, on its way out of the write.
struct ChildFailed {};

// One row of tv for a node.
void AppendRow(dao::Recordset& rs, const ui::Node& n, const std::string& parent) {
    rs.AddNew();
    rs.Fields("key") = vb::Variant(StoredKey(n.Key()));
    // "0_" marks a root and goes in as it is. Other parent keys pass through StoredKey just like
    // the key column, or children would no longer match their parent's row.
    rs.Fields("parent") = vb::Variant(parent == "0_" ? parent : StoredKey(parent));
    rs.Fields("text") = vb::Variant(n.Text());
    rs.Fields("image") = n.Image();
    rs.Fields("selectedimage") = n.SelectedImage();
    rs.Update();
}

// Texts the store cannot hold get their replacements first, in the tree as
// in the rows: an empty (or blank) text "(no title)" or "(text missing)", a text over
// the column's 255 characters its first 255. Root nodes too: a blank root
// would otherwise fail every later write.
void FixTexts(ui::TreeView& tree) {
    std::vector<std::pair<ui::Node*, std::string>> fixes;
    for (const auto& p : tree.Nodes()) {
        const std::string& t = p->Text();
        if (vb::Trim(t).empty()) {
            fixes.emplace_back(p.get(), Win().txtTitle.Text().empty() ? "(no title)" : "(text missing)");
        } else if (vb::Len(t) > 255) {
            fixes.emplace_back(p.get(), vb::Left(t, 255));
        }
    }
    for (auto& [n, t] : fixes) n->Text(t);
}

// The rewrite itself: one transaction of its own within the edit around it.
void Rewrite(ui::TreeView& tree, long n) {
    // Deleting and writing back share this transaction, so a failure halfway leaves the earlier
    // rows in place. With n = 0 the table is just emptied.
    StoreEdit edit;
    std::exception_ptr failure;
    try {
        dao::Recordset& rs = database::Obj(rstTV);
        database::Obj(db).Execute("DELETE FROM [tv]", dao::dbFailOnError);
        rs.Requery();
        if (n > 0) {
            FixTexts(tree);
            GetFirstParent();
            // glFirstParent is the root with the lowest index, which need not be the one shown
            // first; FirstSibling finds that one. A root is followed at once by its subtree: with
            // roots A and B and A1 in A, the rows are A, A1, B.
            ui::Node* first = tree.Nodes()(static_cast<int>(glFirstParent)).FirstSibling();
            for (ui::Node* r = first; r; r = r->Next()) {
                AppendRow(rs, *r, "0_");
                if (r->Children() > 0) WriteChild(r->Index());
            }
        }
    } catch (...) {
        // Not passed over: the failure goes on to the caller once the
        // edit is rolled back.
        StoreEdit::Fail(true);
        failure = std::current_exception();
    }
    // No copy of an empty tree replaces a copy that holds one.
    if (!failure) StoreEdit::Wrote(n > 0);
    // A failed write rolls back here, not while its error unwinds, so that
    // the tree is shown as stored again.
    edit.Commit();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

// Writes the subtree depth first, a node before its children, and expects the node's own row to be
// there already. The level where an error occurs logs it and throws ChildFailed; the levels above
// pass that on unlogged, so one failure makes one log entry.
void WriteChild(int index) {
    int line = 1;
    try {
        ui::Node& p = Tree().Nodes()(index);
        dao::Recordset& rs = database::Obj(rstTV);
        for (ui::Node* c = p.Child() ? p.Child()->FirstSibling() : nullptr; c; c = c->Next()) {
            line = 2;
            AppendRow(rs, *c, c->Parent()->Key());
            line = 3;
            if (c->Children() > 0) WriteChild(c->Index());
        }
    } catch (const ChildFailed&) {
        throw;
    } catch (...) {
        const vb::Error e = Caught();
        std::string title;
        try {
            title = Win().txtTitle.Text();
        } catch (...) {
            app::PassOver();
        }
        DebugBox(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine " + std::to_string(line) +
                     "\rLen(txtTitle): " + std::to_string(vb::Len(title)),
                 "WriteChild");
        LogErr("WriteChild", e.Number(), e.Description(), line, CountInfo());
        throw ChildFailed{};
    }
}

// Looks for a suspicious loss before the stored rows are replaced. An answer other than Yes skips
// the write and goes to the integrity check, which can still use the copies. An error in the write
// is logged and marks the edit around it as failed, but is not thrown on to the caller.
void WriteToTable() {
    int line = 1;
    long n = 0;
    try {
        ui::TreeView& tree = Tree();
        n = tree.Nodes().Count();
        if (!BulkRunning()) {
            line = 3;
            if (n == 0) {
                ShowFavouritesPane(n);
                if (AskIntegrity(app::Lines({"Did you recently delete all", "of your  Favorites  entries",
                                             "intentionally ?"})) != app::vbYes) {
                    LogErr("WriteToTable 3", 0, "", line, "Node Count = " + std::to_string(n));
                    FavsIntegrityCheck("all");
                    return;
                }
            } else if (glTVNodeCount - n >= 3) {
                line = 4;
                // With 40 nodes at the last write and 36 now, d is 4 and the user is asked; at 38
                // the fall of 2 is below the limit and this branch is not taken.
                const long d = glTVNodeCount - n;
                DebugBox(std::to_string(d) + " deleted favs ", "WriteToTable", 0);
                if (gfFolderRemoved) {
                    gfFolderRemoved = false;
                } else {
                    ShowFavouritesPane(n);
                    if (AskIntegrity("Did you recently delete about \r" + std::to_string(d) +
                                     "  of your Favorites entries \rintentionally ?") != app::vbYes) {
                        LogErr("WriteToTable 4", 0, "", line, "Node Count = " + std::to_string(n));
                        gfFolderRemoved = false;
                        FavsIntegrityCheck(std::to_string(d));
                        return;
                    }
                }
            } else {
                line = 5;
                // A safety copy of the last exit's copy, while nothing is
                // selected to show the user where a change went.
                const std::string fav03 = BackupFile("fav03.mdb");
                if (!IsNodeSelected() && FileExist(fav03)) {
                    try {
                        database::CopyFileWhole(fav03, BackupFile("fSave.mdb"));
                    } catch (...) {
                        const vb::Error e = Caught();
                        LogErr("WriteToTable 5", e.Number(), e.Description(), line, "fSave.mdb");
                    }
                }
            }
        }
        line = 6;
        Rewrite(tree, n);
        line = 9;
        // Moved on after Rewrite has returned, so a failed write does not change the count the
        // next one is compared with.
        glTVNodeCount = n;
        gfFolderRemoved = false;
    } catch (...) {
        // Throwing the current exception again inside a nested try is how its type is found out
        // here. ChildFailed has been logged by WriteChild, and Rewrite has already marked the edit
        // as failed.
        const bool logged = [] {
            try {
                throw;
            } catch (const ChildFailed&) {
                return true;
            } catch (...) {
                return false;
            }
        }();
        if (logged) return;
        const vb::Error e = Caught();
        DebugBox(e.Description() + " in WriteToTable\r\rLine " + std::to_string(line), "WriteToTable", 0);
        LogErr("WriteToTable 2", e.Number(), e.Description(), line, "Node Count = " + std::to_string(n));
        StoreEdit::Fail(true);
    }
}

// ---------------------------------------------------------------- Copies

namespace {

bool Exists(const std::string& path) { return FileExist(path); }

// Whole minutes of a file's time.
long long MinuteOf(const std::string& path) {
    const auto t = fs::last_write_time(path);
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    // Rounds down for negative counts too, which can occur because the file clock's epoch may lie
    // after the file's time. For s = -61 this gives (-61 - 59) / 60 = -2, where plain division
    // would give -1 and make the minute around zero twice as long.
    return s >= 0 ? s / 60 : (s - 59) / 60;
}

// fav02.mdb was written in a later minute than fav01.mdb.
bool SecondIsNewer(const std::string& first, const std::string& second) {
    try {
        // Seconds are dropped first: 10:00:50 and 10:01:05 count as a minute apart, 10:01:05 and
        // 10:01:50 as equal. Equal or unreadable times give false.
        return MinuteOf(second) - MinuteOf(first) > 0;
    } catch (...) {
        app::PassOver();
        return false;
    }
}

// A fresh copy of tv as TVtemp at `path`: written beside it and renamed into
// place, so the old copy stays whole until the new one is.
struct CreateFailed {
    vb::Error error;
};
void WriteCopy(const std::string& path) {
    vb::own::MakeFolders(fs::path(path).parent_path().string());
    const std::string work = path + ".new";
    std::error_code ec;
    fs::remove(work, ec);
    dao::DatabasePtr copy;
    try {
        copy = dao::DBEngine.CreateDatabase(work, kLocale);
    } catch (...) {
        throw CreateFailed{Caught()};
    }
    try {
        database::CopyTable(database::Obj(db), "tv", *copy, "TVtemp");
        // Closed before the rename, so the finished file is no longer held open when it takes the
        // old copy's place.
        copy->Close();
        fs::rename(work, path);
    } catch (...) {
        if (copy) copy->Close();
        fs::remove(work, ec);
        throw;
    }
}

// Whether the file is a copy that can be restored: it exists and holds TVtemp.
bool HoldsTvTemp(const std::string& path) {
    if (!Exists(path)) return false;
    try {
        auto copy = dao::DBEngine.OpenDatabase(path, false, true);
        const bool has = copy->TableDefs().Exists("TVtemp");
        copy->Close();
        return has;
    } catch (...) {
        app::PassOver();
        return false;
    }
}

// The ":" of a copy's bytes: every key holds two.
long Colons(const std::string& path) {
    // Colons in titles count as well, so the number is just a rough measure of how full a copy is:
    // 40 such keys give at least 80. A file that cannot be opened gives 0.
    std::ifstream in(path, std::ios::binary);
    return static_cast<long>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), ':'));
}

}  // namespace

std::string NextRotatingCopy() {
    const std::string f1 = DataFile("fav01.mdb"), f2 = DataFile("fav02.mdb");
    const bool e1 = Exists(f1), e2 = Exists(f2);
    // The older file is the one to overwrite, so the newer stays untouched; when both fall in the
    // same minute, fav02.mdb is taken. A missing file is filled first, fav01.mdb before fav02.mdb.
    if (e1 && e2) return SecondIsNewer(f1, f2) ? "fav01.mdb" : "fav02.mdb";
    if (e1) return "fav02.mdb";
    return "fav01.mdb";
}

bool BackupFW(bool fav03) {
    const std::string favName = NextRotatingCopy();
    const long count = NodeCount();
    bool createFailed = false;
    std::optional<vb::Error> pending;
    // Failures are kept in here, so the second copy is tried even if the first fails. A null
    // createLog sends a creation failure to pending, which is logged at the end; if both attempts
    // leave an error there, the later one is logged.
    auto attempt = [&](const std::string& path, const char* createLog, const std::string& name) {
        try {
            WriteCopy(path);
        } catch (const CreateFailed& c) {
            if (createLog) {
                LogErr(createLog, c.error.Number(), c.error.Description(), 3,
                       "favName = " + name + "\r\nNode Count = " + std::to_string(count));
                createFailed = true;
            } else {
                pending = c.error;
            }
        } catch (...) {
            pending = Caught();
        }
    };
    // An empty tree overwrites no copy; it is no error either (a new user
    // has no folders yet), so nothing is logged for it.
    if (count != 0) {
        attempt(DataFile(favName), "BackupFW 1", favName);
        if (fav03) attempt(BackupFile("fav03.mdb"), nullptr, "fav03.mdb");
    }
    if (pending)
        LogErr("BackupFW 3", pending->Number(), pending->Description(), 6,
               "favName = " + favName + "\r\nNodes.Count = " + std::to_string(count));
    return !pending && !createFailed;
}

// ---------------------------------------------------------------- Restores

std::optional<std::string> ChooseCopyOnError(bool alternate, bool previousRun) {
    if (previousRun) {
        const std::string p = BackupFile("fav03.mdb");
        if (HoldsTvTemp(p)) return p;
        return std::nullopt;
    }
    const std::string f1 = DataFile("fav01.mdb"), f2 = DataFile("fav02.mdb");
    const bool e1 = HoldsTvTemp(f1), e2 = HoldsTvTemp(f2);
    if (e1 && e2) {
        const long c1 = Colons(f1), c2 = Colons(f2);
        if (c1 == c2) return std::nullopt;
        // The copy with more colons is taken, and alternate turns the choice round. With 80
        // against 76, the first file is chosen normally and the second with alternate set. When
        // just one copy is usable, alternate has no effect.
        const bool first = (c1 > c2) != alternate;
        return first ? f1 : f2;
    }
    if (e1) return f1;
    if (e2) return f2;
    return std::nullopt;
}

std::optional<std::string> ChooseCopyForRestoreFavs() {
    const std::string f1 = DataFile("fav01.mdb"), f2 = DataFile("fav02.mdb");
    const bool e1 = HoldsTvTemp(f1), e2 = HoldsTvTemp(f2);
    // Chosen by age, not by fullness as in ChooseCopyOnError; fav01.mdb wins when both were
    // written in the same minute.
    if (e1 && e2) return SecondIsNewer(f1, f2) ? f2 : f1;
    if (e1) return f1;
    if (e2) return f2;
    return std::nullopt;
}

bool ReplaceTvFrom(const std::string& copyPath) {
    const char* kNew = "tv_restored";
    dao::DatabasePtr copy = dao::DBEngine.OpenDatabase(copyPath, false, true);
    if (!copy->TableDefs().Exists("TVtemp")) {
        copy->Close();
        return false;
    }
    try {
        dao::Database& d = database::Obj(db);
        StoreEdit edit;
        if (d.TableDefs().Exists(kNew)) d.TableDefs().Delete(kNew);
        // The recordset holds tv open and has to let go before the table can be dropped; it is
        // opened again on the renamed table.
        if (rstTV) rstTV->Close();
        rstTV.reset();
        database::CopyTable(*copy, "TVtemp", d, kNew);
        // The live table goes only now that the whole copy is in.
        d.Execute("DROP TABLE [tv]", dao::dbFailOnError);
        d.Execute(std::string("ALTER TABLE [") + kNew + "] RENAME TO [tv]", dao::dbFailOnError);
        rstTV = d.OpenRecordset("tv", dao::dbOpenTable);
        edit.Commit();
    } catch (...) {
        // The edit was declared inside the try, so its destructor has already rolled back here and
        // the recordsets reopen on the old table.
        copy->Close();
        ReopenTreeRecordsets();
        throw;
    }
    copy->Close();
    try {
        Win().txtRecCount.Caption(std::to_string(NodeCount()));
        Win().txtRecCount.Refresh();
    } catch (...) {
        app::PassOver();
    }
    return true;
}

void RestoreFavoritesOnError(bool alternate, bool previousRun) {
    const std::optional<std::string> copy = ChooseCopyOnError(alternate, previousRun);
    if (!copy) return;
    try {
        if (previousRun) {
            // Keep-copies of the last exit's copy, each made once.
            for (const char* keep : {"fav04.mdb", "fav05.mdb", "fav06.mdb", "fav07.mdb"}) {
                // The first free name is used and the loop ends, so one restore adds at most one
                // keep-copy; with all four present nothing is copied and none is overwritten.
                if (Exists(BackupFile(keep))) continue;
                database::CopyFileWhole(*copy, BackupFile(keep));
                break;
            }
        }
    } catch (...) {
        const vb::Error e = Caught();
        LogErr("RestoreOnError", e.Number(), e.Description(), 1, CountInfo());
    }
    try {
        ReplaceTvFrom(*copy);
    } catch (...) {
        const vb::Error e = Caught();
        DebugBox("Error " + std::to_string(e.Number()) + ": " + e.Description(), "   RestoreFavoritesOnError");
        LogErr("RestoreOnError", e.Number(), e.Description(), 2, CountInfo());
    }
}

void RestoreFavs() {
    const std::optional<std::string> copy = ChooseCopyForRestoreFavs();
    if (!copy) {
        // Nothing to restore from: the table stays as it is.
        LogErr("RestoreF", 0, "No favourites copy to restore from", 1, CountInfo());
        return;
    }
    app::Box(app::Lines({"Your  eNotra Favorites  may be ", "out of sync,  possibly  due  to ",
                         "a hard drive or other error.  ", "", "Favorites  will now be restored ",
                         "from a recent backup. You may   ", "lose your last Favorites entry. ", "",
                         "eNotra will now close.  Sorry for ", "the inconvenience. "}),
             app::vbOKOnly | app::vbExclamation, "              Favorites Error");
    try {
        ReplaceTvFrom(*copy);
    } catch (...) {
        const vb::Error e = Caught();
        DebugBox("Error " + std::to_string(e.Number()) + ": " + e.Description(), "   RestoreFavs");
        LogErr("RestoreF", e.Number(), e.Description(), 2, CountInfo());
    }
    try {
        Win().Unload();
    } catch (...) {
        const vb::Error e = Caught();
        LogErr("RestoreF", e.Number(), e.Description(), 3, CountInfo());
    }
}

namespace {
int checking = 0;
}  // namespace

bool IntegrityCheckRunning() { return checking > 0; }

void FavsIntegrityCheck(const std::string& kind) {
    ++checking;
    struct Done {
        // Lowers the counter on each way out, the early return at startup included.
        ~Done() { --checking; }
    } done;
    const bool startup = vb::LCase(kind) == "startup";
    auto ask = [](std::initializer_list<std::string> lines) {
        return app::Box(app::Lines(lines), app::vbYesNo | app::vbQuestion, kCheckTitle) == app::vbYes;
    };
    struct Offer {
        std::string question;
        bool alternate, previousRun;
    };
    std::string first;
    if (startup) {
        first = app::Lines({"Do you want  eNotra to ", "restore Favorites from", "your last session ?"});
    } else if (vb::LCase(kind) == "all") {
        first = app::Lines({"All  Favorites  entries ", "appear to be missing !", "", "Do you want  eNotra to ",
                            "restore Favorites from", "a recent backup ?"});
    } else {
        first = app::Lines({"About  " + kind + "  Favorites ", "entries were recently", "deleted.", "",
                            "Do you want  eNotra to ", "restore Favorites from", "a recent backup ?"});
    }
    const std::string another = app::Lines({"Do you want  eNotra to ", "restore Favorites from", "another recent backup ? "});
    const std::string later = app::Lines(
        {"Do you want  eNotra to ", "restore Favorites from", "a  backup  made  after ", "the last eNotra session ?"});
    // At start the copy of the last exit comes first; the third offer is
    // the rotating copy the second did not take.
    const std::vector<Offer> offers =
        startup ? std::vector<Offer>{{first, false, true}, {another, true, false}, {later, false, false}}
                : std::vector<Offer>{{first, false, false}, {another, true, false}, {later, false, true}};
    bool any = false;
    for (const Offer& o : offers)
        if (ChooseCopyOnError(o.alternate, o.previousRun)) any = true;

    bool ending = true;  // the closing box of step 8
    try {
        // Nothing to restore from (a new collection): nothing to ask.
        if (startup && (!any || !ask({"Did you recently have any", "problems  with  Favorites,",
                                      "such as missing  Favorites", "entries   or   entries  that",
                                      "were arranged incorrectly ?"}))) {
            glTVNodeCount = NodeCount();
            return;
        }
        // Each offer with a copy is asked in turn; a No to an offer, or a
        // restore the user accepts, ends the dialogue. Only when every
        // restore made was reported unsuccessful comes the backup advice.
        bool firstAsked = false, restored = false, stopped = false;
        for (const Offer& o : offers) {
            if (!ChooseCopyOnError(o.alternate, o.previousRun)) continue;
            // Offers without a copy are skipped, so the opening question goes with the first offer
            // that has one, whichever that is.
            if (!ask({firstAsked ? o.question : first})) {
                stopped = true;
                break;
            }
            firstAsked = true;
            RestoreFavoritesOnError(o.alternate, o.previousRun);
            LoadFromTableTV();
            restored = true;
            if (ask({"Was the restore operation", "successful ?"})) {
                stopped = true;
                break;
            }
        }
        if (restored && !stopped) {
            app::Box(app::Lines({"If you have been making backups", "of  eNotra, now  MAY  be the  time",
                                 "to restore the latest backup.", "", "If you need help, write to:",
                                 app::SupportAddress() + "  ", "", "Backups  of  your  eNotra  database ",
                                 "can be  made  automatically.   See ", "Options > Preferences > Database."}),
                     app::vbOKOnly | app::vbInformation, "             Ending Integrity Check");
            gfSkipExitBackup = true;
            ending = false;
        }
        if (ending && !startup)
            app::Box(app::Lines({"You will have to redo what", "you were  last  doing  with", "eNotra Favorites.", "",
                                 "If you were importing data,   ", "the data is probably  intact,",
                                 "but  you  will  have to  add", "it   to   Favorites   manually",
                                 "with the  Add  to  Favorites", "(plus sign)  button."}),
                     app::vbOKOnly | app::vbInformation, "    Ending Integrity Check");
    } catch (...) {
        const vb::Error e = Caught();
        if (giDebug > 1)
            app::Box("Error " + std::to_string(e.Number()) + ": " + e.Description(), app::vbExclamation,
                     "FavsIntegrityCheck");
    }
    // The present count becomes the new base, so the next write does not ask again about the same
    // missing entries.
    glTVNodeCount = NodeCount();
}

}  // namespace favorites
