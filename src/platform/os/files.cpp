/*
 * Finds the user's folders from the environment and wraps file reads, atomic writes and existence
 * tests, with a few ASCII text helpers. An environment value counts only when it is absolute; the
 * config, cache and data folders then fall back to a place below HomeFolder, while the runtime
 * folder has no fallback. A failed read, write or path lookup is reported as nullopt, false or an
 * empty string. Nothing is cached, so a changed variable or file shows at the next call.
 */
#include "platform/os/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/own_files.h"

namespace os {

namespace {

bool IsAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

}  // namespace

std::string Environ(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
    std::string home = Environ("HOME");
    if (IsAbsolute(home)) return home;
    // getpwuid returns storage that a later call may overwrite; returning pw_dir as a std::string
    // copies it in time.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return "/tmp";
}

std::string ConfigHome() {
    std::string v = Environ("XDG_CONFIG_HOME");
    return IsAbsolute(v) ? v : HomeFolder() + "/.config";
}

std::string CacheHome() {
    std::string v = Environ("XDG_CACHE_HOME");
    return IsAbsolute(v) ? v : HomeFolder() + "/.cache";
}

std::string DataHome() {
    std::string v = Environ("XDG_DATA_HOME");
    return IsAbsolute(v) ? v : HomeFolder() + "/.local/share";
}

std::string RuntimeFolder() {
    std::string v = Environ("XDG_RUNTIME_DIR");
    struct stat st {};
    // The tests run in this order because st holds real data only after stat succeeds.
    if (IsAbsolute(v) && ::stat(v.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        return v;
    return {};
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal can interrupt the read before data arrives; that is no failure, so the read
            // is repeated.
            if (errno == EINTR) continue;
            ::close(fd);
            // An error midway drops what was already read, so callers do not mistake part of a
            // file for the whole.
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool MakeFolders(const std::string& path) { return vb::own::MakeFolders(path); }

bool WriteFileAtomically(const std::string& path, const std::string& content, bool durable) {
    int unused = 0;
    return WriteFileAtomically(path, content, durable, unused);
}

bool WriteFileAtomically(const std::string& path, const std::string& content, bool durable, int& errorNumber) {
    errorNumber = 0;
    try {
        vb::WriteFileBytes(path, content, {.durable = durable, .newFileMode = vb::own::kFileMode});
        return true;
    } catch (const vb::Error& e) {
        errorNumber = e.Number();
        return false;
    }
}

std::string CanonicalPath(const std::string& path) {
    char buf[PATH_MAX];
    return !path.empty() && ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
    // Comparing sizes first is valid because AsciiLower keeps the length, and it saves two copies.
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 'b' gives 98 - 97 + 10 = 11.
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace os
