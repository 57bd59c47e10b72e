// The backup of the main database into a backup folder, with a second
// generation kept while the database is suspect.
#pragma once

#include <string>

// Form1.BackupDB: copies the main database into the folder of `path` (the
// text before its last "/") as "eNotra.mdb". The copy is a consistent
// snapshot of the database, also while the database is open, and carries the
// database file's modification time. True when the copy was written.
bool BackupDB(const std::string& path);

// A consistent copy of an SQLite database file (also while it is open),
// written beside `target` and moved into place when whole; with `check`, the
// copy must also pass the engine's check first. Raises on failure, leaving
// an older `target` as it was.
void SnapshotCopy(const std::string& source, const std::string& target, bool check = false);
