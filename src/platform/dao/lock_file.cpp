#include "platform/dao/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace dao {

namespace {

// Whether fd still names the file at path (nobody removed or replaced it
// between our open and our lock).
bool SameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0 || stat(path.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string LockFilePath(const std::string& databasePath) {
    std::filesystem::path p(databasePath);
    return (p.parent_path() / (p.stem().string() + ".ldb")).string();
}

bool IsLockFileHeld(const std::string& lockPath) {
    int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) held = errno == EWOULDBLOCK;
    close(fd);  // closing lets go of the probe's own lock
    return held;
}

bool RemoveStaleLockFile(const std::string& lockPath) {
    int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // We hold it exclusively: nobody else can be using it. Remove it while held.
    if (SameFile(fd, lockPath)) unlink(lockPath.c_str());
    close(fd);
    return !std::filesystem::exists(lockPath);
}

namespace detail {

LockHold& LockHold::operator=(LockHold&& o) noexcept {
    if (this != &o) {
        Release();
        fd_ = o.fd_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
    }
    return *this;
}

LockHold::Result LockHold::Acquire(const std::string& lockPath, bool exclusive, const std::string& database) {
    Release();
    mode_t rights = 0666;
    struct stat st {};
    if (!database.empty() && stat(database.c_str(), &st) == 0) {
        // Read rights become read and write: a lock is taken by writing.
        const mode_t r = st.st_mode & 0444;
        rights = r | (r >> 1) | 0600;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, rights);
        if (fd >= 0) fchmod(fd, rights);
        if (fd < 0) fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Result::NoAccess;
        if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            const int e = errno;
            close(fd);
            return e == EWOULDBLOCK ? Result::Busy : Result::NoAccess;
        }
        // The last holder of another open may have removed the file between our
        // open and our lock; then lock the new file instead.
        if (SameFile(fd, lockPath)) {
            fd_ = fd;
            path_ = lockPath;
            return Result::Held;
        }
        close(fd);
    }
    return Result::Busy;
}

void LockHold::Release() {
    if (fd_ < 0) return;
    // When we can have it exclusively, no other open remains: remove the file.
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0 && SameFile(fd_, path_)) unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace detail
}  // namespace dao
