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

// A style sheet's text with its escapes made characters again ("\\28 " is
// "(", "\\." is "."), as the sheet's reader takes a url() or a string.
std::string CssUnescape(std::string_view text);
// Whether `pos` of a sheet (or of a page's style text) lies inside a
// /* comment */.
bool InCssComment(std::string_view text, std::size_t pos);
// Whether `pos` lies inside an address of the data: scheme written in an
// attribute or a url(): a sheet given whole as an address, whose relative
// references resolve against nothing.
bool InDataAddress(std::string_view text, std::size_t pos);
// The pictures an image-set() names by quoted strings (those it names by
// url() are any url()'s): fetched and rewritten like the others.
void ImageSetStrings(Scanner& sc);

// The address a saved file came from (the page's address when unknown).
std::string SourceOf(std::string_view localName);

// Returns False when the import was cancelled (the caller leaves).
bool Cancelled();

}  // namespace capture
