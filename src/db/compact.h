// Compaction and repair of the main database, each with its safety copy,
// its recovery chain and the favourites table carried across.
#pragma once

#include <string>

#include "platform/dao/dao.h"

// True while Form1.CompactDB2 runs (the database is closed meanwhile).
extern bool gfCompacting;
// No backup at exit for the rest of the run: the favourites were not saved
// aside, or a compaction or repair failed.
extern bool gfSkipExitBackup;

// Form1.CompactDB2 and Form1.RepairDatabase: the database taken out of use,
// the inner operation run, the favourites carried across, the database
// opened again.
void CompactDB2();
void RepairDatabase();
// The inner operations on the closed database file; true only when the work
// succeeded and the main database is in place. With `success` given, the
// box that says so is left to the caller, with its text there.
bool CompactDB(std::string* success = nullptr);
bool RepairDB(std::string* success = nullptr);

// Form1.SaveFavsToFavMdb: copies table tv into a new "fav.mdb" as TVtemp;
// true when no step failed. Needs the database open.
bool SaveFavsToFavMdb();
// Form1.RestoreFavorites: puts TVtemp of "fav.mdb" in the place of table tv
// of the main database file. The new table is made and filled first; the old
// one goes only once the copy is whole. A failure is logged and shown, the
// old table and "fav.mdb" stay. True when tv was replaced.
bool RestoreFavorites();

namespace database {
// Copies a table of one database into another database (the same file or
// another) as a new table of the same columns, rows in their stored order,
// in one transaction of the target; the source is read whole at once (the
// tables copied are small). Raises on failure; the new table is
// removed again then.
void CopyTable(dao::Database& from, const std::string& table, dao::Database& to, const std::string& newName);
// Removes the hidden work files a compaction or repair of the main database
// left when the program was killed during one. Only while the database is
// open here: no compaction or repair of it can be running then.
void RemoveStrayWorkFiles();
}  // namespace database
