/*
 * Reads registry values as text and turns a file's version resource into ready strings. A registry
 * lookup opens the key, measures the value, reads it and closes the key, and a failure gives the
 * empty text. A CFileVer gets its data through one source function shared by all objects: setting
 * the path calls Refresh, which asks that source and copies the result into the fields the getters
 * return. The default source describes the embedded browser engine under the browser program's
 * path and asks the system layer about other files. GetIEVer joins these steps.
 */
#include "app/registry.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "platform/os/app.h"
#include "platform/os/files.h"
#include "platform/os/filever.h"
#include "platform/vb/error.h"

#ifndef ENOTRA_WEBENGINE_VERSION
#define ENOTRA_WEBENGINE_VERSION ""
#endif

// The first query passes no buffer and learns just the type and size, which choose how the second
// one reads the data. Since value is cleared at the start, a failing return leaves it empty.
long ReadKeyValue(os::RegKey key, const std::string& valueName, std::string& value) {
    value.clear();
    std::uint32_t type = 0, size = 0;
    long rc = os::RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
    if (rc != os::reg::Success) return rc;
    if (type == os::reg::String) {
        if (size == 0) return 0;
        std::vector<std::uint8_t> buf(size);
        rc = os::RegQueryValueExA(key, valueName, nullptr, &type, buf.data(), &size);
        if (rc != os::reg::Success) return rc;
        std::string text(buf.begin(), buf.begin() + size);
        if (!text.empty()) text.pop_back();  // the terminating NUL
        value = text;
        return 0;
    }
    if (type == os::reg::Dword) {
        std::uint8_t buf[4] = {};
        std::uint32_t n = 4;
        rc = os::RegQueryValueExA(key, valueName, nullptr, &type, buf, &n);
        if (rc != os::reg::Success) return rc;
        // The bytes are stored lowest first. The top one is widened to unsigned before the shift,
        // since a set high bit would not fit an int. The value is then printed as signed: four
        // bytes of FF give "-1".
        std::uint32_t u = buf[0] | (buf[1] << 8) | (buf[2] << 16) | (static_cast<std::uint32_t>(buf[3]) << 24);
        value = std::to_string(static_cast<std::int32_t>(u));
        return 0;
    }
    return -1;
}

namespace {

// The status of ReadKeyValue is not needed, because a failed read leaves value empty. A key that
// cannot be opened returns the empty text without a box or a log entry; those are for exceptions.
// The key starts as 0, which tells the handler whether there is something to close.
std::string Query(os::RegKey root, const std::string& keyPath, const std::string& valueName,
                  const char* procedure, bool showBox) {
    os::RegKey key = 0;
    std::string value;
    try {
        if (os::RegOpenKeyExA(root, keyPath, 0, os::reg::QueryValue, &key) != os::reg::Success) return {};
        ReadKeyValue(key, valueName, value);
        os::RegCloseKey(key);
        return value;
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        if (showBox) app::Box(e.Description());
        LogErr(procedure, e.Number(), e.Description(), 0, "vValue = " + value);
        if (key) os::RegCloseKey(key);
        return {};
    }
}

}  // namespace

std::string QueryValue(const std::string& keyPath, const std::string& valueName) {
    return Query(os::HkeyCurrentUser, keyPath, valueName, "QueryValue", false);
}

std::string QueryValue_HKLM(const std::string& keyPath, const std::string& valueName) {
    return Query(os::HkeyLocalMachine, keyPath, valueName, "QueryValue_HKLM", true);
}

std::string GetIEStartPage() {
    try {
        return QueryValue("Software\\Microsoft\\Internet Explorer\\Main", "Start Page");
    } catch (...) {
        app::PassOver();
        return {};
    }
}

namespace {

// The browser program the version is asked of; here it stands for the
// browser engine the program embeds.
std::string BrowserProgramPath() {
    return os::Environ("ProgramFiles") + "/Internet Explorer/iexplore.exe";
}

// Paths are compared as normalised text, so the browser program need not exist on the disk. Its
// made-up record is given only when the build supplied a version text; otherwise the path is
// looked up like any other file.
std::optional<CFileVer::Resource> DefaultSource(const std::string& fullPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto same = [&](const std::string& other) {
        return fs::path(fullPath).lexically_normal() == fs::path(other).lexically_normal();
    };
    if (same(fs::absolute(BrowserProgramPath(), ec).string()) && *ENOTRA_WEBENGINE_VERSION) {
        CFileVer::Resource r;
        r.hasTranslation = true;
        r.type = 1;
        r.os = 0x40004;
        // This key has to match what Refresh builds from the default language and code page of
        // Resource: 0x0409 and 1252, which is 04E4 in hex.
        const std::string block = "\\StringFileInfo\\040904E4\\";
        r.strings[block + "CompanyName"] = "The Qt Company";
        r.strings[block + "FileDescription"] = "Qt WebEngine";
        r.strings[block + "FileVersion"] = std::string("QtWebEngine ") + ENOTRA_WEBENGINE_VERSION;
        r.strings[block + "ProductName"] = "Qt WebEngine";
        return r;
    }
    // Every other file: its version record as the system layer keeps them.
    std::optional<os::FileVersionInfo> info = os::GetFileVersionInfo(fullPath);
    if (!info) return std::nullopt;
    CFileVer::Resource r;
    r.hasFixed = info->fixed.has_value();
    if (info->fixed) {
        const os::FixedFileInfo& f = *info->fixed;
        r.structVersion = f.strucVersion;
        r.fileMS = f.fileVersionMS;
        r.fileLS = f.fileVersionLS;
        r.productMS = f.productVersionMS;
        r.productLS = f.productVersionLS;
        r.flags = f.fileFlags;
        r.os = f.fileOS;
        r.type = f.fileType;
        r.subType = f.fileSubtype;
    }
    r.hasTranslation = !info->translations.empty();
    if (r.hasTranslation) {
        r.language = info->translations.front().first;
        r.codePage = info->translations.front().second;
    }
    for (const auto& [block, values] : info->strings)
        for (const auto& [name, text] : values) r.strings["\\StringFileInfo\\" + block + "\\" + name] = text;
    return r;
}

// Held inside a function so that it exists on first use, even if SetSource is called while other
// globals are still being set up.
CFileVer::Source& SourceRef() {
    static CFileVer::Source source = DefaultSource;
    return source;
}

// The two tables and s_ share one index, which the getters in the header use as fixed numbers, so
// an entry can't be moved in one place alone. Entry 0 has no value name because the language comes
// from the translation table.
const char* const kPredefinedNames[15] = {
    "Language",         "Comments",         "Company Name",    "File Description", "File Version",
    "Internal Name",    "Legal Copyright",  "Legal Trademarks", "Original Filename", "Product Name",
    "Product Version",  "Private Build",    "Special Build",   "LegalTrademarks1", "LegalTrademarks2"};
const char* const kValueNames[15] = {
    "",               "Comments",       "CompanyName",     "FileDescription", "FileVersion",
    "InternalName",   "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
    "ProductVersion", "PrivateBuild",   "SpecialBuild",    "LegalTrademarks1", "LegalTrademarks2"};

std::string Pad(unsigned v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*u", digits, v);
    return buf;
}

std::string LanguageName(std::uint16_t id) {
    switch (id) {
        case 0x0409: return "English (United States)";
        case 0x0809: return "English (United Kingdom)";
        case 0x0407: return "German (Germany)";
        case 0x040C: return "French (France)";
        case 0x0410: return "Italian (Italy)";
        case 0x0C0A: return "Spanish (Spain)";
        case 0x0000: return "Language Neutral";
        default: return {};
    }
}

}  // namespace

// An empty function restores the default source, since calling an empty std::function throws.
// Objects that exist already keep what they have read until their next Refresh.
void CFileVer::SetSource(Source source) { SourceRef() = source ? std::move(source) : Source(DefaultSource); }

// With ms 0x00060000 and ls 0x0B541588 the parts are 6, 0, 2900 and 5512. When the upper half of
// ls is zero it is left out and the lower half is filled to four digits: ls 7 gives "6.00.0007".
std::string CFileVer::FormatVersion(std::uint32_t ms, std::uint32_t ls) {
    std::string s = std::to_string(ms >> 16) + "." + Pad(ms & 0xFFFF, 2) + ".";
    if ((ls >> 16) == 0) return s + Pad(ls & 0xFFFF, 4);
    return s + Pad(ls >> 16, 2) + Pad(ls & 0xFFFF, 2);
}

// An empty name, or a path that can't be made absolute, leaves the object as it was, with the data
// of the file before.
void CFileVer::FullPathName(const std::string& name) {
    if (name.empty()) return;
    std::error_code ec;
    std::string full = std::filesystem::absolute(name, ec).lexically_normal().string();
    if (ec || full.empty()) return;
    fullPath_ = full;
    Refresh();
}

// Only the parts the resource has are written, and a missing resource changes nothing but
// available_, so Available() has to be asked before the other getters are relied on.
void CFileVer::Refresh() {
    std::optional<Resource> res = SourceRef()(fullPath_);
    if (!res) {
        available_ = false;
        return;
    }
    available_ = true;
    const Resource& r = *res;
    if (r.hasFixed) {
        verStructure_ = std::to_string(r.structVersion >> 16) + "." + std::to_string(r.structVersion & 0xFFFF);
        verFile_ = FormatVersion(r.fileMS, r.fileLS);
        verProduct_ = FormatVersion(r.productMS, r.productLS);
        static const std::pair<std::uint32_t, const char*> kFlags[] = {
            {1, "Debug "}, {2, "PreRel "}, {4, "Patched "}, {8, "Private "}, {16, "Info "}, {32, "Special "}};
        std::string flags;
        for (auto& [bit, word] : kFlags)
            if (r.flags & bit) flags += word;
        while (!flags.empty() && flags.back() == ' ') flags.pop_back();
        fileFlags_ = flags;
        switch (r.os) {
            case 0x10001: fileOS_ = "DOS-Win16"; break;
            case 0x10004: fileOS_ = "DOS-Win32"; break;
            case 0x20002: fileOS_ = "OS/2-16 PM-16"; break;
            case 0x30003: fileOS_ = "OS/2-16 PM-32"; break;
            case 0x40004: fileOS_ = "NT-Win32"; break;
            default: fileOS_ = "Unknown"; break;
        }
        switch (r.type) {
            case 1: fileType_ = "Application"; break;
            case 2: fileType_ = "DLL"; break;
            case 3: {
                fileType_ = "Driver";
                static const char* const kDrv[] = {"Unknown",     "Printer drv", "Keyboard drv", "Language drv",
                                                   "Display drv", "Mouse drv",   "Network drv",  "System drv",
                                                   "Installable", "Sound drv",   "Comm drv"};
                if (r.subType <= 10) fileSubType_ = kDrv[r.subType];
                break;
            }
            case 4: {
                fileType_ = "Font";
                static const char* const kFont[] = {"", "Raster Font", "Vector Font", "TrueType Font"};
                if (r.subType >= 1 && r.subType <= 3) fileSubType_ = kFont[r.subType];
                break;
            }
            case 5: fileType_ = "VxD"; break;
            case 7: fileType_ = "Lib"; break;
            default: fileType_ = "Unknown"; break;
        }
    }
    if (!r.hasTranslation) return;
    s_[0] = LanguageName(r.language);
    auto blockFor = [&](std::uint16_t lang) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\\StringFileInfo\\%04X%04X\\", lang, r.codePage);
        return std::string(buf);
    };
    auto read = [&](const std::string& block, const char* name) {
        auto it = r.strings.find(block + name);
        if (it == r.strings.end()) return std::string();
        auto z = it->second.find('\0');
        return z == std::string::npos ? it->second : it->second.substr(0, z);
    };
    // The company name serves as a probe for the right block. If it is empty in the file's own
    // language, the 0x0409 block with the same code page is tried, and when that one has it, the
    // remaining strings are read from there too.
    std::string block = blockFor(r.language);
    s_[2] = read(block, "CompanyName");
    if (s_[2].empty()) {
        std::string other = blockFor(0x0409);
        std::string company = read(other, "CompanyName");
        if (!company.empty()) {
            block = other;
            s_[2] = company;
        }
    }
    for (int i = 1; i < 15; ++i) {
        if (i == 2) continue;
        s_[i] = read(block, kValueNames[i]);
    }
}

std::string CFileVer::PredefinedName(std::int32_t which) const {
    return which >= 0 && which <= 14 ? kPredefinedNames[which] : std::string();
}

std::string CFileVer::PredefinedValue(std::int32_t which) const {
    return which >= 0 && which <= 14 ? s_[which] : std::string();
}

// FullPathName runs the whole lookup, so Available() can be asked right after it. A file without a
// version resource gives the empty text and shows a box just in debug mode; an exception shows one
// in either mode.
std::string GetIEVer() {
    try {
        CFileVer fv;
        fv.FullPathName(BrowserProgramPath());
        if (fv.Available()) return fv.FileVersion();
        if (giDebug != 0) app::Box("Couldn't get IE version");
        return {};
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine 0", app::vbExclamation,
                 "GetIEVer");
        return {};
    }
}
