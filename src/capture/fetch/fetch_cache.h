// The browser cache as the fetchers see it: two tables of (address, cache
// file) pairs filled from the URL cache that every download of the program
// fills (the page's own site, and the whole cache once per capture), the
// newest-copy test, the page's HTML from the cache, and two small readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>
#include <vector>

namespace inet {
class UrlCache;
struct CacheEntry;
}  // namespace inet

namespace capture {

struct CacheItem {
    std::string SourceUrlName;  // the address the resource was loaded from
    std::string LocalFileName;  // its file in the cache
};

// A table of cache entries in the order the cache gave them, with an index
// by address (an entry matches an address exactly: scheme and host in any
// case, the rest as written).
class CacheTable {
public:
    std::vector<CacheItem> items;
    void Clear();
    void Add(const CacheItem& item);
    // The index of the entry of exactly this address, or -1.
    std::int32_t Find(std::string_view address) const;

private:
    std::unordered_map<std::string, std::int32_t> index_;
};

// The entries of the captured page's site (Refresh) and of the whole cache
// (Refresh3), with their counts; the count, not the table's size, is the
// number of valid entries.
extern CacheTable gsCacheArray;
extern std::int32_t glCacheCount;
extern CacheTable gsCacheArray3;
extern std::int32_t glCacheCount3;
// gsCacheArray was filled (never cleared), gsCacheArray3 was filled for this
// capture.
extern bool gbCacheLoaded;
extern bool gbCache3Loaded;

// The cache the fetchers read and the downloads fill: the download options'
// own, else the user's.
std::shared_ptr<inet::UrlCache> FetchCache();

// One enumeration of the cache into a table: create, call Refresh or
// Refresh3 once, release.
class CInetCache {
public:
    std::string SearchPattern() const { return msSearchPattern; }
    void SetSearchPattern(std::string pattern) { msSearchPattern = std::move(pattern); }
    std::int32_t Count() const { return mlCount; }
    // The entries whose address holds the domain of gUrlCheck (all of them
    // when it has none) into gsCacheArray; at most 5 s.
    void Refresh();
    // Every entry but cookies and visited-page records into gsCacheArray3;
    // at most 10 s.
    void Refresh3();
    // The text up to its first NUL.
    static std::string CStringToVBString(std::string_view text);

private:
    std::string msSearchPattern = "*.*";
    std::int32_t mlCount = 0;
};

// An entry that arrives in the cache while the tables are in use (a
// prefetched resource) joins the tables that would have listed it.
void JoinCacheTables(const inet::CacheEntry& entry);
// Empties both tables (the capture state's reset; gbCacheLoaded stays), and
// lets go of the files the capture's batches fetched.
void ClearCacheTables();

// The files the capture's own batches fetched are kept apart from the URL
// cache, in a folder beside the record folders: each then reaches its record
// folder by a link on the same disk rather than by being written a second
// time (into the cache, then out of it). The tables list them as they list
// the cache's entries, for as long as the capture state lasts.
// The folder, made (empty) on the capture's first use; "" without a data
// folder or when it cannot be made.
std::string FetchedFolder();
// A file in that folder as the copy of `address`; it joins the tables.
void AddFetched(const std::string& address, const std::string& file, const std::string& contentType = {});
// Whether the capture fetched `address` already and still holds its file.
bool HoldsFetched(const std::string& address);
// That file's path; "" when the capture holds none for `address`.
std::string FetchedFileOf(const std::string& address);
// Lets go of them all at once (a Cancel keeps none of what came).
void DropFetched();
// A page's collector is done with them: they go, unless a KeepFetched is
// alive (a run over several pages fetches for all of them at once). After a
// capture that was not cancelled they go in the background, the folder put
// aside at once.
void DoneWithFetched();
// Whether files let go of that way are still being removed.
bool RemovingFetched();
// While one lives, DoneWithFetched keeps the files; the last one to go lets
// go of them.
class KeepFetched {
public:
    KeepFetched();
    ~KeepFetched();
    KeepFetched(const KeepFetched&) = delete;
    KeepFetched& operator=(const KeepFetched&) = delete;
};
// Whether `path` is one of those files.
bool IsFetchedFile(const std::string& path);
// A file of the page that ran out of its time (PageFileBound) once in this
// capture: asking for it again would hold the capture as long again.
void NoteFetchTimedOut(const std::string& address);
bool FetchTimedOut(const std::string& address);

// True when `first` is "" or names no file while `second` exists, or when the
// file `second` was last modified in a later calendar minute than `first`
// (seconds are never compared).
bool IsMoreRecent(const std::string& first, const std::string& second);

// The HTML of gUrl as the cache holds it (bytes), or "". Refills
// gsCacheArray first. `contentType`, when given, gets the type the server
// gave it ("" when the cache does not know it): the bytes are in the
// server's character set, whatever the page itself declares.
std::string GetHtmlFromCache(std::string* contentType = nullptr);
// The type the server gave the capture's own fetched copy of `address`, or
// the cached one, "" when none.
std::string CachedContentType(const std::string& address);
// The whole file (bytes); a file holding "<ifr" marks the current record as
// one whose page holds an inline frame (PartNumber 1).
std::string ReadFileFlagIframe(const std::string& path);
// The text after the first "=", or the whole text without one.
std::string ValueAfterEquals(std::string_view text);

}  // namespace capture
