/*
 * Fetches http, https and ftp addresses through libcurl, into memory, into a file, or the head
 * alone. Get, GetToFile and Head lead to Transfer, which checks the address, fills a Context, has
 * Configure set the options, runs the transfer and has Conclude name its outcome. The callbacks
 * share that Context: OnHeader gathers the head, OnBody has it judged at the first body byte and
 * stores the data, OnProgress watches for stalls and cancelling. A callback that ends the transfer
 * first records its reason with Stop, because libcurl's own code would not tell it. A file grows
 * under a temporary name and takes its real one only after success.
 */
#include "platform/inet/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

#include "platform/inet/ascii.h"
#include "platform/inet/download_transfer.h"
#include "platform/inet/url.h"
#include "platform/inet/url_cache.h"
#include "platform/vb/own_files.h"

namespace inet {

using detail::Configure;
using detail::Conclude;
using detail::Context;
using detail::Cookies;
using detail::NumberOf;

namespace {

using ascii::Lower;

// libcurl's global set-up must not run twice at once; call_once holds to that even when sessions
// are built in several threads.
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
    case EDQUOT:
    case EFBIG: return vb::err::DiskFull;
    default: return vb::err::PathFileAccessError;
    }
}

}  // namespace

// Several outcomes may share a number: Truncated and NetworkError both give ConnectionAborted, so
// only the outcome itself tells them apart.
int detail::NumberOf(Outcome o) {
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

namespace {

// Copies what libcurl knows of the answer into the Response. It can run twice in one transfer,
// from HeadReady and again from Conclude, the later figures replacing the earlier. The type and
// address strings belong to the handle, so they are copied while it still holds them.
void FillHead(Context& c) {
    long code = 0;
    curl_easy_getinfo(c.easy, CURLINFO_RESPONSE_CODE, &code);
    c.r->status = static_cast<int>(code);
    char* type = nullptr;
    if (curl_easy_getinfo(c.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) c.r->contentType = type;
    // libcurl reports -1 for a length the server did not give, and that value is passed on; the
    // file time below works alike.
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

// Conclude prefers this record to libcurl's code, which would only say that a callback refused to
// go on.
void Stop(Context& c, Outcome o, std::string message) {
    c.stopped = true;
    c.outcome = o;
    c.message = std::move(message);
}

// Runs once, when the final answer's head is known: the first body byte, or
// the end of a transfer without a body.
bool HeadReady(Context& c) {
    // FillHead comes before the checks because both read the Response. With a file as target an
    // error status ends the transfer here, before accept is asked; in memory the error page goes
    // on to accept and may be kept.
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

// libcurl calls this for each complete header line, its line end included; the data has no closing
// zero, hence the view with an explicit length.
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
    // A header needs a name before the colon and no blank inside it. "Content-Type: text/html" has
    // its colon at 12 and its blank at 13 and is kept; a status line such as "HTTP/1.1 404 Gone:
    // x" has a blank at 8, before the colon, and is not.
    if (colon != std::string_view::npos && colon > 0 && line.find(' ') > colon)
        c.r->headers.emplace_back(std::string(line.substr(0, colon)), std::string(ascii::Trim(line.substr(colon + 1))));
    return size * count;
}

// Returning any count other than the one received makes libcurl end the transfer, which is how the
// refusals below take effect.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& c = *static_cast<Context*>(user);
    size_t n = size * count;
    // For a head of an ftp file libcurl hands over header-like lines as data.
    if (c.headOnly) return n;
    // The head is judged before anything is stored, so a refused answer leaves no byte in the body
    // or the file.
    if (!c.headDone && !HeadReady(c)) return 0;
    // Counts what really arrives, for servers that announce no size. With a limit of 100 and 90
    // bytes received, a block of 10 still fits; a block of 11 stops the transfer and none of it is
    // kept.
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
    // write may take fewer bytes than offered, or be interrupted by a signal before taking any;
    // both cases go round again with what is left.
    while (done < n) {
        ssize_t w = ::write(c.fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            // Kept so that Transfer can turn it into a closer error number than the general one
            // for FileError.
            c.fileErrno = errno;
            Stop(c, Outcome::FileError, std::string("Cannot write the file: ") + std::strerror(errno));
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    return n;
}

// A result other than 0 makes libcurl abort the transfer.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto& c = *static_cast<Context*>(user);
    auto now = std::chrono::steady_clock::now();
    // Any change of the count restarts the stall clock, a drop included.
    if (dlnow != c.lastBytes) {
        c.lastBytes = dlnow;
        c.lastMove = now;
    } else if (c.options->stallTimeout.count() > 0 && now - c.lastMove > c.options->stallTimeout) {
        Stop(c, Outcome::Timeout, "No data arrived for " + std::to_string(c.options->stallTimeout.count()) + " seconds");
        return 1;
    }
    // Stands after the stall check, so that a request without a progress callback is still timed.
    if (!c.request->progress) return 0;
    // libcurl gives a total of 0 while the size is unknown; the caller sees -1 instead.
    if (!c.request->progress(dlnow, dltotal > 0 ? dltotal : -1)) {
        Stop(c, Outcome::Cancelled, "The download was cancelled");
        return 1;
    }
    return 0;
}

// Used only when no callback has recorded a reason of its own. An ftp server's refusals become
// ErrorStatus, the counterpart of an http answer outside 200 to 299.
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
    // A bare file name such as "a.bin" has no parent folder, so the current one is meant.
    if (folder.empty()) folder = ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, ".enotra-%08x%04x.part", rd(), rd() & 0xffff);
        std::filesystem::path candidate = folder / name;
        int fd = vb::own::OpenFile(candidate.string(), O_WRONLY | O_EXCL);
        if (fd >= 0) {
            tempPath = candidate.string();
            return fd;
        }
        // Only a name already taken is worth another draw; any other error goes straight to the
        // caller through error.
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

}  // namespace

// The options every transfer of a session takes: the address, the rules for
// protocols, redirects, size, TLS and proxy, the agent, the time-outs, and
// the callbacks that carry the body, the head and the progress.
CookieSource& detail::Cookies() {
    // Built at first use and handed out by reference: SetCookieSource replaces this same object,
    // and Transfer asks it anew for each address.
    static CookieSource source;
    return source;
}

// `cookies`: what the browser's store holds for the address (taken in the
// program's thread), or null when no store hands any over.
void detail::Configure(CURL* easy, Context& c, const std::string& address, char* errbuf, curl_slist*& headers,
                       const std::vector<Cookie>* cookies) {
    // Expects a handle that has just been reset: many options are set only when wanted, and
    // nothing here undoes what an earlier transfer set.
    const Options& options = *c.options;
    const Request& request = *c.request;
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    // libcurl keeps only the pointer, so the buffer must live until the transfer is over; Transfer
    // detaches it before its own buffer goes out of scope.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https,ftp");
    // A redirect may never lead to ftp, though a first address may; httpsOnly binds both.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate carry the server's name.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    // With useProxy, libcurl takes the proxy from the environment, the local machine excepted. The
    // empty proxy string in the other branch turns off even the environment's.
    if (options.useProxy)
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    else
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    // A null pointer leaves the handle's cookies alone, while an empty list still clears them. The
    // clearing is needed because a reset of the handle does not drop cookies, and those of the
    // last transfer would stay.
    if (cookies) {
        // The browser's cookies of this site only; curl's own cookie rules
        // (domain, path, secure) decide what each request of the transfer,
        // redirects included, carries.
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
        for (const Cookie& k : *cookies) {
            if (k.name.empty() || k.domain.empty()) continue;
            const bool sub = k.domain.front() == '.';
            // The Netscape cookie file line: domain, whether subdomains count, path, secure,
            // expiry, name and value, parted by tabs. A domain of ".example.org" gives TRUE in the
            // second field, "example.org" gives FALSE; an expiry of 0 marks a session cookie.
            const std::string line = k.domain + "\t" + (sub ? "TRUE" : "FALSE") + "\t" + (k.path.empty() ? "/" : k.path) +
                                     "\t" + (k.secure ? "TRUE" : "FALSE") + "\t" + std::to_string(k.expires) + "\t" +
                                     k.name + "\t" + k.value;
            curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
        }
    }
    if (!request.referer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, request.referer.c_str());
    curl_easy_setopt(easy, CURLOPT_FILETIME, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    // The shorter of the two limits holds, and 0 means none: 0 for the session and 30 seconds for
    // the request give 30 seconds, while 60 and 90 give 60.
    std::chrono::milliseconds whole = options.transferTimeout;
    if (request.transferTimeout.count() > 0 && (whole.count() == 0 || request.transferTimeout < whole))
        whole = request.transferTimeout;
    if (whole.count() > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(whole.count()));
    // Lets libcurl refuse at once a resource whose announced size is too large; OnBody watches
    // over the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    if (!options.reuseConnections) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (request.freshCopy) {
        // libcurl does not copy this list, so it goes back to the caller, who frees it after the
        // transfer.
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
void detail::Conclude(Context& c, CURLcode rc, const char* errbuf, Outcome& outcome, std::string& message) {
    // The order matters: a stop in a callback also gives an error code, and taking the code first
    // would hide the real reason.
    if (c.stopped) {
        outcome = c.outcome;
        message = c.message;
    } else if (rc != CURLE_OK) {
        FillHead(c);
        outcome = FromCurl(rc);
        // The buffer holds the more exact text but may stay empty, and then the code's general
        // description serves.
        message = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    } else if (!c.headDone && !HeadReady(c)) {
        // Without a body OnBody never judged the head, so it was judged just now; HeadReady has
        // left its reason in the Context.
        outcome = c.outcome;
        message = c.message;
    } else {
        FillHead(c);
        outcome = Outcome::Ok;
        // libcurl counts a 404 as a finished transfer, so the status has to be looked at here.
        if (!SuccessStatus(c)) {
            outcome = Outcome::ErrorStatus;
            message = "The server answered " + std::to_string(c.r->status);
        }
    }
}

// Gives the first header of that name, compared without regard to ASCII case. A missing header and
// an empty one both give "".
std::string Response::Header(std::string_view name) const {
    std::string want = Lower(name);
    for (const auto& [k, v] : headers)
        if (Lower(k) == want) return v;
    return {};
}

vb::Error Response::error() const { return vb::Error(errorNumber, message, "inet"); }

void SetCookieSource(CookieSource source) { Cookies() = std::move(source); }

// The reference can be written to: a change reaches SharedSession at its next call, but not a
// session already built with its own options.
Options& DefaultOptions() {
    static Options options;
    return options;
}

void SetDownloadTimeout(int seconds) {
    // A stall time-out of 0 would switch the check in OnProgress off, so one second is the least.
    if (seconds < 1) seconds = 1;
    DefaultOptions().connectTimeout = std::chrono::seconds(seconds);
    DefaultOptions().stallTimeout = std::chrono::seconds(seconds);
}

// The easy handle is not made here but at the first transfer, when GlobalInit has already run.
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
    // Sets outcome, message and number together so that they cannot disagree. A number other than
    // 0 replaces the one NumberOf would give.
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

    // Made once and kept for the session's life. Since transfers share it, a session can run only
    // one at a time.
    if (!handle_->easy) handle_->easy = curl_easy_init();
    if (!handle_->easy) return finish(Outcome::NetworkError, "The download library could not start");
    CURL* easy = handle_->easy;
    // A reset clears the options of the last transfer but keeps its open
    // connections, which the next transfer to the same server reuses.
    curl_easy_reset(easy);

    // Holds pointers to this call's own variables, so it is good for this call only.
    Context c;
    c.easy = easy;
    c.request = &request;
    c.options = &options_;
    c.r = &r;
    c.toFile = mode == Mode::File;
    c.headOnly = mode == Mode::Head;

    std::string tempPath;
    // Done before any request goes out: a folder that cannot be written to is reported without
    // troubling the server.
    if (c.toFile) {
        int e = 0;
        c.fd = MakeTemp(path, tempPath, e);
        if (c.fd < 0)
            return finish(Outcome::FileError, "Cannot create a file in the folder of " + path + ": " + std::strerror(e),
                          FileErrorNumber(e));
    }

    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    std::optional<std::vector<Cookie>> cookies;
    if (const CookieSource& source = Cookies()) cookies = source(address);
    Configure(easy, c, address, errbuf, headers, cookies ? &*cookies : nullptr);

    CURLcode rc = curl_easy_perform(easy);
    curl_slist_free_all(headers);
    // Counts the new connections of this transfer, 0 when an open one was reused.
    long made = 0;
    if (curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK) connections_ += static_cast<int>(made);

    Outcome outcome = Outcome::Ok;
    std::string message;
    Conclude(c, rc, errbuf, outcome, message);
    // Later transfers of this session must not call back into this one.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    if (c.toFile) {
        // Some write errors show only at closing, so its result decides too whether the file is
        // good.
        bool closed = ::close(c.fd) == 0;
        if (outcome == Outcome::Ok && !closed) {
            c.fileErrno = errno;
            outcome = Outcome::FileError;
            message = std::string("Cannot write the file: ") + std::strerror(errno);
        }
        // The rename replaces a file already at path in one step. On any failure the temporary
        // file is removed and the earlier file stays as it was.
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
    // Only a file failure with a known errno brings its own number; 0 leaves the choice to
    // NumberOf.
    finish(outcome, message, outcome == Outcome::FileError && c.fileErrno ? FileErrorNumber(c.fileErrno) : 0);
    if (r.ok()) Remember(r, mode);
    return r;
}

Session& SharedSession() {
    static Session session;
    // Copied at each call, so changes made to this session's options directly last only until the
    // next call.
    session.options() = DefaultOptions();
    return session;
}

std::string InternetTransfer::OpenURL(const std::string& url) {
    last_ = SharedSession().Get(url);
    // An error page is handed over like any body; after other failures the result is empty and
    // last_ tells why.
    return last_.ok() || last_.outcome == Outcome::ErrorStatus ? last_.body : std::string();
}

std::string InternetTransfer::GetChunk(int) { return {}; }

void Session::Remember(const Response& r, Mode mode) {
    if (!options_.fillCache || mode == Mode::Head) return;
    std::shared_ptr<UrlCache> cache = options_.cache ? options_.cache : UrlCache::Default();
    if (!cache) return;
    // After a redirect the entry stands under the address that gave the content, not under the one
    // asked for.
    const std::string& url = r.finalUrl;
    if (mode == Mode::File)
        cache->StoreFile(url, r.rawHeaders, r.file);
    else
        cache->Store(url, r.rawHeaders, r.body);
}

}  // namespace inet
