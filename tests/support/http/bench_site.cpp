/*
 * Builds a small static web site on disk whose pictures are told apart by colour. MakeBenchSite
 * writes the named and numbered pictures first, then the sheets, script, frame and pages that
 * refer to them. Png turns a colour number into a complete PNG file, using Chunk for its parts and
 * Be32 for its integers. The name list and the file names in the markup depend on each other, so
 * they must change together.
 */
#include "http/bench_site.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>

namespace testhttp {

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The most significant byte goes first, as PNG stores integers: 8 becomes 00 00 00 08.
void Be32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
}

// The length counts the data alone, while the CRC covers type and data. `type` must have at least
// four characters; IEND, with no data, comes to 12 bytes.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    Be32(out, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8x8 picture of one colour, byte for byte as the script writes it.
std::string Png(int seed) {
    const int w = 8, h = 8;
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with a filter byte, 0 for none, so the raw data is 8 * (1 + 8 * 3) = 200
        // bytes.
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            // Red is the low byte of the number and green the next: 300 gives 44, 1, 77.
            // BenchColour must follow the same rule.
            raw += static_cast<char>(seed % 256);
            raw += static_cast<char>((seed / 256) % 256);
            raw += static_cast<char>(77);
        }
    }
    // `size` goes in as the room available and comes back as the length used, so the string is cut
    // to it afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::string ihdr;
    Be32(ihdr, w);
    Be32(ihdr, h);
    // Eight bits a channel, RGB, then the compression, filter and interlace methods, all 0. The
    // explicit length keeps the zero bytes, which would otherwise end the string.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace

const std::vector<std::string>& BenchNamedPictures() {
    // The position sets the colour: "a" is 1, "s0" is 2, and inserting a name renumbers those
    // after it. The 23 names stay clear of the numbered pictures, which start at 100.
    static const std::vector<std::string> names = {
        "a",  "s0", "s1",    "s2",   "p0", "p1",    "bg",     "imp",    "imp2",  "styleblock", "inline", "frameimg",
        "framecss", "p2", "q", "\xc3\xa9t\xc3\xa9", "lazy", "js", "input", "poster", "bodybg", "svgimg", "sp ace"};
    return names;
}

int BenchSeed(const std::string& name) {
    const auto& names = BenchNamedPictures();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

void MakeBenchSite(const fs::path& root, int pictures) {
    const auto& names = BenchNamedPictures();
    for (std::size_t i = 0; i < names.size(); ++i)
        Write(root / "img" / (names[i] + ".png"), Png(static_cast<int>(i) + 1));
    std::string extra;
    for (int i = 0; i < pictures; ++i) {
        char name[16], line[64];
        // Picture 7 becomes 0007.png with colour 107.
        std::snprintf(name, sizeof name, "%04d.png", i);
        Write(root / "img" / "n" / name, Png(BenchSeed(i)));
        std::snprintf(line, sizeof line, "%s<img src=\"img/n/%04d.png\" alt=\"n%d\">", i ? "\n" : "", i, i);
        extra += line;
    }
    Write(root / "fonts/f.woff2", "wOF2" + std::string(60, '\0'));
    // Addresses in a sheet are relative to the sheet, so ../img leads from css/ to img/. The
    // @import has to come before the other rules.
    Write(root / "css/main.css",
          "@import url(\"imp.css\");\nbody { background-image: url(../img/bg.png); }\n"
          "@font-face { font-family: F; src: url(\"../fonts/f.woff2\") format(\"woff2\"); }\n");
    Write(root / "css/imp.css", ".imp { background: url('../img/imp.png') no-repeat; }\n");
    Write(root / "css/imp2.css", ".imp2 { background: url(../img/imp2.png); }\n");
    Write(root / "css/frame.css", ".f { background: url(../img/framecss.png); }\n");
    // The script is loaded in the head, so it waits for the document before touching the body. Its
    // pictures are requested only once it runs.
    Write(root / "js/app.js",
          "document.addEventListener(\"DOMContentLoaded\",function(){var i=document.createElement(\"img\");"
          "i.src=\"img/js.png\";i.id=\"jsimg\";document.body.appendChild(i);"
          "document.querySelectorAll(\"img[data-src]\").forEach(function(e){e.src=e.getAttribute(\"data-src\");});});\n");
    Write(root / "frame.html",
          "<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"css/frame.css\"></head>"
          "<body><div class=\"f\">frame</div><img src=\"img/frameimg.png\"></body></html>\n");
    Write(root / "page2.html",
          "<!doctype html><html><head><meta charset=\"utf-8\"><title>Page 2</title></head>"
          "<body><p>linked page</p><img src=\"img/p2.png\"><a href=\"index.html\">back</a></body></html>\n");
    // The percent-encoded addresses stand for the UTF-8 name and "sp ace.png" on disk, and
    // img/q.png?v=2 for q.png.
    Write(root / "index.html",
          "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Fixture page</title>\n"
          "<link rel=\"stylesheet\" href=\"css/main.css\">\n"
          "<style>@import \"css/imp2.css\"; .sb { background: url(\"img/styleblock.png\"); }</style>\n"
          "<script src=\"js/app.js\"></script>\n</head>\n<body background=\"img/bodybg.png\">\n<h1>Fixture</h1>\n"
          "<div class=\"imp\">imp</div><div class=\"imp2\">imp2</div><div class=\"sb\">sb</div>\n"
          "<div style=\"background-image:url('img/inline.png')\">inline</div>\n"
          "<img id=\"a1\" src=\"img/a.png\"><img id=\"a2\" src=\"img/a.png\">\n"
          "<img id=\"ss\" src=\"img/s0.png\" srcset=\"img/s1.png 1x, img/s2.png 2x\">\n"
          "<picture><source srcset=\"img/p1.png\"><img id=\"pic\" src=\"img/p0.png\"></picture>\n"
          "<img id=\"qs\" src=\"img/q.png?v=2\">\n<img id=\"utf\" src=\"img/%C3%A9t%C3%A9.png\">\n"
          "<img id=\"spc\" src=\"img/sp%20ace.png\">\n"
          "<img id=\"lazy\" data-src=\"img/lazy.png\" src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">\n"
          "<input type=\"image\" src=\"img/input.png\">\n"
          "<video poster=\"img/poster.png\" width=\"8\" height=\"8\"></video>\n"
          "<svg width=\"8\" height=\"8\"><image href=\"img/svgimg.png\" width=\"8\" height=\"8\"/></svg>\n"
          "<iframe src=\"frame.html\" width=\"100\" height=\"50\"></iframe>\n<a href=\"page2.html\">page 2</a>\n" +
              extra + "\n</body></html>\n");
}

}  // namespace testhttp
