#include <gtest/gtest.h>

#include "app/url_forms.h"

TEST(UrlForms, SiteRootAndFolder) {
    struct Case {
        const char *in, *base, *full;
    } cases[] = {
        {"", "", ""},
        {"localhost", "localhost", ""},
        {"../a.gif", "", ""},
        {"www.example.com", "http://www.example.com/", ""},
        {"http://example.com", "http://example.com/", "http://example.com/"},
        {"https://example.com/a/b/c.htm", "https://example.com/", "https://example.com/a/b/"},
        {"ftp://example.com/pub/x.zip", "ftp://example.com/", "ftp://example.com/pub/"},
        {"example.com/a/b.htm", "http://example.com/", "http://example.com/a/"},
        {"http://example.com/dir/page.htm?x=a/b.c", "http://example.com/", "http://example.com/dir/"},
        {"http://example.com/dir", "http://example.com/", "http://example.com/dir/"},
        {"http://example.com/", "http://example.com/", "http://example.com/"},
        {"page.asp?a=1&b=2", "http://page.asp?a=1&b=2/", ""},
        {"www.example.com/list.asp&x", "http://www.example.com/", "http://www.example.com/"},
        {"http://127.0.0.1:8080/a/p.htm", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/a/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetBaseUrl(c.in), c.base) << c.in;
        EXPECT_EQ(GetFullBaseUrl(c.in), c.full) << c.in;
    }
}

TEST(UrlForms, FragmentsGoUnlessTheyCarryParameters) {
    EXPECT_EQ(StripUrlFragment("http://example.com/p.htm#top"), "http://example.com/p.htm");
    EXPECT_EQ(StripUrlFragment("http://example.com/app#!a=1"), "http://example.com/app#!a=1");
    EXPECT_EQ(StripUrlFragment("http://example.com/p#x,y"), "http://example.com/p#x,y");
    EXPECT_EQ(StripUrlFragment("http://example.com/p.htm#"), "http://example.com/p.htm");
    EXPECT_EQ(StripUrlFragment("http://example.com/p.htm"), "http://example.com/p.htm");
}

TEST(UrlForms, ReferencesResolveAsTheBrowserResolvesThem) {
    const char* page = "http://example.com/a/b/c/page.htm";
    struct Case {
        const char *ref, *out;
    } cases[] = {
        {"../x.gif", "http://example.com/a/b/x.gif"},
        {"../../x.gif", "http://example.com/a/x.gif"},
        {"../../../x.gif", "http://example.com/x.gif"},
        {"../../../../../x.gif", "http://example.com/x.gif"},
        {"x.gif", "http://example.com/a/b/c/x.gif"},
        {"./x.gif", "http://example.com/a/b/c/x.gif"},
        {"/img/x.gif", "http://example.com/img/x.gif"},
        {"//cdn.example.org/x.js", "http://cdn.example.org/x.js"},
        {"https://example.org/x.js", "https://example.org/x.js"},
        {"my pic.gif", "http://example.com/a/b/c/my%20pic.gif"},
        {"..\\y.gif", "http://example.com/a/b/y.gif"},
        {"pics/a\n.gif", "http://example.com/a/b/c/pics/a.gif"},
        {"?q=1", "http://example.com/a/b/c/page.htm?q=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveUrl(page, c.ref), c.out) << c.ref;
    EXPECT_EQ(ResolveUrl("example.com/page.htm", "x.gif"), "http://example.com/x.gif");
    EXPECT_EQ(ResolveUrl("", "x.gif"), "");
}

TEST(UrlForms, Domains) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"", ""},
        {"nodots", ""},
        {"http://www.example.com/path/page.htm", "example.com"},
        {"http://news.example.com/", "example.com"},
        {"http://a.b.example.com/x", "example.com"},
        {"http://a.b.c.example.com/", "example.com"},
        {"http://a.b.c.d.example.com/", ""},
        {"http://example.co.uk/", "co.uk"},
        {"http://www.example.com.au/x", "example.com.au"},
        {"http://example.com.com/", "com.com"},
        {"http://example.com:8080/x", "example.com:8080"},
        {"go.asp?u=http://example.org/", ""},
        {"page.htm", ""},
        {"www.w3.example.org", "example.org"},
        {"http://\\www.example.com\\/x", "example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDomain(c.in), c.out) << c.in;
    std::string path;
    EXPECT_EQ(GetDomain2("www.shop.example.com.au/a/b.htm", path), "shop.example.com.au");
    EXPECT_EQ(path, "/a/b.htm");
}

TEST(UrlForms, CrackUrlSplitsAndJoins) {
    CCrackUrl c;
    c.SetValue("HTTP://user:pw@Example.COM:8080/a/../b.htm?q=1#top");
    EXPECT_EQ(c.SchemeName(), "http");
    EXPECT_EQ(c.Scheme(), CCrackUrl::SchemeHttp);
    EXPECT_EQ(c.HostName(), "example.com");
    EXPECT_EQ(c.Port(), 8080);
    EXPECT_EQ(c.UserName(), "user");
    EXPECT_EQ(c.Password(), "pw");
    EXPECT_EQ(c.URLPath(), "/b.htm");
    EXPECT_EQ(c.ExtraInfo(), "?q=1#top");
    c.SetHostName("other.org");
    c.SetPort(80);
    c.SetURLPath("/x y.htm");
    EXPECT_EQ(c.Value(), "http://user:pw@other.org/x%20y.htm?q=1#top");
    EXPECT_EQ(c.LastDllError(), 0);

    c.SetValue("not an address");
    EXPECT_EQ(c.HostName(), "");
    EXPECT_EQ(c.Value(), "");
    EXPECT_NE(c.LastDllError(), 0);
}

TEST(UrlForms, NameEndings) {
    EXPECT_EQ(ConvertToMpegFileName("clip.MPG"), "clip.mpeg");
    EXPECT_EQ(ConvertToMpegFileName("song.mp3"), "song.mpeg");
    EXPECT_EQ(ConvertToMpegFileName("tune.mid"), "tune.mid");
    EXPECT_EQ(ConvertToMpegFileName("pic.gif"), "pic.gif");
    EXPECT_EQ(ConvertToHtmlFileName("feed.xml"), "feed.xml");
    EXPECT_EQ(ConvertToHtmlFileName("index.php?id=3.html"), "index.htm");
    EXPECT_EQ(ConvertToHtmlFileName("page.html"), "page.html");
    EXPECT_EQ(ConvertToHtmlFileName("default.ASPX"), "default.htm");
    EXPECT_EQ(ConvertToHtmlFileName("show.cgi"), "show.htm");
}

TEST(UrlForms, VideoAndDownloadAddresses) {
    std::string attr = "keep";
    EXPECT_TRUE(IsVideo("http://s.com/clip.FLV?x=1", attr));
    EXPECT_EQ(attr, "keep");
    EXPECT_TRUE(IsVideo("clip.mov", attr));
    EXPECT_EQ(attr, "src");
    EXPECT_TRUE(IsVideo("clip.mpeg", attr));
    EXPECT_EQ(attr, "filename");
    attr = "keep";
    for (const char* no : {"clip.txt", "", "http://s.com/videos/", "clip.mkv"}) EXPECT_FALSE(IsVideo(no, attr)) << no;
    EXPECT_EQ(attr, "keep");

    for (const char* yes : {"report.docx", "a.pdf?x=1", "http://s.com/dl/setup.EXE", "disk.iso"})
        EXPECT_TRUE(IsDownloadFile(yes)) << yes;
    for (const char* no : {"a.gif", "", "http://s.com/zip/"}) EXPECT_FALSE(IsDownloadFile(no)) << no;
}
