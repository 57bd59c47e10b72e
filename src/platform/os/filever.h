// Version records of files. Our own executable has one, made from the build
// (version, product name, file name); every other file has none, which the
// program treats as "no version information". Tests and the program may
// register a record for any path.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace os {

// The fixed part of a version record.
struct FixedFileInfo {
    std::uint32_t signature = 0xFEEF04BD;
    std::uint32_t strucVersion = 0x00010000;  // 1.0
    std::uint32_t fileVersionMS = 0;          // major << 16 | minor
    std::uint32_t fileVersionLS = 0;          // build << 16 | revision
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0x3F;
    std::uint32_t fileFlags = 0;  // 1 debug, 2 pre-release, 4 patched, 8 private, 16 info, 32 special
    std::uint32_t fileOS = 0;     // 0: unknown system
    std::uint32_t fileType = 0;   // 1 application, 2 library, ...
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;
};

struct FileVersionInfo {
    std::optional<FixedFileInfo> fixed;
    // Language id and code page of each string table, first one first.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
    // String tables by block name: language and code page as eight upper-case
    // hexadecimal digits ("040904B0"), then name -> text.
    std::map<std::string, std::map<std::string, std::string>> strings;
};

// The block name of a language and code page: "040904B0".
std::string VersionBlockName(std::uint16_t language, std::uint16_t codePage);

// The version record of a file, or nothing when it has none (or is missing).
std::optional<FileVersionInfo> GetFileVersionInfo(const std::string& path);

// Gives `path` a record (or takes it away with nullopt).
void SetFileVersionInfo(const std::string& path, std::optional<FileVersionInfo> info);

// The record of our own executable: version major.minor.revision of the
// build (file version major.minor.0.revision), an application, language
// English (United States) with the Unicode code page, and the strings
// CompanyName, FileDescription, FileVersion ("1.00.0000": minor with two
// digits, revision with four), InternalName, OriginalFilename, ProductName
// and ProductVersion.
FileVersionInfo OwnVersionInfo();

// The display name of a language id ("English (United States)"); empty for
// one we do not know.
std::string VerLanguageName(std::uint16_t language);

// The absolute form of `path` (relative to the current folder, "." and ".."
// removed); links are not resolved and the file need not exist.
std::string GetFullPathName(const std::string& path);

}  // namespace os
