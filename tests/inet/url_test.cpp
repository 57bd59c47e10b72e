#include "platform/inet/url.h"

#include <gtest/gtest.h>

namespace {

using inet::CanonicalizeUrl;
using inet::CombineUrl;
using inet::CrackUrl;
using inet::CreateUrl;

struct Resolution {
    const char* reference;
    const char* expected;
};

// Every example of RFC 3986 sections 5.4.1 and 5.4.2, against its base.
TEST(CombineUrl, ResolvesTheRfcExamples) {
    const char* base = "http://a/b/c/d;p?q";
    const Resolution cases[] = {
        // normal
        {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"}, {"./", "http://a/b/c/"}, {"..", "http://a/b/"},
        {"../", "http://a/b/"}, {"../g", "http://a/b/g"}, {"../..", "http://a/"}, {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // abnormal
        {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},
        {"/../g", "http://a/g"}, {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"}, {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"}, {"http:g", "http:g"},
    };
    for (const auto& c : cases) EXPECT_EQ(CombineUrl(base, c.reference), c.expected) << "reference: " << c.reference;
}

TEST(CombineUrl, PageReferencesAndFailures) {
    const char* page = "http://example.com/dir/page.htm";
    const Resolution cases[] = {
        {"pics/a.htm", "http://example.com/dir/pics/a.htm"},
        {"./a.htm", "http://example.com/dir/a.htm"},
        {"/a.htm", "http://example.com/a.htm"},
        {"  img/b.gif \n", "http://example.com/dir/img/b.gif"},  // blanks around an attribute value
        {"https://other.org/x.js", "https://other.org/x.js"},
    };
    for (const auto& c : cases) EXPECT_EQ(CombineUrl(page, c.reference), c.expected) << c.reference;
    // A base without a scheme, and a base with an authority but no path.
    EXPECT_EQ(CombineUrl("example.com/dir/", "a.htm"), std::nullopt);
    EXPECT_EQ(CombineUrl("http://example.com", "a.htm"), "http://example.com/a.htm");
}

TEST(CrackUrl, SplitsEveryPart) {
    auto p = CrackUrl("HTTP://user:secret@News.Example.COM:8080/dir/a%20b.htm?x=1&y=2#top");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "http");
    EXPECT_EQ(p->user, "user");
    EXPECT_EQ(p->password, "secret");
    EXPECT_EQ(p->host, "news.example.com");
    EXPECT_EQ(p->port, 8080);
    EXPECT_TRUE(p->portGiven);
    EXPECT_EQ(p->path, "/dir/a%20b.htm");
    EXPECT_EQ(p->query, "x=1&y=2");
    EXPECT_EQ(p->fragment, "top");
    EXPECT_EQ(p->ExtraInfo(), "?x=1&y=2#top");
    EXPECT_EQ(CrackUrl("http://h/a%20b.htm", true)->path, "/a b.htm");
}

TEST(CrackUrl, PortsHostsAndRefusals) {
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"https://example.org", true, "example.org", 443, ""},
        {"ftp://files.example.org/pub/a.zip", true, "files.example.org", 21, "/pub/a.zip"},
        {"http://[::1]:81/x", true, "[::1]", 81, "/x"},
        {"http://h:/x", true, "h", 80, "/x"},          // an empty port is the default
        {"mailto:someone@example.org", true, "", 0, "someone@example.org"},
        {"http://h:99999/", false, "", 0, ""},         // beyond 65535
        {"http://h:8o/", false, "", 0, ""},            // not a number
        {"www.example.com/page.htm", false, "", 0, ""},  // no scheme
        {"", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        auto p = CrackUrl(c.url);
        ASSERT_EQ(p.has_value(), c.valid) << c.url;
        if (!p) continue;
        EXPECT_EQ(p->host, c.host) << c.url;
        EXPECT_EQ(p->port, c.port) << c.url;
        EXPECT_EQ(p->path, c.path) << c.url;
    }
}

TEST(CreateUrl, JoinsPartsAndEscapes) {
    auto p = CrackUrl("http://user:pw@example.com:8080/a/b.htm?q=1#f");
    ASSERT_TRUE(p);
    EXPECT_EQ(CreateUrl(*p), "http://user:pw@example.com:8080/a/b.htm?q=1#f");

    inet::UrlParts q;
    q.scheme = "https";
    q.host = "example.com";
    q.port = 443;  // the default port is not written
    q.path = "dir/my file\xC3\xA9.htm";
    q.query = "a=<b>";
    EXPECT_EQ(CreateUrl(q), "https://example.com/dir/my%20file%C3%A9.htm?a=%3Cb%3E");
    EXPECT_EQ(CreateUrl(q, false), "https://example.com/dir/my file\xC3\xA9.htm?a=<b>");

    q.host.clear();
    EXPECT_EQ(CreateUrl(q), std::nullopt);  // a web address needs a server
    q.scheme.clear();
    EXPECT_EQ(CreateUrl(q), std::nullopt);
}

TEST(CanonicalizeUrl, FlagsTheProgramUses) {
    struct Case {
        const char* url;
        unsigned flags;
        const char* expected;  // nullptr: refused
    };
    const unsigned decodeSpaces = inet::CanonDecode | inet::CanonEncodeSpacesOnly;
    const Case cases[] = {
        // Decode everything, resolve dot segments, encode blanks only.
        {"http://Example.COM/a/./b/../c%20d.htm", decodeSpaces, "http://example.com/a/c%20d.htm"},
        {"http://h/%41%62c/x y.gif", decodeSpaces, "http://h/Abc/x%20y.gif"},
        {"http://h/caf%C3%A9.htm?q=%3C", decodeSpaces, "http://h/caf\xC3\xA9.htm?q=<"},
        {"  http://h  ", decodeSpaces, "http://h/"},
        {"http://h/dir/?q=1", decodeSpaces, "http://h/dir/?q=1"},
        // Default: unsafe characters escaped, escapes kept.
        {"http://h/a b/<x>.htm?k=a b", inet::CanonDefault, "http://h/a%20b/%3Cx%3E.htm?k=a%20b"},
        {"http://h/a%2Fb", inet::CanonDefault, "http://h/a%2Fb"},
        // Browser mode leaves the query and fragment as they are.
        {"http://h/a b?x y#z z", inet::CanonBrowserMode, "http://h/a%20b?x y#z z"},
        {"http://h/a/../b", inet::CanonNoMeta, "http://h/a/../b"},
        {"http://h/100%", inet::CanonEncodePercent, "http://h/100%25"},
        // Refusals: no scheme, no server.
        {"www.example.com/a.htm", decodeSpaces, nullptr},
        {"http:///a.htm", decodeSpaces, nullptr},
        {"", inet::CanonDefault, nullptr},
    };
    for (const auto& c : cases) {
        auto got = CanonicalizeUrl(c.url, c.flags);
        if (c.expected)
            EXPECT_EQ(got, c.expected) << c.url;
        else
            EXPECT_EQ(got, std::nullopt) << c.url;
    }
}

TEST(UrlText, EscapesAndSchemes) {
    EXPECT_EQ(inet::UnescapeUrl("a%20b%zz%4"), "a b%zz%4");  // malformed escapes stay
    EXPECT_EQ(inet::EscapeUnsafe("a b\"|\x01"), "a%20b%22%7C%01");
    EXPECT_EQ(inet::EscapeUnsafe("a b<c>", true), "a%20b<c>");
    for (const char* s : {"http", "HTTPS", "ftp"}) EXPECT_TRUE(inet::IsFetchableScheme(s)) << s;
    for (const char* s : {"file", "gopher", "javascript", "data", ""}) EXPECT_FALSE(inet::IsFetchableScheme(s)) << s;
}

}  // namespace
