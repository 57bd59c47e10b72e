// The live address of a link clicked in a saved copy of a page: the saved
// copy shows offline from its record folder, so its links show resolved
// against that folder (or the local drive's root); these turn them back
// into the site's address, from the record's source address. Pure text work.
#pragma once

#include <cstdint>
#include <string>

namespace child {

struct LiveLink {
    std::string address;  // "" when none can be made
    std::string base;     // what was put in front
};

// The site's root for a part that begins with "/" or "\", else the page's
// folder; always with a trailing "/".
std::string GetLinkBaseUrl(const std::string& part, const std::string& sourceUrl);
// A link the browser resolved against the local drive (a root-relative link
// of the saved page): the site's address of the same path.
LiveLink FileLinkToLiveUrl(const std::string& link, const std::string& sourceUrl, const std::string& dataPath);
// A link whose element sets the status text by script: the address its
// href names. Without an href in double quotes no address is made.
LiveLink ScriptLinkToLiveUrl(const std::string& link, const std::string& sourceUrl, const std::string& outerHtml);
// A link into the record's own folder: the same path behind the page's
// folder on the site. Only this record's folder is taken off ("…/Web/12"
// followed by "/" or the end, never "…/Web/123").
std::string RecordLinkToLiveUrl(const std::string& link, const std::string& sourceUrl, const std::string& dataPath,
                                std::int32_t docNum);
// Whether an address may be opened in the online browser: a web address as
// app::WebAddressToOpen takes it, nothing else.
bool IsOpenableWebAddress(const std::string& address);

}  // namespace child
