#include "capture/fetch/fetch_prefetch.h"

#include <optional>
#include <set>
#include <unordered_map>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/common/write_file.h"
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
// How long a wait for files goes before it names one it still waits for,
// and how often it names the next.
constexpr std::uint32_t kNameWaitedAfterMs = 700;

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

// A batch of the capture's fetches: one of a Prefetch's own, or the one a
// FetchingAhead keeps going. Its addresses by their index in the batch.
struct Fetching {
    std::vector<std::string> urls;
    std::unordered_map<std::string, std::size_t> byKey;  // inet::CacheKey -> the latest index
    // The waits under way, innermost first: what each waits for that had
    // not come when it began, and how many of those came since.
    struct Watch {
        std::vector<char> waiting;
        std::size_t left = 0, came = 0;
        Watch* outer = nullptr;
    };
    Watch* watch = nullptr;
    std::unique_ptr<inet::Batch> batch;  // last: it ends before the rest goes

    void Came(std::size_t index) {
        for (Watch* w = watch; w; w = w->outer)
            if (index < w->waiting.size() && w->waiting[index]) {
                w->waiting[index] = 0;
                ++w->came;
            }
    }
    // The index of `address` in the batch while it is still on its way.
    std::optional<std::size_t> UnderWay(const std::string& key) const {
        if (!batch) return std::nullopt;
        auto it = byKey.find(key);
        if (it == byKey.end() || batch->Reported(it->second)) return std::nullopt;
        return it->second;
    }
};

Fetching* gAhead = nullptr;
int gAheadHolders = 0;

inet::BatchRequest RequestFor(Fetching& f) {
    inet::BatchRequest batch;
    // Eight connections to one server, as a parallel command-line fetcher
    // opens: a page's thousands of files from its own server come in at
    // that pace, where a browser's six left the capture a third slower.
    batch.perHost = 8;
    batch.parallel = 12;
    batch.transferTimeout = PageFileBound();
    batch.progress = [](std::size_t, std::size_t) {
        app::DoEventsBetweenSteps();
        return !gbCancelImport;
    };
    // A stream is live, not a file of the page: once the page's other files
    // are in, the capture leaves it rather than hold on to the bound, and
    // the copy treats it as any file that could not be fetched (a piece of
    // it kept under its name would pass for the whole).
    batch.leavable = [](const std::string& address, const inet::Response& head) {
        return MayBeLiveStream(address, head);
    };
    batch.leaveAfter = kStreamGrace;
    batch.folder = FetchedFolder();
    std::shared_ptr<inet::UrlCache> cache = FetchCache();
    // Each file that came joins the tables.
    batch.finished = [&f, cache](std::size_t index, const inet::Response& r) {
        const std::string& url = f.urls[index];
        f.Came(index);
        if (r.outcome == inet::Outcome::Timeout) NoteFetchTimedOut(url);
        if (r.outcome == inet::Outcome::FileError && IsNoRoom(r.errorNumber)) NoteNoRoom();
        if (!r.ok()) return;
        if (!r.file.empty()) {
            AddFetched(url, r.file, r.contentType);
            if (!r.finalUrl.empty() && r.finalUrl != url) AddFetched(r.finalUrl, r.file, r.contentType);
            return;
        }
        if (!cache) return;
        if (auto entry = cache->Lookup(url, true)) JoinCacheTables(*entry);
    };
    return batch;
}

// Asks for `urls` in the batch (starting it); their indices.
std::vector<std::size_t> Start(Fetching& f, const std::vector<std::string>& urls) {
    std::vector<std::size_t> indices;
    if (urls.empty()) return indices;
    for (const std::string& url : urls) {
        indices.push_back(f.urls.size());
        f.byKey[inet::CacheKey(url)] = f.urls.size();
        f.urls.push_back(url);
    }
    if (!f.batch)
        f.batch = inet::SharedSession().StartMany(urls, RequestFor(f));
    else
        f.batch->Add(urls);
    return indices;
}

// Waits until each of `files` came or failed. A wait long enough to be
// watched moves the progress bar as its files come in: on a page of
// thousands of pictures it is most of the wait. Cancel ends the batch; a
// cancelled capture keeps none of what came. Skip this link ends the wait
// for the linked page in work (the page is then left out), its files left
// to come or not in the batch's own time.
bool Await(Fetching& f, const std::vector<std::size_t>& files) {
    if (f.batch) {
        Fetching::Watch w;
        w.waiting.assign(f.urls.size(), 0);
        for (std::size_t index : files)
            if (!f.batch->Reported(index) && !w.waiting[index]) {
                w.waiting[index] = 1;
                ++w.left;
            }
        const std::size_t total = files.size();
        int painted = -1;
        auto paint = [&] {
            if (total < kWatchedBatch) return;
            const int percent = static_cast<int>((total - w.left + w.came) * 100 / total);
            if (percent == painted) return;
            if (frmImportProgForm* p = frmImportProg.IfLoaded()) {
                painted = percent;
                p->Picture1.ForeColor(kBarColor);
                PaintProgBar(p->Picture1, percent);
            }
        };
        // A wait that lasts names what it waits for: one file the server is
        // slow to answer, or never answers, holds the page up to its time-out,
        // and the user sees which.
        const std::uint32_t began = app::TickCount();
        std::uint32_t named = began;
        auto nameWaited = [&] {
            const std::uint32_t now = app::TickCount();
            if (now - named < kNameWaitedAfterMs) return;
            named = now;
            frmImportProgForm* p = frmImportProg.IfLoaded();
            if (!p) return;
            for (std::size_t index : files)
                if (index < w.waiting.size() && w.waiting[index]) {
                    ShowResourceName(*p, "Waiting for " + f.urls[index]);
                    return;
                }
        };
        w.outer = f.watch;
        f.watch = &w;
        while (w.came < w.left && !gbSkipLink && f.batch->Turn()) {
            paint();
            nameWaited();
        }
        f.watch = w.outer;
        paint();
    }
    if (!gbCancelImport) return true;
    if (f.batch) {
        // What came is kept when the user keeps what was saved.
        if (gbSalvageImport) f.batch->TakeReports();
        f.batch->Cancel();
    }
    if (!gbSalvageImport) DropFetched();
    return false;
}

// The addresses of `references` a fetcher would download and nothing holds
// yet: those to ask for, and the indices of those already on their way.
void Pick(const Fetching& f, const std::vector<std::string>& references, const std::string& docNum,
          std::vector<std::string>& ask, std::vector<std::size_t>& coming) {
    std::shared_ptr<inet::UrlCache> cache = FetchCache();
    std::set<std::string> seen;
    for (const std::string& ref : references) {
        if (!Wanted(ref) || SkippedByList(ref)) continue;
        std::string address = FirstAddressOf(ref);
        auto parts = inet::CrackUrl(address);
        if (address.empty() || !parts || !inet::IsFetchableScheme(parts->scheme) || parts->host.empty()) continue;
        std::string key = inet::CacheKey(address);
        if (!seen.insert(key).second) continue;
        if (!NameOfAddress(docNum, address).empty()) continue;
        if (auto index = f.UnderWay(key)) {
            coming.push_back(*index);
            continue;
        }
        if (HoldsFetched(address) || FetchTimedOut(address) || (cache && cache->Lookup(address))) continue;
        ask.push_back(address);
    }
}

void PickPages(const Fetching& f, const std::vector<std::string>& addresses, std::vector<std::string>& ask,
               std::vector<std::size_t>& coming) {
    std::set<std::string> seen;
    for (const std::string& address : addresses) {
        auto parts = inet::CrackUrl(address);
        if (address.empty() || !parts || !inet::IsFetchableScheme(parts->scheme) || parts->host.empty()) continue;
        std::string key = inet::CacheKey(address);
        if (!seen.insert(key).second) continue;
        if (auto index = f.UnderWay(key)) {
            coming.push_back(*index);
            continue;
        }
        if (HoldsFetched(address) || FetchTimedOut(address)) continue;
        ask.push_back(address);
    }
}

// Asks for what `pick` chooses in the run's batch, or in a batch of its
// own; waits for it unless a run's batch carries it on. The number of
// addresses asked for.
template <typename Choose>
int Fetch(Choose pick, bool wait, Expected* expected) {
    if (gbCancelImport || gbFetchedOnly) return 0;
    Fetching own;
    Fetching& f = gAhead ? *gAhead : own;
    std::vector<std::string> ask;
    std::vector<std::size_t> coming;
    pick(f, ask, coming);
    std::vector<std::size_t> asked = Start(f, ask);
    coming.insert(coming.end(), asked.begin(), asked.end());
    if (wait || !gAhead)
        Await(f, coming);
    else if (expected)
        expected->files = std::move(coming);
    if (&f == &own) {
        // Its end turns the loop once more, where the user may cancel.
        own.batch.reset();
        if (gbCancelImport && !gbSalvageImport) DropFetched();
    }
    return static_cast<int>(ask.size());
}

}  // namespace

int Prefetch(const std::vector<std::string>& references, const std::string& docNum) {
    if (references.empty()) return 0;
    return Fetch([&](const Fetching& f, auto& ask, auto& coming) { Pick(f, references, docNum, ask, coming); },
                 true, nullptr);
}

int PrefetchPages(const std::vector<std::string>& addresses) {
    return Fetch([&](const Fetching& f, auto& ask, auto& coming) { PickPages(f, addresses, ask, coming); }, true,
                 nullptr);
}

Expected StartPrefetch(const std::vector<std::string>& references, const std::string& docNum) {
    Expected e;
    if (!references.empty())
        Fetch([&](const Fetching& f, auto& ask, auto& coming) { Pick(f, references, docNum, ask, coming); }, false,
              &e);
    return e;
}

Expected StartPrefetchPages(const std::vector<std::string>& addresses) {
    Expected e;
    Fetch([&](const Fetching& f, auto& ask, auto& coming) { PickPages(f, addresses, ask, coming); }, false, &e);
    return e;
}

bool AwaitPrefetched(const Expected& expected) {
    if (!gAhead) return !gbCancelImport;
    return Await(*gAhead, expected.files);
}

void AwaitUnderWay(const std::string& address) {
    if (!gAhead || !gAhead->batch || address.empty()) return;
    if (auto index = gAhead->UnderWay(inet::CacheKey(address))) Await(*gAhead, {*index});
}

bool UnderWay(const std::string& address) {
    return gAhead && gAhead->batch && gAhead->UnderWay(inet::CacheKey(address));
}

void TakeArrived() {
    if (gAhead && gAhead->batch) gAhead->batch->TakeReports();
}

FetchingAhead::FetchingAhead() {
    if (gAheadHolders++ == 0) gAhead = new Fetching;
}

FetchingAhead::~FetchingAhead() {
    if (--gAheadHolders > 0) return;
    Fetching* f = gAhead;
    gAhead = nullptr;
    // What nobody waited for is not waited for now.
    if (f->batch) f->batch->Cancel();
    if (gbCancelImport && !gbSalvageImport) DropFetched();
    delete f;
}

}  // namespace capture
