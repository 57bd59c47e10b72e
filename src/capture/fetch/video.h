// Videos of a captured page: the player tag repair that hands an embedded
// player the address of its video, and the download of the video shown by a
// video site's page, with the page readers it needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace inet {
class InternetTransfer;
}

namespace capture {

// The name of the video GetVidInf found last.
extern std::string gsVideoName;

// The page text with a "<PARAM NAME=filename value=R>" element put before
// every copy of the "<embed" tag that stands before `position` inside an
// "<object" element (reference R); the text unchanged otherwise.
std::string UrlClean(const std::string& html, const std::string& reference, const std::string& attribute,
                     std::int32_t position);
// Saves the video of the page being captured into the record folder when
// `address` has the form of a video page ("v/", "watch?" or "v=").
void GetVidPath(const std::string& address);
// Reads the video page at `url`, sets gsVideoName and gives the download
// address of its video on the page's own host; "" when the page names no
// video.
std::string GetVidInf(const std::string& url, inet::InternetTransfer& transfer);
std::string GetVidName(const std::string& page);
std::string GetVidId(const std::string& page);
// The first captured group of the first match of `pattern`, or "".
std::string RegexFirstMatch(const std::string& text, const std::string& pattern);
// The text between the first `start` and the next `end` after it, or "".
std::string TextBetween(std::string_view text, std::string_view start, std::string_view end);

}  // namespace capture
