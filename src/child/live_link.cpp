#include "child/live_link.h"

#include <vector>

#include "app/boxes.h"
#include "app/files.h"
#include "platform/vb/variant.h"
#include "platform/vb/error.h"
#include "app/errlog.h"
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

namespace {

bool BeginsNoCase(const std::string& text, const std::string& head) { return FindNoCase(text, head) == 0; }
bool HasNoCase(const std::string& text, const std::string& part) {
    return FindNoCase(text, part) != std::string::npos;
}
bool WebBase(const std::string& base) {
    return BeginsNoCase(base, "http") || BeginsNoCase(base, "ftp:") || BeginsNoCase(base, "feed");
}

// The folder above the base's last segment ("http://s/a/b/" gives "http://s/a/").
std::string ParentOf(const std::string& base) {
    if (base.size() < 2) return base;
    const std::size_t cut = base.rfind('/', base.size() - 2);
    return cut == std::string::npos ? base : base.substr(0, cut + 1);
}

// A link of a saved copy that points into the record folders: what follows
// the folders' "Web/" ("12/page.htm"), or npos-marked empty when none.
bool RecordFoldersPart(const std::string& text, std::string& rest) {
    const std::string folders = inet::PathToFileAddress(gsDataPath + "/Web/");
    std::size_t at = FindNoCase(text, folders);
    std::size_t skip = folders.size();
    if (at == std::string::npos) {
        at = FindNoCase(text, "eNotra/Web/");
        skip = 11;
    }
    if (at == std::string::npos) return false;
    rest = text.substr(at + skip);
    return true;
}

// The text after "Shortcut to " up to the next blank, joined to the folder
// named after " at " when there is one.
std::string ShortcutTarget(std::string text) {
    text = RemoveAll(text, "(local)");
    std::string name;
    if (text.size() > 12) {
        const std::size_t stop = text.find(' ', 13);
        name = vb::Trim(text.substr(12, stop == std::string::npos ? std::string::npos : stop - 12));
    }
    const std::size_t at = FindNoCase(text, " at ");
    if (at == std::string::npos) return name;
    return Slash(vb::Trim(text.substr(at + 4))) + name;
}

// A record-folder text that is not itself a file address.
std::string RecordFolderText(const std::string& text, const std::string& source, const CurrentRecord& r) {
    if (!HasNoCase(text, "file:///")) return {};
    bool linkedPagesSaved = false;
    try {
        linkedPagesSaved = vb::HasValue(r.LastMsgNum) && vb::CLng(r.LastMsgNum) >= 1;
    } catch (...) {
        app::PassOver();
    }
    // Saved linked pages are on the disk: the path is what the user can open.
    if (linkedPagesSaved) return FileUrlToPath(text);
    return RecordLinkToLiveUrl(text, source, gsDataPath, r.exists ? r.DocNum : 0);
}

// A result that still holds a local address behind a web one (a link the
// browser resolved against both) keeps only one of the two.
std::string CleanUp(std::string result) {
    if (!HasNoCase(result, "http")) return result;
    if (HasNoCase(result, "ile://") && !HasNoCase(result, "file://")) result = ReplaceAll(result, "ile://", "file://");
    const std::size_t file = FindNoCase(result, "file://");
    if (file == std::string::npos) return result;
    if (HasNoCase(result, "eNotra") && HasNoCase(result, "Web")) return Slash(result.substr(0, file));
    return result.substr(file);
}

}  // namespace

std::string BuildUrl(const std::string& sText) {
    std::string work = sText, base;
    try {
        const std::string source = Main().GetSourceUrl ? Main().GetSourceUrl() : std::string();
        base = Slash(::GetFullBaseUrl(source));
        const CurrentRecord r = Rec();
        const std::string doc = r.exists ? std::to_string(r.DocNum) : std::string();
        if (BeginsNoCase(sText, "file://")) {
            const std::string path = FileUrlToPath(sText);
            if (!path.empty() && FileExist(path)) return path;
            std::string rest;
            if (RecordFoldersPart(sText, rest)) {
                const std::size_t slash = rest.find('/');
                if (slash == std::string::npos) return base + rest;
                // A "../" link of the saved copy that ends in another record's
                // folder stood beside the page's folder on the site.
                if (rest.substr(0, slash) != doc) return ParentOf(base) + rest;
                return base + rest.substr(slash + 1);
            }
            // Elsewhere on the disk: a root-relative link, resolved against
            // the local root, is the same path on the site.
            return FileLinkToLiveUrl(sText, source, gsDataPath).address;
        }
        if (HasNoCase(sText, "#")) return sText;
        if (HasNoCase(sText, "Shortcut to")) return ShortcutTarget(sText);
        if (HasNoCase(sText, "eNotra/Web")) return CleanUp(RecordFolderText(sText, source, r));
        if (!HasNoCase(sText, "file://")) return {};
        const LiveLink live = FileLinkToLiveUrl(sText, source, gsDataPath);
        base = live.base;
        if (!WebBase(live.base)) return {};
        work = live.address;
        return CleanUp(work);
    } catch (const vb::Error& e) {
        LogErr("BuildUrl", e.Number(), e.Description(), 0, "SD 1 = " + base + "\r\nsUrl = " + work + "sText = " + sText);
        return {};
    } catch (...) {
        app::PassOver();
        return {};
    }
}

}  // namespace child
