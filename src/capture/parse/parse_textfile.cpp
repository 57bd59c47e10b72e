// Whether a file can be taken in as text.
#include <filesystem>

#include "app/files.h"
#include "app/text.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_text.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"

namespace capture {

using namespace scan;

// `emptyFile` is only ever set to true, and `percent` and `cleaned` are written only on the last
// path, so the caller must initialise all three.
bool IsTextFile(const std::string& path, bool& emptyFile, float& percent, std::string& cleaned) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Any failure to get the size is reported as a missing file.
    if (ec) vb::Raise(vb::err::FileNotFound);
    if (size == 0) {
        emptyFile = true;
        return true;
    }
    static const char* const kText[] = {"txt", "js",  "css", "xml", "xsl", "rtf", "bat",
                                        "ini", "inf", "log", "asc", "ans", "url", "sam"};
    const std::string ext = GetFileExt(path);
    // A listed extension settles it without the content being read.
    for (const char* t : kText)
        if (Same(ext, t)) return true;
    const std::string text = ReadFile(path);
    if (text.empty()) vb::Raise(vb::err::FileNotFound);
    // The first 1000 characters (UTF-8 sequences count once).
    std::size_t chars = 0, printable = 0;
    for (std::size_t i = 0; i < text.size() && chars < 1000; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Continuation bytes are passed over; the lead byte counts as one character, and not a
        // printable one.
        if ((c & 0xC0) == 0x80) continue;
        ++chars;
        if (c == 9 || c == 10 || c == 12 || c == 13 || (c >= 32 && c <= 126)) ++printable;
    }
    const double ratio = static_cast<double>(printable) / static_cast<double>(chars);
    if (ratio >= 0.95) return true;
    // Works on the whole text, not just the sample. With 940 printable of 1000 the ratio is 0.94
    // and `percent` becomes 94.
    std::string clean = StripLowAscii(text);
    if (clean.empty()) return false;
    cleaned = std::move(clean);
    percent = static_cast<float>(vb::Round(ratio * 100.0, 1));
    return true;
}

}  // namespace capture
