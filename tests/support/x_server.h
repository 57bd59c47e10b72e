// An X display of a test's own, for what the offscreen platform cannot
// show: the desktop's clipboard and primary selection as other programs
// hold them. Xvfb picks a display number no one uses and names it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace testx {

// The path of a program on PATH, or "" when there is none.
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t a = 0; a <= dirs.size();) {
        std::size_t b = dirs.find(':', a);
        if (b == std::string::npos) b = dirs.size();
        const std::string candidate = dirs.substr(a, b - a) + "/" + name;
        if (b > a && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        a = b + 1;
    }
    return {};
}

class XServer {
public:
    XServer(int width = 1400, int height = 1000) {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) {
            why_ = "no Xvfb on this machine (scripts/install-deps installs it)";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            why_ = "no pipe for Xvfb's display number";
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(fds[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            // It ends by itself once its last client has gone.
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                    "tcp", "-terminate", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            why_ = "Xvfb could not be started";
            return;
        }
        // The server writes its display's number once it takes clients.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) {
            why_ = "Xvfb named no display";
            Stop();
            return;
        }
        display_ = ":" + number;
    }
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return !display_.empty(); }
    // ":N", the value of DISPLAY for the server.
    const std::string& Display() const { return display_; }
    // Why there is no display, when there is none.
    const std::string& Why() const { return why_; }
    // Leaves the server to end with its last client: a client still
    // connected (a Qt application) would take the server's end for a fault.
    void EndWithLastClient() { pid_ = -1; }

private:
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        display_.clear();
    }
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

}  // namespace testx
