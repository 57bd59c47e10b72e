#include "capture/fetch/fetch_prefetch.h"

#include <set>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/common/import_prog.h"
#include "capture/common/leaf_name.h"
#include "platform/inet/download.h"
#include "platform/inet/url.h"
#include "platform/inet/url_cache.h"

namespace capture {

using nocase::Has;

namespace {

std::chrono::milliseconds gPageFileBound{60000};

// How long a sound or video still coming once the rest of its batch has
// come is given before the capture goes on without it.
constexpr std::chrono::milliseconds kStreamGrace{3000};

// An answer that may never end: a sound or a video whose server did not say
// how long it is, as a live stream's does not.
bool MayBeLiveStream(const std::string& address, const inet::Response& head) {
    if (head.contentLength >= 0) return false;
    return IsVideo(address) || nocase::Begins(head.contentType, "audio/") || nocase::Begins(head.contentType, "video/");
}

// Batches of fewer files come and go before a bar could show them.
constexpr std::size_t kWatchedBatch = 100;
constexpr std::int32_t kBarColor = 0xFF0000;  // blue, as the parsers paint it

// The fetchers' own refusals, and the references they do not look for in
// the cache: fetching those here would cost a request the capture never
// makes, or make one twice.
bool Wanted(const std::string& ref) {
    if (ref.empty()) return false;
    if (Has(ref, "img") ? !IsWebResourceFile(ref) : NamesButtonScript(ref)) return false;
    if (HasJS(ref)) return false;
    for (const char* p : {"+\"", "\"+", "+'", "'+", "+ \"", "\" +", "+ '", "' +"})
        if (ref.find(p) != std::string::npos) return false;
    if (ref.find('\0') != std::string::npos) return false;
    if (Has(ref, ".css") && ref.find('/') == std::string::npos && (Has(gOS, "Vista") || Has(gOS, "7"))) return false;
    return true;
}

}  // namespace

std::chrono::milliseconds PageFileBound() { return gPageFileBound; }
void SetPageFileBound(std::chrono::milliseconds bound) { gPageFileBound = bound; }

namespace {

// Fetches `urls` at once into the capture's own folder (the URL cache
// without one); each file that came joins the tables.
void FetchTogether(const std::vector<std::string>& urls) {
    if (urls.empty()) return;
    std::shared_ptr<inet::UrlCache> cache = FetchCache();
    inet::Session& session = inet::SharedSession();
    inet::BatchRequest batch;
    batch.perHost = 6;
    batch.parallel = 12;
    batch.transferTimeout = PageFileBound();
    // A batch long enough to be watched moves the progress bar as its files
    // come in: on a page of thousands of pictures it is most of the wait.
    int painted = -1;
    batch.progress = [&painted](std::size_t done, std::size_t total) {
        if (total >= kWatchedBatch) {
            const int percent = static_cast<int>(done * 100 / total);
            if (percent != painted)
                if (frmImportProgForm* f = frmImportProg.IfLoaded()) {
                    painted = percent;
                    f->Picture1.ForeColor(kBarColor);
                    PaintProgBar(f->Picture1, percent);
                }
        }
        app::DoEventsBetweenSteps();
        return !gbCancelImport;
    };
    // A stream is live, not a file of the page: once the page's other files
    // are in, the capture leaves it rather than hold on to the bound, and
    // the copy treats it as any file that could not be fetched (a piece of
    // it kept under its name would pass for the whole).
    batch.leavable = [&urls](std::size_t index, const inet::Response& head) {
        return MayBeLiveStream(urls[index], head);
    };
    batch.leaveAfter = kStreamGrace;
    batch.folder = FetchedFolder();
    batch.finished = [&](std::size_t index, const inet::Response& r) {
        if (r.outcome == inet::Outcome::Timeout) NoteFetchTimedOut(urls[index]);
        if (!r.ok()) return;
        if (!r.file.empty()) {
            AddFetched(urls[index], r.file);
            if (!r.finalUrl.empty() && r.finalUrl != urls[index]) AddFetched(r.finalUrl, r.file);
            return;
        }
        if (!cache) return;
        if (auto entry = cache->Lookup(urls[index], true)) JoinCacheTables(*entry);
    };
    session.GetMany(urls, batch);
    if (gbCancelImport) DropFetched();
}

}  // namespace

int Prefetch(const std::vector<std::string>& references, const std::string& docNum) {
    if (gbCancelImport || references.empty()) return 0;
    std::shared_ptr<inet::UrlCache> cache = FetchCache();
    std::vector<std::string> urls;
    std::set<std::string> seen;
    for (const std::string& ref : references) {
        if (!Wanted(ref) || SkippedByList(ref)) continue;
        std::string address = FirstAddressOf(ref);
        auto parts = inet::CrackUrl(address);
        if (address.empty() || !parts || !inet::IsFetchableScheme(parts->scheme) || parts->host.empty()) continue;
        if (!seen.insert(inet::CacheKey(address)).second) continue;
        if (!NameOfAddress(docNum, address).empty()) continue;
        if (HoldsFetched(address) || FetchTimedOut(address) || (cache && cache->Lookup(address))) continue;
        urls.push_back(address);
    }
    FetchTogether(urls);
    return static_cast<int>(urls.size());
}

int PrefetchPages(const std::vector<std::string>& addresses) {
    if (gbCancelImport) return 0;
    std::vector<std::string> urls;
    std::set<std::string> seen;
    for (const std::string& address : addresses) {
        auto parts = inet::CrackUrl(address);
        if (address.empty() || !parts || !inet::IsFetchableScheme(parts->scheme) || parts->host.empty()) continue;
        if (!seen.insert(inet::CacheKey(address)).second) continue;
        if (HoldsFetched(address) || FetchTimedOut(address)) continue;
        urls.push_back(address);
    }
    FetchTogether(urls);
    return static_cast<int>(urls.size());
}

}  // namespace capture
