#include "capture/fetch/fetch_resource.h"
#include "capture/fetch/fetch_prefetch.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_download.h"
#include "capture/fetch/fetch_files.h"
#include "capture/common/import_prog.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/common/page_guard.h"
#include "capture/common/page_text.h"
#include "capture/common/write_file.h"
#include "db/dblife.h"
#include "platform/dao/dao.h"
#include "platform/inet/download.h"
#include "platform/inet/url_cache.h"
#include "platform/ui/services.h"
#include "platform/vb/format.h"
#include "platform/vb/own_files.h"

namespace capture {

std::int32_t glFilesSaved = 0;
std::int32_t glFilesMissed = 0;
std::string gsMissed;
std::int32_t glCacheHits1 = 0;
std::int32_t glCacheHits2 = 0;

void ClearFetchCounters() {
    glFilesSaved = glFilesMissed = glCacheHits1 = glCacheHits2 = 0;
    gsMissed.clear();
}
std::int16_t miNestedJS = 0;
bool gbNestedJSOverflow = false;
bool gbCacheWarned = false;
std::string gsCurLinkFile;
bool gbFetchedOnly = false;

FetchHooksTable& FetchHooks() {
    static FetchHooksTable hooks;
    return hooks;
}

namespace fs = std::filesystem;
using detail::Exists;
using detail::Head;
using detail::SizeOf;
using nocase::Begins;
using nocase::Ends;
using nocase::Has;
using nocase::ReplaceAll;

namespace {

// The host of the search site that concatenated advertising scripts name.
constexpr const char* kSearchHost = "www.google.com";
// The name fragment of the tracking service whose scripts are made inert.
constexpr const char* kTrackerFragment = "urchin";

bool InScriptTag() { return FetchHooks().InScriptTag && *FetchHooks().InScriptTag; }
bool InIframeTag() { return FetchHooks().InIframeTag && *FetchHooks().InIframeTag; }

}  // namespace

std::string detail::Head(const std::string& text, std::size_t n) { return text.substr(0, std::min(n, text.size())); }

// The size of a plain file (a link followed), -1 for anything else; asked
// several times for every saved file, so straight from the system without
// making a path object of the text each time.
std::int64_t detail::SizeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool detail::Exists(const std::string& path) { return !path.empty() && SizeOf(path) > 0; }

std::string detail::Fetch(const std::string& url, const std::string& path, const std::string& ref) {
    if (FetchHooks().DLFile_InetOpen) return FetchHooks().DLFile_InetOpen(url, path, ref);
    if (gbCancelImport || gbFetchedOnly || !InRecordFolder(path) || FetchTimedOut(url)) return {};
    // A page answered for a picture, a script or a style sheet is a server's
    // error page, not the file.
    std::string wanted = ref.empty() ? url : ref;
    bool resource = IsImageFile(wanted) || IsWebResourceFile(wanted);
    bool page = IsHtmlFileName(wanted);
    inet::Request request;
    request.accept = [&](const inet::Response& head) {
        return !(resource && !page && Has(head.contentType, "text/html"));
    };
    request.transferTimeout = PageFileBound();
    const inet::Response r = inet::SharedSession().GetToFile(url, path, request);
    if (r.outcome == inet::Outcome::Timeout) NoteFetchTimedOut(url);
    if (r.outcome == inet::Outcome::FileError && IsNoRoom(r.errorNumber)) NoteNoRoom();
    return r.ok() ? path : std::string();
}

namespace {

std::string LTrimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// The ending a server-script file (".php") takes by its content, or "".
std::string ServerScriptEnding(const std::string& path) {
    std::string text = Head(LTrimmed(ReadFileQuick(path)), 500);
    if (Has(text, "<htm") || Has(text, "<!DOCTYPE html")) return ".htm";
    static const char* const css[] = {"margin:", "padding:", "size:", "height:", "width:", "background:",
                                      "align:", "content:", "blockquote", "color:", "border:", "html,body"};
    for (const char* c : css)
        if (Has(text, c)) return ".css";
    if (HasJS(text)) return ".js";
    return {};
}

// A file of the record folder renamed; false (and nothing changed) when
// either path leaves the folder or the rename fails.
bool RenameInFolder(const std::string& docNum, const std::string& from, const std::string& to) {
    std::string a = RecordPath(docNum, from), b = RecordPath(docNum, to);
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    std::error_code ec;
    fs::rename(a, b, ec);
    if (ec) return false;
    std::string address = AddressOfName(docNum, from);
    if (!address.empty()) RememberAddressName(docNum, address, to);
    return true;
}

void ShowResource(const std::string& text) { ShowResourceName(*frmImportProg, text); }

void ShowAnalyzing(bool on) { capture::ShowAnalyzing(*frmImportProg, on); }

void CountSaved() {
    ++glFilesSaved;
    ShowFilesSaved(*frmImportProg, glFilesSaved);
    app::DoEventsBetweenSteps();
}

void CountMissed(const std::string& ref) {
    if (giDebug <= 0 || Has(gsMissed, ref)) return;
    ++glFilesMissed;
    gsMissed += ref + "\r\n";
}

// A script that feeds a tracking service or sets cookies becomes one comment.
std::string Inert(std::string text) {
    if (!Has(text, ".cookie") && !Has(text, kTrackerFragment)) return text;
    text = ReplaceAll(ReplaceAll(text, "/*", ""), "*/", "");
    return "/* " + text + " */";
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The cache-size advice, once per run and only while the user wants it.
void CacheAdvice() {
    if (gbCacheWarned || glCacheCount3 <= 5000) return;
    bool wanted = false;
    try {
        if (rstPrefs) wanted = !vb::CBool(rstPrefs->Fields("Pref08").Value());
    } catch (const vb::Error&) {
        wanted = false;
    }
    if (!wanted) return;
    gbCacheWarned = true;
    // The cache is the program's own, kept within its size bound by itself:
    // the user is told so and where it lies, should they want it empty now.
    std::string folder;
    try {
        if (auto cache = FetchCache()) folder = cache->Folder().string();
    } catch (...) {
        app::PassOver();
    }
    ui::MsgBox("eNotra's  cache  of  downloaded\rWeb  files  is  very  large.\r\rIt contains over " +
                   vb::Format(vb::Variant(static_cast<double>(glCacheCount3)), "###,###") +
                   " files.\r\reNotra  removes  the files it used\rlongest ago by itself  once the\rcache  "
                   "passes  its  size  limit.\r\rTo  empty  it  now,  close  eNotra\rand delete the folder\r" +
                   folder,
               ui::vbInformation | ui::vbOKOnly, "eNotra");
}

// The name a cached copy of `address` takes: its file-name part, a folder's
// page "index.htm".
std::string NameFromAddress(const std::string& address) {
    auto parts = inet::CrackUrl(address, true);
    std::string path = parts ? parts->path : address;
    std::string leaf = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    return LeafName(RemoveBrackets(leaf), "index.htm");
}

// Picks the record folder's name for a copy of `address` whose own name is
// `candidate`: the name that address already has, the candidate when it is
// free or holds a file of the same size that no other address claims, else
// the first free numbered name.
std::string ChooseName(const std::string& docNum, const std::string& candidate, const std::string& address,
                       const std::string& source) {
    std::string known = NameOfAddress(docNum, address);
    if (!known.empty()) return known;
    // Only looked at here: the copy proves the path it writes to, and a name
    // whose path leaves the folder comes back from the free-name search as
    // it went in, to be refused there.
    const bool safeName = !candidate.empty() && LeafName(candidate) == candidate;
    std::string path = safeName ? RecordFolder(docNum) + candidate : std::string();
    if (!path.empty() && AddressOfName(docNum, candidate).empty()) {
        // Nothing lies there under that name: it is free, as the search for
        // a free name would find at its first try.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return candidate;
        const std::int64_t have = SizeOf(path);
        if (have >= 0 && have == SizeOf(source)) return candidate;
    }
    return FreeLeafName(docNum, candidate, address);
}

struct FetchWork {
    bool js = false;  // the nested-script fetcher's variant
    std::string sUrl, sDocNum, sDomain;
    std::string sFolder, sRefText, sCacheKey, sFileClean, CacheFile, sNewestCache, sDLName, sLocalFile;
    std::string address;  // the reference resolved against the page
    bool bScriptOrCss = false, bDownloadTried = false, bAcceptBinary = false, bAmpRetried = false;
    bool bScriptHandled = false;
    bool result = false;
    bool refused = false;

    std::string Path(const std::string& name) const { return RecordPath(sDocNum, name); }

    // Steps of the cache lookup: the entry of the address in one table.
    bool LookIn(const CacheTable& table, std::int32_t count, bool secondPass, const std::string& key) {
        std::int32_t i = table.Find(key);
        if (i < 0 || i >= count) return false;
        const CacheItem& e = table.items[static_cast<std::size_t>(i)];
        if (secondPass && !sDomain.empty() && !Has(e.SourceUrlName, sDomain)) return false;
        if (!Exists(e.LocalFileName)) return false;
        if (bScriptOrCss) {
            if (IsMoreRecent(sNewestCache, e.LocalFileName)) sNewestCache = e.LocalFileName;
        } else {
            CacheFile = e.LocalFileName;
        }
        if (secondPass ? giDebug > 0 : (giDebug > 0 || js)) ++(secondPass ? glCacheHits2 : glCacheHits1);
        return true;
    }

    enum class Verdict { None, Use, Download };

    // After a pass: a copy to use, a cached script that reads as binary
    // (downloaded instead), or nothing yet.
    Verdict AfterPass() {
        if (!js && !Has(gUrl, ".pdf") && !Has(gUrl, ":pdf") && !sNewestCache.empty() &&
            IsBinary(Head(ReadFileQuick(sNewestCache), 200))) {
            sNewestCache.clear();
            CacheFile.clear();
            return Verdict::Download;
        }
        if (!CacheFile.empty()) return Verdict::Use;
        if (!sNewestCache.empty() && Exists(sNewestCache)) {
            CacheFile = sNewestCache;
            return Verdict::Use;
        }
        return Verdict::None;
    }

    // Whether the lookup found a usable copy; false sends the reference to
    // the download. A reference on another site skips the site's table
    // unless it holds a second address.
    bool Lookup() {
        std::string key = address;
        std::size_t https = 0;
        for (std::size_t at = nocase::Find(sUrl, "http"); at != std::string::npos; at = nocase::Find(sUrl, "http", at + 4))
            ++https;
        bool skipSiteTable = !sDomain.empty() && https <= 1;
        for (;;) {
            if (!skipSiteTable || bAmpRetried) {
                LookIn(gsCacheArray, glCacheCount, false, key);
                if (!js && gbCancelImport) return false;
                Verdict v = AfterPass();
                if (v != Verdict::None) return v == Verdict::Use;
            }
            if (!gbCache3Loaded) {
                CInetCache enumerator;
                enumerator.Refresh3();
                gbCache3Loaded = true;
                if (!js) CacheAdvice();
            }
            LookIn(gsCacheArray3, glCacheCount3, true, key);
            Verdict v = AfterPass();
            if (v != Verdict::None) return v == Verdict::Use;
            if (sNewestCache.empty() && Has(sRefText, "&amp;") && !bAmpRetried) {
                bAmpRetried = true;
                key = ResolveUrl(gUrl, ReplaceAll(sRefText, "&amp;", "&"));
                continue;
            }
            return false;
        }
    }

    // Copies the chosen cache file into the folder; false when no copy came
    // to lie there.
    bool CopyFromCache() {
        if (!sNewestCache.empty()) CacheFile = sNewestCache;
        std::string own = NameFromAddress(address);
        sDLName = own;
        sFileClean = ChooseName(sDocNum, own, address, CacheFile);
        if (Ends(CacheFile, ".php") || Ends(sFileClean, ".php")) {
            std::string ending = ServerScriptEnding(CacheFile);
            if (!ending.empty()) sFileClean = FreeLeafName(sDocNum, ReplaceAll(sFileClean, ".php", ending), address);
        }
        // Path() gives only a path inside the record folder, tested now, at the copy.
        std::string dest = Path(sFileClean);
        if (dest.empty()) return false;
        std::error_code ec;
        // A file the capture fetched itself is linked into the folder: its
        // bytes are on the disk once. The capture's folder goes at its end,
        // and every later write of a record's file replaces the file. The
        // name is most often free: a file it held (an earlier copy of the
        // same address) is replaced only when the link finds it there.
        bool linked = false;
        if (IsFetchedFile(CacheFile)) {
            fs::create_hard_link(CacheFile, dest, ec);
            if (ec == std::errc::file_exists) {
                ec.clear();
                fs::remove(dest, ec);
                fs::create_hard_link(CacheFile, dest, ec);
            }
            linked = !ec;
        }
        if (!linked) {
            ec.clear();
            ec = vb::own::CopyFile(CacheFile, dest);
            if (IsNoRoom(ec)) NoteNoRoom();
        }
        if (ec || (!linked && !Exists(dest))) return false;
        RememberAddressName(sDocNum, address, sFileClean);
        sLocalFile = sFileClean;
        result = true;
        bool typed = js ? (IsWebResourceFile(sFileClean) || IsHtmlFileName(sFileClean))
                        : (Has(sRefText, ".js") || IsWebResourceFile(sRefText) || IsWebResourceFile(sFileClean) ||
                           IsHtmlFileName(sRefText) || IsHtmlFileName(sFileClean));
        if (!typed) {
            sFileClean = GetFileType(sFileClean, sDocNum);
            if (!js) sLocalFile = sFileClean;
        }
        return true;
    }

    bool Download() {
        if (gbFetchedOnly) return false;
        int spare = 0;
        bool refusedThere = false;
        std::string name;
        bool ok = BuildUrl_DL(sRefText, sDocNum, name, "", spare, refusedThere, bAcceptBinary);
        if (!js) refused = refused || refusedThere;
        bDownloadTried = true;
        sDLName = name;
        if (!name.empty() && Exists(Path(name))) ok = true;
        if (ok) {
            result = true;
            sLocalFile = sFileClean = name;
        }
        return ok;
    }

    // The image's address read from the page shown, when the download
    // failed.
    bool ImageFallback() {
        if (gbFetchedOnly || !IsImageFile(sUrl)) return false;
        if (!Exists(Path(sFileClean))) {
            std::string found;
            if (gfWebImport && FetchHooks().FindImageSrcWB)
                found = FetchHooks().FindImageSrcWB(sFileClean);
            else if (gfExternalSave && FetchHooks().GetImageUrl)
                found = FetchHooks().GetImageUrl(sFileClean);
            if (Has(found, "http") || Has(found, "ftp:") || Has(found, "feed:")) {
                std::string name = FreeLeafName(sDocNum, sFileClean, found);
                std::string path = Path(name);
                if (path.empty()) return false;
                DownloadFile(found, path);
                if (giDownloadState == 2) {
                    giDownloadState = 0;
                    return false;
                }
                if (!Exists(path)) detail::Fetch(found, path, "");
                giDownloadState = 0;
                if (Exists(path)) {
                    RememberAddressName(sDocNum, found, name);
                    RememberAddressName(sDocNum, address, name);
                    sFileClean = name;
                }
            }
        }
        // A file of that name counts only when no other address holds it.
        std::string holder = AddressOfName(sDocNum, sFileClean);
        if (!Exists(Path(sFileClean)) || !(holder.empty() || holder == address)) return false;
        result = true;
        sLocalFile = sFileClean;
        return true;
    }

    // The script step: a fetched script is parsed so that its own references
    // are fetched and rewritten. False when it stopped the call (the nested
    // fetcher's bound).
    bool ScriptStep() {
        std::string path = Path(sFileClean);
        std::string text = ReadFileFlagIframe(path);
        if (!(Has(text, "src") || Has(text, "url(") || IsWebResourceFile(text))) return true;
        gsDupes += " " + sRefText + " " + sFileClean + " ";
        if (js) {
            ++miNestedJS;
            if (miNestedJS >= 100) return false;
        }
        bool iframe = false;
        if (!js) {
            iframe = InIframeTag();
            if (FetchHooks().InIframeTag) *FetchHooks().InIframeTag = false;
            if (FetchHooks().InScriptTag) *FetchHooks().InScriptTag = false;
        }
        ShowAnalyzing(true);
        // The script's own address: what it names may lie beside it.
        if (FetchHooks().ParseJS) text = FetchHooks().ParseJS(text, address, sDocNum, "<img", sFileClean, false);
        ShowAnalyzing(false);
        if (!js) {
            miNestedJS = 0;
            gbNestedJSOverflow = false;
        }
        text = Inert(text);
        if (!Blank(text)) WriteFileQuick(path, text);
        if (!js && iframe && FetchHooks().InIframeTag) *FetchHooks().InIframeTag = true;
        return true;
    }

    // The frame-page step: a fetched page is parsed for its own resources.
    // The file takes the page name first, so the name handed back always
    // names the file written.
    void FramePageStep() {
        std::string pageName = LeafName(ConvertToHtmlFileName(sLocalFile));
        if (pageName != sLocalFile) {
            std::string free = FreeLeafName(sDocNum, pageName, address);
            if (RenameInFolder(sDocNum, sLocalFile, free)) sLocalFile = free;
        }
        std::string path = Path(sLocalFile);
        std::string text = ReadFileQuick(path);
        if (!js) gsDupes += " " + sRefText + " " + sFileClean + " " + sLocalFile + " ";
        if (FetchHooks().HtmlParseQuick) text = FetchHooks().HtmlParseQuick(text, sDocNum, sLocalFile);
        if (text.empty()) return;
        // Opened from the disk, the frame page reads in the set its server
        // gave it only when it says so itself.
        const std::string charset = PageCharset(text, CachedContentType(address));
        text = GuardSavedPage(DeclareCharset(std::move(text), charset));
        std::string newName;
        WriteFile(path, text, newName, false);
        if (!newName.empty()) sLocalFile = LeafName(newName);
    }

    // The drawing step: an SVG shown by <embed>, <object> or a frame loads
    // the pictures, sheets and fonts it names itself, so they are fetched
    // against its own address and named in it.
    void DrawingStep() {
        const std::string path = Path(sLocalFile);
        std::string text = ReadFileQuick(path);
        if (!(Has(text, "href") || Has(text, "url("))) return;
        if (FetchHooks().HtmlParseQuick) text = FetchHooks().HtmlParseQuick(text, sDocNum, sLocalFile);
        if (!text.empty()) WriteFileQuick(path, text);
    }

    void ServerScriptName() {
        if (!Ends(sLocalFile, ".php")) return;
        std::string ending = ServerScriptEnding(Path(sLocalFile));
        if (ending.empty()) return;
        std::string renamed = FreeLeafName(sDocNum, ReplaceAll(sLocalFile, ".php", ending), address);
        if (RenameInFolder(sDocNum, sLocalFile, renamed)) sFileClean = sLocalFile = renamed;
    }

    bool Run(std::string& outLocal, bool& outRefused);
};

bool FetchWork::Run(std::string& outLocal, bool& outRefused) {
    outLocal.clear();
    bScriptOrCss = Has(sUrl, ".css") || Has(sUrl, ".js");
    if (!js && gbCancelImport) return false;
    bool refuse = Has(sUrl, "img") ? !IsWebResourceFile(sUrl) : NamesButtonScript(sUrl);
    if (refuse) {
        outRefused = true;
        return false;
    }
    const char* proc = js ? "    GetWebCacheJS" : "GetWebCache";
    if (giDebug) Log(proc, "s", sUrl, 0, 0, js ? "NestedJS = " + std::to_string(miNestedJS) : "");
    if (js && gbCancelImport) return false;

    sFolder = RecordFolder(sDocNum);
    sUrl = ReplaceAll(ReplaceAll(sUrl, "/\\", "/"), "\\/", "/");
    sRefText = sUrl;
    sCacheKey = ReplaceAll(ReplaceAll(sUrl, "../", ""), "./", "");
    sFileClean = Has(sUrl, "../") ? ReplaceAll(sUrl, "../", "") : Has(sUrl, "./") ? ReplaceAll(sUrl, "./", "") : sUrl;
    if (!js) {
        if (Ends(sUrl, "')")) sFileClean = sUrl = sUrl.substr(0, sUrl.size() - 2);
        if (Ends(sUrl, ")")) sFileClean = sUrl = sUrl.substr(0, sUrl.size() - 1);
    }
    bool query = sFileClean.find('?') != std::string::npos, equals = sFileClean.find('=') != std::string::npos;
    if (query && equals) {
        if (Has(sUrl, ".gif") || Has(sUrl, ".jp")) {
            sFileClean = TrimSubdir(sFileClean);
        } else {
            sFileClean = ValueAfterEquals(sFileClean);
            if (!IsWebResourceFile(sFileClean)) sFileClean = TrimSubdir(sFileClean);
        }
    } else if (!query || js) {
        sFileClean = TrimSubdir(sFileClean);
    }
    // Whatever the reference holds, the name on disk is one safe component.
    sFileClean = LeafName(sFileClean);

    if (!js) CacheAdvice();
    if (!sRefText.empty()) ShowResource(sRefText);
    if (nocase::Count(sRefText, '+') == 2 && Has(sRefText, "/pagead") && (js || Has(sRefText, "+z+"))) {
        std::string part;
        if (js) {
            std::size_t p1 = sRefText.find('+'), p2 = sRefText.find('+', p1 + 1);
            part = sRefText.substr(p1 + 1, p2 - p1 - 1);
        }
        for (const char* c : {"+", " ", "'", "\""})
            if (js || std::string(c) != "+") sRefText = ReplaceAll(sRefText, c, "");
        sRefText = ReplaceAll(sRefText, js ? part : "z", kSearchHost);
    }
    address = ResolveUrl(gUrl, sRefText);
    // A file the capture is still fetching is waited for, not asked for again.
    AwaitUnderWay(address);

    bool haveCopy = false;
    bool cssWithoutPath = Has(sUrl, ".css") && sUrl.find('/') == std::string::npos &&
                          (Has(gOS, "Vista") || Has(gOS, "7"));
    if (!cssWithoutPath && !address.empty()) {
        if (!js && !gbCacheLoaded) {
            CInetCache enumerator;
            enumerator.Refresh();
            gbCacheLoaded = true;
        }
        haveCopy = Lookup();
        if (!js && gbCancelImport) return false;
    }

    bool copied = haveCopy && CopyFromCache();
    if (!copied && !Download() && !ImageFallback()) {
        // Neither copy nor download: the failure path joins at the end.
    }

    for (;;) {
        // Handled before in this capture: not parsed or counted again (and
        // true only when its file is there).
        if (gsDupes.Has(sRefText)) {
            ShowResource(sCacheKey);
            if (sLocalFile.empty()) sLocalFile = sFileClean;
            result = Exists(Path(sLocalFile));
            outLocal = result ? sLocalFile : std::string();
            return result;
        }
        if (gbCancelImport) return false;
        bool stopped = false;
        if (result) {
            bool script = js ? Has(sFileClean, ".js") : (Ends(sFileClean, ".js") || InScriptTag());
            if (script) {
                bScriptHandled = true;
                stopped = !ScriptStep();
            }
            if (gbCancelImport) return false;
            if (!stopped && IsHtmlFileName(sLocalFile) && !Has(sLocalFile, ".xml") &&
                (js || (!bScriptHandled && !bScriptOrCss)))
                FramePageStep();
            else if (!stopped && Ends(sLocalFile, ".svg"))
                DrawingStep();
            app::DoEventsBetweenSteps();
        }
        ServerScriptName();
        if (!js) {
            miNestedJS = 0;
            // An inline frame's source that is text but no page is dropped.
            if (result && InIframeTag() && !IsWebResourceFile(sRefText) && !IsWebResourceFile(sFileClean) &&
                !IsHtmlFileName(sRefText) && !IsHtmlFileName(sFileClean)) {
                std::string text = ReadFileQuick(Path(sLocalFile));
                if (!IsBinary(Head(text, 100))) {
                    if (Has(text, "<html") || Has(text, "</html")) {
                        sLocalFile = sFileClean = GetFileType(sFileClean, sDocNum);
                    } else {
                        outLocal.clear();
                        return false;
                    }
                }
            }
        }
        if (js) {
            app::DoEventsBetweenSteps();
            if (gbCancelImport) return false;
        }
        // A cached page, style sheet or script that reads as binary is
        // downloaded once more, binary content accepted.
        if (!bDownloadTried && result &&
            (IsHtmlFileName(sLocalFile) || Has(sLocalFile, ".css") || Has(sLocalFile, ".js")) &&
            Exists(Path(sLocalFile)) && IsBinary(Head(ReadFileQuick(Path(sLocalFile)), 200))) {
            bAcceptBinary = true;
            if (Download() || ImageFallback()) continue;
        }
        break;
    }

    if (!result && Exists(Path(sFileClean)) && !AddressOfName(sDocNum, sFileClean).empty() &&
        AddressOfName(sDocNum, sFileClean) == address) {
        result = true;
        sLocalFile = sFileClean;
    }
    if (result)
        CountSaved();
    else if (!Exists(Path(sFileClean)))
        CountMissed(sRefText);
    if (!js && giDebug && result && bScriptOrCss) {
        std::string text = Head(ReadFileQuick(Path(sLocalFile)), 300);
        if ((Has(sLocalFile, ".css") && (Has(text, "<html") || Has(text, "<meta"))) ||
            (Has(sLocalFile, ".js") && !Has(sLocalFile, "_am.js") && !Has(sLocalFile, "_pm.js") &&
             (Has(Head(text, 50), "<html") || Has(Head(text, 150), "<meta"))))
            Log(" ----- GetWebCache 1", "", sLocalFile, 0, 0, " - probably FALSE CACHE ENTRY");
    }
    if (!result) sLocalFile.clear();
    if (!sLocalFile.empty()) {
        AddSavedName(sRefText, sLocalFile);
        if (!address.empty() && NameOfAddress(sDocNum, address).empty())
            RememberAddressName(sDocNum, address, sLocalFile);
    }
    if (giDebug) Log(proc, "e", sLocalFile, 0, 0, js ? "miNestedJS = " + std::to_string(miNestedJS) : "");
    outLocal = sLocalFile;
    return result;
}

}  // namespace

bool GetWebCache(const std::string& sUrl, const std::string& sDocNum, const std::string& sDomain,
                 std::string& sLocalFile, bool& bRefused) {
    bRefused = false;
    FetchWork w;
    w.sUrl = sUrl;
    w.sDocNum = sDocNum;
    w.sDomain = sDomain;
    try {
        bool ok = w.Run(sLocalFile, bRefused);
        bRefused = bRefused || w.refused;
        return ok;
    } catch (const vb::Error& e) {
        if (!gbCancelImport && Has(gUrl, "file://"))
            LogErr("GetWebCache", e.Number(), e.Description(), 0,
                   "sFileClean = " + w.sFileClean + "\r\nCacheFile = " + w.CacheFile);
        sLocalFile = w.result ? w.sLocalFile : std::string();
        return w.result;
    }
}

bool GetWebCacheJS(const std::string& sFile, const std::string& sDocNum, const std::string& sDomain,
                   std::string& sLocalFile, bool& bRefused) {
    FetchWork w;
    w.js = true;
    w.sUrl = sFile;
    w.sDocNum = sDocNum;
    w.sDomain = sDomain;
    try {
        return w.Run(sLocalFile, bRefused);
    } catch (const vb::Error& e) {
        if (!gbCancelImport)
            LogErr("GWCJ 2", e.Number(), e.Description(), 0,
                   "sFileClean = " + w.sFileClean + "\r\nCacheFile = " + w.CacheFile);
        sLocalFile = w.result ? w.sLocalFile : std::string();
        return w.result;
    }
}

std::string SheetSavedBefore(const std::string& address, const std::string& sDocNum) {
    if (!gbLinksImport || gsLinksPageUrl.empty() || gbCancelImport || address.empty()) return {};
    std::string name = ScannedSheet(sDocNum, address);
    if (name.empty()) return {};
    // As the fetch of the address would show it.
    ShowResource(address);
    CountSaved();
    return name;
}


// ---- Content sniffing ----

std::string GetFileType(const std::string& sFileName, const std::string& sDocNum) {
    if (IsWebResourceFile(sFileName) || IsHtmlFileName(sFileName)) return sFileName;
    std::string path = RecordPath(sDocNum, sFileName);
    if (path.empty()) return sFileName;
    std::string content = ReadFileQuick(path);
    if (content.empty() || content[0] == '\x1F') return sFileName;
    std::string ending;
    std::string head = Head(content, 200);
    if (IsBinary(head)) {
        auto within = [&](const char* sig, std::size_t n) { return Has(Head(content, n), sig); };
        if (nocase::Has(Head(content, 4), "gif"))
            ending = ".gif";
        else if (within("JFIF", 10))
            ending = ".jpg";
        else if (Begins(content, "CWS") || Begins(content, "FWS"))
            ending = ".swf";
        else if (within("PNG", 8))
            ending = ".png";
        else if (content.compare(0, 2, "BM") == 0)
            ending = ".bmp";
        else if (within("\xFF\xD8\xFF\xE1", 20) || within("Exif", 20))
            ending = ".jpg";
        else {
            LogErr("GetFileType 1", 0, "", 0,
                   "sPath = " + path + "\r\nIsBinary = True  Excerpt: " + Head(content, 100));
            return sFileName;
        }
    } else {
        std::string text = Head(content, 500);
        auto any = [&](std::initializer_list<const char*> parts) {
            for (const char* p : parts)
                if (Has(text, p)) return true;
            return false;
        };
        if (InIframeTag() && any({"<html", "</html", "<body", "<head"}))
            ending = ".htm";
        else if (any({"<html", "</html", "<body", "<head", "<!DOCTYPE html"}))
            ending = InScriptTag() ? ".js" : ".htm";
        else if (any({"var ", "document.", ".write", "function "}) || InScriptTag())
            ending = ".js";
        else if (any({"margin:", "padding:", "font-size", "height:", "width:", "background:", "align:", "content:",
                      "blockquote", "color:", "border:", "html,body"}))
            ending = ".css";
        else if (any({"src=", "<img ", "<"}))
            ending = ".htm";
        else
            return sFileName;
    }
    std::string address = AddressOfName(sDocNum, sFileName);
    std::string target = FreeLeafName(sDocNum, sFileName + ending, address);
    return RenameInFolder(sDocNum, sFileName, target) ? target : sFileName;
}

}  // namespace capture
