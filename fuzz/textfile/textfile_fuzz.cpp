// libFuzzer target for the reader that decides whether a file the user
// opens or drops can be taken in as a text page: any bytes as a file must
// read without a crash, a hang or a sanitizer report, and what it gives must
// make sense: a share of printable characters from 0 to 100, and a cleaned
// text of letters, digits and single blanks only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture/parse/parse_text.h"
#include "fuzz/common/scratch.h"
#include "platform/vb/error.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void Check(const std::string& path) {
    bool empty = false;
    float percent = -1;
    std::string cleaned;
    bool text = false;
    try {
        text = capture::IsTextFile(path, empty, percent, cleaned);
    } catch (const vb::Error&) {
        return;  // the caller's handler reports an unreadable file
    }
    if (!cleaned.empty()) {
        if (!text) Fail("a cleaned text for a file that is no text");
        if (!(percent >= 0 && percent <= 100)) Fail("a share of printable characters of " + std::to_string(percent));
        if (cleaned.front() == ' ' || cleaned.back() == ' ') Fail("blanks at an end of the cleaned text");
        for (std::size_t i = 0; i < cleaned.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(cleaned[i]);
            const bool kept = c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!kept) Fail("a character the cleaned text must not hold: " + std::to_string(c));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = ScratchFolder("textfile-fuzz");
    // A file without a known text ending, so that its bytes are read and
    // judged (the endings the program knows as text are taken unread).
    const std::string path = folder + "/dropped.dat";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        Fail("cannot write " + path);
    }
    Check(path);
    std::remove(path.c_str());
    return 0;
}
