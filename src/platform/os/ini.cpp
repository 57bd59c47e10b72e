/*
 * Looks up one value in an INI-format file by scanning it from the top, and locates the favourites
 * folder. A flag records whether the current line lies in the wanted section, and the first
 * matching key ends the scan. Nothing is cached, so each look-up reads the file again.
 */
#include "platform/os/ini.h"

#include <filesystem>
#include <sstream>

#include "platform/os/files.h"

namespace os {

namespace {

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                                    const std::string& file, std::size_t size) {
    std::error_code ec;
    if (std::filesystem::is_symlink(file, ec) || !std::filesystem::is_regular_file(file, ec)) return fallback;
    const auto text = ReadWholeFile(file);
    if (!text) return fallback;
    std::istringstream in(*text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        std::string t = Trimmed(line);
        // A byte-order mark before the first section.
        if (t.rfind("\xEF\xBB\xBF", 0) == 0) t = Trimmed(t.substr(3));
        if (t.empty() || t[0] == ';') continue;
        if (t.front() == '[') {
            const auto close = t.find(']');
            // A header without a closing bracket matches no section, so the keys after it are
            // ignored until the next good header.
            inSection = close != std::string::npos && SameTextAscii(Trimmed(t.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos || !SameTextAscii(Trimmed(t.substr(0, eq)), key)) continue;
        // Only the first '=' separates key and value: "k=a=b" gives "a=b".
        std::string value = Trimmed(t.substr(eq + 1));
        // Room is kept for a terminator, so size 5 yields at most 4 bytes; 0 means no limit and is
        // tested first because size - 1 would wrap.
        if (size > 0 && value.size() > size - 1) value.resize(size - 1);
        return value;
    }
    return fallback;
}

std::string FavoritesFolder() {
    const std::string folder = HomeFolder() + "/Favorites";
    std::error_code ec;
    if (std::filesystem::is_symlink(folder, ec) || !std::filesystem::is_directory(folder, ec)) return {};
    return folder;
}

}  // namespace os
