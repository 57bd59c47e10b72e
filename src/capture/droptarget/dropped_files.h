// Readers of files dropped on the drop targets: a text-like file becomes a
// word-processor record of its content, an Internet shortcut gives its
// target address.
#pragma once

#include <cstddef>
#include <string>

namespace capture {

// The address read from the last dropped Internet shortcut; the drop
// handlers empty it when the drop is over.
extern std::string gsShortcutUrl;

// The largest text a drop takes (a dropped text or the file it names):
// anything bigger is refused with a box and makes no record.
inline constexpr std::size_t kMaxDropText = 16u * 1024 * 1024;

// A new word-processor record holding the file's bytes (as RTF when they
// are RTF), its source the file's path. A file over the drop limit or
// holding binary data is refused with a box and makes no record: False.
bool GetTextFromDisk(const std::string& path);

// The target of an Internet shortcut: the value of the key "URL" in its
// "[InternetShortcut]" section, into gsShortcutUrl; left as it was when the
// file has none.
void GetUrlFile(const std::string& path);

}  // namespace capture
