// Save Page Links, second stage: every chosen link of the saved main page is
// saved into the same record folder (a file link fetched, a page link
// fetched and saved by the page import), the saved
// pages are made to point at each other, and the record gets its summary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace capture {

// Each saved linked page: the link as the main page wrote it and the local
// name to put in its place.
extern std::vector<std::pair<std::string, std::string>> gsSavedLinkMap;
// The main page's file name during the run.
extern std::string msFileOrig;
// No link was saved in the last run.
extern bool gbNoLinksSaved;
// The linked page being imported is not shown in any window: the run
// fetched it, and its import reads no live document (none shows it).
extern bool gbLinkedPageNotShown;

// The run: `sHtml` is the saved main page's HTML (gsLinksPageHtml); the page
// address is gsLinksPageUrl. The new record is the current one, the active
// child shows the main page, msFile names its file.
void GetLinks(const std::string& sHtml, const std::string& sPageUrl);

// What a run counts and names as it goes (its broken links, its saved
// pages and their names) forgotten: a run starts with none of them.
void ForgetLinksRun();

// The first of the linked pages a run over `sHtml` (the main page as the
// link selector read it) would open are asked for at once, in the
// background, while the record is made and the main page saved: the run
// finds them come. They are let go of when the run begins, or when the
// command ends without one (LetGoOfLinkedPages).
void AskForLinkedPages(const std::string& sHtml);
void LetGoOfLinkedPages();

// Rewrites every saved page of the run so that links to the pages saved
// name their local files and links to the site's home the main page's file.
void ReplaceLinks(std::int32_t lSavedLinkCount);

// The text with each anchor's and image-map area's href value given what
// `change` answers for it ("" leaves it as it is).
std::string RewriteAnchorHrefs(const std::string& html, const std::function<std::string(const std::string&)>& change);

// The text with every href attribute whose value is `value` (quoted either
// way or bare; the name compared without case) given `with` instead;
// `matched` (when given) counts up for each attribute found.
std::string ReplaceHrefValue(const std::string& html, const std::string& value, const std::string& with,
                             int* matched = nullptr);

}  // namespace capture
