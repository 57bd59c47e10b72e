/*
 * Packs the ordinary files of the current record's folder into one zip archive in that same
 * folder. Zip_zLib drives the work: it takes the folder and main file name from the current row of
 * the record set, lists the folder and hands the names to WriteZipFile. The lower functions report
 * trouble through their results or by throwing, and Zip_zLib turns both into a message box and
 * false. A record must be current when the folder and name are asked for.
 */
#include "mail/zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <minizip/zip.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "app/boxes.h"
#include "app/globals.h"
#include "mainwin/common.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace mail {

namespace fs = std::filesystem;

namespace {

// The file's creation time where the file system keeps it, else its last
// change, as the local MS-DOS date (high 16 bits) and time (low 16 bits).
unsigned long DosTimeOf(const std::string& path) {
    // If neither call below succeeds, this stays 0, a date around 1970, and the year check turns
    // it into the first day of 1980.
    std::time_t when = 0;
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        // stx_mask tells which fields the file system really filled in; a creation time that was
        // asked for may still be absent.
        when = (sx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(sx.stx_btime.tv_sec)
                                           : static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    } else {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) when = st.st_mtime;
    }
    std::tm tm {};
    ::localtime_r(&when, &tm);
    int year = tm.tm_year + 1900;
    // Month 1 sits at bit 21 and day 1 at bit 16, with year offset and time zero.
    if (year < 1980) return (1u << 21) | (1u << 16);  // the format's first day
    // The year has seven bits, so 1980 + 127 = 2107 is the last one that fits.
    if (year > 2107) year = 2107;
    // For 15 March 2024, 10:30:20, the date is 44 * 512 + 3 * 32 + 15 = 22639 and the time 10 *
    // 2048 + 30 * 32 + 10 = 21450. Seconds are halved to fit five bits, so odd seconds are lost.
    unsigned long date = (static_cast<unsigned long>(year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
    unsigned long time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
    return (date << 16) | time;
}

// Reads the whole of a regular file, refusing links and special files.
bool ReadWhole(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very file that is read, even if
    // the path has been given to another one since.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // read may deliver less than asked for, so it is repeated until the buffer is full; an
    // interrupted call is simply tried again.
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // If the file got shorter after its size was taken, the unread tail of the buffer is cut off
    // rather than packed as zeros.
    out.resize(done);
    return true;
}

// Keeps entries inside the folder. The backslash is refused too, since some systems read it as a
// folder separator.
bool BareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

std::vector<std::string> ListOrdinaryFiles(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error on the way ends it early.
    // Names come in the directory's own order, unsorted.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // hidden
        std::error_code sec;
        // symlink_status looks at the link itself, so a link to a regular file is left out.
        if (!fs::is_regular_file(fs::symlink_status(it->path(), sec))) continue;
        out.push_back(name);
    }
    return out;
}

bool WriteZipFile(const std::string& folder, const std::vector<std::string>& names, const std::string& archivePath) {
    std::string dir = folder;
    while (dir.empty() || dir.back() != '/') dir += '/';
    // The archive is created before the loop starts, so it can exist in the packed folder while
    // files are being added; the path comparison below keeps it out of itself.
    zipFile zf = zipOpen(archivePath.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    std::error_code ec;
    const fs::path archive = fs::weakly_canonical(fs::path(archivePath), ec);
    bool ok = true;
    for (const std::string& name : names) {
        if (!BareName(name)) continue;
        const std::string path = dir + name;
        std::error_code sec;
        // The archive in the folder it packs is the one being written.
        if (fs::weakly_canonical(fs::path(path), sec) == archive) continue;
        struct stat st {};
        // A file that has vanished or is empty is skipped without making the result false, unlike
        // one that fails to open in ReadWhole.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
        std::string data;
        if (!ReadWhole(path, data)) {
            ok = false;
            break;
        }
        zip_fileinfo info {};
        // minizip uses dosDate when it is not zero and the separate date fields otherwise.
        // DosTimeOf yields at least month 1 and day 1, so the zeroed fields are not used.
        info.dosDate = DosTimeOf(path);
        // A name beyond ASCII is stored as UTF-8 and flagged so, for
        // unpackers to read it back as it was.
        bool ascii = true;
        for (unsigned char c : name) ascii = ascii && c < 0x80;
        // Bit 11 of an entry's flags is the zip format's mark for a UTF-8 name.
        const uLong flags = ascii ? 0 : (1u << 11);
        // The negative window size asks zlib for raw deflate data without its own header, which is
        // what a zip entry holds.
        if (zipOpenNewFileInZip4(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0, -MAX_WBITS,
                                 DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags) != ZIP_OK) {
            ok = false;
            break;
        }
        const int written = zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        // The entry is closed even after a failed write, so that zipClose does not meet an open
        // one.
        const int closed = zipCloseFileInZip(zf);
        if (written != ZIP_OK || closed != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // Runs after a failure as well, to release the handle. It also writes the archive's central
    // directory, so its own failure makes the result false.
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}

// The closing slash is part of the result: Zip_zLib appends the archive name directly.
std::string RecordFolder() {
    const vb::Variant doc = mainwin::Rst().Fields("DocNum").Value();
    return gsDataPath + "/Web/" + std::to_string(vb::CLng(doc)) + "/";
}

std::string RecordMainFile() {
    const vb::Variant root = mainwin::Rst().Fields("WebRoot").Value();
    if (!vb::HasValue(root)) return "";
    std::string name = vb::Trim(vb::CStr(root));
    // Either kind of slash ends the folder part: "pages\index.htm" gives "index.htm", while
    // "pages/" leaves an empty name and so returns "".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return BareName(name) ? name : std::string();
}

// Unlike RecordFolder, this catches the error of a missing record or number, so a message can be
// put together regardless.
std::string RecordNumberText() {
    try {
        return std::to_string(vb::CLng(mainwin::Rst().Fields("DocNum").Value()));
    } catch (...) {
        app::PassOver();
        return "";
    }
}

bool Zip_zLib() {
    auto zipError = [] {
        app::Box(app::Lines({"There was an error   ", "creating the zip file.  ", "", "Aborting ..."}),
                 app::vbOKOnly | app::vbExclamation, "             Zip Error");
    };
    try {
        const std::string folder = RecordFolder();
        const std::string main = RecordMainFile();
        if (main.empty()) {
            zipError();
            return false;
        }
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            zipError();
            return false;
        }
        // An archive left by an earlier run is in this list too; WriteZipFile recognises it by its
        // path and skips it.
        const std::vector<std::string> names = ListOrdinaryFiles(folder);
        // For main file "index.htm" of record 12 this is "index.htm.zip" in the folder Web/12.
        const std::string archive = folder + main + ".zip";
        const bool ok = WriteZipFile(folder, names, archive);
        if (!ok) zipError();
        if (giDebug != 0 && fs::exists(archive, ec))
            app::Box(main + ".zip was made.", app::vbOKOnly | app::vbInformation, "Zip_zLib");
        return ok;
    } catch (...) {
        vb::Error e = app::Caught();
        if (giDebug != 0)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbOKOnly | app::vbExclamation,
                     "Zip_zLib");
        zipError();
        return false;
    }
}

}  // namespace mail
