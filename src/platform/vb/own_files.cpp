/*
 * Creates, appends to and copies files and folders with owner-only rights, reporting failures
 * through return values. MakeFolders walks a path and calls MakeFolder for each missing level;
 * AppendFile gets its descriptor from OpenFile. CopyFile instead writes a temporary file and
 * renames it over the target.
 */
#include "platform/vb/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vb::own {

namespace {
// Must run before any other call that may change errno, such as close.
std::error_code Errno() { return {errno, std::generic_category()}; }
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

bool MakeFolder(std::string_view path) {
    const std::string p(path);
    if (p.empty()) return false;
    if (::mkdir(p.c_str(), kFolderMode) == 0) {
        // The umask may only have taken rights away: the folder is never
        // more open than this, and now exactly this.
        ::chmod(p.c_str(), kFolderMode);
        return true;
    }
    // Something by that name may already exist, perhaps made a moment ago by another process; only
    // a folder counts as success.
    return errno == EEXIST && IsFolder(p);
}

bool MakeFolders(std::string_view path) {
    const std::string whole(path);
    if (whole.empty()) return false;
    if (IsFolder(whole)) return true;
    // Starting at 1 skips the root slash: "/a/b" tries "/a", then, with at at npos, the whole
    // path.
    for (std::size_t at = whole.find('/', 1);; at = whole.find('/', at + 1)) {
        const std::string part = whole.substr(0, at);
        if (!part.empty() && !IsFolder(part) && !MakeFolder(part)) return false;
        if (at == std::string::npos) break;
    }
    return IsFolder(whole);
}

int OpenFile(std::string_view path, int flags) {
    const std::string p(path);
    // O_EXCL tells a new file from an existing one, so fchmod touches only files made here.
    int fd = ::open(p.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
        ::fchmod(fd, kFileMode);
        return fd;
    }
    // A caller who asked for O_EXCL wants an existing file to be an error.
    if (errno != EEXIST || (flags & O_EXCL)) return -1;
    // Without O_CREAT, a file removed since the first attempt gives an error and is not made here
    // with other rights.
    return ::open(p.c_str(), (flags & ~O_CREAT) | O_CLOEXEC);
}

bool AppendFile(std::string_view path, std::string_view data) {
    const int fd = OpenFile(path, O_WRONLY | O_APPEND);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, or the loop might never end.
        ok = n > 0;
        if (ok) data.remove_prefix(static_cast<std::size_t>(n));
    }
    // close comes first in the test so that it runs even after a failed write.
    return ::close(fd) == 0 && ok;
}

std::error_code CopyFile(std::string_view from, std::string_view to) {
    const std::string source(from), target(to);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Errno();
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Placed in the target's folder because rename cannot cross file systems. The cut to 200 bytes
    // leaves room for the 13 added ones within the usual 255-byte name limit.
    std::string work = folder + "/." + name.substr(0, 200) + ".copy-XXXXXX";
    // Replaces the X's inside work, which from here on holds the real name for rename and unlink.
    const int out = ::mkostemp(work.data(), O_CLOEXEC);  // 0600
    if (out < 0) {
        const std::error_code e = Errno();
        ::close(in);
        return e;
    }
    std::error_code failed;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = Errno();
        if (n <= 0) break;
        // write may take only part of the block, so done tracks what is left.
        for (ssize_t done = 0; done < n && !failed;) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) failed = Errno();
            else done += w;
        }
        if (failed) break;
    }
    ::close(in);
    // close can report a late write error, which must stop the rename.
    if (::close(out) != 0 && !failed) failed = Errno();
    // rename swaps the file in one step: readers of the target see the old content or the full
    // copy.
    if (!failed && ::rename(work.c_str(), target.c_str()) != 0) failed = Errno();
    if (failed) ::unlink(work.c_str());
    return failed;
}

}  // namespace vb::own
