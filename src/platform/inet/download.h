// Downloads over HTTP, HTTPS and FTP. A Session carries the settings and keeps
// its connections open between transfers, so the many resources of one page
// travel over a few connections. Single transfers block the calling thread;
// the progress callback runs on it between reads, which is where the caller
// lets its message loop run and where it can cancel. A batch's transfers run
// on a thread of its own; its owner hears of them (and its callbacks run) in
// the owner's thread, whenever it turns the batch.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/error.h"

namespace inet {

class UrlCache;

// Error numbers of this layer, carried by Response::error().
namespace err {
inline constexpr int Timeout = 12002;
inline constexpr int ErrorStatus = 12003;  // the server answered with an error status
inline constexpr int InvalidUrl = 12005;
inline constexpr int UnsupportedScheme = 12006;
inline constexpr int NameNotResolved = 12007;
inline constexpr int Cancelled = 12017;
inline constexpr int CannotConnect = 12029;
inline constexpr int ConnectionAborted = 12030;
inline constexpr int CertificateInvalid = 12045;
inline constexpr int TooManyRedirects = 12156;
inline constexpr int TooLarge = 12200;
inline constexpr int Rejected = 12201;
}  // namespace err

// How a transfer ended.
enum class Outcome {
    Ok,                // complete, and a success status
    ErrorStatus,       // the server answered with an error status (404, 500, ftp 550, ...)
    UnsupportedScheme, // not http, https or ftp: nothing was sent
    InvalidUrl,
    Cancelled,         // the progress callback asked to stop
    Rejected,          // the accept callback refused the answer
    TooLarge,          // beyond the size bound
    Timeout,
    Truncated,         // the connection ended before the declared length
    TooManyRedirects,
    CertificateInvalid,
    NameNotResolved,
    CannotConnect,
    NetworkError,
    FileError,         // the local file could not be written
};

struct Response {
    Outcome outcome = Outcome::NetworkError;
    int status = 0;               // HTTP status or the last FTP reply code; 0 without an answer
    std::string contentType;      // as the server sent it, parameters included
    std::int64_t contentLength = -1;  // declared by the server; -1 when it did not say
    std::int64_t lastModified = -1;   // Last-Modified (or the FTP file time), Unix seconds; -1 unknown
    std::string finalUrl;         // the address that answered, after redirects
    int redirects = 0;
    std::string rawHeaders;       // the final answer's header block, CR LF separated
    std::vector<std::pair<std::string, std::string>> headers;  // the same, split
    std::string body;             // the body (downloads to memory)
    std::int64_t bytes = 0;       // body bytes received
    std::string file;             // the file written (downloads to a file, when Ok)
    std::string message;          // what went wrong, for people
    int errorNumber = 0;          // this layer's error number (err::...), or a file error's; 0 when Ok

    bool ok() const { return outcome == Outcome::Ok; }
    // The first header of that name (any case), or "".
    std::string Header(std::string_view name) const;
    // The failure as a runtime error with this layer's number and text
    // (number 0 when the transfer succeeded).
    vb::Error error() const;
};

// The answer's head, as far as it is known when the first body byte arrives.
// Returning false from the accept callback refuses the answer: the transfer
// stops and nothing is kept.
using AcceptFn = std::function<bool(const Response& head)>;
// Bytes received so far and the total expected (-1 unknown). Return false to
// stop the transfer (cancel or skip).
using ProgressFn = std::function<bool(std::int64_t received, std::int64_t total)>;

struct Options {
    // The agent text the program identifies itself with: the desktop
    // browser's own where it runs (set with its cookies), else this one.
    std::string userAgent = "Mozilla/5.0 (X11; Linux x86_64) eNotra/1.0";
    std::chrono::milliseconds connectTimeout{5000};
    // The whole transfer of one resource; 0: no bound.
    std::chrono::milliseconds transferTimeout{0};
    // No byte arriving for this long ends the transfer; 0: no bound.
    std::chrono::seconds stallTimeout{30};
    int maxRedirects = 10;
    std::int64_t maxBytes = 100ll * 1024 * 1024;
    // Keep connections open for the next transfer of the session.
    bool reuseConnections = true;
    // Use the proxy the environment names (http_proxy, https_proxy, ...);
    // false: connect directly. This machine's own addresses never go through
    // a proxy.
    bool useProxy = true;
    // Extra trusted certificate authorities (a PEM file); empty: the system's.
    std::string caFile;
    // Put every successful download into the URL cache.
    bool fillCache = true;
    // The cache to fill; null: the user's cache (UrlCache::Default()).
    std::shared_ptr<UrlCache> cache;
};

// A cookie as a browser holds it.
struct Cookie {
    std::string domain;        // "example.com", or ".example.com" for the domain and its subdomains
    std::string path = "/";
    bool secure = false;
    std::int64_t expires = 0;  // Unix seconds; 0 for a cookie of the session
    std::string name;
    std::string value;
};
// Where requests take the cookies they carry: the live browser's store, asked
// for the cookies of the address about to be fetched. A request carries only
// cookies of its own site, and a redirect to another site carries none of
// them. Cookies never appear in a Response or a message. Empty: no cookies.
using CookieSource = std::function<std::vector<Cookie>(const std::string& url)>;
void SetCookieSource(CookieSource source);

// The options new sessions start from; the program sets the time-outs of its
// preferences here.
Options& DefaultOptions();
// The download-attempt time-out of the preferences, in seconds, applied to
// the connection and to a stalled transfer.
void SetDownloadTimeout(int seconds);

struct Request {
    // Ask servers and proxies for a fresh copy rather than one they keep.
    bool freshCopy = true;
    ProgressFn progress;
    AcceptFn accept;
    std::string referer;
    // An answer that must come over an authenticated connection (the update
    // page): a redirect to anything but https is refused.
    bool httpsOnly = false;
    // The whole transfer, when shorter than the session's bound; 0: the
    // session's own.
    std::chrono::milliseconds transferTimeout{0};
};

// A batch of downloads into the cache (Session::GetMany).
struct BatchRequest {
    // Transfers at once over all servers, and at most this many connections
    // to one server.
    int parallel = 12;
    int perHost = 6;
    bool freshCopy = true;
    std::string referer;
    // Each transfer as a whole, as Request::transferTimeout.
    std::chrono::milliseconds transferTimeout{0};
    // Called at each turn of the batch with the transfers finished so far
    // and the total: the caller's message loop runs here. Returning false
    // cancels the batch: the transfers under way stop and keep nothing.
    std::function<bool(std::size_t done, std::size_t total)> progress;
    // Called as each transfer ends, with its index in the list.
    std::function<void(std::size_t index, const Response& r)> finished;
    // Keep the bodies in the responses (they always go into the cache).
    bool keepBodies = false;
    // Transfers the caller would rather leave unfinished than wait for:
    // once every other transfer of the batch is reported, those still
    // coming of which `leavable` holds (given the address as the caller
    // gave it and the answer's head, known from its first body byte on) are
    // let run `leaveAfter` more, then stopped and reported as a Timeout,
    // keeping nothing. A live stream (a radio's sound, a camera's video)
    // never ends by itself. `leavable` runs on the batch's own thread: it
    // may look at its arguments only.
    std::function<bool(const std::string& address, const Response& head)> leavable;
    std::chrono::milliseconds leaveAfter{0};
    // A folder of the caller's own (it must exist): each success goes into
    // a new file there (Response::file names it) instead of into the cache,
    // so a caller that keeps the files elsewhere writes each only once. A
    // file that could not be written whole is reported as a FileError and
    // left out.
    std::string folder;
};

class Session;

// A batch of transfers under way (Session::StartMany). Its transfers go on
// in a thread of their own while the owner does other work; its responses
// come in the order of the addresses, and each is reported
// (BatchRequest::finished) in the owner's thread when it turns the batch.
// Destroying it finishes it.
class Batch {
public:
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // One turn: the transfers ended since the last are reported, then the
    // progress callback runs; when none had ended, it waits a short while
    // for one. False once every address added so far is reported.
    bool Turn();
    // The transfers ended since the last turn are reported, and nothing is
    // waited for; false when none had ended.
    bool TakeReports();
    // More addresses, after those the batch has (the same rules); the index
    // of the first. A batch that is over reports them cancelled at once.
    std::size_t Add(const std::vector<std::string>& urls);
    // The addresses the batch was given so far.
    std::size_t Size() const;
    // Stops the transfers under way, keeping nothing unfinished (what was
    // stored whole stays); every address not yet reported is reported
    // cancelled. The batch is over.
    void Cancel();
    // True once the address at `index` is reported.
    bool Reported(std::size_t index) const;
    // Turns the loop until the address at `index` is reported.
    void WaitFor(std::size_t index);
    // Turns the batch until every address is reported, and ends it; the
    // responses.
    std::vector<Response>& Finish();

    struct State;

private:
    friend class Session;
    explicit Batch(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

class Session {
public:
    explicit Session(Options options = DefaultOptions());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Options& options() { return options_; }
    const Options& options() const { return options_; }

    // The body into memory. An error status still gives its body (a
    // server's error page), with outcome ErrorStatus.
    Response Get(const std::string& url, const Request& request = {});
    // The body into `path`. It is written under a temporary name in the same
    // folder and takes the final name only when the transfer is complete,
    // the status a success and the answer accepted; otherwise no file is left
    // at `path` and an existing file there stays as it was.
    Response GetToFile(const std::string& url, const std::string& path, const Request& request = {});
    // The answer's head only (HTTP HEAD; for FTP the size and time).
    Response Head(const std::string& url, const Request& request = {});
    // Many addresses at once, each by Get's rules (protocols, size,
    // redirects, TLS, proxy, time-outs), over reused connections, a few to
    // each server and HTTP/2 where a server offers it. Every success goes
    // into the cache (under the address asked for as well as the one that
    // answered); the responses come back in the order of `urls`.
    std::vector<Response> GetMany(const std::vector<std::string>& urls, const BatchRequest& batch = {});
    // The same batch started, to go on while its owner works: the transfers
    // move in the batch's own thread, and the owner hears of them whenever
    // it turns the batch (Turn, WaitFor, Finish). One batch at a time: a new
    // one finishes the one under way first. The session must outlive it.
    std::unique_ptr<Batch> StartMany(const std::vector<std::string>& urls, const BatchRequest& batch = {});
    // Connections this session opened so far.
    int Connections() const { return connections_; }

private:
    enum class Mode { Memory, File, Head };
    Response Transfer(Mode mode, const std::string& url, const std::string& path, const Request& request);
    void Remember(const Response& r, Mode mode);

    friend class Batch;
    Options options_;
    int connections_ = 0;
    Batch* active_ = nullptr;
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

// The session the program's downloaders share, so the resources of one
// capture travel over the same connections. Its options are the default
// options as they stand at each call. Use it from the program's thread only.
Session& SharedSession();

// The Internet transfer control of the hidden form: opens an address and
// gives its content as text. OpenURL reads the whole answer before it
// returns, so the control is never still executing afterwards and holds no
// further chunks.
class InternetTransfer {
public:
    // The body as text; "" when the address cannot be read (the failure is
    // kept in LastResponse).
    std::string OpenURL(const std::string& url);
    bool StillExecuting() const { return false; }
    // The next at most `size` characters of a pending transfer: none.
    std::string GetChunk(int size);
    const Response& LastResponse() const { return last_; }

private:
    Response last_;
};

}  // namespace inet
