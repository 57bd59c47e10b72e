// File and folder helpers shared by the stand-ins: the user's XDG folders,
// whole-file reads, atomic replacement of a file and folder creation.
#pragma once

#include <optional>
#include <string>

namespace os {

// The user's home folder: $HOME, else the password database, else "/tmp".
std::string HomeFolder();
// $XDG_CONFIG_HOME (when absolute), else ~/.config.
std::string ConfigHome();
// $XDG_CACHE_HOME (when absolute), else ~/.cache.
std::string CacheHome();
// $XDG_DATA_HOME (when absolute), else ~/.local/share.
std::string DataHome();
// $XDG_RUNTIME_DIR when it is an absolute folder we own, else empty.
std::string RuntimeFolder();

// The value of an environment variable; empty when it is not set.
std::string Environ(const std::string& name);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Creates a folder and its missing parents (mode 0700 for the new ones).
bool MakeFolders(const std::string& path);

// Replaces `path` with `content` so that a reader (or a crash) only ever sees
// the old file or the whole new one: a temporary file in the same folder is
// written, flushed to disk and renamed over the target. The folder must exist.
// Without `durable` the data are not forced to disk first: a reader still
// never sees half a file, and thousands of small files (a saved page's
// resources) are written without waiting on the disk for each.
bool WriteFileAtomically(const std::string& path, const std::string& content, bool durable = true);
// The same; a failure's runtime error number (61 for a disk without room)
// goes to `errorNumber`.
bool WriteFileAtomically(const std::string& path, const std::string& content, bool durable, int& errorNumber);

// The absolute path with links resolved, or empty when it does not exist.
std::string CanonicalPath(const std::string& path);

// Small text helpers for names and escapes (ASCII rules only).
std::string AsciiLower(std::string s);
bool SameTextAscii(const std::string& a, const std::string& b);
int HexDigitValue(char c);  // -1 when `c` is not a hexadecimal digit

bool FileExists(const std::string& path);    // a regular file
bool FolderExists(const std::string& path);  // a folder

}  // namespace os
