// libFuzzer target for the RTF reader: any bytes must read without a crash,
// a hang or a sanitizer report, and what was read must write and read back
// to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/rtf/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    rtf::Document d;
    d.SetRtf(in);
    const std::string once = d.Rtf();
    (void)d.Text();

    rtf::Document again;
    again.SetRtf(once);
    if (again.Rtf() != once) {
        std::fprintf(stderr, "write-read-write changed the bytes\n--- first\n%s\n--- second\n%s\n",
                     once.c_str(), again.Rtf().c_str());
        std::abort();
    }

    // The same bytes inserted into the middle of a document.
    rtf::Document host;
    host.SetText("ab\r\ncd");
    host.ReplaceRtf(1, 2, in);
    (void)host.Rtf();
    return 0;
}
