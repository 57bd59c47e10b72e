// The lock file beside an open database ("eNotra.ldb" for "eNotra.mdb"). Every
// open holds an OS lock on it (shared, or exclusive for an exclusive open)
// for as long as the database is open, so a lock file left by a crash (no
// process holds it) can be told apart from a live one. The last one to close
// removes it.
#pragma once

#include <string>

namespace dao {

// The lock file's path: the database file's folder and stem, then ".ldb".
std::string LockFilePath(const std::string& databasePath);

// True when some live process (this one included) holds the lock file, i.e.
// the database is open somewhere. False for a missing or stale lock file.
bool IsLockFileHeld(const std::string& lockPath);

// Removes the lock file only when no process holds it; true when it is gone
// afterwards (it was stale or missing), false when it is live.
bool RemoveStaleLockFile(const std::string& lockPath);

namespace detail {

// One hold on a database's lock file.
class LockHold {
public:
    enum class Result { Held, Busy, NoAccess };
    LockHold() = default;
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
    LockHold(LockHold&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }
    LockHold& operator=(LockHold&& o) noexcept;
    ~LockHold() { Release(); }

    // Takes the lock without waiting: Busy when another hold conflicts, NoAccess
    // when the lock file cannot be created or opened. A lock file made here
    // has the rights of `database` (read and write for whoever may read it),
    // whatever the umask: those who may not read the database learn nothing
    // from its lock either.
    Result Acquire(const std::string& lockPath, bool exclusive, const std::string& database = {});
    // Lets go; removes the file when no other hold remains.
    void Release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace detail
}  // namespace dao
