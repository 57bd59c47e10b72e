// The references a parser is about to ask for, fetched together: before a
// phase of the page parsers runs, a dry run of its scanner lists the
// addresses it will hand to the fetchers one by one; they are downloaded
// here at once, over a few reused connections, into the URL cache, where the
// fetchers then find them. Naming, order and rewriting stay the fetchers'.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace capture {

// Downloads the references (absolute, or relative to gUrl) that the
// fetchers would download, into the capture's own folder (FetchedFolder; the
// URL cache without one), leaving out what they would refuse or not look for
// in the cache, what the cache or that folder holds already, and what this
// capture saved. The capture's Cancel ends the batch; nothing unfinished is
// kept. Returns the number of addresses asked for.
int Prefetch(const std::vector<std::string>& references, const std::string& docNum);

// The pages of a links run, each fetched afresh (whatever the URL cache
// holds of them) into the same folder, all at once: their imports then find
// them there as they would find a page the browser had just loaded.
// Returns the number of addresses asked for.
int PrefetchPages(const std::vector<std::string>& addresses);

// A run over many pages keeps one batch going while it saves them: while
// one of these lives, the prefetches above and below go into that batch and
// come in the background, a Prefetch waits only for what it asked for (and
// for what it names that is already on its way), and a fetcher about to
// download a file on its way waits for it instead (AwaitUnderWay). Its end
// stops what is still coming, keeping nothing unfinished; after a Cancel it
// lets go of every file fetched.
class FetchingAhead {
public:
    FetchingAhead();
    ~FetchingAhead();
    FetchingAhead(const FetchingAhead&) = delete;
    FetchingAhead& operator=(const FetchingAhead&) = delete;
};

// What a start below asked for, or found already on its way.
struct Expected {
    std::vector<std::size_t> files;
};
// As Prefetch and PrefetchPages, without waiting for what they ask for
// inside a FetchingAhead (without one they wait, and nothing is expected).
Expected StartPrefetch(const std::vector<std::string>& references, const std::string& docNum);
Expected StartPrefetchPages(const std::vector<std::string>& addresses);
// Waits, the loop turning, until each of them came or failed; false when
// the capture was cancelled meanwhile (the batch then ended, nothing
// unfinished kept and nothing fetched kept).
bool AwaitPrefetched(const Expected& expected);
// A fetcher about to download `address` (absolute): when it is on its way
// in the run's batch, waits for it, so that the fetcher finds its file
// rather than ask for it a second time.
void AwaitUnderWay(const std::string& address);
// Whether `address` is on its way in the run's batch.
bool UnderWay(const std::string& address);
// The files of the run's batch that came meanwhile are taken in (they join
// the tables), without waiting for any.
void TakeArrived();

// How long the capture lets one file of a page come in (a minute). A page
// may name a stream or a file that keeps coming (radio, a camera, a long
// poll); the capture takes the page without it rather than wait for ever,
// and does not ask for it again (FetchTimedOut). Tests shorten it.
std::chrono::milliseconds PageFileBound();
void SetPageFileBound(std::chrono::milliseconds bound);

}  // namespace capture
