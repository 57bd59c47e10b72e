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

// Downloads into the URL cache the references (absolute, or relative to
// gUrl) that the fetchers would download, leaving out what they would refuse
// or not look for in the cache, what the cache holds already, and what this
// capture saved. The capture's Cancel ends the batch; nothing unfinished is
// kept. Returns the number of addresses asked for.
int Prefetch(const std::vector<std::string>& references, const std::string& docNum);

// How long the capture lets one file of a page come in. A page may name a
// stream or a file that keeps coming (radio, a camera, a long poll); the
// capture takes the page without it rather than wait for ever.
inline constexpr std::chrono::milliseconds kPageFileBound{60000};

}  // namespace capture
