#include "test_server.h"
#include "read_whole.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef ENOTRA_SOURCE_DIR
// Without a definition from the build, the fixtures are looked up from the working directory.
#define ENOTRA_SOURCE_DIR "."
#endif

namespace testhttp {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Goes by the last ending, in any case: "A.HTML" gives text/html, while "a.tar.gz" is looked up as
// ".gz", is not in the table and becomes application/octet-stream.
std::string TypeForFile(const std::filesystem::path& p) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"},        {".htm", "text/html"},       {".css", "text/css"},
        {".js", "application/javascript"}, {".json", "application/json"}, {".txt", "text/plain"},
        {".png", "image/png"},         {".gif", "image/gif"},       {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".svg", "image/svg+xml"},   {".pdf", "application/pdf"},
        {".xml", "text/xml"},          {".zip", "application/zip"},
    };
    auto it = types.find(Lower(p.extension().string()));
    return it == types.end() ? "application/octet-stream" : it->second;
}

// A served path must stay inside the served folder.
std::optional<std::filesystem::path> Inside(const std::filesystem::path& root, const std::string& path) {
    // The leading slash has to go: appending an absolute path with / would replace the root.
    // "/pub/a.html" becomes "pub/a.html".
    std::filesystem::path rel = std::filesystem::path(path).relative_path();
    // Whole components are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would end inside the root.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return root / rel;
}

struct PemKey {
    std::string cert, key;
};

}  // namespace

// Builds a certificate that is its own issuer, so a client can be given certPem as the authority
// to check the server against. The OpenSSL objects are plain pointers and are freed by hand at the
// end.
Certificate Certificate::SelfSigned() {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    if (!pkey) throw std::runtime_error("key generation failed");
    X509* x = X509_new();
    // The version field counts from zero: 2 means X.509 v3, which the extensions below need.
    X509_set_version(x, 2);
    // The mask keeps 31 bits, so the serial number does not turn negative in the cast.
    ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(std::random_device{}() & 0x7fffffff));
    // Valid from an hour ago, which tolerates a small clock difference, until 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, pkey);
    // This name belongs to the certificate and must not be freed here.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    // Subject and issuer are both x, as the certificate signs itself.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    // Clients that connect by address compare it with an IP entry of the alternative names, not a
    // DNS one. CA:TRUE with keyCertSign lets the certificate stand as its own issuer.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_key_usage, "critical,keyCertSign,digitalSignature"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // The certificate takes a copy of the extension, hence the free that follows.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field set above; a later change would
    // invalidate it.
    X509_sign(x, pkey, EVP_sha256());

    // The memory BIO owns the bytes and does not end them with a zero, so they are copied by
    // length before it is freed.
    auto toPem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        long len = BIO_get_mem_data(bio, &data);
        std::string s(data, static_cast<std::size_t>(len));
        BIO_free(bio);
        return s;
    };
    Certificate c;
    c.certPem = toPem([&](BIO* b) { PEM_write_bio_X509(b, x); });
    // Written without a cipher, so the key can be read back without a passphrase.
    c.keyPem = toPem([&](BIO* b) { PEM_write_bio_PrivateKey(b, pkey, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(x);
    EVP_PKEY_free(pkey);
    return c;
}

// The root, the TLS flag and the port are set before the listening thread starts and stay fixed,
// so they are read without the lock.
struct Server::Impl {
    std::filesystem::path root;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
    bool tls = false;

    // Guards stopping, the replies and all the counters below; wake waits on it too.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::string, Reply> replies;
    std::map<std::string, int> counts;
    std::map<std::string, Seen> first, last;
    // Address and port of the client: two requests over one kept connection add a single entry.
    std::set<std::pair<std::string, int>> clients;
    int total = 0;

    // Waits, but gives up as soon as the server is stopping.
    bool Pause(std::chrono::milliseconds d) {
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value, so the result is true when the full time passed
        // and false when stopping. The mutex is released during the wait, so other requests go on.
        return !wake.wait_for(lock, d, [&] { return stopping; });
    }

    // The rule is copied under the lock and answered outside it. Pause locks the same mutex, so
    // answering with it held would deadlock, and a later Set does not disturb an answer under way.
    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::optional<Reply> rule;
        {
            std::lock_guard lock(mutex);
            ++total;
            ++counts[req.path];
            clients.insert({req.remote_addr, req.remote_port});
            // The total is already raised, so the first request gets order 1.
            Seen seen{req.method, req.path, {}, {}, total};
            // For "/a?x=1&y=2" the query is "x=1&y=2"; without a question mark it stays empty.
            auto q = req.target.find('?');
            if (q != std::string::npos) seen.query = req.target.substr(q + 1);
            // When a header name is repeated, the value met last is kept.
            for (const auto& [k, v] : req.headers) seen.headers[Lower(k)] = v;
            // emplace leaves an existing entry alone, so the earliest request stays. It must copy
            // before the next line moves seen away.
            first.emplace(req.path, seen);
            last[req.path] = std::move(seen);
            auto it = replies.find(req.path);
            if (it != replies.end()) rule = it->second;
        }
        if (!rule) {
            ServeFolder(req, res);
            return;
        }
        Answer(*rule, res);
    }

    // A refused path, a missing file and a folder without index.html all end in the same 404.
    void ServeFolder(const httplib::Request& req, httplib::Response& res) {
        auto p = Inside(root, req.path);
        if (p && std::filesystem::is_directory(*p)) *p /= "index.html";
        std::optional<std::string> data;
        if (p && std::filesystem::is_regular_file(*p)) data = ReadWhole(*p);
        if (!data) {
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html");
            return;
        }
        res.status = 200;
        // The type is taken after index.html was appended, so "/" is served as text/html.
        res.set_content(std::move(*data), TypeForFile(*p).c_str());
    }

    // Where several sending modes are set, declaredLength wins over chunked, and chunked over a
    // plain chunkSize.
    void Answer(const Reply& r, httplib::Response& res) {
        if (r.delay.count() > 0 && !Pause(r.delay)) {
            res.status = 503;
            return;
        }
        std::string body = r.body;
        std::string type = r.contentType;
        if (!r.file.empty()) {
            std::filesystem::path f = r.file;
            if (f.is_relative()) f = root / f;
            // If the file cannot be read, the reply's own body text is kept.
            if (auto data = ReadWhole(f)) body = std::move(*data);
            if (type.empty()) type = TypeForFile(f);
        }
        if (type.empty()) type = "text/html";
        res.status = r.status;
        // Set before the branches, so the extra headers go out with each way of sending.
        for (const auto& [k, v] : r.headers) res.set_header(k.c_str(), v);

        if (r.declaredLength) {
            // Promise more than there is, send what there is, then hang up.
            auto shared = std::make_shared<std::string>(std::move(body));
            // httplib calls the provider after this method has returned, so the body lives in a
            // shared_ptr the lambda holds. With 10 bytes of body and 1000 declared, the client
            // gets 10 and then a closed connection.
            res.set_content_provider(*r.declaredLength, type.c_str(),
                                     [shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset < shared->size())
                                             sink.write(shared->data() + offset, shared->size() - offset);
                                         return false;
                                     });
            return;
        }
        if (r.chunked) {
            auto shared = std::make_shared<std::string>(std::move(body));
            std::size_t chunk = r.chunkSize ? r.chunkSize : 4096;
            auto pause = r.chunkDelay;
            // Called again and again, with offset the bytes sent so far. A body of 10000 bytes in
            // chunks of 4096 goes out as 4096, 4096 and 1808; the call at offset 10000 ends it.
            res.set_chunked_content_provider(type.c_str(), [this, shared, chunk, pause](std::size_t offset,
                                                                                       httplib::DataSink& sink) {
                // The first piece goes out without a pause; a stop during a later pause aborts the
                // transfer.
                if (offset > 0 && pause.count() > 0 && !Pause(pause)) return false;
                if (offset >= shared->size()) {
                    sink.done();
                    return true;
                }
                sink.write(shared->data() + offset, std::min(chunk, shared->size() - offset));
                return true;
            });
            return;
        }
        if (r.chunkSize > 0) {
            auto shared = std::make_shared<std::string>(std::move(body));
            std::size_t chunk = r.chunkSize;
            auto pause = r.chunkDelay;
            // Here the length is known and sent as Content-Length. httplib stops calling once that
            // many bytes are written, so no done() is needed; length is what remains.
            res.set_content_provider(shared->size(), type.c_str(),
                                     [this, shared, chunk, pause](std::size_t offset, std::size_t length,
                                                                  httplib::DataSink& sink) {
                                         if (offset > 0 && pause.count() > 0 && !Pause(pause)) return false;
                                         std::size_t n = std::min(chunk, length);
                                         sink.write(shared->data() + offset, n);
                                         return true;
                                     });
            return;
        }
        res.set_content(std::move(body), type.c_str());
    }

    // Both constructors end here, as SSLServer is an httplib::Server. Options and the handler are
    // set before the thread starts, and binding comes first so that the port is known when the
    // constructor returns.
    void Start(std::unique_ptr<httplib::Server> server) {
        http = std::move(server);
        // Keep connections open across many requests, so a client that reuses
        // its connection is seen doing so.
        http->set_keep_alive_max_count(100000);
        // In seconds.
        http->set_keep_alive_timeout(2);
        // Answers go out at once rather than waiting on the client's acknowledgement.
        http->set_tcp_nodelay(true);
        // An idle kept-alive connection holds one of the server's threads
        // until it times out, and a browser keeps several open to one host:
        // enough threads that a new connection never waits behind them.
        http->new_task_queue = [] { return new httplib::ThreadPool(48); };
        // The pattern matches every path. httplib sends HEAD requests here as well; other methods
        // such as POST do not reach Handle and are not counted.
        http->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        port = http->bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("test server: cannot bind to 127.0.0.1");
        thread = std::thread([this] { http->listen_after_bind(); });
        // listen_after_bind marks the server running once it accepts.
        for (int i = 0; i < 2000 && !http->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The order matters: the join waits for the workers, so delayed answers are woken and idle
    // connections shut down first. Otherwise a reply with a delay of ten seconds could hold the
    // destructor that long.
    void Stop() {
        {
            // Setting the flag under the lock keeps the notification from falling between a
            // waiter's check and its sleep, where it would be lost.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (http) http->stop();
        HangUpIdleClients();
        if (thread.joinable()) thread.join();
    }

    // A client that keeps its connection open would hold the server's worker
    // until the keep-alive time runs out. The server's side of every such
    // connection is a socket of this process whose local port is the
    // server's: shut those down so the workers end at once.
    void HangUpIdleClients() const {
        // With the error code, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            int fd = std::atoi(entry.path().filename().c_str());
            sockaddr_storage local{}, peer{};
            socklen_t localLen = sizeof local, peerLen = sizeof peer;
            // getsockname fails for files and pipes, which skips them.
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 || local.ss_family != AF_INET)
                continue;
            // A test client's end in this same process has another local port and is left alone.
            if (ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port) != port) continue;
            // Connections are shut down below, not closed: httplib still owns the descriptors and
            // closes them itself.
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;  // not connected
            ::shutdown(fd, SHUT_RDWR);
        }
    }
};

Server::Server(std::filesystem::path root) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(root);
    impl_->Start(std::make_unique<httplib::Server>());
}

Server::Server(std::filesystem::path root, const Certificate& cert) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(root);
    impl_->tls = true;
    // The BIO reads straight from the string's memory, so cert must outlive it.
    BIO* cb = BIO_new_mem_buf(cert.certPem.data(), static_cast<int>(cert.certPem.size()));
    BIO* kb = BIO_new_mem_buf(cert.keyPem.data(), static_cast<int>(cert.keyPem.size()));
    X509* x = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    EVP_PKEY* k = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
    BIO_free(cb);
    BIO_free(kb);
    if (!x || !k) throw std::runtime_error("test server: bad certificate");
    // The server holds its own references to both, so they can be released right after.
    auto server = std::make_unique<httplib::SSLServer>(x, k);
    X509_free(x);
    EVP_PKEY_free(k);
    if (!server->is_valid()) throw std::runtime_error("test server: TLS set-up failed");
    impl_->Start(std::move(server));
}

// Must finish before impl_ is destroyed, as the threads work on it.
Server::~Server() { impl_->Stop(); }

std::filesystem::path Server::DefaultRoot() {
    return std::filesystem::path(ENOTRA_SOURCE_DIR) / "tests" / "support" / "fixtures";
}

int Server::Port() const { return impl_->port; }

// "a.html" and "/a.html" give the same address, and an empty path gives "/". Nothing is escaped,
// so the caller encodes special characters.
std::string Server::Url(const std::string& path) const {
    std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
    return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port) + p;
}

// Replaces an earlier rule for the path. The key must start with "/" to match a request; unlike in
// Url, none is added.
void Server::Set(const std::string& path, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[path] = std::move(reply);
}

void Server::Page(const std::string& path, std::string body, std::string contentType) {
    Reply r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    Set(path, std::move(r));
}

void Server::Error(const std::string& path, int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = body.empty() ? "<html><body>Error " + std::to_string(status) + "</body></html>" : std::move(body);
    Set(path, std::move(r));
}

void Server::Redirect(const std::string& path, const std::string& location, int status) {
    Reply r;
    r.status = status;
    r.headers.push_back({"Location", location});
    r.body = "<html><body>Moved</body></html>";
    Set(path, std::move(r));
}

// With "/r", 2 hops and "/end", the rules are /r to /r/1, /r/1 to /r/2 and /r/2 to /end. With 0
// hops, /r leads straight to /end.
void Server::RedirectChain(const std::string& path, int hops, const std::string& to) {
    std::string from = path;
    for (int i = 1; i <= hops; ++i) {
        std::string next = path + "/" + std::to_string(i);
        Redirect(from, next);
        from = next;
    }
    Redirect(from, to);
}

void Server::WrongType(const std::string& path, std::string contentType) {
    Reply r;
    // The slash is dropped because Answer would take "/a.pdf" as an absolute path and not look in
    // the served folder.
    r.file = std::filesystem::path(path).relative_path().string();
    r.contentType = std::move(contentType);
    Set(path, std::move(r));
}

void Server::Slow(const std::string& path, std::chrono::milliseconds delay, std::string body) {
    Reply r;
    r.body = std::move(body);
    r.delay = delay;
    Set(path, std::move(r));
}

// declaredLength must exceed the body for the cut to show: "abc" declared as 10 leaves 7 bytes
// that do not come.
void Server::Truncated(const std::string& path, std::string body, std::size_t declaredLength) {
    Reply r;
    r.body = std::move(body);
    r.declaredLength = declaredLength;
    Set(path, std::move(r));
}

// A request is counted before its answer, so one still being delayed is included. find is used so
// that asking adds no entry.
int Server::Requests(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->counts.find(path);
    return it == impl_->counts.end() ? 0 : it->second;
}

int Server::TotalRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->total;
}

// A connection counts once a request on it reaches Handle.
int Server::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<int>(impl_->clients.size());
}

// Returns a copy, which stays valid while the workers go on recording.
std::optional<Seen> Server::First(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->first.find(path);
    if (it == impl_->first.end()) return std::nullopt;
    return it->second;
}

std::optional<Seen> Server::Last(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->last.find(path);
    if (it == impl_->last.end()) return std::nullopt;
    return it->second;
}

// The replies stay in place. Order starts at 1 again, and a connection still open is counted anew
// at its next request.
void Server::ResetCounts() {
    std::lock_guard lock(impl_->mutex);
    impl_->counts.clear();
    impl_->first.clear();
    impl_->last.clear();
    impl_->clients.clear();
    impl_->total = 0;
}

}  // namespace testhttp
