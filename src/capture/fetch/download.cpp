#include "capture/fetch/download.h"

#include <filesystem>
#include <system_error>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "capture/common/write_file.h"
#include "capture/common/import_folder.h"
#include "capture/common/import_prog.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_prefetch.h"
#include "platform/inet/download.h"
#include "platform/inet/url.h"
#include "platform/ui/loop.h"
#include "platform/vb/bytes.h"

namespace fs = std::filesystem;

namespace capture {

bool gbFullUrl = false;

namespace {

using vb::vbTextCompare;

bool Holds(std::string_view text, std::string_view part) {
    return vb::bytes::Find(text, part, 0, vbTextCompare) != vb::bytes::npos;
}

bool NameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
}

// "jquery.js_v=3" and "a.js?x" are written as their ".js" names; "data.json",
// "x.jsp" and "a.js.map" are names of their own and stay.
std::string CutAfterJs(const std::string& name) {
    std::size_t at = vb::bytes::Find(name, ".js", 0, vbTextCompare);
    if (at == vb::bytes::npos || at + 3 >= name.size()) return name;
    return NameChar(name[at + 3]) ? name : name.substr(0, at + 3);
}

// An address naming a port of its own is not fetched, unless the page being
// captured came from that very host and port.
bool NamesPort(const std::string& url) {
    const std::string u = vb::bytes::Replace(url, "%3A", ":", 1, -1, vbTextCompare);
    auto parts = inet::CrackUrl(u);
    if (!parts || !parts->portGiven) return false;
    auto page = inet::CrackUrl(gUrl);
    return !(page && page->portGiven && page->port == parts->port && page->host == parts->host);
}

// Progress of a transfer: a loop turn, so Cancel can be pressed meanwhile.
bool KeepGoing() {
    try {
        ui::DoEvents();
    } catch (...) {
        app::PassOver();
    }
    return !gbCancelImport;
}

bool RefusedByType(const std::string& url, const std::string& type, bool& flash) {
    flash = false;
    if (IsImageFile(url) || IsVideo(url) || IsDownloadFile(url)) return Holds(type, "text/");
    if (Holds(url, ".js")) flash = !Holds(type, "javascript");
    else if (Holds(url, ".css")) flash = Holds(type, "/html");
    return false;
}

// The verdict on an answer with an error status (nothing is kept of it).
void ErrorVerdict(const std::string& url, const inet::Response& r) {
    bool flash = false;
    if (r.status == 404) {
        if (gbFullUrl) FlashVerdict("Protected file", 375);
    } else if (RefusedByType(url, r.contentType, flash)) {
        FlashVerdict("Obfuscated file", 400);
    } else if (r.status == 403) {
        FlashVerdict("Forbidden", 400);
    } else if (r.status == 401) {
        FlashVerdict("Permission denied", 400);
    } else if (r.status >= 500) {
        FlashVerdict("Server error", 400);
    } else {
        FlashVerdict("Obfuscated file", 600);
    }
}

}  // namespace

HeaderInfo GetHeader(const std::string& raw) {
    HeaderInfo h;
    std::size_t blank = raw.find(' ');
    if (blank != std::string::npos) {
        std::size_t i = blank + 1;
        while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9' && h.status < 100000) h.status = h.status * 10 + (raw[i++] - '0');
    }
    std::size_t at = vb::bytes::Find(raw, "Content-Type:", 0, vbTextCompare);
    if (at != vb::bytes::npos) {
        at += 13;
        std::size_t end = raw.find("\r\n", at);
        if (end == std::string::npos) end = raw.find('\n', at);
        std::string type = raw.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::size_t a = type.find_first_not_of(" \t");
        std::size_t b = type.find_last_not_of(" \t");
        h.contentType = a == std::string::npos ? std::string() : type.substr(a, b - a + 1);
    }
    return h;
}

std::string DLFile_InetOpen(const std::string& url, std::string path, const std::string&) {
    if (gbCancelImport) return {};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = CutAfterJs(name);
    path = folder + name;
    if (gsDupes.Has(url)) return {};
    if (NamesPort(url)) return {};
    if (FetchTimedOut(url)) return {};
    if (url.empty() || name.empty()) return {};
    // Only a file of a record folder is written here.
    if (!InRecordFolder(path)) return {};
    const bool styleSheet = Holds(url, ".css") || Holds(path, ".css");
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (!styleSheet) return {};
        path = folder + GetUniqueFileIn(name, folder);
    }
    if (GetDomain(url).empty() ||
        !(vb::bytes::StrComp(vb::bytes::Left(url, 4), "http", vbTextCompare) == 0 ||
          vb::bytes::StrComp(vb::bytes::Left(url, 4), "ftp:", vbTextCompare) == 0))
        return {};

    inet::Request request;
    request.freshCopy = true;
    // Skip this link leaves the linked page in work, the file it waits for
    // with it.
    request.progress = [](std::int64_t, std::int64_t) { return KeepGoing() && !gbSkipLink; };
    request.transferTimeout = PageFileBound();
    request.accept = [&url](const inet::Response& head) {
        bool flash = false;
        if (RefusedByType(url, head.contentType, flash)) {
            FlashVerdict("Obfuscated file", 400);
            return false;
        }
        if (flash) FlashVerdict("Obfuscated file", 400);
        return true;
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        inet::Response r = inet::SharedSession().GetToFile(url, path, request);
        switch (r.outcome) {
        case inet::Outcome::Ok: return path;
        case inet::Outcome::ErrorStatus: ErrorVerdict(url, r); return {};
        case inet::Outcome::Rejected:
        case inet::Outcome::Cancelled:
        case inet::Outcome::UnsupportedScheme:
        case inet::Outcome::InvalidUrl:
        case inet::Outcome::TooLarge: return {};
        case inet::Outcome::FileError:
            if (IsNoRoom(r.errorNumber)) NoteNoRoom();
            return {};
        case inet::Outcome::Timeout:
            // Out of its time whole: a stream, or a file that keeps coming.
            // Another try would only hold the capture as long again.
            NoteFetchTimedOut(url);
            return {};
        default:
            // A transfer that broke off is tried once more; what it left is
            // never kept under the file's name.
            if (gbCancelImport) return {};
            break;
        }
    }
    return {};
}

std::string OpenUrl(const std::string& url, bool, bool giveUpOnCancel, std::size_t limit, bool* overLimit,
                    std::string* contentType) {
    if (overLimit) *overLimit = false;
    if (contentType) contentType->clear();
    if (giveUpOnCancel && gbCancelImport) return {};
    inet::Request request;
    request.freshCopy = true;
    bool over = false;
    request.progress = [giveUpOnCancel, limit, &over](std::int64_t received, std::int64_t total) {
        if (limit > 0 && (received > static_cast<std::int64_t>(limit) || total > static_cast<std::int64_t>(limit))) {
            over = true;
            return false;
        }
        return KeepGoing() || !giveUpOnCancel;
    };
    inet::Response r = inet::SharedSession().Get(url, request);
    if (over) {
        if (overLimit) *overLimit = true;
        return {};
    }
    if (r.outcome == inet::Outcome::Ok || r.outcome == inet::Outcome::ErrorStatus) {
        if (contentType) *contentType = r.contentType;
        return r.body;
    }
    if (giDebug > 0) LogErr("OpenUrl", r.errorNumber, r.message, 3, "url = " + app::AddressForLog(url));
    return {};
}

}  // namespace capture
