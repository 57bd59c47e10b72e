/*
 * Table-driven checks of the functions that sort and clean the addresses and file names met in web
 * pages. The tables set inputs beside expected results, and the loops stream the input into the
 * failure message so that a failed row names itself. The functions take text and return text or a
 * yes or no, so rows do not depend on one another.
 */
#include <gtest/gtest.h>

#include "app/ref_kinds.h"

TEST(RefKinds, TrimSubdirTakesTheFileNamePart) {
    // With a slash and no name after it the whole input comes back, as in "/dir/?q=1", but without
    // a slash an empty name stays empty, as in "?x". The last slash counts even inside a query, so
    // "a/b?c/d" gives "d".
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"/dir/page.htm?x=1", "page.htm"}, {"img.gif?v=2", "img.gif"}, {"?x", ""},
        {"/dir/", "/dir/"},                {"/dir/?q=1", "/dir/?q=1"}, {"a/b?c/d", "d"},
        {"C:\\pics\\a.jpg", "a.jpg"},      {"/a/\\b.gif", "b.gif"},    {"plain.css", "plain.css"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimSubdir(c.in), c.out) << c.in;
}

TEST(RefKinds, ResourceAndPageNames) {
    struct Case {
        const char* in;
        bool resource, page;
    } cases[] = {
        {"photo.JPEG", true, false},
        {"page.html", true, true},
        {"app.js?v=1", true, false},
        {"app.jsp", false, true},
        {"data.json", false, false},
        {"lib.js.gz", false, false},
        {"my.gifts.txt", true, false},
        {"big.sid", false, false},   // "g.sid" never counts
        {"index.php", false, false},
        {"page.php?id=2", false, false},
        {"default.aspx", false, true},
        {"page.htm_files", true, false},
        {"nodot", false, false},
        {"http://img.plate.example.com/logo.gif", true, true},  // ".pl" stands in the host
        {"www.cgiwork/logo.gif", true, false},
        {"http://example.com/dir/", false, false},
        {"fonts/f.woff2", true, false},
        {"pic.webp?x", true, false},
    };
    // The two answers are independent: "page.html" is both. Some extensions count in mid-name
    // ("my.gifts.txt" holds ".gif"), while ".js" does not count in "app.jsp" or "lib.js.gz".
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebResourceFile(c.in), c.resource) << c.in;
        EXPECT_EQ(IsHtmlFileName(c.in), c.page) << c.in;
    }
}

TEST(RefKinds, ScriptCodeIsToldFromAddresses) {
    struct Case {
        const char* in;
        bool js;
    } cases[] = {
        {"images/logo.gif", false},
        {"\"+imgPath+\"", true},
        {"+x.gif+", true},
        {"+x+", false},
        {"javascript:void(0)", true},
        {"pic.php?id=3", false},
        {"xthis.gif", false},
        {"/pics/this.gif", false},
        {"this.src", true},
        {"$1.gif", false},
        {"$(x)", true},
        {"a{b}", true},
        {"a#b#c", true},
        {"ad+z+x/pagead", false},
        {".x+y?a", true},
        {"say\"hi", true},
        {"\"quoted.gif\"", false},
    };
    // Plus signs alone do not make code: "+x.gif+" passes and "+x+" does not. Likewise "this"
    // counts at the start in "this.src" but not as a file name after a slash.
    for (const auto& c : cases) EXPECT_EQ(HasJS(c.in), c.js) << c.in;
}

TEST(RefKinds, ImageNames) {
    for (const char* yes : {"a.GIF", "\"pic.jpeg\";", "x/y/z.chart", "b.gifquote.x", "http://s/p.png?w=1", " logo.ico\r\n"})
        EXPECT_TRUE(IsImageFile(yes)) << yes;
    for (const char* no : {"", "a.gifx", "page.htm", "x.jpg/", "movie.swf"}) EXPECT_FALSE(IsImageFile(no)) << no;
}

TEST(RefKinds, CleanUps) {
    // The explicit length 7 keeps the NUL and what follows it; a plain literal would end at the
    // NUL.
    EXPECT_EQ(StripCrLf(std::string(" \r\n\0\r\n ", 7)), "");
    EXPECT_EQ(StripCrLf("abc;"), "abc");
    // One call takes off a single trailing semicolon.
    EXPECT_EQ(StripCrLf("abc;;"), "abc;");
    // A CR LF pair goes from the middle of the text, but a lone LF there stays.
    EXPECT_EQ(StripCrLf("a\r\nb\nc"), "ab\nc");
    EXPECT_EQ(StripCrLf("line \r"), "line ");
    EXPECT_EQ(StripQuotes("\"'x'\""), "x");
    // The nesting matters: double quotes around single ones lose both layers, the reverse loses
    // only the outer one.
    EXPECT_EQ(StripQuotes("'\"x\"'"), "\"x\"");
    EXPECT_EQ(StripQuotes("\""), "");
    EXPECT_EQ(StripQuotes("\"x"), "x");
    for (const char* yes : {"a", "Z", "7", "_", "-"}) EXPECT_TRUE(IsAlphaNum(yes)) << yes;
    for (const char* no : {".", "/", " ", "", "ab"}) EXPECT_FALSE(IsAlphaNum(no)) << no;
}

TEST(RefKinds, CanonUrlAndRemoveBrackets) {
    EXPECT_EQ(CanonUrl("HTTP://Example.COM/a/./b/../c%2520d.htm"), "http://example.com/a/c%20d.htm");
    EXPECT_EQ(CanonUrl("http://example.com/dir/?q=1"), "http://example.com/dir?q=1");
    // An empty result marks an address without a scheme and host.
    EXPECT_EQ(CanonUrl("relative/x.gif"), "");
    // Escapes that carry meaning stay escapes.
    EXPECT_EQ(CanonUrl("http://e.com/%41%7e/a%2Fb%3Fc%23d%26e f"), "http://e.com/A~/a%2Fb%3Fc%23d%26e%20f");
    EXPECT_EQ(RemoveBrackets("logo[1].gif"), "logo.gif");
    EXPECT_EQ(RemoveBrackets("a[2]b[2].js"), "ab.js");
    // The last bracketed part is removed wherever the same text occurs, so both "[2]" go above,
    // while "[1]" stays here because the last part is "[22]".
    EXPECT_EQ(RemoveBrackets("p[1]q[22].gif"), "p[1]q.gif");
    // Removing the part would leave no name, so the input is kept.
    EXPECT_EQ(RemoveBrackets("[1]"), "[1]");
    EXPECT_EQ(RemoveBrackets("x]y[z"), "x]y[z");
}
