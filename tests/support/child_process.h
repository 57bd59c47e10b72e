// Runs a piece of a test in a child process of its own, under conditions the
// test process must not take on itself: a file-size limit (writes beyond it
// fail with EFBIG instead of ending the process), or the rights of an
// ordinary user, so that read-only files and folders are read-only even when
// the tests run as root.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testproc {

struct Conditions {
    long long fileSizeLimit = -1;  // bytes; -1: none
    bool unprivileged = false;     // as root: run as the user "nobody"
};

// Inside such a child: limits the size of any file this process writes
// (only the soft limit, so a later call with -1 lifts it again).
inline bool LimitFileSize(long long bytes) {
    rlimit r{};
    if (::getrlimit(RLIMIT_FSIZE, &r) != 0) return false;
    r.rlim_cur = bytes < 0 ? r.rlim_max : static_cast<rlim_t>(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
}

// The child's result (what `body` returned, 0..255), or 255 + signal when it
// was killed, or -1 when it could not start.
inline int InChildProcess(const std::function<int()>& body, const Conditions& c = {}) {
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        if (c.fileSizeLimit >= 0) {
            rlimit r{static_cast<rlim_t>(c.fileSizeLimit), static_cast<rlim_t>(c.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(254);
        }
        if (c.unprivileged && ::geteuid() == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(253);
        }
        int rc = 250;
        try {
            rc = body();
        } catch (...) {
            rc = 251;
        }
        ::_exit(rc & 0xff);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 255 + WTERMSIG(status);
    return -1;
}

}  // namespace testproc
