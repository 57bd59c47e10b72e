/*
 * Carries out file and folder operations on POSIX and std::filesystem calls, and turns their
 * failures into the runtime's numbered errors through Raise. Paths first go through NativePath, so
 * the rest of the code sees only "/" and no drive roots. Whole-file writes and copies build a
 * temporary file beside the target and rename it into place, while appends go straight to the
 * file. The two Dir functions share one process-wide search: the one with a pattern fills it, the
 * one without steps through it.
 */
#include "platform/vb/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/vb/datetime.h"
#include "platform/vb/encoding.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace vb {

namespace {

fs::path P(std::string_view path) { return fs::path(NativePath(path)); }

// The fallback also steers ENOENT: it becomes 76 only when the caller passed PathNotFound, and 53
// otherwise. The cases have no break because they rely on Raise not returning.
[[noreturn]] void RaiseFor(const std::error_code& ec, int fallback) {
    switch (ec.value()) {
        case ENOENT: Raise(fallback == err::PathNotFound ? err::PathNotFound : err::FileNotFound);
        case EACCES:
        case EPERM:
        case EROFS: Raise(err::PermissionDenied);
        case EEXIST: Raise(err::FileAlreadyExists);
        case ENOSPC:
        case EDQUOT:
        case EFBIG: Raise(err::DiskFull);
        default: Raise(fallback);
    }
}

// The status follows links, so a link whose target is gone counts as missing. A folder is reported
// as file not found too.
void RequireFile(const fs::path& p) {
    std::error_code ec;
    auto st = fs::status(p, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) Raise(err::FileNotFound);
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

// The runtime's file-name match: "*" any run, "?" one character, without case.
bool NameMatches(const std::string& name, const std::string& pattern) {
    // Taken before the general match because "*.*" must also accept a name without a dot, such as
    // "README", which a literal dot in the pattern would refuse.
    if (pattern == "*.*" || pattern == "*") return true;
    std::string p;
    for (char c : pattern) {
        // Like gives "[" and "#" a special meaning, so each is wrapped in brackets to stand for
        // itself: "a#[1].txt" becomes "a[#][[]1].txt".
        if (c == '[' || c == '#') {  // no character classes in file patterns
            p += '[';
            p += c;
            p += ']';
        } else {
            p += c;
        }
    }
    return Like(name, p, vbTextCompare);
}

// A search holds all its matches from the start; next is the index of the name to hand out, and
// active stays true until the end has been reported once.
struct DirSearch {
    std::vector<std::string> names;
    std::size_t next = 0;
    bool active = false;
};

// There is one search for the whole program, so starting another, even inside a loop over the
// first, discards the names still waiting.
DirSearch& Search() {
    static DirSearch s;
    return s;
}

void Write(std::string_view path, std::string_view data, std::ios::openmode mode) {
    fs::path p = P(path);
    std::error_code ec;
    if (p.has_parent_path() && !fs::is_directory(p.parent_path(), ec)) Raise(err::PathNotFound);
    if (fs::is_directory(p, ec)) Raise(err::PathFileAccessError);
    std::ofstream out(p, std::ios::binary | mode);
    // The stream gives no reason for a failed open, so access is asked afterwards to tell a
    // permission problem from other causes.
    if (!out) Raise(access(p.c_str(), W_OK) != 0 && errno == EACCES ? err::PermissionDenied : err::PathFileAccessError);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Small writes may sit in the stream's buffer, so a full disk can show up only here; left to
    // the destructor, that error would be lost.
    out.flush();
    if (!out) Raise(err::DeviceIOError);
}

}  // namespace

std::string NativePath(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    // Only a drive letter alone or followed by a slash is a root, and the letter itself is
    // dropped. With HOME set to "/home/me/", "C:\Data\a.txt" becomes "/home/me/Data/a.txt", while
    // "C:a.txt" keeps its prefix.
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) &&
        (s.size() == 2 || s[2] == '/')) {
        const char* home = std::getenv("HOME");
        std::string root = home && *home ? home : "/";
        if (root.size() > 1 && root.back() == '/') root.pop_back();
        s = root + (s.size() > 2 ? s.substr(2) : "/");
    }
    return s;
}

std::string ReadFileBytes(std::string_view path) {
    fs::path p = P(path);
    RequireFile(p);
    std::ifstream in(p, std::ios::binary);
    if (!in) Raise(err::PathFileAccessError);
    // One read of the size the file has, then whatever it grew by since:
    // a big page is copied once, not through a character iterator.
    std::string data;
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (!ec && size > 0) {
        data.resize(static_cast<std::size_t>(size));
        in.read(data.data(), static_cast<std::streamsize>(size));
        // Cuts off the unused tail if the file shrank after its size was taken.
        data.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) Raise(err::DeviceIOError);
    // A short first read has set the end-of-file state and skips this loop. A full read leaves the
    // stream good, so added bytes are picked up here, as is the whole content when the size was
    // zero or unknown. The last partial chunk fails the read but still has a count, hence the
    // second test in the loop.
    if (in) {
        char chunk[65536];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) data.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) Raise(err::DeviceIOError);
    return data;
}

std::string ReadTextFile(std::string_view path) { return AnsiToUtf8(ReadFileBytes(path)); }

void WriteFileBytes(std::string_view path, std::string_view data, const FileWrite& how) {
    fs::path p = P(path);
    std::error_code ec;
    // A link is followed, so the file it names gets the new content and the
    // link stays a link.
    if (fs::is_symlink(p, ec)) {
        fs::path target = fs::canonical(p, ec);
        if (!ec) p = target;
    }
    // The temporary file has to be in the target's own folder, because a rename replaces a file in
    // one step only within a single file system.
    fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) Raise(err::PathNotFound);
    if (fs::is_directory(p, ec)) Raise(err::PathFileAccessError);
    const std::string name = p.filename().string();
    // Hidden, so a folder listing never counts it; short enough for any name.
    std::string tmpl = (folder / ("." + (name.size() > 200 ? std::string("w") : name) + ".tmp-XXXXXX")).string();
    // Here ENOENT means the folder vanished after the check above, so it maps to 76 and not to 53
    // as in RaiseFor.
    auto fail = [](int e) -> int {
        switch (e) {
            case EACCES:
            case EPERM:
            case EROFS: return err::PermissionDenied;
            case ENOSPC:
            case EDQUOT:
            case EFBIG: return err::DiskFull;
            case EIO: return err::DeviceIOError;
            case ENOENT: return err::PathNotFound;
            default: return err::PathFileAccessError;
        }
    };
    // mkostemp fills in the X's of tmpl in place, so from here on tmpl holds the real name that
    // rename and unlink need.
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) Raise(fail(errno));
    // mkostemp creates the file for its owner alone, so the permissions must be set explicitly:
    // those of the file being replaced, or those of a new file.
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mode = 0666;
        if (how.newFileMode >= 0) {
            mode = static_cast<mode_t>(how.newFileMode);
        } else {
            // The mask can be read only by setting it, so the second call puts the old one back. A
            // mask of 022 turns 0666 into 0644.
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode &= ~mask;
        }
        ::fchmod(fd, mode);
    }
    int error = 0;
    // One write may take only part of the data, so the loop drops what was accepted and goes on.
    // An interrupted call is retried; any other error ends the loop through its condition.
    for (std::string_view rest = data; !rest.empty() && !error;) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The data must be on disk before the rename, or a power loss could leave the target's name on
    // incomplete content.
    if (!error && how.durable && ::fsync(fd) != 0) error = errno;
    // The descriptor is closed even after an error, and the first error is the one kept. Close can
    // itself report a delayed write failure, so it comes before the rename.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(tmpl.c_str(), p.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(tmpl.c_str());
        Raise(fail(error));
    }
    if (!how.durable) return;
    // The rename itself reaches the disk too.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures from here on are not reported: the new content is already in place under its name.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void AppendFileBytes(std::string_view path, std::string_view data) { Write(path, data, std::ios::app); }

// Errors such as an unreadable parent folder go into ec and read as false, so this test raises no
// runtime error for them. DirExists works the same way.
bool FileExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(P(path), ec);
}

bool DirExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(P(path), ec);
}

std::int64_t FileLen(std::string_view path) {
    fs::path p = P(path);
    RequireFile(p);
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    if (ec) RaiseFor(ec, err::PathFileAccessError);
    return static_cast<std::int64_t>(n);
}

DateTime FileDateTime(std::string_view path) {
    struct stat st {};
    // Unlike FileLen, this accepts folders as well as files. Fractions of a second are dropped.
    if (::stat(P(path).c_str(), &st) != 0) Raise(err::FileNotFound);
    return DateFromUnixTime(static_cast<double>(st.st_mtim.tv_sec));
}

int GetAttr(std::string_view path) {
    fs::path p = P(path);
    std::error_code ec;
    auto st = fs::status(p, ec);
    if (ec || !fs::exists(st)) Raise(err::FileNotFound);
    int a = fs::is_directory(st) ? vbDirectory : vbArchive;
    // Read-only means that this process may not write here, as access reports it, which can differ
    // from the permission bits. A hidden, read-only plain file gives 32 + 1 + 2 = 35.
    if (access(p.c_str(), W_OK) != 0) a |= vbReadOnly;
    if (IsHiddenName(p.filename().string())) a |= vbHidden;
    return a;
}

std::string Dir(std::string_view pattern, int attributes) {
    DirSearch& s = Search();
    // The old search is dropped before the folder is read. If the folder cannot be opened, the
    // list stays empty and the result is "" with no error raised.
    s = DirSearch{};
    s.active = true;
    std::string native = NativePath(pattern);
    fs::path p(native);
    std::error_code ec;
    // A folder named without a pattern lists nothing but itself for vbDirectory.
    std::string mask = p.filename().string();
    fs::path folder = p.parent_path();
    if (!native.empty() && native.back() == '/') {
        mask = "*.*";
        folder = p;
    }
    if (mask.empty()) mask = "*.*";
    if (folder.empty()) folder = ".";
    const bool wantDirs = attributes & vbDirectory;
    const bool wantHidden = attributes & (vbHidden | vbSystem);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code e2;
        bool isDir = it->is_directory(e2);
        if (isDir && !wantDirs) continue;
        if (!isDir && !it->is_regular_file(e2)) continue;
        if (IsHiddenName(name) && !wantHidden) continue;
        if (NameMatches(name, mask)) s.names.push_back(name);
    }
    // The system returns entries in no fixed order. This sort compares bytes, so "B" comes before
    // "a".
    std::sort(s.names.begin(), s.names.end());
    // The first name goes out through the same step as the later ones, so an empty result also
    // closes the search.
    return Dir();
}

std::string Dir() {
    DirSearch& s = Search();
    if (!s.active) Raise(err::InvalidProcedureCall);
    // The end is reported once as ""; one more call after that finds the search inactive and
    // raises error 5.
    if (s.next >= s.names.size()) {
        s.active = false;
        return {};
    }
    return s.names[s.next++];
}

void Kill(std::string_view pattern) {
    fs::path p = P(pattern);
    std::string mask = p.filename().string();
    fs::path folder = p.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) Raise(err::PathNotFound);
    // Matches are gathered before anything is deleted, so the folder does not change while it is
    // being read. Links are included, and removing one leaves its target alone.
    std::vector<fs::path> victims;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2) && !it->is_symlink(e2)) continue;
        if (NameMatches(it->path().filename().string(), mask)) victims.push_back(it->path());
    }
    if (victims.empty()) Raise(err::FileNotFound);
    for (const auto& v : victims) {
        std::error_code e3;
        // A file that has already gone gives false without an error code and is passed over. A
        // real failure stops the loop, with the earlier matches already deleted.
        if (!fs::remove(v, e3) && e3) RaiseFor(e3, err::PathFileAccessError);
    }
}

void Name(std::string_view oldPath, std::string_view newPath) {
    fs::path from = P(oldPath), to = P(newPath);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link with a missing target can still be
    // renamed and still blocks a new name.
    if (!fs::exists(fs::symlink_status(from, ec))) Raise(err::FileNotFound);
    // The rename below would silently replace an existing file, so the target is tested first.
    if (fs::exists(fs::symlink_status(to, ec))) Raise(err::FileAlreadyExists);
    if (to.has_parent_path() && !fs::is_directory(to.parent_path(), ec)) Raise(err::PathNotFound);
    fs::rename(from, to, ec);
    if (ec) RaiseFor(ec, err::PathFileAccessError);
}

void MkDir(std::string_view path) {
    fs::path p = P(path);
    std::error_code ec;
    if (fs::exists(p, ec)) Raise(err::PathFileAccessError);
    if (p.has_parent_path() && !fs::is_directory(p.parent_path(), ec)) Raise(err::PathNotFound);
    // If the folder appeared since the check above, the result is false with no error code, and
    // RaiseFor then raises its fallback, 75.
    if (!fs::create_directory(p, ec)) RaiseFor(ec, err::PathFileAccessError);
}

void RmDir(std::string_view path) {
    fs::path p = P(path);
    std::error_code ec;
    // This test matters because fs::remove would delete a plain file just as readily as an empty
    // folder.
    if (!fs::is_directory(p, ec)) Raise(err::PathNotFound);
    if (!fs::is_empty(p, ec)) Raise(err::PathFileAccessError);
    if (!fs::remove(p, ec)) RaiseFor(ec, err::PathFileAccessError);
}

void FileCopy(std::string_view source, std::string_view destination) {
    fs::path from = P(source), to = P(destination);
    RequireFile(from);
    std::error_code ec;
    if (to.has_parent_path() && !fs::is_directory(to.parent_path(), ec)) Raise(err::PathNotFound);
    if (fs::is_directory(to, ec)) Raise(err::PathFileAccessError);
    // Copied under a hidden temporary name and renamed over the target: a
    // copy that fails midway leaves the old target whole.
    fs::path temp = to.parent_path() / ("." + to.filename().string().substr(0, 200) + ".copy-tmp");
    // The temporary name is the same for each copy to this target, so one left by an interrupted
    // copy is cleared first.
    fs::remove(temp, ec);
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        // A backup must carry the time of the file it was taken from.
        auto t = fs::last_write_time(from, ec);
        if (!ec) fs::last_write_time(temp, t, ec);
        // Failing to carry over the time does not fail the copy; without this reset the old error
        // would mask the rename's result or be mistaken for it.
        ec.clear();
        fs::rename(temp, to, ec);
    }
    if (ec) {
        // The clean-up has its own error code, so the reason for the failed copy is still in ec
        // for RaiseFor.
        std::error_code ignored;
        fs::remove(temp, ignored);
        RaiseFor(ec, err::PathFileAccessError);
    }
}

}  // namespace vb
