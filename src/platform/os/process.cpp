/*
 * Starts other programs in three ways: detached, as a child the caller keeps, or run to the end
 * with the output captured. Each of these refuses an argv[0] that does not begin with "/", so a
 * bare name goes through FindProgram first. StartForUser adds the launch id and continues in
 * StartDetached. RunForOutput stops a late program with StopChild, which relies on ChildEnded to
 * collect it. Once a pid is collected it must not be used again, as the system may give it to
 * another process.
 */
#include "platform/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/os/files.h"

extern char** environ;

namespace os {

namespace {

bool Executable(const std::string& path) {
    return FileExists(path) && ::access(path.c_str(), X_OK) == 0;
}

// The pointers borrow the strings of `argv`, which must outlive the result and stay unchanged. The
// closing null is how exec finds the end of the list.
std::vector<char*> CArgs(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return Executable(name) ? name : std::string();
    std::string path = Environ("PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    // For "/a:/b" (length 5) the entries start at 0 and 3, then `pos` becomes 6 and the loop ends.
    while (pos <= path.size()) {
        size_t end = path.find(':', pos);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(pos, end - pos);
        // Only absolute entries: a relative one would make the result depend
        // on the current folder.
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + name;
            if (Executable(candidate)) return candidate;
        }
        pos = end + 1;
    }
    return {};
}

bool IsHeadless() {
    std::string qpa = Environ("QT_QPA_PLATFORM");
    // Matching the start only also accepts a platform name followed by options.
    if (qpa.rfind("offscreen", 0) == 0 || qpa.rfind("minimal", 0) == 0) return true;
    return Environ("DISPLAY").empty() && Environ("WAYLAND_DISPLAY").empty();
}

namespace {

std::function<std::string(const std::string&)>& Announcer() {
    static std::function<std::string(const std::string&)> announcer;
    return announcer;
}

// Our environment with `extra` in it, each replacing a variable of its name.
std::vector<std::string> WithVariables(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string var = *e;
        // Names are compared up to the "=", so an extra "PATH=/x" replaces PATH but leaves PATHEXT
        // alone.
        const std::string name = var.substr(0, var.find('='));
        bool replaced = false;
        for (const auto& x : extra)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) out.push_back(var);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

}  // namespace

void SetLaunchAnnouncer(std::function<std::string(const std::string& program)> announcer) {
    Announcer() = std::move(announcer);
}

bool StartForUser(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    const std::string program = argv[0].substr(argv[0].rfind('/') + 1);
    const std::string id = Announcer() ? Announcer()(program) : std::string();
    if (id.empty()) return StartDetached(argv);
    return StartDetached(argv, {"DESKTOP_STARTUP_ID=" + id});
}

bool StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return false;
    std::vector<char*> args = CArgs(argv);
    // Made before the fork: the child may only make async-signal-safe calls.
    const std::vector<std::string> variables = environment.empty() ? std::vector<std::string>() : WithVariables(environment);
    std::vector<char*> envp = CArgs(variables);
    // Two forks: the middle process exits at once, so the wait below is short, and the orphaned
    // grandchild is collected by the system instead of by us.
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        // Forking again after setsid leaves the grandchild without the role of session leader, so
        // it cannot acquire a controlling terminal by opening one.
        pid_t grandchild = ::fork();
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        if (environment.empty()) ::execv(args[0], args.data());
        else ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    // With SIGCHLD ignored the system reaps the child itself and we cannot
    // see its status; it was started all the same.
    if (r < 0) return errno == ECHILD;
    // The status is that of the middle process, so it reports whether the second fork worked; the
    // exec happens later, in the grandchild.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t StartChild(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return -1;
    std::vector<char*> args = CArgs(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number itself and does not report through errno.
    int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, int timeoutMs) {
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return std::nullopt;
    int out[2];
    // Close-on-exec keeps both pipe ends out of started programs; the dup2 onto 1 makes a copy
    // without that flag, so the child holds just its standard output.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<char*> args = CArgs(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string text;
    // One deadline covers both reading and waiting: of 1000 ms, output that takes 900 leaves 100
    // for the exit. The steady clock is unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p {out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 comes only when no write end is open, which is why our own copy was closed
        // right after the spawn.
        if (n <= 0) {
            ended = true;  // its end of the pipe is closed
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (!ended) {
        StopChild(pid);
        return std::nullopt;
    }
    // Its output is closed; it ends within the same bound or is stopped.
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        // Without an exit status success cannot be confirmed, so the text is given up.
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) {
            StopChild(pid);
            return std::nullopt;
        }
        ::usleep(2000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

void StopChild(pid_t pid) {
    if (pid <= 0) return;
    // An ended child stays a zombie until it is collected, so its pid cannot be reused before the
    // signals below are sent.
    if (ChildEnded(pid)) return;
    ::kill(pid, SIGTERM);
    // A child that does not end at once is killed: stopping must never
    // hold up the program.
    for (int i = 0; i < 50; ++i) {
        // 50 rounds of 2 ms give the child about 100 ms to act on SIGTERM.
        if (ChildEnded(pid)) return;
        ::usleep(2000);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool ChildEnded(pid_t pid) {
    // This also takes the -1 of a failed StartChild; passed on, waitpid would read -1 as any child
    // and could collect another one's status.
    if (pid <= 0) return true;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    // A result of 0 means still running; ECHILD means there is nothing left to collect, which
    // counts as ended.
    return r == pid || (r < 0 && errno == ECHILD);
}

}  // namespace os
