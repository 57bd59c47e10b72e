#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "app/text.h"
#include "platform/vb/variant.h"

TEST(TextHelpers, HasValueTable) {
    struct Case {
        vb::Variant v;
        bool expected;
        const char* what;
    } cases[] = {
        {vb::Variant(0), false, "0"},
        {vb::Variant(0.0), false, "0.0"},
        {vb::Variant(-1), true, "-1"},
        {vb::Variant(""), false, "empty text"},
        {vb::Variant(" "), false, "one blank"},
        {vb::Variant("  "), true, "two blanks"},
        {vb::Variant("0"), true, "text 0"},
        {vb::Variant(vb::DateTime(0)), true, "a date"},
        {vb::Variant(true), false, "Boolean True"},
        {vb::Variant::Null(), false, "Null"},
        {vb::Variant(), false, "Empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::HasValue(c.v), c.expected) << c.what;
}

TEST(TextHelpers, StripCtrlChars) {
    EXPECT_EQ(StripCtrlChars("a\r\nb"), "a b");
    EXPECT_EQ(StripCtrlChars("a\nb"), "ab");
    EXPECT_EQ(StripCtrlChars("a\rb"), "ab");
    EXPECT_EQ(StripCtrlChars("a\tb"), "ab");
    EXPECT_EQ(StripCtrlChars(std::string("a\0b", 3)), "ab");
    EXPECT_EQ(StripCtrlChars("a\fb\x1f"), "a\fb\x1f");
}

TEST(TextHelpers, StripLowAscii) {
    EXPECT_EQ(StripLowAscii("a-b_c!"), "a b c");
    EXPECT_EQ(StripLowAscii("-!?."), "");
    // A letter outside ASCII counts as one character, not one per byte.
    EXPECT_EQ(StripLowAscii("x\xC3\xA9y"), "x y");
}

TEST(TextHelpers, IsPdfUrl) {
    gUrl.clear();
    EXPECT_TRUE(IsPdfUrl("http://example.com/docs/paper.pdf"));
    EXPECT_TRUE(IsPdfUrl("http://example.com/get?file=a.PDF"));
    EXPECT_FALSE(IsPdfUrl("http://www.pdf.example.com/index.html"));
    EXPECT_FALSE(IsPdfUrl("http://example.com/page.htm"));
    gUrl = "res:pdf://viewer";
    EXPECT_TRUE(IsPdfUrl("http://example.com/page.htm"));
    gUrl.clear();
}

TEST(TextHelpers, WebAddressesFromOutside) {
    struct Case {
        const char* text;
        bool web;
    } cases[] = {
        {"http://example.com/a", true},
        {"HTTPS://Example.COM", true},
        {"ftp://files.example.com/pub/", true},
        {"http://user:pw@example.com:8080/x?q=1#f", true},
        {"feed://example.com/rss", false},
        {"javascript:alert(1)", false},
        {"http:///nohost", false},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"http://bad host/", false},
        {"Search the web", false},
        {"http://example.com:80x/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::IsWebAddress(c.text), c.web) << c.text;
}

// What the program's browser is sent for a record's source, a typed address
// or a page's link: the one answer every caller shares.
TEST(TextHelpers, WebAddressToOpenTakesOnlyWebAddressesAndReadsFeedsOverHttp) {
    struct Case {
        const char* text;
        const char* opens;
    } cases[] = {
        {"http://example.org/tides.htm", "http://example.org/tides.htm"},
        {"  HTTPS://example.org/a?b=c\t", "HTTPS://example.org/a?b=c"},
        {"ftp://files.example.org/pub/", "ftp://files.example.org/pub/"},
        {"feed://example.org/rss", "http://example.org/rss"},
        {"FEED://example.org/rss", "http://example.org/rss"},
        {"feed:https://example.org/rss", "https://example.org/rss"},
        {"feed:http://example.org/rss", "http://example.org/rss"},
        {"feed:javascript:alert(1)", ""},
        {"feed:", ""},
        {"feed", ""},
        {"see http://example.org", ""},
        {"javascript:alert(1)//http://x", ""},
        {"file:///etc/passwd?http", ""},
        {"http://", ""},
        {"http://exa mple.org", ""},
        {"http://example.org/a b", ""},
        {"http://example.org/\x01", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(app::WebAddressToOpen(c.text), c.opens) << c.text;
}

TEST(TextHelpers, AddressForLogDropsCredentialsAndQuery) {
    EXPECT_EQ(app::AddressForLog("https://joe:secret@mail.example.com:8443/inbox?token=abc#m1"),
              "https://mail.example.com:8443/inbox");
    EXPECT_EQ(app::AddressForLog("http://example.com"), "http://example.com");
    EXPECT_EQ(app::AddressForLog("not an address"), "");
}
