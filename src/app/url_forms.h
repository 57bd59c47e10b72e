// The forms of the addresses met while a page is captured or browsed: the
// site root and folder of a page, its domain, the address without its
// fragment, the one resolver of relative references, server-page and MPEG
// name endings, and the tests for video and download addresses. The capture
// engine, the browser child and the browser bar all use these, so there is
// one copy below them. Every test ignores case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/inet/url.h"

// The site root of an address with a scheme and one "/"
// ("https://example.com/"); "http://" is put before a bare host. Empty for
// relative forms ("/", "./", "../"); an address without any "." comes back
// unchanged.
std::string GetBaseUrl(std::string_view sUrl);
// The folder of a page address, with a scheme and a trailing "/"; a last
// segment without "." is taken as a folder. Empty for relative forms and
// for text without "/".
std::string GetFullBaseUrl(std::string_view sUrl);
// The address without a plain "#" part; a fragment holding "=", "?", "&",
// "%" or "," (parameters of a script-driven page) stays.
std::string StripUrlFragment(std::string_view sUrl);

// The absolute address a reference found in the page at `pageUrl` stands
// for, resolved as the browser resolves it (RFC 3986): against the page's
// own folder, "../" never above the site root. A page address without a
// scheme is taken as http. Empty when the reference cannot be resolved.
std::string ResolveUrl(std::string_view pageUrl, std::string_view reference);

// The short domain by which sites are compared: the last two labels of the
// host for most hosts (news.example.com gives example.com), the whole host
// under a generic label of a country domain (example.com.au); empty for page
// names and text that is no address.
std::string GetDomain(std::string_view address);
// The host of an address without its "www." prefixes; its path goes to
// `path`.
std::string GetDomain2(std::string_view address, std::string& path);

// An address split into its parts and joined again.
class CCrackUrl {
public:
    // The scheme numbers of the parts record.
    enum SchemeNumber : std::int32_t {
        SchemeUnknown = -1,
        SchemeFtp = 1,
        SchemeGopher = 2,
        SchemeHttp = 3,
        SchemeHttps = 4,
        SchemeFile = 5,
        SchemeNews = 6,
        SchemeMailto = 7,
        SchemeJavascript = 9,
    };

    // Setting splits the canonical form of the address into the parts
    // (which stay empty when it cannot be split); reading joins the parts.
    void SetValue(std::string_view url);
    std::string Value();

    const std::string& ExtraInfo() const { return extraInfo_; }
    void SetExtraInfo(std::string v) { extraInfo_ = std::move(v); }
    const std::string& HostName() const { return hostName_; }
    void SetHostName(std::string v) { hostName_ = std::move(v); }
    const std::string& Password() const { return password_; }
    void SetPassword(std::string v) { password_ = std::move(v); }
    std::int32_t Port() const { return port_; }
    void SetPort(std::int32_t v) { port_ = v; }
    std::int32_t Scheme() const { return scheme_; }
    void SetScheme(std::int32_t v) { scheme_ = v; }
    const std::string& URLPath() const { return urlPath_; }
    void SetURLPath(std::string v) { urlPath_ = std::move(v); }
    const std::string& UserName() const { return userName_; }
    void SetUserName(std::string v) { userName_ = std::move(v); }
    const std::string& SchemeName() const { return schemeName_; }
    // The error code of the last failed joining of the parts; 0 after every
    // successful step.
    std::int32_t LastDllError() const { return lastDllError_; }

private:
    std::string value_, schemeName_, hostName_, userName_, password_, urlPath_, extraInfo_;
    std::int32_t scheme_ = SchemeUnknown;
    std::int32_t port_ = 0;
    std::int32_t lastDllError_ = 0;
};

// A server-page name (".asp", ".php", ".cgi", ...) with the ending ".htm",
// cut after that ending ("index.php?id=3" is index.htm); ".xml" names and
// names without such an ending stay.
std::string ConvertToHtmlFileName(std::string_view name);
// An MPEG-family name ("clip.mpg", "song.mp3") with the ending ".mpeg".
std::string ConvertToMpegFileName(std::string_view name);

// The file-name part of the address ends in a video or sound ending. For
// most endings `attribute` receives the attribute a player tag takes the
// address in ("filename" or "src"); it is left as it was otherwise.
bool IsVideo(std::string_view address, std::string& attribute);
bool IsVideo(std::string_view address);
// The link names a downloadable file: its file-name part holds an archive,
// installer, office-document or disk-image ending (".zip", ".pdf", ".exe",
// ".doc", ".iso", ...).
bool IsDownloadFile(std::string_view sLink);
