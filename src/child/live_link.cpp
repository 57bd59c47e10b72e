#include "child/live_link.h"

#include <vector>

#include "app/files.h"
#include "app/globals.h"
#include "app/text.h"
#include "app/ref_kinds.h"
#include "child/main_hooks.h"
#include "child/showchild.h"
#include "app/url_forms.h"
#include "platform/inet/file_address.h"
#include "platform/vb/strings.h"

namespace child {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::size_t FindNoCase(const std::string& text, const std::string& part, std::size_t from = 0) {
    if (part.empty()) return std::string::npos;
    return Lower(text).find(Lower(part), from);
}

std::string RemoveAll(std::string text, const std::string& part) {
    if (part.empty()) return text;
    for (std::size_t at; (at = FindNoCase(text, part)) != std::string::npos;) text.erase(at, part.size());
    return text;
}

std::string Slash(std::string base) {
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

std::string GetLinkBaseUrl(const std::string& part, const std::string& sourceUrl) {
    const bool root = !part.empty() && (part[0] == '\\' || part[0] == '/');
    return Slash(root ? ::GetBaseUrl(sourceUrl) : ::GetFullBaseUrl(sourceUrl));
}

LiveLink FileLinkToLiveUrl(const std::string& link, const std::string& sourceUrl, const std::string& dataPath) {
    LiveLink out;
    // The relative part follows "file:///" and a drive ("file:///C:"); on
    // this system a path follows "file://" directly.
    std::string relative = link.size() > 10 ? link.substr(10) : std::string();
    std::string rest = link;
    if (!dataPath.empty() && dataPath[0] == '/') {
        relative = FindNoCase(link, "file://") == 0 ? link.substr(7) : link;
        rest = RemoveAll(rest, "file://");
    } else {
        rest = RemoveAll(rest, dataPath.substr(0, 3));
        rest = RemoveAll(rest, dataPath.substr(0, 2) + "/");
        rest = RemoveAll(rest, "file:///");
    }
    out.base = GetLinkBaseUrl(relative, sourceUrl);
    if (!rest.empty() && rest[0] == '/' && !out.base.empty() && out.base.back() == '/') rest.erase(0, 1);
    out.address = out.base + rest;
    return out;
}

LiveLink ScriptLinkToLiveUrl(const std::string& link, const std::string& sourceUrl, const std::string& outerHtml) {
    LiveLink out;
    std::string rest = link;
    if (!rest.empty() && rest[0] == ':') rest = rest.size() > 3 ? rest.substr(3) : std::string();
    out.base = GetLinkBaseUrl(rest, sourceUrl);
    if (FindNoCase(outerHtml, "window.defaultStatus") == std::string::npos) return {};
    // The href's value in double quotes; none, or no closing quote: no address.
    const std::size_t href = FindNoCase(outerHtml, "href=\"");
    if (href == std::string::npos) return {};
    const std::size_t start = href + 6;
    const std::size_t stop = outerHtml.find('"', start);
    if (stop == std::string::npos) return {};
    rest = ::StripQuotes(outerHtml.substr(start, stop - start));
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (rest.empty()) return {};
    out.address = out.base + rest;
    return out;
}

std::string RecordLinkToLiveUrl(const std::string& link, const std::string& sourceUrl, const std::string& dataPath,
                                std::int32_t docNum) {
    const std::string n = std::to_string(docNum);
    const std::string x = dataPath.substr(0, 1);
    const std::string f = ReplaceAll(dataPath, "\\", "/");
    const std::string g = ReplaceAll(dataPath, "%20", " ");
    std::vector<std::string> heads = {
        "file:///" + x + ":/Program Files/eNotra/Web/" + n, "file:///" + x + ":/Program%20Files/eNotra/Web/" + n,
        "file:///" + x + ":/eNotra/Web/" + n, "file:///" + f + "/Web/" + n, "file:///" + g + "/Web/" + n};
    // A data folder of this system is an absolute path: its file address
    // has two slashes before it, and blanks show either way.
    if (!f.empty() && f[0] == '/') {
        heads.push_back("file://" + f + "/Web/" + n);
        heads.push_back(inet::PathToFileAddress(f + "/Web/" + n));
    }
    std::string rest = link;
    for (const std::string& head : heads) {
        // Only this record's folder: the number ends where "/" or the text does.
        for (std::size_t at = 0; (at = FindNoCase(rest, head, at)) != std::string::npos;) {
            const std::size_t end = at + head.size();
            if (end == rest.size() || rest[end] == '/' || rest[end] == '\\' || rest[end] == '#' || rest[end] == '?')
                rest.erase(at, head.size());
            else
                at = end;
        }
    }
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return Slash(::GetFullBaseUrl(sourceUrl)) + rest;
}

bool IsOpenableWebAddress(const std::string& address) { return !app::WebAddressToOpen(address).empty(); }

}  // namespace child

// ---------------------------------------------------------------------------
// The child-window manager's address of a saved page's link.


namespace child {

std::string BuildUrl(const std::string& sText) {
    try {
        const std::string path = FileUrlToPath(sText);
        if (!path.empty() && FileExist(path)) return path;
        const std::string source = Main().GetSourceUrl ? Main().GetSourceUrl() : std::string();
        CurrentRecord r = Rec();
        const std::string folder = inet::PathToFileAddress(gsDataPath + "/Web/");
        if (FindNoCase(sText, "eNotra/Web/") != std::string::npos || FindNoCase(sText, folder) != std::string::npos)
            return RecordLinkToLiveUrl(sText, source, gsDataPath, r.exists ? r.DocNum : 0);
        return FileLinkToLiveUrl(sText, source, gsDataPath).address;
    } catch (...) {
        return sText;
    }
}

}  // namespace child
