// The per-user settings store: text values addressed by application,
// section and key. Each application name has one INI file of its own,
// <config>/eNotra/<application>.ini, where <config> is $XDG_CONFIG_HOME or
// ~/.config.
//
// File layout:
//     [Section]
//     Key=Value
// Section names, keys and values are stored with %XX escapes for the
// characters that would break the layout (control characters, "%", and in
// names "=", "[", "]", ";", "#", plus blanks at either end), so any text
// round-trips. Sections and keys are matched without regard to ASCII case;
// the spelling of the first save is kept.
//
// A missing, unreadable or malformed file reads as far as it goes: a line that
// is not a section or a key is skipped. Every change rewrites the whole file
// atomically (temporary file, flush, rename), under a lock shared by every
// process of the user, so a crash or a second instance never leaves half a
// file or loses the other's change.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace os {

// The folder that holds the settings files; tests point it at a temporary
// folder (an empty text restores the default).
std::string SettingsFolder();
void SetSettingsFolder(std::string folder);

// The file of one application name ("" for an empty name).
std::string SettingsFile(const std::string& app);

// The stored text, or `defaultValue` when the key (or the file) is absent.
std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue = {});

// Creates the section and key as needed and replaces an earlier value (the
// same value again writes nothing). False when the value could not be
// written; the store is then unchanged.
bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);
// Several keys of one section in one rewrite of the file: all of them or,
// when the file cannot be written, none. Values that are stored already
// write nothing.
bool SaveSettings(const std::string& app, const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& entries);

// Removes one key, one section with all its keys, or the whole application
// (its file). Removing something that is not there succeeds; false only when
// the change could not be written.
bool DeleteSetting(const std::string& app, const std::string& section, const std::string& key);
bool DeleteSetting(const std::string& app, const std::string& section);
bool DeleteSetting(const std::string& app);

// The keys and values of a section in file order; empty when it is absent.
std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app,
                                                               const std::string& section);

}  // namespace os
