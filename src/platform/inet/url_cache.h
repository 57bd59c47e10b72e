// The URL cache: a folder of our own in the user's cache folder that keeps a
// copy of every resource the downloads fetched, with its address, its answer's
// headers and its times, so a capture can take what was loaded before instead
// of fetching it again. Entries expire as HTTP's caching rules say
// (Cache-Control max-age, Expires) and the folder is kept within a size bound
// by dropping the entries used longest ago.
//
// Files in the folder are named by a hash of the address, never by the
// address itself, so no address can choose or escape a file name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inet {

struct CacheEntry {
    std::string SourceUrlName;   // the address the resource was loaded from
    std::string LocalFileName;   // full path of the local copy
    // A file name for the resource taken from its address and made safe
    // (letters, digits, "._-"), for callers that save a copy of it elsewhere.
    std::string SuggestedName;
    std::string ContentType;
    int Status = 0;
    std::int64_t Size = 0;
    // Unix seconds; 0 when unknown.
    std::int64_t LastModifiedTime = 0;  // the server's Last-Modified
    std::int64_t ExpireTime = 0;        // fresh until then
    std::int64_t LastAccessTime = 0;
    std::int64_t LastSyncTime = 0;      // when it was downloaded
    std::string HeaderInfo;             // the answer's raw header block
};

class UrlCache {
public:
    static constexpr std::int64_t kDefaultMaxBytes = 256ll * 1024 * 1024;

    explicit UrlCache(std::filesystem::path folder, std::int64_t maxBytes = kDefaultMaxBytes);

    // "$XDG_CACHE_HOME/eNotra/urlcache", or "~/.cache/eNotra/urlcache".
    static std::filesystem::path DefaultFolder();
    // The user's cache in the folder DefaultFolder names at the call, made on
    // first use there.
    static std::shared_ptr<UrlCache> Default();

    const std::filesystem::path& Folder() const { return folder_; }
    // The clock (Unix seconds); tests set their own.
    void SetClock(std::function<std::int64_t()> now);

    // Keeps `body` as the copy of `url`, with the answer's raw header block.
    // Returns false when the answer must not be kept (Cache-Control no-store,
    // an address with control characters) or the folder cannot be written.
    bool Store(const std::string& url, const std::string& rawHeaders, std::string_view body);
    // The same with the body taken from a file.
    bool StoreFile(const std::string& url, const std::string& rawHeaders, const std::filesystem::path& file);

    // The entry of exactly this address (scheme and host in any case); an
    // expired entry only with `allowStale`.
    std::optional<CacheEntry> Lookup(const std::string& url, bool allowStale = false);
    // The fresh entries whose address matches `pattern` ("*" any run of
    // characters, "?" one, any case; "", "*" and "*.*" match all), oldest
    // download first.
    std::vector<CacheEntry> Find(std::string_view pattern = "*.*");

    bool Remove(const std::string& url);
    void Clear();
    std::int64_t TotalBytes();
    // Drops expired entries, then, when the folder is beyond its bound, the
    // entries used longest ago until it holds nine tenths of the bound.
    void Trim();

private:
    struct Item {
        CacheEntry entry;
        std::string key;
    };
    void LoadLocked();
    void TrimLocked();
    bool StoreAny(const std::string& url, const std::string& rawHeaders, std::string_view body,
                  const std::filesystem::path* file);
    void RemoveLocked(const std::string& key);
    void MakeFolderLocked();
    std::int64_t Now() const;

    std::filesystem::path folder_;
    std::int64_t maxBytes_;
    std::int64_t defaultLifetime_ = 24 * 3600;
    std::function<std::int64_t()> now_;
    std::mutex mutex_;
    bool loaded_ = false;
    bool folderReady_ = false;  // the folder was there at the last store
    std::map<std::string, Item> items_;  // by key (hash of the address)
    std::int64_t total_ = 0;
};

// True when `text` matches the cache's search pattern.
bool MatchesPattern(std::string_view pattern, std::string_view text);
// The key of an address in the cache (a hexadecimal hash of its canonical form).
std::string CacheKey(std::string_view url);

}  // namespace inet
