/*
 * Cuts web addresses down to site root, folder, domain or plain name, resolves references against
 * a page, and sorts names by their endings. GetDomain first brings its input to a site root
 * through GetBaseUrl and then counts dots; hosts under a label such as ".com." go on through
 * GetDomain2 and CCrackUrl. ResolveUrl and GetDomain keep earlier answers in thread-local storage,
 * so they need no lock, but their results must go on depending on the arguments alone. CCrackUrl
 * is filled by SetValue, may be changed through its setters, and is joined again by Value.
 */
#include "app/url_forms.h"

#include <unordered_map>

#include "app/files.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"

using nocase::Begins;
using nocase::Count;
using nocase::Ends;
using nocase::Has;
using nocase::ReplaceAll;

namespace {

// The test for "http" covers "https" as well, since both begin with it.
bool HasScheme(std::string_view s) { return Begins(s, "http") || Begins(s, "ftp:"); }

// The text up to and including its n-th "/" (1-based); the whole text when it
// has fewer.
std::string UpToSlash(std::string_view s, std::size_t n) {
    std::size_t pos = std::string_view::npos;
    for (std::size_t i = 0, seen = 0; i < s.size(); ++i)
        if (s[i] == '/' && ++seen == n) {
            pos = i;
            break;
        }
    return std::string(pos == std::string_view::npos ? s : s.substr(0, pos + 1));
}

std::string WithScheme(std::string candidate) { return HasScheme(candidate) ? candidate : "http://" + candidate; }

std::string RemoveWwwPrefixes(std::string s, bool numberedToSix) {
    static const char* const all[] = {"www.", "www1.", "www2.", "www3.", "www4.", "www5.", "www6.", "dwww.", "w3."};
    static const char* const few[] = {"www.", "www1.", "www2.", "www3.", "dwww.", "w3."};
    if (numberedToSix)
        for (const char* p : all) s = ReplaceAll(s, p, "");
    else
        for (const char* p : few) s = ReplaceAll(s, p, "");
    return s;
}

// Text after the n-th "." (1-based); empty when there are fewer.
std::string AfterDot(const std::string& s, std::size_t n) {
    for (std::size_t i = 0, seen = 0; i < s.size(); ++i)
        if (s[i] == '.' && ++seen == n) return s.substr(i + 1);
    return {};
}

}  // namespace

std::string GetBaseUrl(std::string_view sUrl) {
    if (sUrl.empty()) return {};
    // This test has to stay ahead of the one for relative forms: "/images" has no dot and comes
    // back as it is, while "/images/a.gif" gives an empty result.
    if (sUrl.find('.') == std::string_view::npos) return std::string(sUrl);
    if (Begins(sUrl, "/") || Begins(sUrl, "./") || Begins(sUrl, "../")) return {};
    std::size_t n = Count(sUrl, '/');
    std::size_t dbl = sUrl.find("//");
    bool hasDouble = dbl != std::string_view::npos;
    std::string candidate;
    if (n == 2)
        candidate = hasDouble ? std::string(sUrl) + "/" : UpToSlash(sUrl, 1);
    else if (n == 1)
        candidate = UpToSlash(sUrl, 1);
    else if (n == 0)
        candidate = std::string(sUrl) + "/";
    else if (hasDouble) {
        candidate = dbl + 2 <= 9 ? UpToSlash(sUrl, 3) : UpToSlash(sUrl, 1);
        if (candidate.empty() || candidate.back() != '/') candidate += "/";
    } else
        candidate = UpToSlash(sUrl, 1);
    return WithScheme(candidate);
}

std::string GetFullBaseUrl(std::string_view sUrl) {
    // The query goes first, so that slashes and dots in it cannot be taken for folders or file
    // names. With neither sign present, find_first_of gives npos and the whole text stays.
    std::string_view s = sUrl.substr(0, sUrl.find_first_of("?&"));
    if (s.empty() || s.find('/') == std::string_view::npos) return {};
    if (s.find('.') != std::string_view::npos && (Begins(s, "/") || Begins(s, "./") || Begins(s, "../"))) return {};
    std::string candidate;
    if (Count(s, '/') == 2 && s.find("//") != std::string_view::npos) {
        candidate = std::string(s) + "/";
    } else {
        std::size_t last = s.rfind('/');
        if (s.substr(last).find('.') != std::string_view::npos)
            candidate = std::string(s.substr(0, last + 1));
        else
            candidate = std::string(s) + (s.back() == '/' ? "" : "/");
    }
    return WithScheme(candidate);
}

std::string StripUrlFragment(std::string_view sUrl) {
    std::size_t hash = sUrl.find('#');
    if (hash == std::string_view::npos) return std::string(sUrl);
    std::string_view fragment = sUrl.substr(hash);
    // "#top" is dropped, while "#page=2" stays because of its "=". The whole address is returned
    // in that case, not just the part before the sign.
    if (fragment.find_first_of("=?&%,") != std::string_view::npos) return std::string(sUrl);
    return std::string(sUrl.substr(0, hash));
}

namespace {

std::string ResolveAgainst(std::string_view pageUrl, std::string_view reference) {
    std::string base(pageUrl);
    if (!base.empty() && !inet::CrackUrl(base)) base = "http://" + base;
    // As the browser reads a reference: tabs and line breaks inside it are
    // dropped, and "\" before its query stands for "/".
    std::string ref;
    ref.reserve(reference.size());
    bool inQuery = false;
    // The flag is set before the character is added and is not reset, so "img\a.png?p=x\y" becomes
    // "img/a.png?p=x\y": a backslash after the first "?" or "#" is data and must stay.
    for (char c : reference) {
        if (c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '?' || c == '#') inQuery = true;
        ref += (c == '\\' && !inQuery) ? '/' : c;
    }
    auto joined = inet::CombineUrl(base, ref);
    if (!joined) return {};
    // A joined address that cannot be put into canonical form is still returned as joined; only a
    // failed join gives an empty result.
    auto canon = inet::CanonicalizeUrl(*joined, inet::CanonNoMeta);
    return canon ? *canon : *joined;
}

}  // namespace

std::string ResolveUrl(std::string_view pageUrl, std::string_view reference) {
    // A capture resolves each reference of a page several times over (the
    // gathering scan, the fetch, the names): the answers of late are kept,
    // per thread. The answer depends on the two texts alone.
    thread_local std::unordered_map<std::string, std::string> known;
    // The length in front keeps pairs apart that run together to the same text: "ab" with "c"
    // gives "2:abc", "a" with "bc" gives "1:abc".
    std::string key = std::to_string(pageUrl.size()) + ':';
    key.append(pageUrl).append(reference);
    if (auto it = known.find(key); it != known.end()) return it->second;
    std::string resolved = ResolveAgainst(pageUrl, reference);
    // The store is emptied as a whole once it holds 20000 answers, which bounds its size without
    // tracking age. Failed resolutions are kept too, as empty strings.
    if (known.size() >= 20000) known.clear();
    known.emplace(std::move(key), resolved);
    return resolved;
}

namespace {

// The domain of an address whose base address is `base`.
std::string DomainOfBase(const std::string& base) {
    std::string s = RemoveWwwPrefixes(base, true);
    if (s.empty() || IsHtmlFileName(s) || IsWebResourceFile(s)) return {};
    static const char* const generic[] = {".com.", ".net.", ".org.", ".edu.", ".int.",
                                          ".mil.", ".pro.", ".biz.", ".info."};
    // A generic label followed by a further dot, as in "example.com.au", means that the last two
    // labels would not tell sites apart, so the whole host is taken. Text holding ".com.com" is
    // exempt and goes by its dots below.
    if (!Has(s, ".com.com"))
        for (const char* g : generic)
            if (Has(s, g)) {
                std::string path;
                return GetDomain2(s, path);
            }
    std::string result;
    switch (Count(s, '.')) {
    case 1: {
        std::size_t dbl = s.find("//");
        result = dbl == std::string::npos ? s : s.substr(dbl + 2);
        break;
    }
    case 2: result = AfterDot(s, 1); break;
    case 3: result = AfterDot(s, 2); break;
    case 4: result = AfterDot(s, 3); break;
    default: return {};
    }
    return ReplaceAll(result, "/", "");
}

}  // namespace

std::string GetDomain(std::string_view address) {
    if (address.empty() || address.find('.') == std::string_view::npos) return {};
    std::string s = ReplaceAll(ReplaceAll(address, "/\\", "/"), "\\/", "/");
    // The query must go before the base is taken: "example.com?v=1.2" has no slash, so GetBaseUrl
    // would keep the query as part of the host and its dot would be counted.
    s = s.substr(0, s.find('?'));
    // What follows depends on the base address alone, and a page's
    // references mostly share one: the last answer is kept per thread.
    thread_local std::string lastBase, lastDomain;
    std::string base = GetBaseUrl(s);
    // An empty lastBase means nothing is stored yet, so an empty base is worked out anew each
    // time. The domain is stored before its base; should DomainOfBase throw, the old pair still
    // belongs together.
    if (!lastBase.empty() && base == lastBase) return lastDomain;
    lastDomain = DomainOfBase(base);
    lastBase = std::move(base);
    return lastDomain;
}

// When the address cannot be split, CCrackUrl leaves its parts empty, so both the result and
// `path` are empty; `path` never keeps the caller's old text.
std::string GetDomain2(std::string_view address, std::string& path) {
    std::string url = HasScheme(address) ? std::string(address) : "http://" + std::string(address);
    CCrackUrl crack;
    crack.SetValue(url);
    path = crack.URLPath();
    return RemoveWwwPrefixes(crack.HostName(), false);
}

// ---- CCrackUrl ----

namespace {

// The comparison is exact, so only lower-case names are found. A scheme outside the table gets
// SchemeUnknown, and its name survives in schemeName_.
std::int32_t SchemeNumberOf(const std::string& scheme) {
    static const struct {
        const char* name;
        std::int32_t number;
    } table[] = {{"ftp", CCrackUrl::SchemeFtp},       {"gopher", CCrackUrl::SchemeGopher},
                 {"http", CCrackUrl::SchemeHttp},     {"https", CCrackUrl::SchemeHttps},
                 {"file", CCrackUrl::SchemeFile},     {"news", CCrackUrl::SchemeNews},
                 {"mailto", CCrackUrl::SchemeMailto}, {"javascript", CCrackUrl::SchemeJavascript}};
    for (const auto& t : table)
        if (scheme == t.name) return t.number;
    return CCrackUrl::SchemeUnknown;
}

// The number decides over the stored name, so SetScheme takes effect in Value without touching
// schemeName_. The fallback lets a scheme without a number be written back under its own name.
std::string SchemeNameOf(std::int32_t number, const std::string& fallback) {
    switch (number) {
    case CCrackUrl::SchemeFtp: return "ftp";
    case CCrackUrl::SchemeGopher: return "gopher";
    case CCrackUrl::SchemeHttp: return "http";
    case CCrackUrl::SchemeHttps: return "https";
    case CCrackUrl::SchemeFile: return "file";
    case CCrackUrl::SchemeNews: return "news";
    case CCrackUrl::SchemeMailto: return "mailto";
    case CCrackUrl::SchemeJavascript: return "javascript";
    default: return fallback;
    }
}

// The text before its first NUL, or the text without blanks at its ends.
std::string CutAtEndMarker(const std::string& s) {
    // A NUL takes precedence: the text before it is returned with its blanks, and blanks are
    // trimmed only where there is no NUL.
    std::size_t nul = s.find('\0');
    if (nul != std::string::npos) return s.substr(0, nul);
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// Every part is reset before the split, so a failure leaves an empty object with SchemeUnknown and
// not a mix with the previous address. Failure is not reported: lastDllError_ stays 0, and callers
// can only see the empty parts.
void CCrackUrl::SetValue(std::string_view url) {
    value_ = std::string(url);
    schemeName_.clear();
    hostName_.clear();
    userName_.clear();
    password_.clear();
    urlPath_.clear();
    extraInfo_.clear();
    scheme_ = SchemeUnknown;
    port_ = 0;
    lastDllError_ = 0;
    auto canon = inet::CanonicalizeUrl(url, inet::CanonBrowserMode);
    if (!canon) return;
    auto parts = inet::CrackUrl(*canon);
    if (!parts) return;
    schemeName_ = parts->scheme;
    scheme_ = SchemeNumberOf(parts->scheme);
    hostName_ = CutAtEndMarker(parts->host);
    port_ = parts->port;
    userName_ = parts->user;
    password_ = parts->password;
    urlPath_ = parts->path;
    extraInfo_ = parts->ExtraInfo();
}

std::string CCrackUrl::Value() {
    lastDllError_ = 0;
    inet::UrlParts p;
    p.scheme = SchemeNameOf(scheme_, schemeName_);
    p.host = hostName_;
    p.port = port_;
    // A port of 0 or the default one of the scheme counts as not given, so an ordinary address
    // does not gain a port when it is joined again.
    p.portGiven = port_ != 0 && port_ != inet::DefaultPort(p.scheme);
    p.user = userName_;
    p.password = password_;
    p.path = urlPath_;
    if (!extraInfo_.empty()) {
        // extraInfo_ holds query and fragment with their signs: "?a=1#top" is split into "a=1" and
        // "top". Text before the "#" counts as a query only if it starts with "?", so SetExtraInfo
        // must be given that sign.
        std::size_t hash = extraInfo_.find('#');
        std::string query = extraInfo_.substr(0, hash);
        if (!query.empty() && query[0] == '?') {
            p.query = query.substr(1);
            p.hasQuery = true;
        }
        if (hash != std::string::npos) {
            p.fragment = extraInfo_.substr(hash + 1);
            p.hasFragment = true;
        }
    }
    p.hasAuthority = !p.host.empty();
    auto joined = inet::CreateUrl(p, true);
    if (!joined) {
        lastDllError_ = 87;  // the parameter is incorrect
        return {};
    }
    return CutAtEndMarker(*joined);
}

// ---- Name endings ----

std::string ConvertToHtmlFileName(std::string_view name) {
    if (Ends(name, ".xml")) return std::string(name);
    static const char* const endings[] = {".aspx", ".asp",   ".php3", ".php4", ".php5", ".php6", ".php",
                                          ".jsp",  ".cgi",   ".cfm",  ".jhtml", ".jhtm", ".mhtl", ".mht",
                                          ".phtml", ".phtm", ".pl",   ".shtml", ".shtm", ".xhtml"};
    for (const char* e : endings) {
        if (!Has(name, e)) continue;
        // "index.php?id=3" first becomes "index.htm?id=3" and is then cut after the first ".htm".
        // The cut also removes what a shorter ending leaves over, and Find must succeed because
        // the replacement has just put ".htm" there.
        std::string s = ReplaceAll(name, e, ".htm");
        std::size_t htm = nocase::Find(s, ".htm");
        return s.substr(0, htm + 4);
    }
    return std::string(name);
}

std::string ConvertToMpegFileName(std::string_view name) {
    std::string ext = GetFileExt(std::string(name));
    // Every ending in the list starts with "m", so other names can leave before the list is
    // searched.
    if (!Begins(ext, "m")) return std::string(name);
    static const char* const mpeg[] = {"mpeg",  "mpg",   "mpe", "mp2v",  "mp2", "mpa", "mpv2", "mpeg2",
                                       "mpeg3", "m1v",   "mpeg4", "mp3", "m3u", "m4u", "mpv"};
    for (const char* m : mpeg)
        if (nocase::Same(ext, m)) return ReplaceAll(name, "." + ext, ".mpeg");
    return std::string(name);
}

// ---- Video and download addresses ----

bool IsVideo(std::string_view address, std::string& attribute) {
    static const struct {
        const char* ending;
        const char* attribute;  // null: left as it was
    } table[] = {
        {".swf", nullptr},        {".flv", nullptr},        {".mpeg", "filename"},  {".mpg", "filename"},
        {".avi", "filename"},     {".wmv", "filename"},     {".mpe", "filename"},   {".mov", "src"},
        {".qt", "src"},           {".asf", "filename"},     {".asx", "filename"},   {".ram", "src"},
        {".m1v", "filename"},     {".mp4", "filename"},     {".mp2", "filename"},   {".mpa", "filename"},
        {".mp2v", "filename"},    {".mpv2", "filename"},    {".mpeg2", "filename"}, {".mpeg3", "filename"},
        {".flc", "filename"},     {".rmi", "src"},          {".mpeg4", "filename"}, {".mp3", "filename"},
        {".m3u", "filename"},     {".m4u", "filename"},     {".mpv", "filename"},   {".ogg", nullptr},
        {".ogv", nullptr},        {".webm", nullptr},       {".m4v", nullptr},      {".14v", nullptr},
    };
    if (address.empty()) return false;
    std::string name = TrimSubdir(address);
    // Each ending holds a single dot, at its start, so a name can match one entry at most and the
    // order of the table has no effect.
    for (const auto& t : table)
        if (Ends(name, t.ending)) {
            if (t.attribute) attribute = t.attribute;
            return true;
        }
    return false;
}

bool IsVideo(std::string_view address) {
    std::string unused;
    return IsVideo(address, unused);
}

bool IsDownloadFile(std::string_view sLink) {
    static const char* const endings[] = {".zip", ".pdf", ".exe", ".msi", ".rar", ".tar", ".doc", ".gzip",
                                          ".cab", ".wpf", ".wpd", ".odt", ".uue", ".sfx", ".bz2", ".lzh",
                                          ".jar", ".ace", ".iso", ".arz", ".ppt", ".xls", ".bin"};
    std::string name = TrimSubdir(sLink);
    // The ending may stand anywhere in the name, unlike in IsVideo, so "report.docx" is found
    // through ".doc" and "setup.zip?v=2" through ".zip".
    for (const char* e : endings)
        if (Has(name, e)) return true;
    return false;
}
