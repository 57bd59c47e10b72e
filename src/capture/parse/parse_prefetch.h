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

}  // namespace capture
