#include "platform/os/app.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/os/files.h"
#include "platform/os/program_version.h"


namespace os {

AppObject App;

namespace {

std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The canonical folder, or the text as given when it does not exist (a test
// folder, a program folder removed under us).
std::string CanonicalOrSelf(const std::string& path) {
    std::string c = CanonicalPath(path);
    return c.empty() ? path : c;
}

}  // namespace

AppObject::AppObject() = default;

AppObject::~AppObject() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

void AppObject::Locate() const {
    if (located_) return;
    located_ = true;
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    size_t slash = exe.rfind('/');
    if (path_.empty()) path_ = slash == std::string::npos ? CanonicalOrSelf(".") : (slash == 0 ? "/" : exe.substr(0, slash));
    if (exeName_.empty()) exeName_ = slash == std::string::npos ? exe : exe.substr(slash + 1);
}

const std::string& AppObject::Path() const {
    Locate();
    return path_;
}

void AppObject::SetPath(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    Locate();
    if (folder != path_) ForgetInstanceLock();
    path_ = std::move(folder);
}

const std::string& AppObject::EXEName() const {
    Locate();
    return exeName_;
}

void AppObject::SetEXEName(std::string name) {
    Locate();
    exeName_ = std::move(name);
}

int AppObject::Major() const { return VersionMajor(); }
int AppObject::Minor() const { return VersionMinor(); }
int AppObject::Revision() const { return VersionPatch(); }

std::string AppObject::LockFolder() const {
    if (!lockFolder_.empty()) return lockFolder_;
    std::string runtime = RuntimeFolder();
    return (runtime.empty() ? CacheHome() : runtime) + "/eNotra";
}

void AppObject::SetLockFolder(std::string folder) {
    if (folder != lockFolder_) ForgetInstanceLock();
    lockFolder_ = std::move(folder);
}

// The lock and the answer belong to one program folder and lock folder: for
// another, the question is asked anew.
void AppObject::ForgetInstanceLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    prevInstance_ = -1;
}

std::string AppObject::LockFile() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(CanonicalOrSelf(Path()))));
    return LockFolder() + "/instance-" + hex + ".lock";
}

bool AppObject::PrevInstance() {
    if (prevInstance_ >= 0) return prevInstance_ == 1;
    prevInstance_ = 0;
    // When the lock cannot be set up at all the program is let start: a
    // false "already running" would lock the user out for good.
    if (!MakeFolders(LockFolder())) return false;
    std::string file = LockFile();
    // Close-on-exec, so programs we start (a viewer, a sound player) never
    // keep the lock alive after we end.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        int why = errno;
        ::close(fd);
        prevInstance_ = why == EWOULDBLOCK ? 1 : 0;
        return prevInstance_ == 1;
    }
    lockFd_ = fd;
    // For whoever looks into the folder: which program folder holds it.
    std::string note = CanonicalOrSelf(Path()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        ssize_t ignored = ::pwrite(fd, note.data(), note.size(), 0);
        (void)ignored;
    }
    return false;
}

}  // namespace os
