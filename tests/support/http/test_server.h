// A local web server for tests: it listens on 127.0.0.1 at a port the system
// picks, serves a folder of fixture files, and answers chosen paths the way a
// test asks (slowly, with an error code, with a redirect, with a wrong content
// type, with a body cut short). It counts every request it sees, so a test can
// also check that no request was made.
//
// The server starts in the constructor and stops in the destructor; it runs on
// threads of its own, so the test's own thread can make blocking requests.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testhttp {

// How the server answers one path.
struct Reply {
    int status = 200;
    // The body: the text below, or the named file (relative to the served
    // folder, or absolute) when `file` is set.
    std::string body;
    std::string file;
    // Empty: taken from the file's ending (text/html for a text body).
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    // Wait this long before the answer starts.
    std::chrono::milliseconds delay{0};
    // Send the body in pieces of `chunkSize` bytes with `chunkDelay` between
    // them (0: all at once).
    std::size_t chunkSize = 0;
    std::chrono::milliseconds chunkDelay{0};
    // Send the body with chunked transfer coding: no Content-Length.
    bool chunked = false;
    // Declare this Content-Length, send the body (shorter), then close the
    // connection: a transfer cut short.
    std::optional<std::size_t> declaredLength;
};

// What the server saw of one request.
struct Seen {
    std::string method;
    std::string path;
    std::string query;
    std::map<std::string, std::string> headers;  // names in lower case
    int order = 0;                               // 1 for the server's first request, and so on
};

// A server certificate made for 127.0.0.1 for one test run (HTTPS servers).
struct Certificate {
    std::string certPem;
    std::string keyPem;
    static Certificate SelfSigned();
};

class Server {
public:
    // Serves `root` (by default the shared fixtures folder).
    explicit Server(std::filesystem::path root = DefaultRoot());
    // An HTTPS server with the given certificate.
    Server(std::filesystem::path root, const Certificate& cert);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    static std::filesystem::path DefaultRoot();

    int Port() const;
    // "http://127.0.0.1:<port><path>" (https for a TLS server).
    std::string Url(const std::string& path = "/") const;

    // Answers `path` (the path only; the query does not count) with `reply`.
    void Set(const std::string& path, Reply reply);
    // Shorthands for the usual answers.
    void Page(const std::string& path, std::string body, std::string contentType = "text/html");
    void Error(const std::string& path, int status, std::string body = {});
    void Redirect(const std::string& path, const std::string& location, int status = 302);
    // A chain of `hops` redirects: path -> path/1 -> ... -> path/<hops> -> to.
    void RedirectChain(const std::string& path, int hops, const std::string& to);
    // The folder's file at `path`, declared as `contentType`.
    void WrongType(const std::string& path, std::string contentType);
    void Slow(const std::string& path, std::chrono::milliseconds delay, std::string body = "slow");
    void Truncated(const std::string& path, std::string body, std::size_t declaredLength);

    // Requests seen for one path, and in all.
    int Requests(const std::string& path) const;
    int TotalRequests() const;
    // Distinct client connections seen (by client port).
    int Connections() const;
    // The first and the last request for a path, if any.
    std::optional<Seen> First(const std::string& path) const;
    std::optional<Seen> Last(const std::string& path) const;
    void ResetCounts();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testhttp
