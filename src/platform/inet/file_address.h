// File addresses and the local paths they name, converted in one place, and
// paths compared as the file system sees them. A data folder may be called
// anything ("Документы", "A#1", "100%"), so a conversion that only knows
// blanks would lose every saved page under such a folder.
#pragma once

#include <string>
#include <string_view>

namespace inet {

// True for a "file:" address, letter case ignored.
bool IsFileAddress(std::string_view text);

// The local path a file address names: the scheme and an empty or
// "localhost" host removed, the path up to its query or fragment, every %XX
// escape decoded once ("%2523" gives "%23"). "file:///C:/x" gives the drive
// path "C:/x"; another host keeps it as "//host/path", which names no local
// file. An escaped NUL gives the empty text. A text that is not a file
// address comes back unchanged.
std::string FileAddressToPath(std::string_view address);

// The file address of a local path: "file://" and the path with every byte
// that may not stand in an address path escaped (blanks, controls, non-ASCII
// bytes, "#", "%", "?", "\"", "<", ">", "[", "\\", "]", "^", "`", "{", "|",
// "}"), so FileAddressToPath gives the path back byte for byte. A path
// without a root slash ("C:/x") gets one.
std::string PathToFileAddress(std::string_view path);

// The path in a form two names of one file share: absolute, "." and ".."
// resolved, links of the part that exists followed, no trailing "/".
std::string ComparablePath(const std::string& path);
// True when both paths name the same place.
bool SamePath(const std::string& a, const std::string& b);
// True when `path` is `folder` or lies below it, compared by whole names
// after ComparablePath ("Web/123" does not lie in "Web/12"; a link inside the
// folder that points out of it does not count as inside).
bool PathWithin(const std::string& path, const std::string& folder);

// A path written for an address: each byte PathToFileAddress escapes, as
// %XX.
std::string EscapePath(std::string_view path);

// A plain file name: not empty, not "." or "..", without "/", "\" or NUL.
bool IsPlainFileName(std::string_view name);

}  // namespace inet
