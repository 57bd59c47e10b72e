// The references a parser is about to ask for, fetched together: before a
// phase of the page parsers runs, a dry run of its scanner lists the
// addresses it will hand to the fetchers one by one; they are downloaded
// here at once, over a few reused connections, into the URL cache, where the
// fetchers then find them. Naming, order and rewriting stay the fetchers'.
#pragma once

#include <chrono>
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

// How long the capture lets one file of a page come in (a minute). A page
// may name a stream or a file that keeps coming (radio, a camera, a long
// poll); the capture takes the page without it rather than wait for ever,
// and does not ask for it again (FetchTimedOut). Tests shorten it.
std::chrono::milliseconds PageFileBound();
void SetPageFileBound(std::chrono::milliseconds bound);

}  // namespace capture
