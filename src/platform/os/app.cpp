#include "platform/os/app.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/files.h"
#include "platform/os/program_version.h"
#include "platform/ui/loop.h"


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
    // At the process's end the loop may be gone already: the socket is
    // only closed and removed.
    StopListening(false);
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
    StopListening(true);
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    prevInstance_ = -1;
}

std::string AppObject::LockFile() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(CanonicalOrSelf(Path()))));
    return LockFolder() + "/instance-" + hex + ".lock";
}

std::string AppObject::BellFile() const {
    std::string lock = LockFile();
    return lock.substr(0, lock.size() - 5) + ".sock";  // ".lock" becomes ".sock"
}

namespace {

// The address of a socket file, when its path fits one.
bool BellAddress(const std::string& file, sockaddr_un& a) {
    a = {};
    a.sun_family = AF_UNIX;
    if (file.empty() || file.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, file.c_str(), file.size() + 1);
    return true;
}

// Waits up to `ms` for `fd` to have something to read.
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return rc > 0;
}

constexpr char kAsk[] = "forward\n";
constexpr char kAnswer[] = "came forward\n";

}  // namespace

bool AppObject::ListenForLaterStarts(std::function<void()> cameForward) {
    StopListening(true);
    if (lockFd_ < 0) return false;  // only the holder of the lock listens
    const std::string file = BellFile();
    sockaddr_un a;
    if (!BellAddress(file, a)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket left by an instance that ended without removing it: the lock
    // is ours, so nobody listens on it any more.
    ::unlink(file.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    ::chmod(file.c_str(), 0600);
    bellFd_ = fd;
    bellFile_ = file;
    cameForward_ = std::move(cameForward);
    bellLoop_ = &ui::CurrentLoop();
    bellWatch_ = bellLoop_->WatchReadable(fd, [this] { AnswerLaterStarts(); });
    return true;
}

void AppObject::AnswerLaterStarts() {
    for (;;) {
        const int c = ::accept4(bellFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR) continue;
            return;  // none left waiting
        }
        // Only the user's own starts are answered; another account's
        // program comes forward for nobody.
        ucred who{};
        socklen_t size = sizeof who;
        const bool own = ::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.uid == ::geteuid();
        char ask[sizeof kAsk] = {};
        // The later start asks as soon as it is connected.
        const bool asked = own && Readable(c, 500) && ::recv(c, ask, sizeof ask - 1, MSG_DONTWAIT) > 0 &&
                           std::strcmp(ask, kAsk) == 0;
        if (asked) {
            if (cameForward_) cameForward_();
            ssize_t ignored = ::send(c, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
            (void)ignored;
        }
        ::close(c);
    }
}

void AppObject::StopListening(bool loopStillThere) {
    if (bellFd_ < 0) return;
    if (loopStillThere && bellLoop_) bellLoop_->StopWatching(bellWatch_);
    ::close(bellFd_);
    ::unlink(bellFile_.c_str());
    bellFd_ = -1;
    bellWatch_ = 0;
    bellLoop_ = nullptr;
    bellFile_.clear();
    cameForward_ = nullptr;
}

bool AppObject::AskRunningInstanceForward(std::uint32_t waitMs) {
    sockaddr_un a;
    if (!BellAddress(BellFile(), a)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, kAsk, sizeof kAsk - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kAsk - 1)) {
        char answer[sizeof kAnswer] = {};
        std::size_t got = 0;
        while (got < sizeof kAnswer - 1 && Readable(fd, static_cast<int>(waitMs))) {
            const ssize_t n = ::recv(fd, answer + got, sizeof kAnswer - 1 - got, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        answered = got == sizeof kAnswer - 1 && std::strcmp(answer, kAnswer) == 0;
    }
    ::close(fd);
    return answered;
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
