// The open-file control: one per window that chooses files (the main
// window's file explorer, the image viewer's Add). It shows the program's
// open dialog in the mode the caller set in giExploreMode, with the band of
// instructions of that mode, and gives the chosen path.
#pragma once

#include <string>

namespace images {

class OpenImageControl {
public:
    // Write-only settings (OpenFile uses them; OpenImage only the owner).
    void ParentForm(long window) { parentForm_ = window; }
    void Filter(const std::string& filter) { filter_ = filter; }
    void FLAGS(long flags) { flags_ = flags; }
    void initdir(const std::string& folder) { initdir_ = folder; }
    // The title given is not kept: the dialog's title follows the mode.
    void Title(const std::string& title);

    // The dialog of the current mode (1: every file, 2: pictures) with its
    // band; the chosen path, or "" on Cancel and for any other mode.
    std::string OpenImage();
    // The dialog with the stored settings, without band or folder tracking.
    std::string OpenFile();

    // What the dialog was last given as its start folder.
    const std::string& LastInitDir() const { return initdir_; }

private:
    long parentForm_ = 0;
    std::string filter_;
    long flags_ = 0;
    std::string initdir_;
    std::string title_;
};

}  // namespace images
