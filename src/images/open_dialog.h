// The program's open dialog for its two file-choosing tasks, the file
// explorer (mode 1) and adding an image (mode 2): the start folder of each
// mode, remembered in the settings and following the user's browsing, a
// one-shot start folder other commands can set, and the band of
// instructions below the dialog's controls.
#pragma once

#include <string>

namespace images {

inline constexpr const char* kExplorerTitle = " eNotra Explorer ";
inline constexpr const char* kAddImageTitle = "          Add an Image to Your Indexed Images Collection";
inline constexpr long kDialogFlags = 0x80020;  // the dialog's own flags, added to the caller's

// The band's lines of a mode (joined by CR); empty for any other mode.
std::string BandText(int mode);

// Shows the dialog. The filter is "description|pattern" pairs (empty: every
// file); the start folder is the caller's, unless the mode's stored folder
// or gsOpenStartDir says otherwise; the title follows the mode whatever the
// caller passed. With `overlay`, the band shows and the browsed folders are
// stored. On return filter, folder and title hold what the dialog was
// given. The chosen file's path, or "".
std::string ShowOpenImage(long owner, std::string& filter, long flags, std::string& initDir, std::string& title,
                          bool overlay);

// Stores the folder of a path (up to and including its last "/") as the
// start folder of the mode in force: PrefText24 in mode 1, ImageInitDir in
// any other. A path without a folder stores nothing.
void SaveInitDir(const std::string& sFilePath);

// True for "/", and for a path that names an entry (wildcards allowed); a
// folder written with a trailing "/" and an empty path give False.
bool FileOrDriveExists(const std::string& path);

}  // namespace images
