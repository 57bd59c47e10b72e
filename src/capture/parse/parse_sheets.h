// Pieces of style-sheet handling that the page collector, the script
// scanner and the style-sheet scanner share: cutting an @import rule, the
// link tags marked "text/css", the images a sheet names, every url() of a
// sheet, and the collection of the page's sheets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "capture/parse/parse_core.h"

namespace capture {

// One @import rule at `at` (the "@"): the reference it names, where that
// reference stands, and where the rule's address ends (after the url(...)
// or the quoted text), so a media list after it stays. `ok` is False when
// no ";" follows (the rule cannot be cut).
struct ImportRule {
    bool ok = false;
    std::string ref;          // cleaned: no url(, no quotes, trimmed
    std::size_t refPos = 0;   // the reference as it stands in the text
    std::size_t refLen = 0;
    std::size_t end = 0;      // exclusive
};
ImportRule CutImport(std::string_view text, std::size_t at);
// The rewritten form of a rule that names `name`.
std::string ImportText(std::string_view name);

// A member for the page's sheet collection (no second copy, compared
// without case); nothing when there is no collection.
void CollectSheet(const std::string& local, std::string_view alsoNot = {});

// Link tags marked "text/css" whose tag names no ".css": the reference of
// their href fetched, rewritten and collected.
void TextCssLinks(Scanner& sc);

// The images (and scripts) a sheet names by their endings. The byte after
// the ending decides where the name starts; `searchAfter` lists the bytes
// for which the start is the nearest "(", blank or quote before it.
// `progressOnKnown` is the step a known reference takes (a full step with
// its name shown, or one without), and `recordKnown` whether it is listed
// again.
struct SheetImageRules {
    std::string_view searchAfter;
    bool showKnown;
    bool recordKnown;
};
void SheetImages(Scanner& sc, const SheetImageRules& rules);
// Every url() of a sheet not handled yet (fonts, vector images, any
// ending): fetched and rewritten like the images.
void SheetUrls(Scanner& sc);

// The address a saved file came from (the page's address when unknown).
std::string SourceOf(std::string_view localName);

// Returns False when the import was cancelled (the caller leaves).
bool Cancelled();

}  // namespace capture
