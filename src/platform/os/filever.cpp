/*
 * Keeps a process-wide table of version records by path and answers look-ups from it, building the
 * running executable's record on demand. Paths are first reduced to one key form, so links and
 * different spellings of an existing file reach the same entry. A registered entry wins over the
 * built record, and an entry holding nullopt hides it.
 */
#include "platform/os/filever.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/os/app.h"
#include "platform/os/files.h"

namespace os {

namespace {

std::map<std::string, std::optional<FileVersionInfo>>& Registered() {
    static std::map<std::string, std::optional<FileVersionInfo>> r;
    return r;
}

std::string Key(const std::string& path) {
    // CanonicalPath is empty for a file that does not exist, so such a path is keyed by its
    // textual absolute form instead. A record registered before the file exists is found
    // afterwards only if both forms agree, that is, if no link is involved.
    std::string c = CanonicalPath(path);
    return c.empty() ? GetFullPathName(path) : c;
}

constexpr std::uint16_t kEnglishUs = 0x0409;
constexpr std::uint16_t kUnicode = 0x04B0;

}  // namespace

std::string VersionBlockName(std::uint16_t language, std::uint16_t codePage) {
    // Eight digits and the terminating zero: 0x0409 and 0x04B0 give "040904B0".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%04X%04X", language, codePage);
    return buf;
}

FileVersionInfo OwnVersionInfo() {
    const auto major = static_cast<std::uint32_t>(App.Major());
    const auto minor = static_cast<std::uint32_t>(App.Minor());
    const auto rev = static_cast<std::uint32_t>(App.Revision());
    FileVersionInfo info;
    FixedFileInfo f;
    // Version 2.5 becomes 0x00020005; minor must stay below 65536 or it would spill into the major
    // half.
    f.fileVersionMS = f.productVersionMS = (major << 16) | minor;
    f.fileVersionLS = f.productVersionLS = rev;
#ifndef NDEBUG
    f.fileFlags = 1;
#endif
    f.fileType = 1;
    info.fixed = f;
    // This pair must match the block name used for the strings below, since a reader derives the
    // name from it.
    info.translations = {{kEnglishUs, kUnicode}};
    char version[32];
    // 1, 2 and 34 give "1.02.0034".
    std::snprintf(version, sizeof version, "%u.%02u.%04u", major, minor, rev);
    std::string exe = App.EXEName();
    info.strings[VersionBlockName(kEnglishUs, kUnicode)] = {
        {"CompanyName", "eNotra"},  {"FileDescription", "eNotra"}, {"FileVersion", version},
        {"InternalName", exe},      {"OriginalFilename", exe},     {"ProductName", "eNotra"},
        {"ProductVersion", version},
    };
    return info;
}

std::optional<FileVersionInfo> GetFileVersionInfo(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::string key = Key(path);
    auto& r = Registered();
    // The table is searched before the executable test, so a record set for our own file replaces
    // the built one.
    if (auto it = r.find(key); it != r.end()) return it->second;
    if (key == CanonicalPath("/proc/self/exe")) return OwnVersionInfo();
    return std::nullopt;
}

void SetFileVersionInfo(const std::string& path, std::optional<FileVersionInfo> info) {
    // nullopt is stored rather than erased; that is what lets it hide the executable's own record.
    Registered()[Key(path)] = std::move(info);
}

std::string VerLanguageName(std::uint16_t language) {
    static const std::map<std::uint16_t, const char*> names = {
        {0x0000, "Language Neutral"},       {0x0404, "Chinese (Traditional)"},
        {0x0405, "Czech"},                  {0x0406, "Danish"},
        {0x0407, "German (Germany)"},       {0x0408, "Greek"},
        {0x0409, "English (United States)"}, {0x040A, "Spanish (Traditional Sort)"},
        {0x040B, "Finnish"},                {0x040C, "French (France)"},
        {0x040E, "Hungarian"},              {0x0410, "Italian (Italy)"},
        {0x0411, "Japanese"},               {0x0412, "Korean"},
        {0x0413, "Dutch (Netherlands)"},    {0x0414, "Norwegian (Bokmal)"},
        {0x0415, "Polish"},                 {0x0416, "Portuguese (Brazil)"},
        {0x0419, "Russian"},                {0x041D, "Swedish"},
        {0x041F, "Turkish"},                {0x0804, "Chinese (Simplified)"},
        {0x0807, "German (Switzerland)"},   {0x0809, "English (United Kingdom)"},
        {0x080A, "Spanish (Mexico)"},       {0x0816, "Portuguese (Portugal)"},
        {0x0C07, "German (Austria)"},       {0x0C09, "English (Australia)"},
        {0x0C0A, "Spanish (Spain)"},        {0x0C0C, "French (Canada)"},
        {0x1009, "English (Canada)"},
    };
    auto it = names.find(language);
    return it == names.end() ? std::string() : it->second;
}

std::string GetFullPathName(const std::string& path) {
    if (path.empty()) return {};
    std::string full = path;
    if (full[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return {};
        full = std::string(cwd) + "/" + full;
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    // The bound is inclusive so that pos may equal the size after a final slash; the empty part
    // found there is skipped and pos then passes the end.
    while (pos <= full.size()) {
        size_t end = full.find('/', pos);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(pos, end - pos);
        if (part == "..") {
            // ".." at the root has nothing to remove and stays at the root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    if (parts.empty()) return std::string(1, '/');
    std::string out;
    for (const auto& p : parts) {
        out += '/';
        out += p;
    }
    // A trailing slash survives: "/a/b/../c/" gives "/a/c/". The root has already returned above,
    // so it does not become "//".
    if (path.back() == '/') out += '/';
    return out;
}

}  // namespace os
