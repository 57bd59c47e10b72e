// The text of a settings file (the layout settings.h describes), read into
// its sections and keys and written back. The store reads and rewrites every
// file through these two, so a save keeps whatever the file held as far as
// it could be read.
#pragma once

#include <string>
#include <vector>

namespace os::settings_file {

struct Entry {
    std::string key;
    std::string value;
};
struct Section {
    std::string name;
    std::vector<Entry> entries;
};
using Ini = std::vector<Section>;

// Sections in file order, each named once (a later header of the same name,
// in any ASCII case, adds to the first); a key given twice keeps its last
// value at its first place.
Ini Parse(const std::string& text);
// Every section that holds a key, with its escapes: Parse gives it back.
std::string Format(const Ini& ini);

}  // namespace os::settings_file
