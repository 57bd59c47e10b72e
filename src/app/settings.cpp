#include "app/settings.h"

#include "app/boxes.h"

#include "app/globals.h"
#include "app/text.h"
#include "platform/os/files.h"
#include "platform/os/shell.h"
#include "platform/os/settings.h"
#include "platform/vb/strings.h"

std::string GetSetting(const std::string& section, const std::string& key, const std::string& defaultValue) {
    try {
        return os::GetSetting(gsAppDir, section, key, defaultValue);
    } catch (...) {
        app::PassOver();
        return defaultValue;
    }
}

void SaveSetting(const std::string& section, const std::string& key, const std::string& value) {
    SaveSettings(section, {{key, value}});
}

void SaveSettings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries) {
    try {
        os::SaveSettings(gsAppDir, section, entries);
    } catch (...) {
        app::PassOver();
    }
}

void DeleteSetting(const std::string& section) {
    try {
        os::DeleteSetting(gsAppDir, section);
    } catch (...) {
    app::PassOver();
    }
}

namespace app {

std::string SupportAddress() { return GetSetting("Options", "Support Address", "support@enotra.invalid"); }

std::string UpdateCheckAddress() {
    std::string url = GetSetting("Options", "Update Check Address", "");
    ParsedUrl p;
    // Only a page fetched over an authenticated connection may announce a build.
    if (!ParseUrl(url, p) || p.scheme != "https") return {};
    return url;
}

std::string OnlineManualAddress() { return GetSetting("Options", "Online Manual Address", ""); }

std::string HeldBackScriptHost() { return vb::Trim(GetSetting("Options", "Held Back Script Host", "")); }

std::string SystemRoot() {
    std::string root = GetSetting("Options", "System Root", "");
    // Without a setting, a folder of the user's own: the program folder is
    // shared by every account and may not be theirs to write.
    if (root.empty()) root = os::DataHome() + "/eNotra";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace app
