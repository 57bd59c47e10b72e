// Read-only looks at the machine: registry values, a file's version resource
// and the browser's version.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/os/registry.h"

// One value under the current user's hive / the machine-wide hive; the empty
// text when the key or value is missing or of another type.
std::string QueryValue(const std::string& keyPath, const std::string& valueName);
std::string QueryValue_HKLM(const std::string& keyPath, const std::string& valueName);
// Reads a value of an open key: 0 when read, -1 for a type that is neither a
// string nor a 32-bit number, else the registry's status (value left empty).
long ReadKeyValue(os::RegKey key, const std::string& valueName, std::string& value);

std::string GetIEStartPage();
// The version text of the browser engine; callers compare its first two
// characters with "6.", which never match here.
std::string GetIEVer();

// The version resource of a file.
class CFileVer {
public:
    void FullPathName(const std::string& name);
    const std::string& FullPathName() const { return fullPath_; }
    bool Available() const { return available_; }
    const std::string& FileFlags() const { return fileFlags_; }
    const std::string& FileOS() const { return fileOS_; }
    const std::string& FileType() const { return fileType_; }
    const std::string& FileSubType() const { return fileSubType_; }
    const std::string& VerFile() const { return verFile_; }
    const std::string& VerProduct() const { return verProduct_; }
    const std::string& VerStructure() const { return verStructure_; }
    std::string PredefinedName(std::int32_t which) const;
    std::string PredefinedValue(std::int32_t which) const;
    const std::string& Comments() const { return s_[1]; }
    const std::string& CompanyName() const { return s_[2]; }
    const std::string& FileDescription() const { return s_[3]; }
    const std::string& FileVersion() const { return s_[4]; }
    const std::string& InternalName() const { return s_[5]; }
    const std::string& Language() const { return s_[0]; }
    const std::string& LegalCopyright() const { return s_[6]; }
    const std::string& LegalTrademarks() const { return s_[7]; }
    const std::string& OriginalFilename() const { return s_[8]; }
    const std::string& ProductName() const { return s_[9]; }
    const std::string& ProductVersion() const { return s_[10]; }
    const std::string& PrivateBuild() const { return s_[11]; }
    const std::string& SpecialBuild() const { return s_[12]; }
    void Refresh();

    // The parts of a version resource, as a file's resource holds them.
    struct Resource {
        bool hasFixed = true;
        std::uint32_t structVersion = 0x00010000;
        std::uint32_t fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
        std::uint32_t flags = 0, os = 0, type = 0, subType = 0;
        // Translation table: empty when the resource has none.
        bool hasTranslation = false;
        std::uint16_t language = 0x0409, codePage = 1252;
        // "\StringFileInfo\LLLLCCCC\Name" -> value.
        std::map<std::string, std::string> strings;
    };
    // Where version resources come from: the file's path to its resource, or
    // nothing when the file has none. The program's own executable reports
    // the build's version; tests install their own.
    using Source = std::function<std::optional<Resource>(const std::string& fullPath)>;
    static void SetSource(Source source);

    // Formats the file-version halves as "6.00.29005512".
    static std::string FormatVersion(std::uint32_t ms, std::uint32_t ls);

private:
    std::string fullPath_;
    bool available_ = false;
    std::string fileFlags_, fileOS_, fileType_, fileSubType_, verFile_, verProduct_, verStructure_;
    // Language, then the string values in table order 1..14.
    std::string s_[15];
};
