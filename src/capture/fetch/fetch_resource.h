// One reference of a captured page turned into a file of the record folder:
// taken from the URL cache when a copy lies there, else downloaded from its
// server, named under the program's rules, its true kind found from its
// content, and a fetched script or frame page handed back to the parsers so
// that its own references are fetched in turn. The caller writes the bare
// local name into the page in place of the reference.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace capture {

// ---- The capture's counters and lists ----
// Files saved (counted in every mode) and, while debugging, files missed
// with their references (each followed by CR LF), and cache hits.
extern std::int32_t glFilesSaved;
extern std::int32_t glFilesMissed;
extern std::string gsMissed;
extern std::int32_t glCacheHits1;
extern std::int32_t glCacheHits2;
// Zeroes them: each capture counts its own files from nought.
void ClearFetchCounters();
// Scripts the nested-script fetcher sent to the script parser since the last
// reset (a script is parsed while the raised count stays below 100), and the
// flag that nested fetching ran out of stack.
extern std::int16_t miNestedJS;
extern bool gbNestedJSOverflow;
// The cache-size advice was shown in this run.
extern bool gbCacheWarned;
// The file link Save Page Links is fetching now; empty otherwise.
extern std::string gsCurLinkFile;
// While set, a reference is taken only from what the capture fetched
// already or the URL cache holds, and nothing is downloaded: a capture
// cancelled with "keep what was saved" finishes its page from what came.
extern bool gbFetchedOnly;

// What the fetchers ask of the parsers and the import engine: the script and
// frame-page parsers (which fetch the references of a fetched file), the
// image lookups in the page shown, and the screened downloader. An entry
// left empty: a fetched script or frame page stays as fetched, the image
// lookup finds nothing, and downloads go straight to the plain downloader.
struct FetchHooksTable {
    std::function<std::string(const std::string& text, const std::string& url, const std::string& docNum,
                              const std::string& marker, const std::string& localName, bool flag)>
        ParseJS;
    std::function<std::string(const std::string& html, const std::string& docNum, const std::string& name)>
        HtmlParseQuick;
    std::function<std::string(const std::string& name)> FindImageSrcWB;
    std::function<std::string(const std::string& name)> GetImageUrl;
    // Returns the path written ("" when nothing was).
    std::function<std::string(const std::string& url, const std::string& path, const std::string& reference)>
        DLFile_InetOpen;
    // The parsers' flags: the reference being fetched stands in a script tag,
    // in an inline frame's tag (null: never).
    bool* InScriptTag = nullptr;
    bool* InIframeTag = nullptr;
};
FetchHooksTable& FetchHooks();

// The reference `sUrl` of the page at gUrl into the record folder of
// `sDocNum`; `sDomain` is the reference's host when it lies on another site
// than the page, else "". True when a file for it lies in the folder under
// `sLocalFile`; `bRefused` when it was refused as not worth fetching.
bool GetWebCache(const std::string& sUrl, const std::string& sDocNum, const std::string& sDomain,
                 std::string& sLocalFile, bool& bRefused);
// The same for a script, or a resource that a script names.
bool GetWebCacheJS(const std::string& sFile, const std::string& sDocNum, const std::string& sDomain,
                   std::string& sLocalFile, bool& bRefused);
// A linked page of a links run naming a style sheet that an earlier page
// saved and scanned in the record folder from the same address, its file
// as that page left it: the sheet is shown and counted as saved and its
// name given, and it is neither copied nor scanned again. "" otherwise (the
// sheet is fetched as any other).
std::string SheetSavedBefore(const std::string& address, const std::string& sDocNum);
// The download step of the fetchers: refuses script code, concatenations
// and the skip list's sites, tries the readings of a relative reference one
// after another, and names and types the saved file. True when `sLocalName`
// names the file saved.
bool BuildUrl_DL(const std::string& sUrl, const std::string& sDocNum, std::string& sLocalName,
                 const std::string& sProposedName, int& spare, bool& bRefused, bool bAcceptBinary);

// Gives a saved file without a usable ending the ending its content shows
// (a counter holding a GIF becomes counter.gif) and returns the name to use.
std::string GetFileType(const std::string& sFileName, const std::string& sDocNum);

// The skip list of the download: advertising, tracking and social sites
// (social sites' pictures pass), unless the keyword box's switch lets them.
bool SkippedByList(const std::string& reference);
// The address a reference of the page at gUrl is downloaded from first.
std::string FirstAddressOf(const std::string& reference);

}  // namespace capture
