// The read-only tree of the user's shortcut favourites (Form1.TV): the
// folders of ~/Favorites as folder nodes and their files as favourites,
// filled once while the main window loads; releasing the mouse over a
// favourite opens its address in the program's live browser.
#pragma once

#include <string>

namespace ui {
class TreeView;
}

namespace favorites {

// Fills the tree: the root "Web Shortcuts", then every
// sub-folder (each followed by its own contents) and the files; the root's
// children sorted by text, the root expanded and selected. No favourites
// folder: the root alone.
void GetFaves(ui::TreeView* tree);
void ListSubDirs(const std::string& path, std::string parentKey);
void ListFavFiles(const std::string& path, const std::string& parentKey);
// The "URL" of a shortcut file ("" when it has none).
std::string ReadIniValue(const std::string& file, const std::string& section, const std::string& key);

// Handlers of the main window.
void cmdIEFavs_Click();
void cmdIEFavs_MouseMove();
void TV_MouseUp(int Button, int Shift, float X, float Y);

}  // namespace favorites
