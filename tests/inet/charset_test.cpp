#include "platform/inet/charset.h"

#include <gtest/gtest.h>

namespace {

// A reference of a page in a legacy set goes out as a browser sends it:
// the path (and fragment) in UTF-8, the query in the page's own bytes.
TEST(ReferenceAsSent, PathInUtf8QueryInThePagesSet) {
    struct Case {
        const char* reference;  // the page's bytes
        const char* charset;
        const char* sent;
    } cases[] = {
        {"\xB9\xCF.png", "big5", "%E5%9C%96.png"},
        {"q.png?w=\xB9\xCF", "big5", "q.png?w=%B9%CF"},
        {"\x8A\x47.png?w=\x8A\x47#\x8A\x47", "shift_jis", "%E7%B5%B5.png?w=%8AG#%E7%B5%B5"},
        {"caf\xE9.png?n=\xE9", "windows-1252", "caf%C3%A9.png?n=%E9"},
        {"caf\xC3\xA9.png?n=\xC3\xA9", "utf-8", "caf%C3%A9.png?n=%C3%A9"},
        // Undeclared: UTF-8 when it is valid, the Western set when not.
        {"caf\xC3\xA9.png", "", "caf%C3%A9.png"},
        {"caf\xE9.png", "", "caf%C3%A9.png"},
        {"plain/a.png?x=1", "big5", "plain/a.png?x=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(inet::ReferenceAsSent(c.reference, c.charset), c.sent) << c.reference;
}

TEST(DeclaredCharset, MetaCharsetOrHttpEquivWithinTheFirstKilobyte) {
    EXPECT_EQ(inet::DeclaredCharset("<html><head><meta charset=\"Big5\">"), "big5");
    EXPECT_EQ(inet::DeclaredCharset("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"),
              "shift_jis");
    EXPECT_EQ(inet::DeclaredCharset(std::string(1100, ' ') + "<meta charset=big5>"), "");
    EXPECT_EQ(inet::DecodeCharset("\xA4\xA4\xA4\xE5", "big5"), "中文");
    EXPECT_EQ(inet::DecodeCharset("\x93q\x94", "windows-1252"), "“q”");
}

}  // namespace
