// What the page, script and style-sheet parsers keep for the running
// capture: the style-sheet lists, the tag flags the fetchers read, the
// progress state, where each saved file came from, and the capture's limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The local names of the style sheets collected for the page being saved
// (no keys, compared without case); made anew by every page, absent between
// pages (then a script's sheets are rewritten but not collected).
extern std::optional<std::vector<std::string>> gcolCssFiles;
// Blank-framed names of the style sheets parsed in this capture, and one
// entry per @import rule handled, naming the sheet that held it.
extern std::string gsCssParsed;
extern std::string gsCssImports;
// True while the reference being fetched stands in a script tag or an
// inline frame's tag.
extern bool gbInScriptTag;
extern bool gbInIframeTag;
// The progress of the capture: the percentage last computed, the steps taken
// and the percentage one step adds.
extern float gsngProgressPct;
extern std::int16_t giProgressTicks;
extern float gsngProgressStep;

namespace capture {

// Limits of one capture: what a page, its scripts, sheets and frames may
// make the program fetch.
inline constexpr int kMaxNesting = 8;                       // scripts in scripts, sheets in sheets
// Files saved: far beyond a page of 20 000 pictures with its sheets and
// scripts (a gallery, an archive index), which is saved whole; the byte
// bound is what keeps a runaway page from the disk.
inline constexpr std::int32_t kMaxFiles = 100000;
inline constexpr std::int64_t kMaxBytes = 2LL * 1024 * 1024 * 1024;  // bytes saved

// The running capture's bookkeeping beside the globals.
struct ParseCapture {
    // The absolute address each saved file was fetched from (lower-cased
    // local name), so the references inside it resolve against it.
    std::unordered_map<std::string, std::string> sources;
    // The addresses being fetched right now, innermost last: a frame page or
    // script the fetcher hands back while it is being saved is parsed
    // against its own address.
    std::vector<std::string> fetching;
    std::int32_t files = 0;          // fetched by the parsers
    std::int64_t bytes = 0;
    std::int32_t leftOut = 0;        // not fetched because a limit was reached
    std::int32_t refusedScheme = 0;  // not http, https or ftp
    // The addresses asked for that did not come (an error, no answer in
    // time), each once, in the order met: the copy leaves them out.
    std::vector<std::string> missed;
    int jsDepth = 0, cssDepth = 0, frameDepth = 0;
};
ParseCapture& Capture();

// The parsers' part of the capture reset: the style-sheet lists, the
// progress state, the tag flags and the bookkeeping above.
void ResetParserState();

}  // namespace capture
