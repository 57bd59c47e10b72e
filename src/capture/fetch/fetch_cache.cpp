#include "capture/fetch/fetch_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <unordered_set>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/records_view.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/common/markup_spans.h"
#include "platform/inet/download.h"
#include "platform/inet/url_cache.h"
#include "platform/vb/files.h"
#include "platform/vb/own_files.h"

namespace capture {

CacheTable gsCacheArray;
std::int32_t glCacheCount = 0;
CacheTable gsCacheArray3;
std::int32_t glCacheCount3 = 0;
bool gbCacheLoaded = false;
bool gbCache3Loaded = false;

namespace {

// The site filter of the last Refresh, for entries joining later.
std::string gSiteFilter;

// The capture's own fetched files (FetchedFolder), in the order fetched.
struct Fetched {
    std::string dataPath;  // the data folder they belong to
    std::string folder;
    std::vector<CacheItem> items;
    std::unordered_map<std::string, std::size_t> index;  // by cache key
    std::unordered_set<std::string> timedOut;              // by cache key
    std::unordered_map<std::string, std::string> types;    // by cache key: the server's content type
};
// They belong to the data folder they were fetched for: another one (the
// user opened another database) starts with none.
Fetched& Own() {
    static Fetched f;
    if (f.dataPath != gsDataPath) {
        f = Fetched{};
        f.dataPath = gsDataPath;
    }
    return f;
}

std::string IndexKey(std::string_view address) { return inet::CacheKey(address); }

bool SkippedByRefresh3(const std::string& url) {
    return nocase::Begins(url, "Cookie:") || nocase::Begins(url, "Visited:");
}

// The common loop of both enumerations: entries in the cache's order,
// the loop yielding at every 1000th stored entry and ending at the bound.
template <typename Keep>
std::int32_t Enumerate(CacheTable& table, std::uint32_t boundMs, bool sleepAfterYield, Keep keep, std::int32_t& read) {
    table.Clear();
    read = 0;
    std::shared_ptr<inet::UrlCache> cache = FetchCache();
    if (!cache) return 0;
    std::vector<inet::CacheEntry> entries = cache->Find("*.*");
    std::uint32_t start = app::TickCount();
    std::int32_t stored = 0;
    for (const inet::CacheEntry& e : entries) {
        if (stored % 1000 == 0) {
            app::DoEventsOnce();
            if (sleepAfterYield) app::PauseMs(5);
        }
        ++read;
        if (keep(e.SourceUrlName)) {
            table.Add({e.SourceUrlName, e.LocalFileName});
            ++stored;
        }
        if (app::TickCount() - start > boundMs) break;
    }
    // The capture's own files are part of what it has loaded; fetched just
    // now, each stands in for an older copy the cache holds.
    for (const CacheItem& item : Own().items) {
        if (!keep(item.SourceUrlName)) continue;
        if (const std::int32_t at = table.Find(item.SourceUrlName); at >= 0) {
            table.items[static_cast<std::size_t>(at)].LocalFileName = item.LocalFileName;
            continue;
        }
        table.Add(item);
        ++stored;
    }
    return stored;
}

}  // namespace

void CacheTable::Clear() {
    items.clear();
    index_.clear();
}

void CacheTable::Add(const CacheItem& item) {
    index_.emplace(IndexKey(item.SourceUrlName), static_cast<std::int32_t>(items.size()));
    items.push_back(item);
}

std::int32_t CacheTable::Find(std::string_view address) const {
    auto it = index_.find(IndexKey(address));
    return it == index_.end() ? -1 : it->second;
}

std::shared_ptr<inet::UrlCache> FetchCache() {
    const inet::Options& o = inet::DefaultOptions();
    return o.cache ? o.cache : inet::UrlCache::Default();
}

void CInetCache::Refresh() {
    if (giDebug) Log("Refresh", "s", "Start ");
    gSiteFilter = GetDomain(gUrlCheck);
    std::int32_t read = 0;
    glCacheCount = Enumerate(
        gsCacheArray, 5000, false, [](const std::string& url) { return nocase::Has(url, gSiteFilter); }, read);
    mlCount = read;
    if (giDebug) Log("Refresh", "e", "end Do loop");
}

void CInetCache::Refresh3() {
    if (giDebug) Log("Refresh3", "", "Start ");
    std::int32_t read = 0;
    glCacheCount3 = Enumerate(
        gsCacheArray3, 10000, true, [](const std::string& url) { return !SkippedByRefresh3(url); }, read);
    mlCount = glCacheCount3;
    if (giDebug) Log("Refresh3", "", "End Do loop");
}

std::string CInetCache::CStringToVBString(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

void JoinCacheTables(const inet::CacheEntry& entry) {
    CacheItem item{entry.SourceUrlName, entry.LocalFileName};
    if (gbCacheLoaded && nocase::Has(item.SourceUrlName, gSiteFilter) && gsCacheArray.Find(item.SourceUrlName) < 0) {
        // Only the counted part of a table is valid: a join goes after it.
        gsCacheArray.items.resize(static_cast<std::size_t>(glCacheCount));
        gsCacheArray.Add(item);
        glCacheCount = static_cast<std::int32_t>(gsCacheArray.items.size());
    }
    if (gbCache3Loaded && !SkippedByRefresh3(item.SourceUrlName) && gsCacheArray3.Find(item.SourceUrlName) < 0) {
        gsCacheArray3.items.resize(static_cast<std::size_t>(glCacheCount3));
        gsCacheArray3.Add(item);
        glCacheCount3 = static_cast<std::int32_t>(gsCacheArray3.items.size());
    }
}

std::string FetchedFolder() {
    Fetched& f = Own();
    if (!f.folder.empty()) return f.folder;
    if (gsDataPath.empty()) return {};
    namespace fs = std::filesystem;
    // One folder for the program: what a capture that never ended left
    // there is of no use to anyone.
    const fs::path folder = fs::path(gsDataPath) / "Web" / ".fetched";
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!vb::own::MakeFolders(folder.string())) return {};
    f.folder = folder.string();
    return f.folder;
}

void AddFetched(const std::string& address, const std::string& file, const std::string& contentType) {
    Fetched& f = Own();
    const std::string key = IndexKey(address);
    if (!contentType.empty()) f.types[key] = contentType;
    CacheItem item{address, file};
    if (auto it = f.index.find(key); it != f.index.end()) {
        f.items[it->second] = item;
    } else {
        f.index.emplace(key, f.items.size());
        f.items.push_back(item);
    }
    // Fetched just now: it stands in for any copy the tables listed before.
    for (auto [table, count] : {std::pair{&gsCacheArray, glCacheCount}, std::pair{&gsCacheArray3, glCacheCount3}}) {
        const std::int32_t at = table->Find(address);
        if (at >= 0 && at < count) table->items[static_cast<std::size_t>(at)].LocalFileName = file;
    }
    inet::CacheEntry entry;
    entry.SourceUrlName = address;
    entry.LocalFileName = file;
    JoinCacheTables(entry);
}

namespace {

// Folders of fetched files on their way out, set aside in one folder of
// their own beside them.
std::atomic<int> gRemoving{0};
std::filesystem::path SetAsideFolder(const std::string& fetched) {
    return std::filesystem::path(fetched).parent_path() / ".fetched-gone";
}

// Removes a capture's fetched files once it is done with them, on a thread
// of its own: the files of a run are thousands, and removing them took the
// window's thread longer than saving some of its pages. The folder is first
// put aside under another name (one step), so that nothing looks for them
// again; what a program that ended before the removal was done left behind
// goes with the next capture's set-aside files.
void RemoveInBackground(const std::string& folder) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> setAside{0};
    const fs::path gone = SetAsideFolder(folder);
    std::error_code ec;
    vb::own::MakeFolder(gone.string());
    const fs::path aside = gone / (std::to_string(::getpid()) + "-" + std::to_string(++setAside));
    ec.clear();
    fs::rename(folder, aside, ec);
    if (ec) {
        fs::remove_all(folder, ec);
        return;
    }
    ++gRemoving;
    std::thread([gone, aside] {
        std::error_code e;
        fs::remove_all(aside, e);
        if (--gRemoving > 0) return;
        // The last removal under way here: what is left is no one's.
        std::vector<fs::path> left;
        for (fs::directory_iterator it(gone, e), end; !e && it != end; it.increment(e)) left.push_back(it->path());
        for (const fs::path& p : left) fs::remove_all(p, e);
        fs::remove(gone, e);
    }).detach();
}

void LetGoOfFetched(bool atOnce) {
    Fetched& f = Own();
    if (!f.folder.empty()) {
        std::error_code ec;
        if (atOnce) std::filesystem::remove_all(f.folder, ec);
        else RemoveInBackground(f.folder);
    }
    f = Fetched{};
    f.dataPath = gsDataPath;
}

int gKeepFetched = 0;

}  // namespace

void DropFetched() { LetGoOfFetched(true); }

void DoneWithFetched() {
    // Cancelled with "keep what was saved": the page is collected once more
    // from these files, and that collection lets go of them.
    if (gbCancelImport && gbSalvageImport && !gbLinksImport) return;
    if (gKeepFetched == 0) LetGoOfFetched(gbCancelImport);
}

KeepFetched::KeepFetched() { ++gKeepFetched; }
KeepFetched::~KeepFetched() {
    if (--gKeepFetched == 0) LetGoOfFetched(gbCancelImport);
}

bool RemovingFetched() { return gRemoving > 0; }

std::string FetchedFileOf(const std::string& address) {
    const Fetched& f = Own();
    auto it = f.index.find(IndexKey(address));
    if (it == f.index.end()) return {};
    struct stat st {};
    const std::string& file = f.items[it->second].LocalFileName;
    return ::stat(file.c_str(), &st) == 0 ? file : std::string();
}

bool HoldsFetched(const std::string& address) { return !FetchedFileOf(address).empty(); }

void NoteFetchTimedOut(const std::string& address) { Own().timedOut.insert(IndexKey(address)); }

bool FetchTimedOut(const std::string& address) { return Own().timedOut.count(IndexKey(address)) > 0; }

bool IsFetchedFile(const std::string& path) {
    const std::string& folder = Own().folder;
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

void ClearCacheTables() {
    DropFetched();
    gsCacheArray.Clear();
    gsCacheArray3.Clear();
    glCacheCount = 0;
    glCacheCount3 = 0;
    gbCache3Loaded = false;
}

bool IsMoreRecent(const std::string& first, const std::string& second) {
    if (first.empty()) return true;
    namespace fs = std::filesystem;
    std::error_code ec1, ec2;
    bool hasFirst = fs::is_regular_file(first, ec1), hasSecond = fs::is_regular_file(second, ec2);
    if (!hasFirst) return hasSecond;
    if (!hasSecond) return false;
    auto mtime = [](const std::string& p, std::tm& out) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) return false;
        time_t t = st.st_mtime;
        return localtime_r(&t, &out) != nullptr;
    };
    std::tm a{}, b{};
    if (!mtime(first, a) || !mtime(second, b)) return false;
    // Boundaries crossed from the first time to the second, day, hour and
    // minute in turn.
    auto dayNumber = [](std::tm t) {
        t.tm_hour = 12;
        t.tm_min = t.tm_sec = 0;
        t.tm_isdst = -1;
        return static_cast<long long>(std::mktime(&t) / 86400);
    };
    long long days = dayNumber(b) - dayNumber(a);
    if (days != 0) return days > 0;
    int hours = b.tm_hour - a.tm_hour;
    if (hours != 0) return hours > 0;
    return b.tm_min - a.tm_min > 0;
}

std::string CachedContentType(const std::string& address) {
    const Fetched& f = Own();
    if (auto it = f.types.find(IndexKey(address)); it != f.types.end()) return it->second;
    std::shared_ptr<inet::UrlCache> cache = FetchCache();
    if (!cache || address.empty()) return {};
    const std::optional<inet::CacheEntry> e = cache->Lookup(address, true);
    return e ? e->ContentType : std::string();
}

std::string GetHtmlFromCache(std::string* contentType) {
    if (contentType) contentType->clear();
    if (giDebug) Log("GetHtmlFromCache", "s", "about to fill cache array");
    // A linked page of a links run on the site the table was read for: the
    // table has taken in every file that came since (JoinCacheTables,
    // AddFetched), so the whole cache is not read anew for each page.
    const bool tableOfThisSite =
        gbLinksImport && gbCacheLoaded && !gSiteFilter.empty() && nocase::Same(GetDomain(gUrlCheck), gSiteFilter);
    if (!tableOfThisSite) {
        CInetCache cache;
        cache.Refresh();
    }
    gbCacheLoaded = true;
    std::string path;
    if (const std::int32_t at = gsCacheArray.Find(gUrl); at >= 0 && at < glCacheCount) {
        const CacheItem& e = gsCacheArray.items[static_cast<std::size_t>(at)];
        if (nocase::Same(e.SourceUrlName, gUrl) && !e.LocalFileName.empty()) path = e.LocalFileName;
    }
    for (std::int32_t i = 0;
         path.empty() && i < glCacheCount && i < static_cast<std::int32_t>(gsCacheArray.items.size()); ++i) {
        if (i % 1000 == 0) app::DoEventsOnce();
        const CacheItem& e = gsCacheArray.items[static_cast<std::size_t>(i)];
        if (nocase::Same(e.SourceUrlName, gUrl) && !e.LocalFileName.empty()) {
            path = e.LocalFileName;
            break;
        }
    }
    if (path.empty()) return {};
    if (contentType) {
        std::shared_ptr<inet::UrlCache> cache = FetchCache();
        if (const std::optional<inet::CacheEntry> e = cache ? cache->Lookup(gUrl, true) : std::nullopt;
            e && e->LocalFileName == path)
            *contentType = e->ContentType;
    }
    try {
        return vb::ReadFileBytes(path);
    } catch (const vb::Error& e) {
        LogErr("GetHtmlFromCache", e.Number(), e.Description(), 0, "cachefile = " + path);
        return {};
    }
}

std::string ReadFileFlagIframe(const std::string& path) {
    std::string text;
    try {
        text = vb::ReadFileBytes(path);
    } catch (const vb::Error&) {
        return {};
    }
    if (HasStartTag(text, "iframe")) {
        try {
            if (app::RecordsView* r = app::Records()) r->SetField("PartNumber", vb::Variant(1));
        } catch (const vb::Error&) {
        }
    }
    return text;
}

std::string ValueAfterEquals(std::string_view text) {
    std::size_t eq = text.find('=');
    return std::string(eq == std::string_view::npos ? text : text.substr(eq + 1));
}

}  // namespace capture
