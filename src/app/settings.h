// The per-user settings store as the program uses it: every entry lives
// under the application name `gsAppDir`, so each program folder name has its
// settings of its own. Failures are never reported: a failed save is
// ignored and a failed read counts as an absent key.
#pragma once

#include <string>
#include <utility>
#include <vector>

std::string GetSetting(const std::string& section, const std::string& key, const std::string& defaultValue = {});
void SaveSetting(const std::string& section, const std::string& key, const std::string& value);
// Several keys of one section, written to the store at once.
void SaveSettings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries);
void DeleteSetting(const std::string& section);

namespace app {

// Settings the maker or the packager configures, kept in the section
// "Options" of the store (defaults in brackets):
// - "Support Address": where users send their error log [support@enotra.invalid];
// - "Update Check Address": the page that announces new builds; only an
//   https address is used [empty: there is no update check];
// - "Online Manual Address": the online manual named in the copy-error box;
// - "System Root": the folder that stands for the system drive's root, where
//   the installer's temporary tutorial folder lies [the user's own
//   $XDG_DATA_HOME/eNotra: one program folder serves every user of the
//   machine, and each user's first start lays the folder down there];
// - "Held Back Script Host": the host part of a site whose main script
//   ("main.js"), run from a saved copy, replaces the copy with the live site:
//   saved pages from there keep the script tag with its file renamed, so it
//   never runs offline [empty: no site is treated so].
std::string SupportAddress();
std::string UpdateCheckAddress();
std::string OnlineManualAddress();
std::string SystemRoot();
std::string HeldBackScriptHost();

}  // namespace app
