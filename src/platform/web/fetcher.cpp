/*
 * Gets the bytes behind an address and says what kind of thing they are. NormalizeAddress gives a
 * loose address or path its full form, Fetch chooses the way to load by the scheme, and KindOf
 * classes the answer for the engine, which parses it, wraps it in a page or shows no document.
 * Failures are reported in the result, with answered false and an INET_E_ code.
 */
#include "platform/web/fetcher.h"

#include <sys/stat.h>

#include <QUrl>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/inet/download.h"
#include "platform/inet/file_address.h"
#include "platform/inet/url.h"
#include "platform/web/engine.h"
#include "platform/web/text_util.h"

namespace web {

namespace {

using detail::Lower;
using detail::StartsWithNoCase;

std::string Extension(const std::string& url) {
    std::string path = url;
    if (auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(path.substr(dot + 1));
}

}  // namespace

FetchResult::Kind KindOf(const std::string& contentType, const std::string& url) {
    std::string type = Lower(contentType);
    // Parameters do not count: "text/html; charset=utf-8" is compared as "text/html".
    if (auto semi = type.find(';'); semi != std::string::npos) type.resize(semi);
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (type == "text/html" || type == "application/xhtml+xml") return FetchResult::Html;
    if (type.rfind("image/", 0) == 0) return FetchResult::Image;
    if (type == "text/plain") return FetchResult::Text;
    // A definite type wins over the extension. Only an empty type or application/octet-stream goes
    // on to the address.
    if (!type.empty() && type != "application/octet-stream") return FetchResult::Other;
    const std::string ext = Extension(url);
    if (ext == "txt" || ext == "log") return FetchResult::Text;
    if (ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "png" || ext == "bmp" || ext == "webp" ||
        ext == "ico" || ext == "svg")
        return FetchResult::Image;
    if (ext == "pdf" || ext == "zip" || ext == "exe" || ext == "doc" || ext == "mp3" || ext == "mp4")
        return FetchResult::Other;
    return FetchResult::Html;
}

std::string NormalizeAddress(const std::string& address) {
    std::string a = address;
    while (!a.empty() && std::isspace(static_cast<unsigned char>(a.front()))) a.erase(a.begin());
    while (!a.empty() && std::isspace(static_cast<unsigned char>(a.back()))) a.pop_back();
    if (a.empty()) return "about:blank";
    if (a.front() == '/') return inet::PathToFileAddress(a);
    // A scheme: letters, digits, + - . before the first ':'.
    auto colon = a.find(':');
    // At least two characters must stand before the colon, so a single drive letter is not taken
    // for a scheme.
    bool scheme = colon != std::string::npos && colon > 1 &&
                  std::all_of(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                      // The cast matters: isalnum is undefined for negative values, which a plain
                      // char can hold for bytes above 127.
                      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                  });
    if (scheme) {
        if (StartsWithNoCase(a, "file:")) {
            // The path written the one way every part of the program reads
            // back; a query or fragment (a saved page's "#part") stays.
            std::string path = inet::FileAddressToPath(a);
            // Only a path with a single leading slash is rewritten here; other file addresses are
            // left to QUrl for encoding.
            if (!path.empty() && path[0] == '/' && path.compare(0, 2, "//") != 0) {
                std::size_t extra = a.find_first_of("?#");
                return inet::PathToFileAddress(path) +
                       (extra == std::string::npos ? std::string() : inet::EscapeUnsafe(a.substr(extra)));
            }
            return QUrl(QString::fromStdString(a), QUrl::TolerantMode).toString(QUrl::FullyEncoded).toStdString();
        }
        return a;
    }
    std::string url = "http://" + a;
    if (a.find('/') == std::string::npos) url += '/';
    return url;
}

// Defined here because the header only declares inet::Session, and unique_ptr needs the complete
// type to destroy it.
StandardFetcher::StandardFetcher() = default;
StandardFetcher::~StandardFetcher() = default;

FetchResult StandardFetcher::Fetch(const std::string& url, const std::string& postData, const std::string& headers) {
    FetchResult r;
    // Set first, so that the early returns below also carry an address.
    r.finalUrl = url;
    // Answers with an empty body; the engine puts its blank page in place of empty markup.
    if (StartsWithNoCase(url, "about:")) {
        r.answered = true;
        r.status = 200;
        r.contentType = "text/html";
        return r;
    }
    if (StartsWithNoCase(url, "file:")) {
        const std::string local = inet::FileAddressToPath(url);
        struct stat st {};
        if (local.empty() || ::stat(local.c_str(), &st) != 0) {
            r.status = INET_E_RESOURCE_NOT_FOUND;
            r.message = "The file was not found.";
            return r;
        }
        r.answered = true;
        r.status = 200;
        r.lastModified = static_cast<std::int64_t>(st.st_mtime);
        if (S_ISDIR(st.st_mode)) {
            r.kind = FetchResult::Folder;
            return r;
        }
        std::ifstream in(local, std::ios::binary);
        if (!in) {
            // Takes back the success set above: the file exists but cannot be opened, so there is
            // nothing to show.
            r.answered = false;
            r.status = INET_E_RESOURCE_NOT_FOUND;
            r.message = "The file could not be read.";
            return r;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        r.body = ss.str();
        // There is no Content-Type for a local file, so its extension decides.
        r.kind = KindOf({}, url);
        return r;
    }
    if (StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:")) {
        // Tested before the session is made, so working offline opens no connection.
        if (offline_) {
            r.status = INET_E_CANNOT_CONNECT;
            r.message = "Working offline.";
            return r;
        }
        if (!session_) session_ = std::make_unique<inet::Session>();
        inet::Response res = session_->Get(url);
        r.finalUrl = res.finalUrl.empty() ? url : res.finalUrl;
        // An error status is still an answer: its body is kept, so the server's own error page can
        // be shown.
        if (res.ok() || res.outcome == inet::Outcome::ErrorStatus) {
            r.answered = true;
            r.status = res.status;
            r.contentType = res.contentType;
            r.body = std::move(res.body);
            r.lastModified = res.lastModified;
            r.kind = KindOf(r.contentType, r.finalUrl);
        } else {
            // A bad name or address counts as not found, any other failure as no connection.
            r.status = res.outcome == inet::Outcome::NameNotResolved || res.outcome == inet::Outcome::InvalidUrl
                           ? INET_E_RESOURCE_NOT_FOUND
                           : INET_E_CANNOT_CONNECT;
            r.message = res.message;
        }
        return r;
    }
    r.status = INET_E_RESOURCE_NOT_FOUND;
    r.message = "Unsupported address.";
    return r;
}

}  // namespace web
