/*
 * Takes addresses apart and puts them together again, on two levels. Split and Recompose work on
 * the raw components of a reference, and CanonicalizeUrl and CombineUrl change those components
 * between the two calls. CrackUrl goes further and has SplitAuthority break the authority into
 * user, password, host and port; CreateUrl goes the other way through AuthorityOf. Failure is an
 * empty optional, and no state is kept between calls. Where a function both splits and decodes or
 * encodes, the order decides which characters count as marks.
 */
#include "platform/inet/url.h"

#include "platform/inet/ascii.h"

#include <cctype>
#include <charconv>

namespace inet {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything but a hexadecimal digit, which UnescapeUrl takes as a sign to leave the
// "%" alone.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

using ascii::Lower;
using ascii::Trim;

// Compares exactly, so callers pass the scheme already in lower case.
bool IsWebScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

// The five components of a reference (RFC 3986 appendix B), with "defined"
// kept apart from "empty" as section 5 needs.
struct Reference {
    std::string scheme, authority, path, query, fragment;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

Reference Split(std::string_view s) {
    Reference r;
    // A scheme is letters, digits, "+", "-", "." starting with a letter, and
    // ends at the first ":" that comes before any "/", "?" or "#".
    std::size_t colon = s.find_first_of(":/?#");
    // In "a/b:c" the first mark found is "/", so the colon belongs to the path. A drive path such
    // as "C:/x" does pass, with the scheme "C".
    if (colon != std::string_view::npos && colon > 0 && s[colon] == ':' && IsAlpha(s[0])) {
        bool ok = true;
        for (std::size_t i = 1; i < colon; ++i) {
            char c = s[i];
            if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.')) ok = false;
        }
        if (ok) {
            r.hasScheme = true;
            r.scheme = std::string(s.substr(0, colon));
            s.remove_prefix(colon + 1);
        }
    }
    if (s.size() >= 2 && s[0] == '/' && s[1] == '/') {
        s.remove_prefix(2);
        std::size_t end = s.find_first_of("/?#");
        r.hasAuthority = true;
        r.authority = std::string(s.substr(0, end));
        s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    }
    std::size_t end = s.find_first_of("?#");
    r.path = std::string(s.substr(0, end));
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    if (!s.empty() && s[0] == '?') {
        s.remove_prefix(1);
        // Only "#" ends a query; a further "?" or "/" belongs to it.
        end = s.find('#');
        r.hasQuery = true;
        r.query = std::string(s.substr(0, end));
        s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    }
    if (!s.empty() && s[0] == '#') {
        r.hasFragment = true;
        r.fragment = std::string(s.substr(1));
    }
    return r;
}

std::string Recompose(const Reference& r) {
    std::string out;
    if (r.hasScheme) out += r.scheme + ":";
    if (r.hasAuthority) out += "//" + r.authority;
    out += r.path;
    if (r.hasQuery) out += "?" + r.query;
    if (r.hasFragment) out += "#" + r.fragment;
    return out;
}

// Splits "user:password@host:port". Fails on a bad port.
bool SplitAuthority(std::string_view a, UrlParts& p) {
    // The last "@" ends the user information and the first ":" inside it ends the user, so
    // "a:b:c@h" gives user "a" and password "b:c". On failure `p` may already be partly filled,
    // and callers drop it.
    std::size_t at = a.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view info = a.substr(0, at);
        std::size_t c = info.find(':');
        p.user = std::string(info.substr(0, c));
        if (c != std::string_view::npos) p.password = std::string(info.substr(c + 1));
        a.remove_prefix(at + 1);
    }
    std::string_view host = a;
    std::string_view port;
    // An IPv6 literal has colons of its own, so the port is looked for only behind the "]":
    // "[::1]:8080" gives host "[::1]" and port 8080.
    if (!a.empty() && a[0] == '[') {
        std::size_t close = a.find(']');
        if (close == std::string_view::npos) return false;
        host = a.substr(0, close + 1);
        std::string_view rest = a.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            port = rest.substr(1);
            p.portGiven = true;
        }
    } else {
        std::size_t c = a.rfind(':');
        if (c != std::string_view::npos) {
            host = a.substr(0, c);
            port = a.substr(c + 1);
            p.portGiven = true;
        }
    }
    p.host = Lower(host);
    if (p.portGiven) {
        if (port.empty()) {
            // "host:" names no port: the default applies.
            p.portGiven = false;
        } else {
            int value = -1;
            auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
            // The whole text must be the number: "80x" stops early and fails, and a value too big
            // for an int fails through `ec`.
            if (ec != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) return false;
            p.port = value;
        }
    }
    return true;
}

std::string AuthorityOf(const UrlParts& p, bool escape) {
    std::string a;
    if (!p.user.empty() || !p.password.empty()) {
        a += escape ? EscapeUnsafe(p.user) : p.user;
        if (!p.password.empty()) a += ":" + (escape ? EscapeUnsafe(p.password) : p.password);
        a += "@";
    }
    a += p.host;
    int def = DefaultPort(p.scheme);
    // A port that was given is written even when it is the default, so ":80" stays on an http
    // address. One that wasn't given is written only if it is neither 0 nor the default.
    if (p.portGiven ? true : (p.port != 0 && p.port != def)) a += ":" + std::to_string(p.port);
    return a;
}

// RFC 3986 section 5.2.3.
std::string Merge(const Reference& base, const std::string& refPath) {
    if (base.hasAuthority && base.path.empty()) return "/" + refPath;
    std::size_t slash = base.path.rfind('/');
    if (slash == std::string::npos) return refPath;
    // Everything after the last slash of the base goes: "/a/b" with "c" gives "/a/c".
    return base.path.substr(0, slash + 1) + refPath;
}

}  // namespace

std::string UrlParts::ExtraInfo() const {
    std::string out;
    if (hasQuery) out += "?" + query;
    if (hasFragment) out += "#" + fragment;
    return out;
}

int DefaultPort(std::string_view scheme) {
    std::string s = Lower(scheme);
    if (s == "http") return 80;
    if (s == "https") return 443;
    if (s == "ftp") return 21;
    return 0;
}

bool IsFetchableScheme(std::string_view scheme) { return IsWebScheme(Lower(scheme)); }

std::string UnescapeUrl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two more characters must follow the "%", so one near the end of the text is copied as it
        // stands. The output is not read again: "%2541" gives "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string EscapeUnsafe(std::string_view text, bool spacesOnly, bool percentToo) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        bool escape;
        if (spacesOnly)
            escape = c == ' ';
        else
            escape = c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
                     c == '`' || c == '{' || c == '|' || c == '}';
        // "%" is normally kept so that existing escapes stay whole. With `percentToo`, which also
        // works together with `spacesOnly`, "%20" becomes "%2520".
        if (percentToo && c == '%') escape = true;
        if (escape) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string RemoveDotSegments(std::string_view path) {
    std::string in(path);
    std::string out;
    // Each turn shortens `in`, so the loop ends. For "/a/b/../c", "/a" and "/b" move to `out`;
    // "/../" then leaves "/c" in `in` and cuts `out` back to "/a", and the result is "/a/c".
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.replace(0, 3, "/");
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0 || in == "/..") {
            if (in == "/..")
                in = "/";
            else
                in.replace(0, 4, "/");
            // Takes back the last segment together with its slash. With `out` already empty
            // nothing happens, so "/../a" gives "/a" and no path climbs above the root.
            std::size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // The search skips a leading slash, so a segment moves with the slash before it while
            // the one after it stays for the next turn.
            std::size_t start = in[0] == '/' ? 1 : 0;
            std::size_t next = in.find('/', start);
            if (next == std::string::npos) next = in.size();
            out += in.substr(0, next);
            in.erase(0, next);
        }
    }
    return out;
}

std::optional<UrlParts> CrackUrl(std::string_view url, bool decode) {
    Reference r = Split(Trim(url));
    if (!r.hasScheme) return std::nullopt;
    UrlParts p;
    p.scheme = Lower(r.scheme);
    p.hasAuthority = r.hasAuthority;
    if (r.hasAuthority && !SplitAuthority(r.authority, p)) return std::nullopt;
    // Also covers "host:", where SplitAuthority took `portGiven` back.
    if (!p.portGiven) p.port = DefaultPort(p.scheme);
    p.path = r.path;
    p.query = r.query;
    p.fragment = r.fragment;
    p.hasQuery = r.hasQuery;
    p.hasFragment = r.hasFragment;
    if (decode) {
        p.user = UnescapeUrl(p.user);
        p.password = UnescapeUrl(p.password);
        p.path = UnescapeUrl(p.path);
    }
    return p;
}

std::optional<std::string> CreateUrl(const UrlParts& p, bool escape) {
    std::string scheme = Lower(p.scheme);
    if (scheme.empty()) return std::nullopt;
    if (IsWebScheme(scheme) && p.host.empty()) return std::nullopt;
    std::string out = scheme + ":";
    if (p.hasAuthority || !p.host.empty() || IsWebScheme(scheme)) out += "//" + AuthorityOf(p, escape);
    std::string path = escape ? EscapeUnsafe(p.path) : p.path;
    // Without the slash, host "h" and path "a" would join into the host "ha".
    if (!p.host.empty() && !path.empty() && path[0] != '/') path = "/" + path;
    out += path;
    // Text counts even when its flag is unset, so parts filled in by hand need only the text; the
    // flag alone writes a bare "?".
    if (p.hasQuery || !p.query.empty()) out += "?" + (escape ? EscapeUnsafe(p.query) : p.query);
    if (p.hasFragment || !p.fragment.empty()) out += "#" + (escape ? EscapeUnsafe(p.fragment) : p.fragment);
    return out;
}

std::optional<std::string> CanonicalizeUrl(std::string_view url, unsigned flags) {
    std::string text(Trim(url));
    bool browser = flags & CanonBrowserMode;
    if (flags & CanonDecode) {
        // Decoding runs before Split, so a "%3F" in the decoded text becomes a real "?" and starts
        // the query. In browser mode only the text before the first mark is decoded.
        if (browser) {
            std::size_t mark = text.find_first_of("?#");
            text = UnescapeUrl(text.substr(0, mark)) + (mark == std::string::npos ? "" : text.substr(mark));
        } else {
            text = UnescapeUrl(text);
        }
    }
    Reference r = Split(text);
    if (!r.hasScheme) return std::nullopt;
    r.scheme = Lower(r.scheme);
    if (r.hasAuthority) {
        UrlParts p;
        // Called only for its verdict on the port and brackets; `p` is not used afterwards.
        if (!SplitAuthority(r.authority, p)) return std::nullopt;
        // Host in lower case, the rest of the authority as given.
        std::size_t at = r.authority.rfind('@');
        // User and password may depend on letter case, so only the text after the last "@" is
        // lowered: "Me:Pw@HOST" becomes "Me:Pw@host".
        std::size_t hostStart = at == std::string::npos ? 0 : at + 1;
        std::string host = r.authority.substr(hostStart);
        r.authority = r.authority.substr(0, hostStart) + Lower(host);
    }
    if (IsWebScheme(r.scheme) && (!r.hasAuthority || r.authority.empty())) return std::nullopt;
    // A path with neither an authority nor a root slash, as in "mailto:a/../b", is not a folder
    // path, so its dots stay.
    if (!(flags & CanonNoMeta) && (r.hasAuthority || (!r.path.empty() && r.path[0] == '/')))
        r.path = RemoveDotSegments(r.path);
    if (r.hasAuthority && r.path.empty() && IsWebScheme(r.scheme)) r.path = "/";

    // Encoding comes last, so what was decoded above is written in one way: with CanonDecode, both
    // "a b" and "a%20b" end as "a%20b" in the path. CanonNoEncode overrides the two other encoding
    // flags.
    if (!(flags & CanonNoEncode)) {
        bool spacesOnly = flags & CanonEncodeSpacesOnly;
        bool percent = flags & CanonEncodePercent;
        r.path = EscapeUnsafe(r.path, spacesOnly, percent);
        if (!browser) {
            r.query = EscapeUnsafe(r.query, spacesOnly, percent);
            r.fragment = EscapeUnsafe(r.fragment, spacesOnly, percent);
        }
    }
    return Recompose(r);
}

std::optional<std::string> CombineUrl(std::string_view base, std::string_view reference) {
    Reference b = Split(Trim(base));
    if (!b.hasScheme) return std::nullopt;
    Reference r = Split(Trim(reference));
    Reference t;
    // RFC 3986 section 5.2.2, strict.
    if (r.hasScheme) {
        t = r;
        t.path = RemoveDotSegments(r.path);
    } else {
        // A reference such as "//other/x" takes nothing but the scheme from the base.
        if (r.hasAuthority) {
            t.authority = r.authority;
            t.hasAuthority = true;
            t.path = RemoveDotSegments(r.path);
            t.query = r.query;
            t.hasQuery = r.hasQuery;
        } else {
            if (r.path.empty()) {
                t.path = b.path;
                t.query = r.hasQuery ? r.query : b.query;
                t.hasQuery = r.hasQuery || b.hasQuery;
            } else {
                if (r.path[0] == '/')
                    t.path = RemoveDotSegments(r.path);
                else
                    t.path = RemoveDotSegments(Merge(b, r.path));
                t.query = r.query;
                t.hasQuery = r.hasQuery;
            }
            t.authority = b.authority;
            t.hasAuthority = b.hasAuthority;
        }
        t.scheme = b.scheme;
        t.hasScheme = true;
    }
    // The fragment comes from the reference alone, so an empty reference gives the base without
    // its "#" part.
    t.fragment = r.fragment;
    t.hasFragment = r.hasFragment;
    return Recompose(t);
}

}  // namespace inet
