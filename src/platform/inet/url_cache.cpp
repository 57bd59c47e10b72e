#include "platform/inet/url_cache.h"

#include <curl/curl.h>

#include <QCryptographicHash>
#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "platform/inet/ascii.h"
#include "platform/inet/url.h"
#include "platform/vb/own_files.h"

namespace inet {
namespace fs = std::filesystem;
namespace {

constexpr const char* kMagic = "enotra-urlcache 1";

using ascii::Lower;
std::string Trim(std::string_view s) { return std::string(ascii::Trim(s)); }

// The address as the cache keys it: scheme and host in lower case, no
// fragment (it never reaches the server).
std::string KeyForm(std::string_view url) {
    std::string u = CanonicalizeUrl(url, CanonNoEncode | CanonNoMeta).value_or(std::string(url));
    std::size_t hash = u.find('#');
    if (hash != std::string::npos) u.erase(hash);
    return u;
}

struct Head {
    int status = 0;
    std::map<std::string, std::string> fields;  // lower-case names; the last one wins
};

Head ParseHead(const std::string& raw) {
    Head h;
    std::istringstream in(raw);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("HTTP/", 0) == 0) {
            std::size_t sp = line.find(' ');
            if (sp != std::string::npos) h.status = std::atoi(line.c_str() + sp + 1);
            continue;
        }
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        std::string name = Lower(Trim(line.substr(0, colon)));
        std::string value = Trim(line.substr(colon + 1));
        auto it = h.fields.find(name);
        if (it != h.fields.end() && name == "cache-control")
            it->second += ", " + value;
        else
            h.fields[name] = value;
    }
    return h;
}

// The header block without the cookies a server set: they are the user's
// session keys and have no place in a cache.
std::string WithoutCookies(const std::string& raw) {
    std::string out;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\n', start);
        end = end == std::string::npos ? raw.size() : end + 1;
        std::string name = Lower(Trim(raw.substr(start, raw.find(':', start) - start)));
        if (raw.find(':', start) >= end || (name != "set-cookie" && name != "set-cookie2"))
            out.append(raw, start, end - start);
        start = end;
    }
    return out;
}

std::int64_t HttpDate(const std::string& text) {
    return static_cast<std::int64_t>(curl_getdate(text.c_str(), nullptr));
}

// Freshness by HTTP's rules: max-age first, then Expires (measured against
// the server's Date), then a tenth of the age since Last-Modified, then the
// default lifetime. Returns false when the answer must not be kept at all.
bool Expiry(const Head& h, std::int64_t now, std::int64_t defaultLifetime, std::int64_t& expires) {
    auto field = [&](const char* name) -> std::string {
        auto it = h.fields.find(name);
        return it == h.fields.end() ? std::string() : it->second;
    };
    std::int64_t age = 0;
    if (std::string a = field("age"); !a.empty()) age = std::max<std::int64_t>(0, std::atoll(a.c_str()));
    std::optional<std::int64_t> maxAge;
    bool noCache = false;
    std::string cc = Lower(field("cache-control"));
    std::stringstream parts(cc);
    std::string d;
    while (std::getline(parts, d, ',')) {
        d = Trim(d);
        if (d == "no-store") return false;
        if (d == "no-cache") noCache = true;
        if (d.rfind("max-age=", 0) == 0) {
            std::string v = d.substr(8);
            if (!v.empty() && v.front() == '"') v = v.substr(1);
            maxAge = std::max<std::int64_t>(0, std::atoll(v.c_str()));
        }
    }
    if (noCache) {
        expires = now;
    } else if (maxAge) {
        expires = now + *maxAge - age;
    } else if (std::string e = field("expires"); !e.empty()) {
        std::int64_t when = HttpDate(e);
        std::int64_t date = HttpDate(field("date"));
        if (when < 0)
            expires = now;  // an unreadable Expires means already expired
        else if (date >= 0)
            expires = now + (when - date) - age;
        else
            expires = when;
    } else if (std::int64_t modified = HttpDate(field("last-modified")); modified >= 0) {
        std::int64_t date = HttpDate(field("date"));
        std::int64_t base = date >= 0 ? date : now;
        expires = now + std::clamp<std::int64_t>((base - modified) / 10, 0, defaultLifetime);
    } else {
        expires = now + defaultLifetime;
    }
    return true;
}

std::string SuggestedName(const std::string& url, const std::string& type) {
    std::string path = CrackUrl(url).value_or(UrlParts{}).path;
    std::string leaf = UnescapeUrl(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    std::string out;
    for (char c : leaf) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
        out += keep ? c : '_';
    }
    while (!out.empty() && out.front() == '.') out.erase(0, 1);
    if (out.size() > 100) out.erase(0, out.size() - 100);
    while (!out.empty() && out.front() == '.') out.erase(0, 1);
    if (out.empty()) out = Lower(type).find("html") != std::string::npos ? "index.htm" : "file";
    return out;
}

// A name no other store picks: the random device is read once per thread,
// then a generator and a counter serve (a store is made per resource of a
// page, thousands at a time).
std::string TempName() {
    thread_local std::mt19937_64 bits{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                      std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    thread_local std::uint64_t count = 0;
    char name[48];
    std::snprintf(name, sizeof name, ".tmp-%016llx%llx", static_cast<unsigned long long>(bits()),
                  static_cast<unsigned long long>(++count));
    return name;
}

// A new file holding `data`; false (and no file) when it could not be made
// whole.
bool WriteAll(const fs::path& path, std::string_view data) {
    int fd = vb::own::OpenFile(path.string(), O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    const char* at = data.data();
    std::size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::string MetaText(const CacheEntry& e) {
    std::ostringstream m;
    m << kMagic << "\n"
      << "url " << e.SourceUrlName << "\n"
      << "synced " << e.LastSyncTime << "\n"
      << "expires " << e.ExpireTime << "\n"
      << "modified " << e.LastModifiedTime << "\n"
      << "size " << e.Size << "\n"
      << "status " << e.Status << "\n"
      << "type " << e.ContentType << "\n"
      << "name " << e.SuggestedName << "\n"
      << "headers\n"
      << e.HeaderInfo;
    return m.str();
}

std::optional<CacheEntry> ParseMeta(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return std::nullopt;
    CacheEntry e;
    bool headers = false;
    while (std::getline(in, line)) {
        if (line == "headers") {
            headers = true;
            break;
        }
        std::size_t sp = line.find(' ');
        std::string key = line.substr(0, sp);
        std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (key == "url") e.SourceUrlName = value;
        else if (key == "synced") e.LastSyncTime = std::atoll(value.c_str());
        else if (key == "expires") e.ExpireTime = std::atoll(value.c_str());
        else if (key == "modified") e.LastModifiedTime = std::atoll(value.c_str());
        else if (key == "size") e.Size = std::atoll(value.c_str());
        else if (key == "status") e.Status = std::atoi(value.c_str());
        else if (key == "type") e.ContentType = value;
        else if (key == "name") e.SuggestedName = value;
    }
    if (!headers || e.SourceUrlName.empty()) return std::nullopt;
    std::ostringstream rest;
    rest << in.rdbuf();
    e.HeaderInfo = rest.str();
    e.LastAccessTime = e.LastSyncTime;
    return e;
}

}  // namespace

std::string CacheKey(std::string_view url) {
    // A capture asks for the key of each of its addresses several times (the
    // tables of the cache, the scan that gathers them, the fetch): the keys
    // made lately are kept, so each address is made canonical and hashed
    // once. The key depends on the address alone. Never destroyed: stores
    // of a batch may still ask while the program ends.
    static std::mutex& lock = *new std::mutex;
    static auto& made = *new std::unordered_map<std::string, std::string>;
    {
        std::lock_guard hold(lock);
        if (auto it = made.find(std::string(url)); it != made.end()) return it->second;
    }
    std::string form = KeyForm(url);
    QByteArray digest = QCryptographicHash::hash(QByteArray(form.data(), static_cast<qsizetype>(form.size())),
                                                 QCryptographicHash::Sha256);
    std::string key = digest.toHex().toStdString();
    std::lock_guard hold(lock);
    if (made.size() >= 20000) made.clear();
    made.emplace(std::string(url), key);
    return key;
}

bool MatchesPattern(std::string_view pattern, std::string_view text) {
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    auto low = [](char c) { return ascii::Lower(c); };
    // Greedy matching with one backtrack point per "*".
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && low(pattern[p]) == low(text[t])))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

UrlCache::UrlCache(fs::path folder, std::int64_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {}

fs::path UrlCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    fs::path base;
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : fs::temp_directory_path().string()) / ".cache";
    }
    return base / "eNotra" / "urlcache";
}

std::shared_ptr<UrlCache> UrlCache::Default() {
    // The user's cache follows the cache folder the environment names now:
    // a cache made for an earlier folder would keep writing where the user's
    // cache no longer is.
    static std::mutex m;
    static std::shared_ptr<UrlCache> cache;
    const fs::path folder = DefaultFolder();
    std::lock_guard lock(m);
    if (!cache || cache->folder_ != folder) cache = std::make_shared<UrlCache>(folder);
    return cache;
}

void UrlCache::SetClock(std::function<std::int64_t()> now) {
    std::lock_guard lock(mutex_);
    now_ = std::move(now);
}

std::int64_t UrlCache::Now() const { return now_ ? now_() : static_cast<std::int64_t>(std::time(nullptr)); }

void UrlCache::LoadLocked() {
    if (loaded_) return;
    loaded_ = true;
    items_.clear();
    total_ = 0;
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return;
    std::vector<fs::path> stale;
    for (const auto& de : fs::directory_iterator(folder_, ec)) {
        const fs::path& p = de.path();
        std::string name = p.filename().string();
        if (name.rfind(".tmp-", 0) == 0) {
            stale.push_back(p);  // left by an interrupted store
            continue;
        }
        if (p.extension() != ".meta") continue;
        std::string key = p.stem().string();
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        auto entry = ParseMeta(text.str());
        fs::path data = folder_ / (key + ".data");
        std::error_code sizeError;
        auto size = fs::file_size(data, sizeError);
        if (!entry || sizeError || CacheKey(entry->SourceUrlName) != key) {
            stale.push_back(p);
            stale.push_back(data);
            continue;
        }
        entry->LocalFileName = data.string();
        entry->Size = static_cast<std::int64_t>(size);
        total_ += entry->Size;
        items_[key] = Item{std::move(*entry), key};
    }
    for (const auto& p : stale) fs::remove(p, ec);
    // Data files without a description are orphans.
    for (const auto& de : fs::directory_iterator(folder_, ec)) {
        const fs::path& p = de.path();
        if (p.extension() == ".data" && !items_.count(p.stem().string())) fs::remove(p, ec);
    }
    TrimLocked();
}

void UrlCache::MakeFolderLocked() {
    std::error_code ec;
    // The copies are the user's pages: only the user may read them.
    if (!fs::is_directory(folder_, ec)) vb::own::MakeFolders(folder_.string());
    folderReady_ = fs::is_directory(folder_, ec);
}

bool UrlCache::Store(const std::string& url, const std::string& rawHeaders, std::string_view body) {
    return StoreAny(url, rawHeaders, body, nullptr);
}

bool UrlCache::StoreFile(const std::string& url, const std::string& rawHeaders, const fs::path& file) {
    return StoreAny(url, rawHeaders, {}, &file);
}

// The files are written outside the lock, so stores from several threads
// (the answers of a batch) reach the disk side by side; only the renames
// and the index change under it.
bool UrlCache::StoreAny(const std::string& url, const std::string& rawHeaders, std::string_view body,
                        const fs::path* file) {
    if (url.empty()) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // An address with a user name or password is a private resource, and its
    // text would put the password into the folder in the clear.
    if (auto parts = CrackUrl(url); parts && (!parts->user.empty() || !parts->password.empty())) return false;
    const std::string key = CacheKey(url);
    const Head head = ParseHead(rawHeaders);
    CacheEntry e;
    std::int64_t now = 0;
    {
        std::lock_guard lock(mutex_);
        // Loaded before any temporary file is made: loading removes those an
        // interrupted store left.
        LoadLocked();
        now = Now();
        if (!Expiry(head, now, defaultLifetime_, e.ExpireTime)) {
            RemoveLocked(key);  // an older copy must not outlive a no-store answer
            return false;
        }
        if (!folderReady_) MakeFolderLocked();
    }
    fs::path data = folder_ / (key + ".data");
    fs::path meta = folder_ / (key + ".meta");
    fs::path tempData = folder_ / TempName();
    fs::path tempMeta = folder_ / TempName();

    std::error_code ec;
    auto write = [&] {
        return file ? !(ec = vb::own::CopyFile(file->string(), tempData.string())) : WriteAll(tempData, body);
    };
    bool written = write();
    if (!written) {
        // The folder may have gone since the last store: made again, once.
        fs::remove(tempData, ec);
        {
            std::lock_guard lock(mutex_);
            MakeFolderLocked();
        }
        written = write();
    }
    if (!written) {
        fs::remove(tempData, ec);
        return false;
    }
    e.SourceUrlName = url;
    e.LocalFileName = data.string();
    e.Status = head.status;
    auto type = head.fields.find("content-type");
    if (type != head.fields.end()) e.ContentType = type->second;
    auto modified = head.fields.find("last-modified");
    if (modified != head.fields.end()) e.LastModifiedTime = std::max<std::int64_t>(0, HttpDate(modified->second));
    e.Size = file ? static_cast<std::int64_t>(fs::file_size(tempData, ec)) : static_cast<std::int64_t>(body.size());
    e.LastSyncTime = now;
    e.LastAccessTime = now;
    e.HeaderInfo = WithoutCookies(rawHeaders);
    e.SuggestedName = SuggestedName(url, e.ContentType);
    if (ec || !WriteAll(tempMeta, MetaText(e))) {
        fs::remove(tempData, ec);
        fs::remove(tempMeta, ec);
        return false;
    }
    std::lock_guard lock(mutex_);
    fs::rename(tempData, data, ec);
    if (!ec) fs::rename(tempMeta, meta, ec);
    if (ec) {
        fs::remove(tempData, ec);
        fs::remove(tempMeta, ec);
        return false;
    }
    auto old = items_.find(key);
    if (old != items_.end()) total_ -= old->second.entry.Size;
    total_ += e.Size;
    items_[key] = Item{std::move(e), key};
    if (total_ > maxBytes_) TrimLocked();
    return items_.count(key) > 0;
}

std::optional<CacheEntry> UrlCache::Lookup(const std::string& url, bool allowStale) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    auto it = items_.find(CacheKey(url));
    if (it == items_.end()) return std::nullopt;
    std::int64_t now = Now();
    if (!allowStale && it->second.entry.ExpireTime <= now) return std::nullopt;
    it->second.entry.LastAccessTime = now;
    return it->second.entry;
}

std::vector<CacheEntry> UrlCache::Find(std::string_view pattern) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    std::int64_t now = Now();
    // Sorted by reference and copied once: a capture lists the whole cache.
    std::vector<const CacheEntry*> found;
    for (const auto& [key, item] : items_)
        if (item.entry.ExpireTime > now && MatchesPattern(pattern, item.entry.SourceUrlName))
            found.push_back(&item.entry);
    std::stable_sort(found.begin(), found.end(), [](const CacheEntry* a, const CacheEntry* b) {
        if (a->LastSyncTime != b->LastSyncTime) return a->LastSyncTime < b->LastSyncTime;
        return a->SourceUrlName < b->SourceUrlName;
    });
    std::vector<CacheEntry> out;
    out.reserve(found.size());
    for (const CacheEntry* e : found) out.push_back(*e);
    return out;
}

void UrlCache::RemoveLocked(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return;
    std::error_code ec;
    fs::remove(folder_ / (key + ".meta"), ec);
    fs::remove(folder_ / (key + ".data"), ec);
    total_ -= it->second.entry.Size;
    items_.erase(it);
}

bool UrlCache::Remove(const std::string& url) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    std::string key = CacheKey(url);
    bool had = items_.count(key) > 0;
    RemoveLocked(key);
    return had;
}

void UrlCache::Clear() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    while (!items_.empty()) RemoveLocked(items_.begin()->first);
}

std::int64_t UrlCache::TotalBytes() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    return total_;
}

void UrlCache::Trim() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    TrimLocked();
}

void UrlCache::TrimLocked() {
    std::int64_t now = Now();
    std::vector<std::string> expired;
    for (const auto& [key, item] : items_)
        if (item.entry.ExpireTime <= now) expired.push_back(key);
    for (const auto& key : expired) RemoveLocked(key);
    if (total_ <= maxBytes_) return;
    std::vector<const Item*> order;
    for (const auto& [key, item] : items_) order.push_back(&item);
    std::sort(order.begin(), order.end(), [](const Item* a, const Item* b) {
        if (a->entry.LastAccessTime != b->entry.LastAccessTime)
            return a->entry.LastAccessTime < b->entry.LastAccessTime;
        return a->entry.LastSyncTime < b->entry.LastSyncTime;
    });
    // Down to nine tenths of the bound, so the next few stores do not each
    // have to sort the whole folder again.
    const std::int64_t target = maxBytes_ - maxBytes_ / 10;
    std::vector<std::string> drop;
    std::int64_t total = total_;
    for (const Item* item : order) {
        if (total <= target) break;
        total -= item->entry.Size;
        drop.push_back(item->key);
    }
    for (const auto& key : drop) RemoveLocked(key);
}

}  // namespace inet
