// Web addresses: splitting an address into its parts and joining them again,
// the canonical form the downloaders and the cache compare, and resolving a
// reference found in a page against the page's address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace inet {

// The parts of an address. Texts are as they stand in the address (escapes
// kept) unless the address was cracked with decoding.
struct UrlParts {
    std::string scheme;    // lower case, without ":"
    std::string host;      // lower case; an IPv6 literal keeps its brackets
    int port = 0;          // the port given, else the scheme's default (0: none)
    bool portGiven = false;
    std::string user;
    std::string password;
    std::string path;      // "/dir/page.htm"; empty when the address has none
    std::string query;     // without "?"
    std::string fragment;  // without "#"
    bool hasAuthority = false;  // the address had "//" after the scheme
    bool hasQuery = false;
    bool hasFragment = false;

    // The query and fragment with their marks ("?a=1#top"): the address's
    // extra information.
    std::string ExtraInfo() const;
};

// The default port of a scheme: 80 for http, 443 for https, 21 for ftp, 0 for
// the others.
int DefaultPort(std::string_view scheme);

// Splits an absolute address. Fails (no value) for an address without a
// scheme or with a port that is not a number from 0 to 65535. With `decode`
// the user, password and path come back with their %XX escapes decoded.
std::optional<UrlParts> CrackUrl(std::string_view url, bool decode = false);

// Joins parts into an address; the port appears only when it is given or
// differs from the scheme's default. With `escape`, characters that may not
// stand in an address (blanks, controls, non-ASCII bytes, "<>\"{}|\\^`") are
// written as %XX escapes. Fails for an empty scheme, or a web or ftp address
// without a host.
std::optional<std::string> CreateUrl(const UrlParts& parts, bool escape = true);

// Flags of CanonicalizeUrl.
enum CanonFlags : unsigned {
    CanonDefault = 0,          // encode unsafe characters and blanks
    CanonDecode = 1u << 0,     // decode every %XX escape before anything else
    CanonEncodeSpacesOnly = 1u << 1,  // encode blanks as %20 and nothing else
    CanonNoEncode = 1u << 2,   // encode nothing
    CanonBrowserMode = 1u << 3,  // leave the query and fragment untouched
    CanonEncodePercent = 1u << 4,  // also encode "%"
    CanonNoMeta = 1u << 5,     // keep "." and ".." segments
};

// The canonical form of an absolute address: blanks at either end removed,
// scheme and host in lower case, "." and ".." path segments resolved, an
// empty path of a web address written "/", escapes decoded and characters
// encoded as the flags say. Fails (no value) for an address without a scheme,
// or a web or ftp address without a host.
std::optional<std::string> CanonicalizeUrl(std::string_view url, unsigned flags = CanonDefault);

// Resolves `reference` against the absolute address `base` by the rules of
// RFC 3986 section 5 (strict: a reference with a scheme is taken as it
// stands). Blanks at either end of the reference are ignored. Fails (no
// value) when `base` has no scheme.
std::optional<std::string> CombineUrl(std::string_view base, std::string_view reference);

// The path with "." and ".." segments removed (RFC 3986 section 5.2.4).
std::string RemoveDotSegments(std::string_view path);

// %XX escapes decoded; a "%" not followed by two hexadecimal digits stays.
std::string UnescapeUrl(std::string_view text);
// Blanks, controls, non-ASCII bytes and "<>\"{}|\\^`" written as %XX.
std::string EscapeUnsafe(std::string_view text, bool spacesOnly = false, bool percentToo = false);

// True for the schemes that downloads may use: http, https and ftp.
bool IsFetchableScheme(std::string_view scheme);

}  // namespace inet
