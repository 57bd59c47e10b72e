// The favourites store: table tv rewritten whole from the tree after every
// edit, the link rows of tvdocnum kept in step with it, the rotating backup
// copies, and the restores and integrity check that bring lost favourites
// back from those copies.
//
// Every edit of the tree is one transaction on the main database: the link
// rows it adds or removes and the rewrite of tv are committed together, or
// rolled back together (and the tree reloaded from what is stored).
#pragma once

#include <optional>
#include <string>

namespace favorites {

// ---- Globals of the store ----
// A folder with nodes below it was just removed: the next write that finds
// three or more nodes missing goes ahead without asking.
extern bool gfFolderRemoved;
// The restore after a failed write has been started (at most once a run).
extern bool gfFavsRestored;
// The user declined filing a capture in the Help folder (Quick Save reads
// it; the capture state's reset clears it).
extern bool gfFavAddCancelled;
// Mass delete or multiple save-as is at work: writes skip their loss check.
bool BulkRunning();

// ---- One edit of the tree ----
// Opens a transaction on the main database for one edit of the tree (they
// nest). Commit makes it stay; an edit left without Commit, or one whose
// tree write failed, is rolled back, and the outermost one then reloads
// the tree from tv so that the screen shows what is stored. The rotating
// backup of a write is made once the outermost edit has committed.
class StoreEdit {
public:
    StoreEdit();
    ~StoreEdit();
    StoreEdit(const StoreEdit&) = delete;
    StoreEdit& operator=(const StoreEdit&) = delete;
    // False when the edit failed and was rolled back.
    bool Commit();
    static bool Open() { return depth_ > 0; }
    // The tree write inside the open edits failed: they all roll back.
    static void Fail(bool writeFailed);
    // tv was rewritten inside the open edits (with a backup due when the
    // tree is not empty).
    static void Wrote(bool backupDue);

private:
    void Finish(bool commit);
    bool active_ = false;
    static int depth_;
    static bool failed_, writeFailed_, wrote_, backupDue_;
};

// The rotating copy of an edit made inside a database transaction of its
// caller's is held back until that transaction ends: written when it was
// committed, dropped when it was rolled back, so that no copy holds a tree
// the store never kept.
void OuterTransactionEnded(bool committed);

// ---- Writing ----
// Rewrites tv from the tree; every error is dealt with inside.
void SaveFavoritesTree();
void WriteToTable();
// Appends the rows of node `index`'s subtree below it.
void WriteChild(int index);
// Replaces the older rotating copy (fav01.mdb, fav02.mdb) with a fresh copy
// of tv, and with the flag also Backup/fav03.mdb. True when nothing failed.
bool BackupFW(bool fav03);
// The rotating copy the next backup replaces ("fav01.mdb" or "fav02.mdb").
std::string NextRotatingCopy();

// ---- Restores ----
// The copy a restore would take, by its rules; nothing when none exists or
// none holds the table TVtemp. Makes no change.
std::optional<std::string> ChooseCopyOnError(bool alternate, bool previousRun);
std::optional<std::string> ChooseCopyForRestoreFavs();
// Replaces tv by TVtemp of that copy; tv stays as it was unless the whole
// copy arrived. Reopens the tree's recordset and shows the node count.
bool ReplaceTvFrom(const std::string& copyPath);
// Form1.RestoreFavoritesOnError and Form1.RestoreFavs.
void RestoreFavoritesOnError(bool alternate, bool previousRun);
void RestoreFavs();
// Form1.FavsIntegrityCheck: "startup", "all" or the number of missing nodes.
void FavsIntegrityCheck(const std::string& kind);
bool IntegrityCheckRunning();

}  // namespace favorites
