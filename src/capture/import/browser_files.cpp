#include "capture/import/browser_files.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "app/capture_state.h"
#include "app/nocase.h"
#include "app/waits.h"
#include "capture/fetch/fetch_cache.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/own_files.h"
#include "platform/web/page_archive.h"
#include "platform/web/web_browser.h"

namespace capture::importsteps {

namespace {

namespace fs = std::filesystem;

// How long the capture waits for the browser's archive: a page of
// thousands of pictures is written in well under a second.
constexpr std::uint32_t kArchiveWaitMs = 2000;

// An archive beyond this is not read whole into memory: the page's files
// are fetched as they would be without it.
constexpr std::uintmax_t kLargestArchive = 512ull * 1024 * 1024;

bool IsWebAddress(const std::string& a) { return nocase::Begins(a, "http://") || nocase::Begins(a, "https://"); }

// The browser writes these anew from what it made of them.
bool WrittenByTheBrowser(const std::string& type) {
    return type == "text/html" || type == "text/css" || type == "application/xhtml+xml" ||
           type.rfind("multipart/", 0) == 0 || type.empty();
}

}  // namespace

int TakeFilesTheBrowserHolds(web::WebBrowser* browser) {
    if (!browser || !IsWebAddress(browser->LocationURL())) return 0;
    const std::string folder = FetchedFolder();
    if (folder.empty()) return 0;
    static int archives = 0;
    const std::string archive = folder + "/shown-" + std::to_string(++archives) + ".mhtml";
    // A page busy with scripts of its own answers late; the capture waits
    // for the archive a little while only, and then fetches the files.
    const std::uint32_t asked = app::TickCount();
    if (!browser->SaveArchive(archive, [asked] { return !gbCancelImport && app::TickCount() - asked < kArchiveWaitMs; }))
        return 0;
    struct Gone {
        const std::string& path;
        ~Gone() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } gone{archive};
    std::error_code ec;
    // The browser writes the archive with the rights its downloads get.
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write, ec);
    const std::uintmax_t size = fs::file_size(archive, ec);
    if (ec || size > kLargestArchive || gbCancelImport) return 0;
    std::string text;
    try {
        text = vb::ReadFileBytes(archive);
    } catch (const vb::Error&) {
        return 0;
    }
    int taken = 0;
    web::ForEachArchivePart(text, [&](web::ArchivePart&& part) {
        std::string address = part.location.substr(0, part.location.find('#'));
        if (!IsWebAddress(address) || WrittenByTheBrowser(part.contentType) || part.body.empty() ||
            HoldsFetched(address))
            return;
        // The user's alone, as every file of the record folder it reaches.
        const std::string file = archive + "-" + std::to_string(taken + 1);
        const int fd = vb::own::OpenFile(file, O_WRONLY | O_TRUNC);
        bool written = fd >= 0;
        for (std::size_t at = 0; written && at < part.body.size();) {
            const ssize_t n = ::write(fd, part.body.data() + at, part.body.size() - at);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            if (written) at += static_cast<std::size_t>(n);
        }
        if (fd >= 0 && ::close(fd) != 0) written = false;
        if (!written) {
            fs::remove(file, ec);
            return;
        }
        AddFetched(address, file);
        ++taken;
    });
    return taken;
}

}  // namespace capture::importsteps
