/*
 * Serves a folder for reading over FTP on the loopback address, with one thread per control
 * connection, and counts what was fetched. The constructor opens the listener and starts the
 * accepting thread, which hands each connection to Impl::Session. A session answers commands line
 * by line; EPSV or PASV opens a data port that the next successful lookup by RETR uses up. The
 * mutex guards the thread list, descriptors and counters that the threads and public methods
 * share. The destructor ends the threads with `stop` and a socket shutdown.
 */
#include "ftp_server.h"
#include "read_whole.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testhttp {
namespace {

// A listening socket on 127.0.0.1 at a port the system picks.
int Listen(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Waits for a connection, giving up after `ms` or when `stop` is set.
int AcceptWithin(int fd, int ms, const std::atomic<bool>& stop) {
    // Waiting in steps of 20 ms bounds how long `stop` goes unnoticed. The limit rounds up to a
    // whole step: 50 ms means three waits, up to about 60 ms.
    for (int waited = 0; waited < ms && !stop; waited += 20) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            // Replies go out at once rather than waiting on the client's acknowledgement.
            int on = 1;
            if (client >= 0) ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return client;
        }
    }
    return -1;
}

bool SendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, so the loop goes on from there. MSG_NOSIGNAL makes
        // a client that has gone an error return instead of a SIGPIPE, which would end the
        // process.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

struct FtpServer::Impl {
    std::filesystem::path root;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::thread acceptor;
    mutable std::mutex mutex;
    std::vector<std::thread> sessions;
    // These stay open after a session ends, until the destructor closes them, so its shutdown
    // cannot hit a number reused by another socket.
    std::vector<int> sessionFds;
    std::map<std::string, int> retrievals;
    int connections = 0;

    // The FTP path an argument names from the current folder.
    static std::string Normal(const std::string& cwd, const std::string& arg) {
        // An absolute argument is taken as it is; "a" in "/pub" gives "/pub/a". `cwd` is never
        // empty: it starts as "/" and only takes results of this function.
        return !arg.empty() && arg[0] == '/' ? arg : cwd + (cwd.back() == '/' ? "" : "/") + arg;
    }

    // The served file for an FTP path, kept inside the folder.
    std::optional<std::filesystem::path> Resolve(const std::string& cwd, const std::string& arg) const {
        // The leading slash has to go, because root / "/x" would drop root altogether. A ".." is
        // refused only as a whole part; "a..b" passes.
        std::filesystem::path rel = std::filesystem::path(Normal(cwd, arg)).relative_path();
        for (const auto& part : rel)
            if (part == "..") return std::nullopt;
        return root / rel;
    }

    void Session(int fd) {
        std::string cwd = "/";
        int passive = -1;
        auto reply = [&](const std::string& line) { return SendAll(fd, line + "\r\n"); };
        reply("220 test server ready");
        std::string buffer;
        char chunk[1024];
        while (!stop) {
            // A read may bring half a command or several, so complete lines are answered from the
            // buffer first and recv is called only when none is left.
            std::size_t eol = buffer.find("\r\n");
            if (eol == std::string::npos) {
                ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                buffer.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 2);
            // Only the command is upper-cased; what follows the first blank stays as sent: "retr
            // My File" gives RETR and "My File".
            std::string cmd = line.substr(0, line.find(' '));
            std::string arg = line.size() > cmd.size() + 1 ? line.substr(cmd.size() + 1) : "";
            for (char& c : cmd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

            if (cmd == "USER") {
                reply("331 password please");
            } else if (cmd == "PASS") {
                reply("230 logged in");
            } else if (cmd == "PWD") {
                reply("257 \"" + cwd + "\" is the current folder");
            } else if (cmd == "CWD") {
                auto dir = Resolve(cwd, arg);
                if (dir && std::filesystem::is_directory(*dir)) {
                    cwd = Normal(cwd, arg);
                    reply("250 folder changed");
                } else {
                    reply("550 no such folder");
                }
            } else if (cmd == "TYPE" || cmd == "NOOP") {
                reply("200 ok");
            } else if (cmd == "REST") {
                reply("350 restarting at " + arg);
            } else if (cmd == "EPSV" || cmd == "PASV") {
                if (passive >= 0) ::close(passive);
                int dataPort = 0;
                passive = Listen(dataPort);
                if (passive < 0) {
                    reply("425 cannot open a data connection");
                } else if (cmd == "EPSV") {
                    reply("229 Entering Extended Passive Mode (|||" + std::to_string(dataPort) + "|)");
                } else {
                    // PASV sends the port as two bytes, high one first: 50000 goes out as 195,80.
                    reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(dataPort / 256) + "," +
                          std::to_string(dataPort % 256) + ")");
                }
            } else if (cmd == "SIZE" || cmd == "MDTM" || cmd == "RETR") {
                // The three commands share this lookup, so a refused path, a folder and a missing
                // file all answer 550.
                auto file = Resolve(cwd, arg);
                std::optional<std::string> data;
                if (file && std::filesystem::is_regular_file(*file)) data = ReadWhole(*file);
                if (!data) {
                    reply("550 no such file");
                } else if (cmd == "SIZE") {
                    reply("213 " + std::to_string(data->size()));
                } else if (cmd == "MDTM") {
                    // The file clock may count from another epoch, so the time is converted to
                    // system time first; the stamp is in UTC.
                    auto t = std::filesystem::last_write_time(*file);
                    auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::file_clock::to_sys(t).time_since_epoch())
                                    .count();
                    std::time_t tt = static_cast<std::time_t>(secs);
                    std::tm tm{};
                    gmtime_r(&tt, &tm);
                    char stamp[32];
                    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
                    reply(std::string("213 ") + stamp);
                } else if (passive < 0) {
                    reply("425 use PASV first");
                } else {
                    reply("150 sending " + std::to_string(data->size()) + " bytes");
                    // The client may already have connected, since the listener queues it. One
                    // listener serves one transfer, so the next RETR needs a new EPSV or PASV.
                    int dataFd = AcceptWithin(passive, 5000, stop);
                    ::close(passive);
                    passive = -1;
                    bool sent = dataFd >= 0 && SendAll(dataFd, *data);
                    // In stream mode, closing the data connection is what marks the end of the
                    // file.
                    if (dataFd >= 0) ::close(dataFd);
                    {
                        // Counted before the final reply, so a client that has read the reply
                        // finds the count up to date. Aborted transfers count as well.
                        std::lock_guard lock(mutex);
                        ++retrievals[Normal(cwd, arg)];
                    }
                    reply(sent ? "226 transfer complete" : "426 transfer aborted");
                }
            } else if (cmd == "QUIT") {
                reply("221 goodbye");
                break;
            } else {
                reply("502 not implemented");
            }
        }
        if (passive >= 0) ::close(passive);
    }

    void Accept() {
        while (!stop) {
            int fd = AcceptWithin(listenFd, 50, stop);
            if (fd < 0) continue;
            std::lock_guard lock(mutex);
            ++connections;
            sessionFds.push_back(fd);
            sessions.emplace_back([this, fd] { Session(fd); });
        }
    }
};

FtpServer::FtpServer(std::filesystem::path root) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(root);
    // The port is fixed before the thread starts and never changes, so Port() and Url() need no
    // lock.
    impl_->listenFd = Listen(impl_->port);
    if (impl_->listenFd < 0) throw std::runtime_error("ftp test server: cannot listen on 127.0.0.1");
    impl_->acceptor = std::thread([this] { impl_->Accept(); });
}

FtpServer::~FtpServer() {
    // The accepting thread is joined first, so no session can be added afterwards. The sessions
    // are then joined without the lock, because one finishing a transfer needs it to count;
    // holding it here would deadlock. Descriptors are closed last, when no thread uses them.
    impl_->stop = true;
    impl_->acceptor.join();
    std::vector<std::thread> sessions;
    {
        std::lock_guard lock(impl_->mutex);
        for (int fd : impl_->sessionFds) ::shutdown(fd, SHUT_RDWR);  // wakes sessions waiting for a command
        sessions.swap(impl_->sessions);
    }
    for (auto& t : sessions) t.join();
    for (int fd : impl_->sessionFds) ::close(fd);
    ::close(impl_->listenFd);
}

int FtpServer::Port() const { return impl_->port; }

std::string FtpServer::Url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(impl_->port) + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

int FtpServer::Retrievals(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    // Keys start with "/": "/pub/a.txt" can be found, while "pub/a.txt" gives 0.
    auto it = impl_->retrievals.find(path);
    return it == impl_->retrievals.end() ? 0 : it->second;
}

// Control connections accepted so far, closed ones included; data connections are not counted.
int FtpServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connections;
}

}  // namespace testhttp
