// Helpers the navigation and page-load handlers of this folder share.
#pragma once

#include <string>

namespace child {
class frmChildForm;
}

namespace nav {

// The local path an address names, without its "#" or "?" part.
std::string PathOf(const std::string& address);
// The address names a file inside the folder (after resolving "..").
bool InsideFolder(const std::string& address, const std::string& folder);
// The record folder ("<gsDataPath>/Web/<n>/") a page shown from `location`
// lies in, or "" when it lies in none.
std::string SavedPageFolder(const std::string& location);
// The text names a place inside the data folder's record folders.
bool InRecordFolders(const std::string& text);
std::string WithSlash(std::string base);
// The address names a video or sound file by its extension.
bool IsVideo(const std::string& address);
// The child's Text1.Tag as text.
std::string TextTagOf(const child::frmChildForm* c);
// Opens the live address in a new online child, guarded for 3 s.
void ReopenLive(const std::string& live);

}  // namespace nav
