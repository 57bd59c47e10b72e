// The fetchers join the parsers: what they fetch is parsed in turn, and the
// image lookups and tag flags are the parsers' own.
#include "capture/parse/fetch_register.h"

#include "capture/fetch/fetch_resource.h"
#include "capture/fetch/download.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_state.h"
#include "app/capture_state.h"
#include "child/nav_state.h"

namespace capture {

void RegisterFetching() {
    FetchHooksTable& h = FetchHooks();
    h.ParseJS = [](const std::string& text, const std::string& url, const std::string& docNum,
                   const std::string& marker, const std::string& localName, bool flag) {
        bool notScript = flag;
        return ParseJS(text, url, docNum, marker, localName, notScript);
    };
    h.HtmlParseQuick = [](const std::string& html, const std::string& docNum, const std::string& name) {
        return HtmlParseQuick(html, docNum, name);
    };
    h.FindImageSrcWB = [](const std::string& name) { return FindImageSrcWB(name); };
    h.GetImageUrl = [](const std::string& name) { return GetImageUrl(name); };
    h.DLFile_InetOpen = [](const std::string& url, const std::string& path, const std::string& reference) {
        return DLFile_InetOpen(url, path, reference);
    };
    h.InScriptTag = &gbInScriptTag;
    h.InIframeTag = &gbInIframeTag;
    // The navigation filter lets the pages of a Save Page Links run through.
    nav::Hook().LinksPageUrl = [] { return gsLinksPageUrl; };
}

}  // namespace capture
