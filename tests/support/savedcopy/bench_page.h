// The capture benchmark's page (benchmarks/capture/mkpage.py): its twenty
// kinds of reference, and the judgement of a saved copy of it opened with
// the network cut: which kinds show from local files, how many of its N
// numbered pictures decode, how many requests would still leave.
#pragma once

#include <string>
#include <vector>

namespace savedcopy {

struct Kind {
    const char* name;
    const char* file;  // the resource that shows it, relative to the site
};
// The twenty kinds; the last, the linked page, shows in the copy of page2.
const std::vector<Kind>& BenchKinds();

struct BenchJudgement {
    bool loaded = false;
    std::vector<std::string> kept, lost;  // kind names
    int imagesDecoded = 0;                // of the N numbered pictures
    std::vector<std::string> refused;     // requests that would have left, both pages
    std::string page2;                    // the local file the main copy's "page 2" link opens
    std::string backLink;                 // where page2's "back" link leads
};

// `site`: the folder mkpage.py wrote; `copy`: the saved main page.
BenchJudgement JudgeBenchCopy(const std::string& site, const std::string& copy);

}  // namespace savedcopy
