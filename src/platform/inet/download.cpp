#include "platform/inet/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "platform/inet/ascii.h"
#include "platform/inet/url.h"
#include "platform/inet/url_cache.h"

namespace inet {
namespace {

using ascii::Lower;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The runtime error number for a failed file operation.
int FileErrorNumber(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR: return vb::err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return vb::err::PermissionDenied;
    case ENOSPC:
    case EDQUOT: return vb::err::DiskFull;
    default: return vb::err::PathFileAccessError;
    }
}

int NumberOf(Outcome o) {
    switch (o) {
    case Outcome::Ok: return 0;
    case Outcome::ErrorStatus: return err::ErrorStatus;
    case Outcome::UnsupportedScheme: return err::UnsupportedScheme;
    case Outcome::InvalidUrl: return err::InvalidUrl;
    case Outcome::Cancelled: return err::Cancelled;
    case Outcome::Rejected: return err::Rejected;
    case Outcome::TooLarge: return err::TooLarge;
    case Outcome::Timeout: return err::Timeout;
    case Outcome::Truncated: return err::ConnectionAborted;
    case Outcome::TooManyRedirects: return err::TooManyRedirects;
    case Outcome::CertificateInvalid: return err::CertificateInvalid;
    case Outcome::NameNotResolved: return err::NameNotResolved;
    case Outcome::CannotConnect: return err::CannotConnect;
    case Outcome::NetworkError: return err::ConnectionAborted;
    case Outcome::FileError: return vb::err::PathFileAccessError;
    }
    return err::ConnectionAborted;
}

// One transfer's state, shared with libcurl's callbacks.
struct Context {
    CURL* easy = nullptr;
    const Request* request = nullptr;
    const Options* options = nullptr;
    Response* r = nullptr;
    bool toFile = false;
    bool headOnly = false;
    bool http = false;
    int fd = -1;
    bool headDone = false;
    bool stopped = false;  // a callback ended the transfer; `outcome` says why
    // When the byte count last moved, for the stall time-out.
    std::int64_t lastBytes = -1;
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    Outcome outcome = Outcome::Ok;
    std::string message;
    int fileErrno = 0;
};

void FillHead(Context& c) {
    long code = 0;
    curl_easy_getinfo(c.easy, CURLINFO_RESPONSE_CODE, &code);
    c.r->status = static_cast<int>(code);
    char* type = nullptr;
    if (curl_easy_getinfo(c.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) c.r->contentType = type;
    curl_off_t length = -1;
    if (curl_easy_getinfo(c.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) c.r->contentLength = length;
    char* url = nullptr;
    if (curl_easy_getinfo(c.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) c.r->finalUrl = url;
    curl_off_t filetime = -1;
    if (curl_easy_getinfo(c.easy, CURLINFO_FILETIME_T, &filetime) == CURLE_OK) c.r->lastModified = filetime;
    long redirects = 0;
    curl_easy_getinfo(c.easy, CURLINFO_REDIRECT_COUNT, &redirects);
    c.r->redirects = static_cast<int>(redirects);
}

bool SuccessStatus(const Context& c) {
    if (!c.http) return true;  // ftp failures come back as libcurl errors
    return c.r->status >= 200 && c.r->status <= 299;
}

void Stop(Context& c, Outcome o, std::string message) {
    c.stopped = true;
    c.outcome = o;
    c.message = std::move(message);
}

// Runs once, when the final answer's head is known: the first body byte, or
// the end of a transfer without a body.
bool HeadReady(Context& c) {
    c.headDone = true;
    FillHead(c);
    if (c.toFile && !SuccessStatus(c)) {
        Stop(c, Outcome::ErrorStatus, "The server answered " + std::to_string(c.r->status));
        return false;
    }
    if (c.request->accept && !c.request->accept(*c.r)) {
        Stop(c, Outcome::Rejected, "The answer was refused");
        return false;
    }
    return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& c = *static_cast<Context*>(user);
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or an interim answer): its head
        // replaces the one before.
        c.http = true;
        c.r->rawHeaders.clear();
        c.r->headers.clear();
    }
    if (!c.http) return size * count;  // ftp's control replies are not headers
    c.r->rawHeaders.append(line);
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0 && line.find(' ') > colon)
        c.r->headers.emplace_back(std::string(line.substr(0, colon)), std::string(ascii::Trim(line.substr(colon + 1))));
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& c = *static_cast<Context*>(user);
    size_t n = size * count;
    // For a head of an ftp file libcurl hands over header-like lines as data.
    if (c.headOnly) return n;
    if (!c.headDone && !HeadReady(c)) return 0;
    if (c.r->bytes + static_cast<std::int64_t>(n) > c.options->maxBytes) {
        Stop(c, Outcome::TooLarge, "The resource is larger than " + std::to_string(c.options->maxBytes) + " bytes");
        return 0;
    }
    c.r->bytes += static_cast<std::int64_t>(n);
    if (!c.toFile) {
        c.r->body.append(data, n);
        return n;
    }
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(c.fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            c.fileErrno = errno;
            Stop(c, Outcome::FileError, std::string("Cannot write the file: ") + std::strerror(errno));
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    return n;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto& c = *static_cast<Context*>(user);
    auto now = std::chrono::steady_clock::now();
    if (dlnow != c.lastBytes) {
        c.lastBytes = dlnow;
        c.lastMove = now;
    } else if (c.options->stallTimeout.count() > 0 && now - c.lastMove > c.options->stallTimeout) {
        Stop(c, Outcome::Timeout, "No data arrived for " + std::to_string(c.options->stallTimeout.count()) + " seconds");
        return 1;
    }
    if (!c.request->progress) return 0;
    if (!c.request->progress(dlnow, dltotal > 0 ? dltotal : -1)) {
        Stop(c, Outcome::Cancelled, "The download was cancelled");
        return 1;
    }
    return 0;
}

Outcome FromCurl(CURLcode rc) {
    switch (rc) {
    case CURLE_OK: return Outcome::Ok;
    case CURLE_ABORTED_BY_CALLBACK: return Outcome::Cancelled;
    case CURLE_OPERATION_TIMEDOUT: return Outcome::Timeout;
    case CURLE_PARTIAL_FILE: return Outcome::Truncated;
    case CURLE_TOO_MANY_REDIRECTS: return Outcome::TooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED: return Outcome::TooLarge;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return Outcome::CertificateInvalid;
    case CURLE_COULDNT_RESOLVE_HOST: return Outcome::NameNotResolved;
    case CURLE_COULDNT_CONNECT: return Outcome::CannotConnect;
    case CURLE_UNSUPPORTED_PROTOCOL: return Outcome::UnsupportedScheme;
    case CURLE_URL_MALFORMAT: return Outcome::InvalidUrl;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED: return Outcome::ErrorStatus;
    default: return Outcome::NetworkError;
    }
}

// A temporary file beside `path`, so the final rename stays on one file system.
int MakeTemp(const std::filesystem::path& path, std::string& tempPath, int& error) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, ".enotra-%08x%04x.part", rd(), rd() & 0xffff);
        std::filesystem::path candidate = folder / name;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = candidate.string();
            return fd;
        }
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// The options every transfer of a session takes: the address, the rules for
// protocols, redirects, size, TLS and proxy, the agent, the time-outs, and
// the callbacks that carry the body, the head and the progress.
CookieSource& Cookies() {
    static CookieSource source;
    return source;
}

void Configure(CURL* easy, Context& c, const std::string& address, char* errbuf, curl_slist*& headers) {
    const Options& options = *c.options;
    const Request& request = *c.request;
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https,ftp");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    if (options.useProxy)
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    else
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    if (const CookieSource& cookies = Cookies()) {
        // The browser's cookies of this site only; curl's own cookie rules
        // (domain, path, secure) decide what each request of the transfer,
        // redirects included, carries.
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
        for (const Cookie& k : cookies(address)) {
            if (k.name.empty() || k.domain.empty()) continue;
            const bool sub = k.domain.front() == '.';
            const std::string line = k.domain + "\t" + (sub ? "TRUE" : "FALSE") + "\t" + (k.path.empty() ? "/" : k.path) +
                                     "\t" + (k.secure ? "TRUE" : "FALSE") + "\t" + std::to_string(k.expires) + "\t" +
                                     k.name + "\t" + k.value;
            curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
        }
    }
    if (!request.referer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, request.referer.c_str());
    curl_easy_setopt(easy, CURLOPT_FILETIME, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    std::chrono::milliseconds whole = options.transferTimeout;
    if (request.transferTimeout.count() > 0 && (whole.count() == 0 || request.transferTimeout < whole))
        whole = request.transferTimeout;
    if (whole.count() > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(whole.count()));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    if (!options.reuseConnections) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (request.freshCopy) {
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &c);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &c);
    // The progress callback runs at least once a second even while nothing
    // arrives: it carries the caller's progress and the stall time-out.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &c);
    if (c.headOnly) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);

}

// How a finished transfer ended, from libcurl's code and the callbacks' stops.
void Conclude(Context& c, CURLcode rc, const char* errbuf, Outcome& outcome, std::string& message) {
    if (c.stopped) {
        outcome = c.outcome;
        message = c.message;
    } else if (rc != CURLE_OK) {
        FillHead(c);
        outcome = FromCurl(rc);
        message = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    } else if (!c.headDone && !HeadReady(c)) {
        outcome = c.outcome;
        message = c.message;
    } else {
        FillHead(c);
        outcome = Outcome::Ok;
        if (!SuccessStatus(c)) {
            outcome = Outcome::ErrorStatus;
            message = "The server answered " + std::to_string(c.r->status);
        }
    }
}

}  // namespace

std::string Response::Header(std::string_view name) const {
    std::string want = Lower(name);
    for (const auto& [k, v] : headers)
        if (Lower(k) == want) return v;
    return {};
}

vb::Error Response::error() const { return vb::Error(errorNumber, message, "inet"); }

void SetCookieSource(CookieSource source) { Cookies() = std::move(source); }

Options& DefaultOptions() {
    static Options options;
    return options;
}

void SetDownloadTimeout(int seconds) {
    if (seconds < 1) seconds = 1;
    DefaultOptions().connectTimeout = std::chrono::seconds(seconds);
    DefaultOptions().stallTimeout = std::chrono::seconds(seconds);
}

struct Session::Handle {
    CURL* easy = nullptr;
    // The batch transfers' handle; it keeps their connections between
    // batches.
    CURLM* multi = nullptr;
    ~Handle() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

Session::Session(Options options) : options_(std::move(options)), handle_(std::make_unique<Handle>()) {
    GlobalInit();
}

Session::~Session() = default;

Response Session::Get(const std::string& url, const Request& request) {
    return Transfer(Mode::Memory, url, {}, request);
}

Response Session::GetToFile(const std::string& url, const std::string& path, const Request& request) {
    return Transfer(Mode::File, url, path, request);
}

Response Session::Head(const std::string& url, const Request& request) {
    return Transfer(Mode::Head, url, {}, request);
}

Response Session::Transfer(Mode mode, const std::string& url, const std::string& path, const Request& request) {
    Response r;
    auto finish = [&r](Outcome o, std::string message, int number = 0) {
        r.outcome = o;
        r.message = std::move(message);
        r.errorNumber = number ? number : NumberOf(o);
        return r;
    };

    auto parts = CrackUrl(url);
    // Messages never repeat the address: it may carry a password or a
    // session token, and messages end up in the error log.
    if (!parts) return finish(Outcome::InvalidUrl, "Not a web address");
    if (!IsFetchableScheme(parts->scheme))
        return finish(Outcome::UnsupportedScheme,
                      "Only http, https and ftp addresses are downloaded, not " + parts->scheme + ":");
    if (parts->host.empty()) return finish(Outcome::InvalidUrl, "The address names no server");
    // Page references carry blanks and non-ASCII letters that servers only
    // take escaped, as a browser sends them.
    const std::string address = CreateUrl(*parts, true).value_or(url);

    if (!handle_->easy) handle_->easy = curl_easy_init();
    if (!handle_->easy) return finish(Outcome::NetworkError, "The download library could not start");
    CURL* easy = handle_->easy;
    // A reset clears the options of the last transfer but keeps its open
    // connections, which the next transfer to the same server reuses.
    curl_easy_reset(easy);

    Context c;
    c.easy = easy;
    c.request = &request;
    c.options = &options_;
    c.r = &r;
    c.toFile = mode == Mode::File;
    c.headOnly = mode == Mode::Head;

    std::string tempPath;
    if (c.toFile) {
        int e = 0;
        c.fd = MakeTemp(path, tempPath, e);
        if (c.fd < 0)
            return finish(Outcome::FileError, "Cannot create a file in the folder of " + path + ": " + std::strerror(e),
                          FileErrorNumber(e));
    }

    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    Configure(easy, c, address, errbuf, headers);

    CURLcode rc = curl_easy_perform(easy);
    curl_slist_free_all(headers);
    long made = 0;
    if (curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK) connections_ += static_cast<int>(made);

    Outcome outcome = Outcome::Ok;
    std::string message;
    Conclude(c, rc, errbuf, outcome, message);
    // Later transfers of this session must not call back into this one.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    if (c.toFile) {
        bool closed = ::close(c.fd) == 0;
        if (outcome == Outcome::Ok && !closed) {
            c.fileErrno = errno;
            outcome = Outcome::FileError;
            message = std::string("Cannot write the file: ") + std::strerror(errno);
        }
        if (outcome == Outcome::Ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
            c.fileErrno = errno;
            outcome = Outcome::FileError;
            message = "Cannot name the file " + path + ": " + std::strerror(errno);
        }
        if (outcome == Outcome::Ok)
            r.file = path;
        else
            ::unlink(tempPath.c_str());
    }
    // A body cut short by a stop is no use to anyone; an error page is.
    if (outcome != Outcome::Ok && outcome != Outcome::ErrorStatus) r.body.clear();
    finish(outcome, message, outcome == Outcome::FileError && c.fileErrno ? FileErrorNumber(c.fileErrno) : 0);
    if (r.ok()) Remember(r, mode);
    return r;
}

namespace {

// The cache stores of a batch, made by a few threads of their own while the
// transfers go on: each answer is written to the disk apart from the loop
// that drives the connections. Finished stores are handed back to the loop,
// which reports them in its own thread.
class StorePool {
public:
    // `stored` runs in the storing thread after each store (it wakes the
    // loop waiting for the network).
    StorePool(std::function<void(std::size_t)> store, std::function<void()> stored)
        : store_(std::move(store)), wakeLoop_(std::move(stored)) {}
    ~StorePool() {
        {
            std::lock_guard hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    void Add(std::size_t index) {
        {
            std::lock_guard hold(lock_);
            waiting_.push_back(index);
            ++pending_;
            if (threads_.size() < kThreads && threads_.size() < waiting_.size() + busy_)
                threads_.emplace_back([this] { Work(); });
        }
        wake_.notify_one();
    }
    std::size_t Pending() {
        std::lock_guard hold(lock_);
        return pending_;
    }
    // The stores finished since the last call; with `wait`, waits up to a
    // short while for one when none is there yet.
    std::vector<std::size_t> Take(bool wait) {
        std::unique_lock hold(lock_);
        if (wait && finished_.empty() && pending_ > 0)
            stored_.wait_for(hold, std::chrono::milliseconds(50), [&] { return !finished_.empty(); });
        std::vector<std::size_t> out(finished_.begin(), finished_.end());
        finished_.clear();
        pending_ -= out.size();
        return out;
    }

private:
    static constexpr std::size_t kThreads = 3;
    void Work() {
        std::unique_lock hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stop_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            std::size_t index = waiting_.front();
            waiting_.pop_front();
            ++busy_;
            hold.unlock();
            store_(index);
            hold.lock();
            --busy_;
            finished_.push_back(index);
            stored_.notify_all();
            if (wakeLoop_) wakeLoop_();
        }
    }
    std::function<void(std::size_t)> store_;
    std::function<void()> wakeLoop_;
    std::mutex lock_;
    std::condition_variable wake_, stored_;
    std::deque<std::size_t> waiting_;
    std::vector<std::size_t> finished_;
    std::vector<std::thread> threads_;
    std::size_t pending_ = 0, busy_ = 0;
    bool stop_ = false;
};

}  // namespace

// The state of a batch under way: the transfer loop's work between turns.
struct Batch::State {
    State(Session& owner, const std::vector<std::string>& list, const BatchRequest& b, const Options& o,
          CURLM* m, int& c)
        : session(owner), urls(list), batch(b), options(o), multi(m), connections(c), out(list.size()),
          reported(list.size(), false),
          cache(o.fillCache && b.folder.empty() ? (o.cache ? o.cache : UrlCache::Default()) : nullptr),
          stores([this](std::size_t index) { Store(index); },
                 [this] {
                     if (multi) curl_multi_wakeup(multi);
                 }) {
        request.freshCopy = batch.freshCopy;
        request.referer = batch.referer;
        request.transferTimeout = batch.transferTimeout;
        window = static_cast<std::size_t>(std::max(1, batch.parallel)) * 4;
    }

    struct Item {
        std::size_t index = 0;
        Context c;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        char errbuf[CURL_ERROR_SIZE] = {0};
        std::string address;
    };

    Session& session;
    const std::vector<std::string> urls;
    const BatchRequest batch;
    // The session's options as they stood at the start: the program's
    // shared session takes new ones at every use, and the stores read these
    // from their own threads.
    const Options options;
    CURLM* multi;
    int& connections;
    Request request;
    std::vector<Response> out;
    std::vector<bool> reported;
    std::shared_ptr<UrlCache> cache;
    std::vector<std::unique_ptr<Item>> items;
    std::size_t next = 0, window = 0, done = 0;
    bool cancelled = false, over = false;
    // Since when only transfers the caller may leave have been coming.
    std::optional<std::chrono::steady_clock::time_point> leavableSince;
    StorePool stores;  // last: its threads end before the rest goes

    // Each success in the caller's folder, or in the cache (also under the
    // address asked for when a redirect answered it).
    void Store(std::size_t index) {
        Response& r = out[index];
        if (!batch.folder.empty()) {
            StoreInFolder(r);
            return;
        }
        if (!cache) return;
        cache->Store(r.finalUrl, r.rawHeaders, r.body);
        const std::string& asked = urls[index];
        if (asked != r.finalUrl && !r.finalUrl.empty()) cache->Store(asked, r.rawHeaders, r.body);
    }

    // A new name in the folder for each file: the folder may hold the files
    // of earlier batches. The files are spread over a few folders inside it:
    // files made in one folder are made one at a time, and the stores of a
    // batch go on side by side.
    void StoreInFolder(Response& r) {
        static std::atomic<unsigned long> made{0};
        for (int attempt = 0; attempt < 100 && r.file.empty(); ++attempt) {
            const unsigned long n = ++made;
            const std::filesystem::path sub = std::filesystem::path(batch.folder) / std::to_string(n % 8);
            const std::string path = (sub / std::to_string(n)).string();
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == ENOENT && (::mkdir(sub.c_str(), 0777) == 0 || errno == EEXIST))
                fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) break;
            bool whole = true;
            for (std::string_view rest = r.body; !rest.empty() && whole;) {
                const ssize_t n = ::write(fd, rest.data(), rest.size());
                if (n < 0 && errno == EINTR) continue;
                whole = n > 0;
                if (whole) rest.remove_prefix(static_cast<std::size_t>(n));
            }
            if (::close(fd) != 0) whole = false;
            if (whole) r.file = path;
            else ::unlink(path.c_str());
            break;
        }
    }

    void FinishOne(std::size_t index, Outcome o, std::string message, int number = 0) {
        Response& r = out[index];
        r.outcome = o;
        r.message = std::move(message);
        r.errorNumber = number ? number : NumberOf(o);
        ++done;
        reported[index] = true;
        if (batch.finished) batch.finished(index, r);
    }

    // An answer ends here: its body dropped unless asked for, then reported.
    void Settle(std::size_t index, Outcome outcome, std::string message) {
        Response& r = out[index];
        if (!batch.keepBodies) {
            r.body.clear();
            r.body.shrink_to_fit();
        }
        FinishOne(index, outcome, std::move(message));
    }

    // A success once stored: in the caller's folder only when its file was
    // written whole.
    void SettleStored(std::size_t index) {
        Response& r = out[index];
        if (!batch.folder.empty() && r.file.empty()) {
            r.body.clear();
            Settle(index, Outcome::FileError, "Cannot write the file into " + batch.folder);
            return;
        }
        Settle(index, Outcome::Ok, std::move(r.message));
    }

    // Items are added a window at a time, so a long list does not hold a
    // handle per address; the multi handle queues what waits for a connection.
    void AddMore() {
        while (next < urls.size() && items.size() < window) {
            std::size_t i = next++;
            auto parts = CrackUrl(urls[i]);
            if (!parts) {
                FinishOne(i, Outcome::InvalidUrl, "Not a web address");
                continue;
            }
            if (!IsFetchableScheme(parts->scheme)) {
                FinishOne(i, Outcome::UnsupportedScheme,
                          "Only http, https and ftp addresses are downloaded, not " + parts->scheme + ":");
                continue;
            }
            if (parts->host.empty()) {
                FinishOne(i, Outcome::InvalidUrl, "The address names no server");
                continue;
            }
            auto item = std::make_unique<Item>();
            item->index = i;
            item->address = CreateUrl(*parts, true).value_or(urls[i]);
            item->easy = curl_easy_init();
            if (!item->easy) {
                FinishOne(i, Outcome::NetworkError, "The download library could not start");
                continue;
            }
            Context& c = item->c;
            c.easy = item->easy;
            c.request = &request;
            c.options = &options;
            c.r = &out[i];
            Configure(item->easy, c, item->address, item->errbuf, item->headers);
            curl_easy_setopt(item->easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
            curl_easy_setopt(item->easy, CURLOPT_PRIVATE, item.get());
            curl_multi_add_handle(multi, item->easy);
            items.push_back(std::move(item));
        }
    }

    void Release(Item* item) {
        curl_multi_remove_handle(multi, item->easy);
        curl_easy_cleanup(item->easy);
        curl_slist_free_all(item->headers);
        items.erase(std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; }));
    }

    // One turn of the loop; false once everything is reported.
    bool Turn() {
        if (over) return false;
        if (!items.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
        }
        while (CURLMsg* msg = [&] {
                   int left = 0;
                   return curl_multi_info_read(multi, &left);
               }()) {
            if (msg->msg != CURLMSG_DONE) continue;
            Item* item = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&item));
            if (!item) continue;
            CURLcode rc = msg->data.result;
            Response& r = out[item->index];
            Outcome outcome = Outcome::Ok;
            std::string message;
            Conclude(item->c, rc, item->errbuf, outcome, message);
            long made = 0;
            if (curl_easy_getinfo(item->easy, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK)
                connections += static_cast<int>(made);
            if (outcome != Outcome::Ok && outcome != Outcome::ErrorStatus) r.body.clear();
            const std::size_t index = item->index;
            Release(item);
            if (outcome == Outcome::Ok && (cache || !batch.folder.empty())) {
                // Reported once it is in the cache.
                r.message = std::move(message);
                stores.Add(index);
            } else {
                Settle(index, outcome, std::move(message));
            }
        }
        AddMore();
        for (std::size_t index : stores.Take(items.empty())) SettleStored(index);
        LeaveWhatMayBeLeft();
        if (items.empty() && stores.Pending() == 0 && next >= urls.size()) return End();
        if (batch.progress && !batch.progress(done, urls.size())) {
            cancelled = true;
            return End();
        }
        if (!items.empty()) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        return true;
    }

    // Only transfers the caller may leave are still coming: after
    // `leaveAfter` they stop.
    void LeaveWhatMayBeLeft() {
        bool onlyThose = batch.leavable && !items.empty() && next >= urls.size() && stores.Pending() == 0;
        for (std::size_t i = 0; onlyThose && i < items.size(); ++i)
            onlyThose = items[i]->c.headDone && batch.leavable(items[i]->index, out[items[i]->index]);
        if (!onlyThose) {
            leavableSince.reset();
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!leavableSince) leavableSince = now;
        if (now - *leavableSince < batch.leaveAfter) return;
        StopUnderWay(Outcome::Timeout, "Still coming when the rest had come: left unfinished");
    }

    // The transfers under way stop, keep nothing and are reported so.
    void StopUnderWay(Outcome outcome, const std::string& message) {
        while (!items.empty()) {
            Item* item = items.back().get();
            const std::size_t index = item->index;
            out[index].body.clear();
            Release(item);
            FinishOne(index, outcome, message);
        }
    }

    bool End() {
        // Answers taken whole are kept even when the batch is cancelled.
        while (stores.Pending() > 0)
            for (std::size_t index : stores.Take(true)) SettleStored(index);
        if (cancelled) {
            StopUnderWay(Outcome::Cancelled, "The download was cancelled");
            for (; next < urls.size(); ++next) FinishOne(next, Outcome::Cancelled, "The download was cancelled");
        } else if (batch.progress) {
            batch.progress(done, urls.size());
        }
        over = true;
        return false;
    }
};

Batch::Batch(std::unique_ptr<State> state) : s_(std::move(state)) {}

Batch::~Batch() {
    Finish();
    if (s_->session.active_ == this) s_->session.active_ = nullptr;
}

bool Batch::Turn() { return s_->Turn(); }

bool Batch::Reported(std::size_t index) const { return index >= s_->reported.size() || s_->reported[index]; }

void Batch::WaitFor(std::size_t index) {
    while (!Reported(index) && s_->Turn()) {
    }
}

std::vector<Response>& Batch::Finish() {
    while (s_->Turn()) {
    }
    return s_->out;
}

std::unique_ptr<Batch> Session::StartMany(const std::vector<std::string>& urls, const BatchRequest& batch) {
    // One batch at a time drives the session's connections.
    if (active_) active_->Finish();
    if (!handle_->multi) handle_->multi = curl_multi_init();
    CURLM* multi = handle_->multi;
    std::unique_ptr<Batch> b(new Batch(std::make_unique<Batch::State>(*this, urls, batch, options_, multi, connections_)));
    Batch::State& s = *b->s_;
    if (!multi) {
        for (std::size_t i = 0; i < urls.size(); ++i)
            s.FinishOne(i, Outcome::NetworkError, "The download library could not start");
        s.over = true;
        return b;
    }
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(std::max(1, batch.perHost)));
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(std::max(1, batch.parallel)));
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
    active_ = b.get();
    s.AddMore();
    return b;
}

std::vector<Response> Session::GetMany(const std::vector<std::string>& urls, const BatchRequest& batch) {
    if (urls.empty()) return {};
    std::unique_ptr<Batch> b = StartMany(urls, batch);
    return std::move(b->Finish());
}

Session& SharedSession() {
    static Session session;
    session.options() = DefaultOptions();
    return session;
}

std::string InternetTransfer::OpenURL(const std::string& url) {
    last_ = SharedSession().Get(url);
    return last_.ok() || last_.outcome == Outcome::ErrorStatus ? last_.body : std::string();
}

std::string InternetTransfer::GetChunk(int) { return {}; }

void Session::Remember(const Response& r, Mode mode) {
    if (!options_.fillCache || mode == Mode::Head) return;
    std::shared_ptr<UrlCache> cache = options_.cache ? options_.cache : UrlCache::Default();
    if (!cache) return;
    const std::string& url = r.finalUrl;
    if (mode == Mode::File)
        cache->StoreFile(url, r.rawHeaders, r.file);
    else
        cache->Store(url, r.rawHeaders, r.body);
}

}  // namespace inet
