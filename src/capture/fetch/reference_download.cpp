/*
 * Turns one reference found in the page at gUrl into a file in the record folder and hands back
 * its bare name. BuildUrl_DL first refuses script code, joined strings and listed sites, then
 * works out a file name, then tries one candidate address after another until a file exists. The
 * closing steps go by the content and ending of the saved file and may change its name or delete
 * it. The work runs through shared globals such as gbFullUrl and giDownloadState, so two calls
 * must not overlap.
 */
#include "capture/fetch/fetch_resource.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "capture/fetch/download.h"
#include "capture/fetch/fetch_download.h"
#include "capture/fetch/fetch_files.h"
#include "capture/common/leaf_name.h"
#include "capture/common/page_text.h"
#include "capture/common/write_file.h"

namespace capture {

namespace fs = std::filesystem;
using detail::Exists;
using detail::Head;
using nocase::Begins;
using nocase::Ends;
using nocase::Has;
using nocase::ReplaceAll;

namespace {

// ---- The download of one reference ----

// The skip list: fragments of advertising, tracking and social sites.
struct SkipEntry {
    const char* fragment;
    enum Rule { Always, SkipGoog, NotOnPageNotImage, NotImage } rule;
};
constexpr SkipEntry kSkipList[] = {
    {"(/^", SkipEntry::Always},
    {"google", SkipEntry::SkipGoog},
    {"addthis.com", SkipEntry::Always},
    {"outbrain.com", SkipEntry::Always},
    {"digg.com", SkipEntry::NotOnPageNotImage},
    {"facebook.", SkipEntry::NotImage},
    {"twitter.com", SkipEntry::NotImage},
    {"doubleclick.net", SkipEntry::Always},
    {"bizographics", SkipEntry::Always},
};

}  // namespace

// gbAllowFacebook switches off the whole list, not just the facebook entry.
bool SkippedByList(const std::string& ref) {
    if (gbAllowFacebook) return false;
    // The first fragment found decides alone, since each rule returns at once; the order of the
    // table therefore matters for a reference that holds two fragments.
    for (const SkipEntry& e : kSkipList) {
        if (!Has(ref, e.fragment)) continue;
        switch (e.rule) {
        case SkipEntry::Always: return true;
        case SkipEntry::SkipGoog: return gbSkipGoog && !Has(gUrl, e.fragment);
        case SkipEntry::NotOnPageNotImage: return !Has(gUrl, e.fragment) && !IsImageFile(ref);
        case SkipEntry::NotImage: return !IsImageFile(ref);
        }
    }
    return false;
}

namespace {

bool Concatenated(const std::string& ref) {
    for (const char* p : {"+\"", "\"+", "+'", "'+", "+ \"", "\" +", "+ '", "' +"})
        if (ref.find(p) != std::string::npos) return true;
    return false;
}

// The full base shortened by k folders.
std::string Up(std::string base, int k) {
    for (int i = 0; i < k && base.size() > 1; ++i) {
        std::size_t cut = base.rfind('/', base.size() - 2);
        if (cut == std::string::npos) break;
        base = base.substr(0, cut + 1);
    }
    return base;
}

// A date-and-time name unique in the record folder (no extension: the
// closing checks give the file one by its content).
std::string TimeName(const std::string& docNum) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &t);
    return FreeLeafName(docNum, buf, {});
}

}  // namespace

// Works out an address only and downloads nothing. An address inside the reference wins when it
// has a domain: "go?u=http..." gives the part from "http" on. Otherwise the whole reference is
// resolved against the page.
std::string FirstAddressOf(const std::string& reference) {
    std::string ref = ReplaceAll(reference, "dwww", "www");
    if (Has(ref, "http") && !Begins(ref, "http") && !Begins(ref, "ftp:")) {
        std::string embedded = ref.substr(nocase::Find(ref, "http"));
        if (!GetDomain(embedded).empty()) return ResolveUrl(gUrl, embedded);
    }
    return ResolveUrl(gUrl, ref);
}

// True comes back exactly when sLocalName is not empty. bRefused is set only where the reference
// is turned down by its own text, and it is never cleared here, so the caller has to start it as
// false; a failed download leaves it alone.
bool BuildUrl_DL(const std::string& sUrl, const std::string& sDocNum, std::string& sLocalName,
                 const std::string& sProposedNameIn, int& /*spare*/, bool& bRefused, bool bAcceptBinary) {
    sLocalName.clear();
    std::string sRefOrig = sUrl;
    std::string sPath = sUrl;
    std::string sFullBaseUrl;
    // A file the page names by its whole address that the server says is
    // not there is most likely kept from other sites: the downloader's
    // verdict says so while this reference is worked on.
    struct FullAddressMark {
        // The destructor clears the flag on each way out, early returns and errors included, so it
        // cannot leak into the next reference.
        ~FullAddressMark() { gbFullUrl = false; }
    } mark;
    gbFullUrl = nocase::Begins(sUrl, "http") || nocase::Begins(sUrl, "ftp:");
    try {
        if (gbCancelImport) return false;
        std::string ref = sUrl;
        if (HasJS(ref)) {
            bRefused = true;
            return false;
        }
        if (ref.find('\0') != std::string::npos) ref = ref.substr(0, ref.find('\0'));
        if (Concatenated(ref) || SkippedByList(ref)) {
            bRefused = true;
            return false;
        }
        ref = ReplaceAll(ref, "dwww", "www");
        if (GetDomain(gUrl).empty()) return false;
        std::string sRefDomain = GetDomain(ref);
        sPath = ref;
        // The longer pattern has to go first: taking "./" out of "../a" would leave ".a".
        std::string sPathNoDots = ReplaceAll(ReplaceAll(sPath, "../", ""), "./", "");
        std::string sBaseUrl = GetBaseUrl(gUrl);
        sFullBaseUrl = GetFullBaseUrl(gUrl);
        if (GetDomain(sBaseUrl).empty() || GetDomain(sFullBaseUrl).empty()) return false;
        bool bSameBase = nocase::Same(sBaseUrl, sFullBaseUrl);
        bool bNoDomain = sRefDomain.empty();

        std::string sProposedName = sProposedNameIn;
        std::size_t q = ref.find('?');
        // A query would spoil the file name, so for "pic.gif?x=1" the part before the "?" supplies
        // it, and it takes precedence over the name the caller proposed.
        if (q != std::string::npos && IsWebResourceFile(ref.substr(0, q))) sProposedName = TrimSubdir(ref.substr(0, q));
        if (IsImageFile(ref) || IsVideo(ref)) ref = JustifyImageName(ref);
        if (Ends(ref, "\\")) ref.pop_back();
        std::string canon = CanonUrl(ref);
        // A relative reference has no canonical form: it is taken as written.
        ref = canon.empty() ? sPath : canon;
        std::string sTrimFile = TrimSubdir(ref);
        if ((sProposedName.empty() && IsHtmlFileName(ref)) || IsHtmlFileName(sProposedName))
            sProposedName = ConvertToHtmlFileName(sTrimFile);
        std::string sContents, sExisting;
        std::string natural = LeafName(sTrimFile);
        // A text file already lying under the natural name is remembered with its contents, for
        // the comparison after the download. Only its first 200 bytes are tested for being binary.
        if (!IsImageFile(sTrimFile) && !IsVideo(sTrimFile) && !Has(sTrimFile, ".js") &&
            Exists(RecordPath(sDocNum, natural))) {
            std::string old = ReadFileQuick(RecordPath(sDocNum, natural));
            if (!IsBinaryStrict(Head(old, 200))) {
                sContents = old;
                sExisting = natural;
            }
        }
        std::string firstName = !sProposedName.empty() ? sProposedName : sTrimFile;
        if (HasBadFileChars(firstName)) {
            bRefused = true;
            return false;
        }
        bool bBigFile = (!gsLinksPageUrl.empty() || gbLinksImport) &&
                        (IsVideo(gsCurLinkFile) || IsImageFile(gsCurLinkFile) || IsDownloadFile(gsCurLinkFile));

        std::string sFile, sFullUrl;
        bool stop = false;
        // Has to run before attempt, which takes the file name from sFile. A name with "&" in it,
        // or with an ending of no known kind, gives way to one made from the time.
        auto nameStep = [&](bool embedded) {
            sFile = embedded ? sTrimFile : (!sProposedName.empty() ? sProposedName : sTrimFile);
            if (!embedded) {
                if (HasBadFileChars(sFile)) {
                    bRefused = true;
                    stop = true;
                    return;
                }
                sFile = ConvertToMpegFileName(sFile);
            }
            // A downloadable file (an archive, a document) keeps its own name
            // and ending: named by the time it could not be opened by its kind.
            if (Has(sFile, "&") || !(IsWebResourceFile(sFile) || IsHtmlFileName(sFile) || IsDownloadFile(sFile)))
                sFile = TimeName(sDocNum);
            else
                sFile = LeafName(sFile);
        };
        // Tries one candidate. Once a file is saved or stop is set, further calls do nothing, so
        // the branches below can simply list their candidates in order of preference. The resolved
        // address is the key under which the name is remembered, while the candidate itself is
        // what gets requested.
        auto attempt = [&](const std::string& a, bool longFile) {
            if (stop || !sLocalName.empty()) return;
            sFullUrl = a;
            std::string address = ResolveUrl(gUrl, a);
            // One address keeps one file: the name it was saved under, while
            // that file lies there (a picture given its true type since).
            std::string name = NameOfAddress(sDocNum, address);
            if (name.empty() || !Exists(RecordPath(sDocNum, name))) name = FreeLeafName(sDocNum, sFile, address);
            std::string path = RecordPath(sDocNum, name);
            if (path.empty()) return;
            if (longFile && bBigFile) {
                if (giDebug) Log("     BuildUrl_DL", "", " starting DLLongFile sUrl: " + a, 0, 0, "  sFile: " + name);
                DLLongFile(a, path, "");
            } else {
                DownloadFile(a, path);
                // State 2 ends the whole search rather than this one candidate: sLocalName stays
                // empty and the later attempts return at once.
                if (giDownloadState == 2) {
                    stop = true;
                    return;
                }
                if (!Exists(path)) {
                    // The downloader may keep the file under a free name of its own.
                    std::string written = detail::Fetch(a, path, sRefOrig);
                    // The name is taken over only if the file lies in this record's folder,
                    // because later steps rebuild the path from the bare name.
                    if (!written.empty() && written != path && InRecordFolder(written, sDocNum)) {
                        path = written;
                        name = fs::path(written).filename().string();
                    }
                }
                giDownloadState = 0;
            }
            if (Exists(path)) {
                RememberAddressName(sDocNum, address, name);
                sLocalName = name;
            }
        };
        auto rest = [&](const char* prefix) { return ReplaceAll(ref, prefix, ""); };

        if (giDebug) Log("     BuildUrl_DL", "s", sUrl);
        // The forms are told apart by their start, and the longer runs of "../" must be tested
        // before the shorter ones, which they also begin with.
        if (Begins(ref, "http") || Begins(ref, "ftp:")) {
            nameStep(false);
            attempt(ref, true);
        } else if (Begins(ref, "/")) {
            nameStep(false);
            attempt(sBaseUrl + ref.substr(1), true);
        } else if (Begins(ref, "./")) {
            nameStep(false);
            attempt(sFullBaseUrl + sPathNoDots, true);
        } else if (Begins(ref, "../../../")) {
            nameStep(false);
            std::string r = rest("../../../");
            // When both bases are equal there is no folder to climb out of, and surplus "../"
            // steps are ignored as a browser does, so the base itself is tried first.
            if (bSameBase) attempt(sFullBaseUrl + r, false);
            // From "h/a/b/c/" the candidates are "h/", then "h/a/", then "h/a/b/", each followed
            // by the rest: the exact reading first, then those that climb less.
            attempt(Up(sFullBaseUrl, 3) + r, false);
            attempt(Up(sFullBaseUrl, 2) + r, false);
            attempt(Up(sFullBaseUrl, 1) + r, false);
        } else if (Begins(ref, "../../")) {
            nameStep(false);
            std::string r = rest("../../");
            if (bSameBase) attempt(sFullBaseUrl + r, false);
            attempt(Up(sFullBaseUrl, 2) + r, false);
            attempt(Up(sFullBaseUrl, 3) + r, false);
        } else if (Begins(ref, "../")) {
            nameStep(false);
            std::string r = rest("../");
            if (bSameBase) attempt(sFullBaseUrl + r, false);
            attempt(Up(sFullBaseUrl, 1) + r, false);
            attempt(sBaseUrl + r, false);
        } else {
            bool folders = ref.find('/') != std::string::npos;
            if (Has(ref, "http")) {
                std::string embedded = ref.substr(nocase::Find(ref, "http"));
                if (!GetDomain(embedded).empty()) {
                    nameStep(true);
                    attempt(embedded, false);
                }
                folders = true;
            }
            if (sLocalName.empty() && !stop) {
                nameStep(false);
                if (folders) {
                    attempt(sFullBaseUrl + ref, true);
                    if (!bSameBase) attempt(sBaseUrl + ref, true);
                    if (!bNoDomain && !GetDomain(ref).empty()) attempt("http://" + ref, false);
                } else {
                    attempt(sFullBaseUrl + ref, false);
                    if (!bSameBase) attempt(sBaseUrl + ref, false);
                }
            }
        }

        // Also covers the way out through stop, which skips the reset inside attempt.
        giDownloadState = 0;
        // Must come before the tests below, which go by the ending: a name made from the time has
        // none until GetFileType has looked at the file.
        if (!sLocalName.empty() && !IsWebResourceFile(sLocalName) && !IsHtmlFileName(sLocalName) &&
            !IsDownloadFile(sLocalName))
            sLocalName = GetFileType(sLocalName, sDocNum);
        // The download has the same content as the text file found earlier, so the page is pointed
        // at the older name.
        if (!sContents.empty() && !sLocalName.empty() && sLocalName != sExisting &&
            ReadFileQuick(RecordPath(sDocNum, sLocalName)) == sContents)
            sLocalName = sExisting;
        // A page, style sheet or script holding the byte 1F is not taken as text. It is deleted
        // and the reference counts as not fetched, unless the caller accepts binary content.
        if (!sLocalName.empty() && (IsHtmlFileName(sLocalName) || Has(sLocalName, ".css") || Has(sLocalName, ".js")) &&
            ReadFileQuick(RecordPath(sDocNum, sLocalName)).find('\x1F') != std::string::npos && !bAcceptBinary) {
            std::error_code ec;
            fs::remove(RecordPath(sDocNum, sLocalName), ec);
            sLocalName.clear();
        }
        if (giDebug) Log("     BuildUrl_DL", "e", sLocalName, 0, 0, " sFullUrl: " + sFullUrl);
        return !sLocalName.empty();
    } catch (const vb::Error& e) {
        LogErr("BuildUrl_DL", e.Number(), e.Description(), 0,
               "sFullBaseUrl = " + sFullBaseUrl + "\r\nsUrl = " + app::AddressForLog(sPath));
        return !sLocalName.empty();
    }
}

}  // namespace capture
