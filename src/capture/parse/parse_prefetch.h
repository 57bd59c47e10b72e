// What a scan is about to fetch, fetched together first: the scan runs once
// dry (against a seam that only writes down what it would fetch, with the
// capture's lists and progress kept aside and put back afterwards), and the
// fetchers download the addresses at once; the real scan then finds them
// waiting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace capture {

// Runs `scan` dry and hands what it would fetch to the seam's prefetch;
// nothing when the seam does not prefetch, or inside a dry run.
void PrefetchFor(const std::string& docNum, const std::function<void()>& scan);
bool InDryRun();
// What `scan` would hand the fetchers (as the scan names them), from a dry
// run, fetching nothing; empty where PrefetchFor would not run.
std::vector<std::string> ReferencesOf(const std::function<void()>& scan);

// A run over many pages (Save Page Links) lists the references of all its
// pages at once and fetches them together before it saves the first: while
// one of these lives, a page it was told of (its address and the very text
// that was listed) is saved without listing and prefetching its references
// again. A page whose text differs is listed as any other.
class PagesPrefetched {
public:
    PagesPrefetched();
    ~PagesPrefetched();
    PagesPrefetched(const PagesPrefetched&) = delete;
    PagesPrefetched& operator=(const PagesPrefetched&) = delete;
    // The page's references were fetched (or found held) for record docNum.
    void Add(const std::string& docNum, const std::string& address, const std::string& html);
};
// Whether the live PagesPrefetched was told of that page with that text.
bool PagePrefetched(const std::string& docNum, const std::string& address, const std::string& html);

}  // namespace capture
