// The capture benchmark's site, as ../bench's mkpage.py writes it: index.html
// with twenty named kinds of reference (a linked sheet with @import, url()
// in sheets, a style block with its own @import, an inline style, srcset,
// picture/source, a query string, a non-ASCII and a blank-holding file name,
// a lazy picture a script shows, a script-added picture, an input picture, a
// video poster, the body's background, an SVG image, an inline frame with
// its own sheet and picture, a web font, a linked page) and `pictures` more
// pictures; every picture is an 8x8 PNG of its own colour, so a saved copy
// can be checked picture by picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testhttp {

// The named pictures, in the order their colours are numbered (from 1).
const std::vector<std::string>& BenchNamedPictures();
// The colour number of a named picture (0 for a name that is none), and of
// the numbered picture i (100 + i).
int BenchSeed(const std::string& name);
inline int BenchSeed(int numbered) { return 100 + numbered; }
// A picture's colour as 0xRRGGBB.
inline std::uint32_t BenchColour(int seed) {
    return static_cast<std::uint32_t>((seed % 256) << 16 | ((seed / 256) % 256) << 8 | 77);
}
// Writes the site into `root` (made if missing).
void MakeBenchSite(const std::filesystem::path& root, int pictures);

}  // namespace testhttp
