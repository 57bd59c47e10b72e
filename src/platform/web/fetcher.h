// Where the headless engine gets a page's bytes: local files and about:blank
// here, http and https from the network layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace inet {
class Session;
}

namespace web {

struct FetchResult {
    enum Kind { Html, Text, Image, Folder, Other };
    bool answered = false;  // an answer came (any status); false: nothing to show
    int status = 0;         // HTTP status (200 for a local file), or an INET_E_ code
    Kind kind = Html;       // what the answer is, by its type or the file's extension
    std::string contentType;
    std::string body;
    std::string finalUrl;   // after redirects
    std::int64_t lastModified = -1;  // Unix seconds; -1 unknown
    std::string message;
};

class Fetcher {
public:
    virtual ~Fetcher() = default;
    virtual FetchResult Fetch(const std::string& url, const std::string& postData,
                              const std::string& headers) = 0;
};

// Local files, folders and about:blank; http and https through the network
// layer (GET; post data is not sent). With `offline` set, network addresses
// are refused.
class StandardFetcher : public Fetcher {
public:
    StandardFetcher();
    ~StandardFetcher() override;
    FetchResult Fetch(const std::string& url, const std::string& postData,
                      const std::string& headers) override;
    void SetOffline(bool offline) { offline_ = offline; }

private:
    bool offline_ = false;
    std::unique_ptr<inet::Session> session_;  // one per browser: connections are kept between pages
};

// The kind of a page by its Content-Type, or by the address's extension when
// the type says nothing.
FetchResult::Kind KindOf(const std::string& contentType, const std::string& url);

// A local path or a loose address as the browser's address: "/a b/x.html"
// becomes "file:///a%20b/x.html", "www.x.org" becomes "http://www.x.org/".
std::string NormalizeAddress(const std::string& address);

}  // namespace web
