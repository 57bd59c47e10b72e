// Save Page Links, first stage: the links of the page shown are collected
// from its live document and offered in the link selector.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace capture {

// The collected links in document order: (text, absolute address); repeated
// links stay here, the selector lists each pair once.
extern std::vector<std::pair<std::string, std::string>> m_arrLinks;
extern std::int32_t mlArrLinksSize;
// The page's HTML as the collection got it.
extern std::string msPreSaveHtml;
// The collection failed and the whole command stops.
extern bool gbLinksAbort;

// Makes sure the page's HTML can be had, then collects its links into the
// link selector, which stays open; on an abort a message has been shown and
// gbLinksAbort and gbLinksChosen are set.
void PreSavePageLinks();
void FillLinksArray();
// The HTML of gUrl holds a frame (a frameset page).
bool IsFramePage();

// The link text of an anchor around an image: the image's file name, or in
// a generated navigation bar ("_derived", "_cmp") its alternative text.
std::string ImageLinkText(const std::string& innerHtml);

}  // namespace capture
