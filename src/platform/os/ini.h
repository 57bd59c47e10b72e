// Reading one value of an INI-format file, as the shortcut files of a
// favourites folder hold them ("[InternetShortcut]", "URL=...").
#pragma once

#include <string>

namespace os {

// The value of `key` in `[section]` of the file (both names compared without
// regard to ASCII case, blanks around the key and the value removed), at
// most `size` - 1 bytes of it; `fallback` when the file, the section or the
// key is missing. A symbolic link is not followed.
std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                                    const std::string& file, std::size_t size = 255);

// The user's favourites folder of shortcut files: "Favorites" in the home
// folder when it is a folder of its own (not a link); empty when there is
// none.
std::string FavoritesFolder();

}  // namespace os
