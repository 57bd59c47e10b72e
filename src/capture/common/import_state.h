// What the page import engine keeps while a page is captured, beside the
// capture state of src/app/capture_state.h: the main page file's name, the
// first text line offered as a title, and Save Page Links' bookkeeping of the
// pages it saved and the links that failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// The main page file's name (no folder) of the page in work; stored in the
// record's WebRoot.
extern std::string msFile;
// The first line of the captured page's text, offered as a title.
extern std::string gFirstWebLine;
// The file names of the pages a Save Page Links run saved (the main page
// first) and their number.
extern std::vector<std::string> gsSavedLinkFiles;
extern std::int32_t glSavedLinkCount;
// Linked pages that failed: their count and the flag of the page in work.
// The link loop reads and clears both.
extern std::int32_t mlBrokenLinks;
extern bool mbLinkFailed;
// The number of links chosen for a Save Page Links run.
extern std::int32_t glSelLinks;

}  // namespace capture
