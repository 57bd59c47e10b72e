/*
 * Saves the video shown by the page at gUrl into the record folder, and puts a file name parameter
 * in front of embedded players. GetVidPath drives the download: GetVidInf reads the page, leaves
 * the title in gsVideoName and builds the service address from the page's host and the id that
 * GetVidId picks out. The title must therefore be read after GetVidInf has run.
 */
#include "capture/fetch/video.h"

#include <optional>
#include <regex>

#include "app/capture_state.h"
#include "app/files.h"
#include "app/nocase.h"
#include "app/records_view.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/fetch/fetch_download.h"
#include "capture/common/leaf_name.h"
#include "capture/common/markup_spans.h"
#include "platform/inet/download.h"
#include "platform/inet/url.h"

namespace capture {

std::string gsVideoName;

namespace {

// The video site's download service, on the host of the video's page (the
// page is the video site's: the parser asks for the video only there).
std::string DownloadService(const std::string& pageUrl) {
    std::string host = "www.youtube.com";
    if (std::optional<inet::UrlParts> p = inet::CrackUrl(pageUrl); p && !p->host.empty()) {
        host = p->host;
        // The service address is written with http, so a port given for another scheme would not
        // fit it.
        if (p->scheme == "http" && p->portGiven) host += ":" + std::to_string(p->port);
    }
    return "http://" + host + "/get_video?";
}

}  // namespace

std::string UrlClean(const std::string& html, const std::string& reference, const std::string& /*attribute*/,
                     std::int32_t position) {
    if (position < 1) return html;
    std::size_t end = std::min<std::size_t>(html.size(), static_cast<std::size_t>(position));
    std::size_t e = vb::bytes::RFind(html, "<embed", end, vb::vbTextCompare);
    if (e == vb::bytes::npos) return html;
    // Only an "<embed" with an "<object" somewhere before it is touched, as the parameter belongs
    // inside an object element.
    std::size_t o = vb::bytes::RFind(html, "<object", end, vb::vbTextCompare);
    if (o == vb::bytes::npos || o >= e) return html;
    std::size_t close = html.find('>', e);
    if (close == std::string::npos) return html;
    std::string tag = html.substr(e, close - e + 1);
    return ReplaceInMarkup(html, tag, "<PARAM NAME=filename value=" + reference + ">" + tag);
}

void GetVidPath(const std::string& address) {
    if (!nocase::Has(address, "v/") && !nocase::Has(address, "watch?") && !nocase::Has(address, "v=")) return;
    std::string docNum = app::CurrentDocNumText();
    if (docNum.empty()) return;
    inet::InternetTransfer transfer;
    std::string download = GetVidInf(gUrl, transfer);
    std::string name = gsVideoName;
    // Characters that Windows bars from file names are replaced: "Who? Part 1/2" becomes "Who_
    // Part 1_2".
    for (char& c : name) {
        if (c == '"') c = '\'';
        else if (c == '/' || c == '\\' || c == ':' || c == '?' || c == '*' || c == '|' || c == '<' || c == '>') c = '_';
    }
    // A title ending in a dot brings its own: "Intro." and "Intro" both give "Intro.flv".
    name += name.size() && name.back() == '.' ? "flv" : ".flv";
    name = LeafName(ConvertToMpegFileName(name), "video.flv");
    std::string path = RecordPath(docNum, name);
    if (path.empty() || FileExist(path)) return;
    DLLongFile(download, path, name);
}

std::string GetVidInf(const std::string& url, inet::InternetTransfer& transfer) {
    std::string page = transfer.OpenURL(url);
    // Events are handled while waiting, so the program stays responsive during the transfer.
    while (transfer.StillExecuting()) {
        app::DoEventsOnce();
        app::PauseMs(10);
    }
    // The transfer holds the whole page once it stops executing: the chunks
    // after it are read until one comes back empty.
    for (std::string chunk = transfer.GetChunk(1024); !chunk.empty(); chunk = transfer.GetChunk(1024)) {
        page += chunk;
        app::DoEventsOnce();
    }
    gsVideoName = GetVidName(page);
    if (gsVideoName.empty()) return {};
    return DownloadService(url) + GetVidId(page);
}

std::string GetVidName(const std::string& page) {
    std::size_t c = nocase::Find(page, "content=");
    if (c == std::string::npos) return {};
    std::size_t g = page.find('>', c);
    // The character before ">" is dropped as well, be it a closing quote or a slash: content="My
    // clip"> is cut to content="My clip, and the replacements below leave My clip.
    std::string part = g == std::string::npos || g < c + 1 ? page.substr(c) : page.substr(c, g - c - 1);
    part = nocase::ReplaceAll(part, "content=", "");
    part = nocase::ReplaceAll(part, "\"", "");
    std::size_t b = part.find_first_not_of(' '), e = part.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : part.substr(b, e - b + 1);
}

std::string GetVidId(const std::string& page) {
    // Takes the text after video_id": " up to the next quote. A part that is not found stays
    // empty, while its label remains in the result.
    std::string id = RegexFirstMatch(page, "video_id\": \"([^\"]+)");
    std::string t = TextBetween(page, "\", \"t\": \"", "\"");
    return "video_id=" + id + "&t=" + t;
}

std::string RegexFirstMatch(const std::string& text, const std::string& pattern) {
    try {
        std::regex re(pattern);
        std::smatch m;
        if (!std::regex_search(text, m, re) || m.size() < 2) return {};
        return m[1].str();
    } catch (const std::regex_error&) {
        return {};
    }
}

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
    std::size_t b = nocase::Find(text, start);
    if (b == std::string_view::npos) return {};
    std::size_t k = b + start.size();
    // The search for the end begins behind the start text, which may contain the end text itself,
    // as the quotes in GetVidId's call do.
    std::size_t f = nocase::Find(text, end, k);
    if (f == std::string_view::npos) return {};
    return std::string(text.substr(k, f - k));
}

}  // namespace capture
