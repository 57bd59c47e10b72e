/*
 * Checks the store of downloaded copies: which answers it keeps, how long they count as fresh,
 * what it drops and how its entries are found again. Most tests hand response heads straight to
 * Store and read back with Lookup or Find, with time driven by the fixture's now. Lookup returns
 * only fresh copies unless its second argument is true, so a false result with true means that the
 * copy is really gone. The last test closes the circle with real downloads that fill the cache.
 */
#include "platform/inet/url_cache.h"

#include <gtest/gtest.h>

#include "http/test_server.h"
#include "platform/inet/download.h"
#include "temp_folder.h"

namespace {

using inet::UrlCache;

// This is 2023-11-14 22:13:20 UTC, the moment that the Date headers in the expiry cases name, so
// their lifetimes can be read off directly.
constexpr std::int64_t kNow = 1'700'000'000;  // a fixed clock for the cache

// temp and now are declared before cache because Make() uses both while cache is being
// initialized.
class UrlCacheTest : public ::testing::Test {
protected:
    TempFolder temp;
    std::int64_t now = kNow;
    std::unique_ptr<UrlCache> cache = Make();

    // Opens a cache on the same folder each time, so calling it again stands for a restart. The
    // clock reads now through this on each call, so a test moves time simply by assigning to now.
    std::unique_ptr<UrlCache> Make(std::int64_t maxBytes = UrlCache::kDefaultMaxBytes) {
        auto c = std::make_unique<UrlCache>(temp / "cache", maxBytes);
        c->SetClock([this] { return now; });
        return c;
    }
    // Builds a response head around the given fields. A field must end with its own "\r\n", since
    // the last "\r\n" added here is the blank line that closes the head.
    static std::string Head(const std::string& fields) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + fields + "\r\n";
    }
};

TEST_F(UrlCacheTest, KeepsTheCopyUnderAHashedName) {
    const std::string url = "http://example.com/../../etc/passwd?x=/../../y";
    ASSERT_TRUE(cache->Store(url, Head("Last-Modified: Tue, 15 Nov 1994 12:45:26 GMT\r\n"), "secret-free body"));
    auto e = cache->Lookup(url);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->SourceUrlName, url);
    EXPECT_EQ(TempFolder::Read(e->LocalFileName), "secret-free body");
    EXPECT_EQ(e->Size, 16);
    EXPECT_EQ(e->Status, 200);
    EXPECT_EQ(e->ContentType, "text/plain");
    EXPECT_EQ(e->LastSyncTime, kNow);
    EXPECT_EQ(e->LastModifiedTime, 784903526);
    EXPECT_NE(e->HeaderInfo.find("Last-Modified:"), std::string::npos);
    // The suggestion is the last part of the path, without the query, although the query holds
    // slashes too.
    EXPECT_EQ(e->SuggestedName, "passwd");
    // Only hashed names lie in the folder, and the copy is inside it.
    EXPECT_EQ(std::filesystem::path(e->LocalFileName).parent_path(), temp / "cache");
    // The allowed characters are the hex digits, the dot and the letters of the file extensions. A
    // piece of the address in a file name would break this.
    for (const auto& name : TempFolder::Names(temp / "cache"))
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef.datme"), std::string::npos) << name;
    // Scheme and host compare in any case; the fragment does not count.
    EXPECT_TRUE(cache->Lookup("HTTP://EXAMPLE.com/../../etc/passwd?x=/../../y#part"));
    // The path, unlike scheme and host, is compared with its case.
    EXPECT_FALSE(cache->Lookup("http://example.com/../../etc/PASSWD?x=/../../y"));
}

TEST_F(UrlCacheTest, KeepsNoSecrets) {
    // An address with a user name is refused altogether, with or without a password, because the
    // address itself would be written into the description.
    EXPECT_FALSE(cache->Store("http://user:secret@h/private.htm", Head(""), "x"));
    EXPECT_FALSE(cache->Store("http://user@h/private.htm", Head(""), "x"));
    // The answer is kept but its cookie lines are cut from the stored header, in either spelling
    // and case, while the other lines stay.
    ASSERT_TRUE(cache->Store("http://h/login.htm",
                             Head("Set-Cookie: session=abc123\r\nX-Kept: yes\r\nset-cookie2: b=2\r\n"), "x"));
    auto e = cache->Lookup("http://h/login.htm");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HeaderInfo.find("abc123"), std::string::npos);
    EXPECT_EQ(e->HeaderInfo.find("b=2"), std::string::npos);
    EXPECT_NE(e->HeaderInfo.find("X-Kept: yes\r\n"), std::string::npos);
    EXPECT_NE(e->HeaderInfo.find("Content-Type: text/plain\r\n"), std::string::npos);
    for (const auto& name : TempFolder::Names(temp / "cache"))
        EXPECT_EQ(TempFolder::Read(temp / "cache" / name).find("secret"), std::string::npos) << name;
    auto perms = std::filesystem::status(temp / "cache").permissions();
    // No permission bit may be set for the group or for others: the folder belongs to its user
    // alone.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(UrlCacheTest, SuggestedNamesAreSafe) {
    // The name is unescaped first and then made harmless. "..%2F..%2Fx.js" becomes "../../x.js",
    // its slashes turn into "_" and the leading dots go, which leaves "_.._x.js". A blank also
    // becomes "_".
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/img/logo%20big.gif", "logo_big.gif"},
        {"http://h/dir/", "index.htm"},  // no file name: a page
        {"http://h/..%2F..%2Fx.js", "_.._x.js"},
        {"http://h/.hidden", "hidden"},
    };
    for (auto [url, name] : cases) {
        ASSERT_TRUE(cache->Store(url, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", "x"));
        EXPECT_EQ(cache->Lookup(url)->SuggestedName, name) << url;
    }
}

// Freshness by the answer's caching headers.
TEST_F(UrlCacheTest, ExpiresByHttpRules) {
    struct Case {
        const char* fields;
        std::int64_t freshFor;  // seconds after the download; 0: stale at once; -1: not kept
    };
    // The lifetimes follow from the fields. An Age of 20 leaves 40 of 60 seconds, and Expires
    // counts from Date, here 120 seconds. With only Last-Modified, a tenth of the age is used: 10
    // hours give 3600 seconds. With nothing to go by, a copy stays fresh for a day.
    const Case cases[] = {
        {"Cache-Control: max-age=60\r\n", 60},
        {"Cache-Control: public, max-age=60\r\nAge: 20\r\n", 40},
        {"Cache-Control: max-age=60\r\nExpires: Thu, 01 Jan 2037 00:00:00 GMT\r\n", 60},  // max-age wins
        {"Date: Tue, 14 Nov 2023 22:13:20 GMT\r\nExpires: Tue, 14 Nov 2023 22:15:20 GMT\r\n", 120},
        {"Expires: 0\r\n", 0},
        {"Cache-Control: no-cache\r\n", 0},
        {"Cache-Control: no-store\r\n", -1},
        {"Cache-Control: private, no-store\r\n", -1},
        {"Last-Modified: Tue, 14 Nov 2023 12:13:20 GMT\r\nDate: Tue, 14 Nov 2023 22:13:20 GMT\r\n", 3600},
        {"", 24 * 3600},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case has its own address, so a copy kept by an earlier case cannot answer for a
        // later one.
        const std::string url = "http://h/r" + std::to_string(i++);
        now = kNow;
        bool kept = cache->Store(url, Head(c.fields), "data");
        ASSERT_EQ(kept, c.freshFor >= 0) << c.fields;
        if (!kept) {
            EXPECT_FALSE(cache->Lookup(url, true)) << c.fields;
            continue;
        }
        // Checks both sides of the limit: with 60 seconds the copy is fresh at 59 and stale at 60.
        // A lifetime of 0 has no fresh second, and one second less would lie before the download.
        if (c.freshFor > 0) {
            now = kNow + c.freshFor - 1;
            EXPECT_TRUE(cache->Lookup(url)) << c.fields;
        }
        now = kNow + c.freshFor;
        EXPECT_FALSE(cache->Lookup(url)) << c.fields;
        EXPECT_TRUE(cache->Lookup(url, true)) << c.fields;  // a stale copy can still be asked for
    }
}

TEST_F(UrlCacheTest, NoStoreAnswerDropsAnOlderCopy) {
    ASSERT_TRUE(cache->Store("http://h/a", Head(""), "old"));
    // Refusing the new answer is not enough: the old copy under the same address has to go as
    // well, or it would be served later in place of a page that must not be kept.
    EXPECT_FALSE(cache->Store("http://h/a", Head("Cache-Control: no-store\r\n"), "new"));
    EXPECT_FALSE(cache->Lookup("http://h/a", true));
}

TEST_F(UrlCacheTest, FindsByPatternOldestFirst) {
    cache->Store("http://www.example.com/site.css", Head(""), "a");
    // The steps give the copies different times, so that the order found below is fixed. The last
    // step also takes the copy with max-age=1 past its end, which keeps it out of the results.
    now += 5;
    cache->Store("http://cdn.example.com/lib/app.js", Head(""), "b");
    now += 5;
    cache->Store("http://other.org/STYLE.CSS", Head(""), "c");
    cache->Store("http://other.org/short", Head("Cache-Control: max-age=1\r\n"), "d");
    now += 5;  // the last one has expired

    // Returns the addresses in the order in which Find lists them, so the comparisons check the
    // order as well as the matches.
    auto urls = [&](std::string_view pattern) {
        std::vector<std::string> out;
        for (const auto& e : cache->Find(pattern)) out.push_back(e.SourceUrlName);
        return out;
    };
    const std::vector<std::string> all = {"http://www.example.com/site.css", "http://cdn.example.com/lib/app.js",
                                          "http://other.org/STYLE.CSS"};
    EXPECT_EQ(urls("*.*"), all);
    EXPECT_EQ(urls(""), all);
    // Also finds STYLE.CSS, as patterns ignore case.
    EXPECT_EQ(urls("*.css"), (std::vector<std::string>{all[0], all[2]}));
    EXPECT_EQ(urls("*example.com/*"), (std::vector<std::string>{all[0], all[1]}));
    EXPECT_EQ(urls("http://c??.example.com/*"), (std::vector<std::string>{all[1]}));
    EXPECT_TRUE(urls("*.gif").empty());
}

TEST_F(UrlCacheTest, StaysWithinItsBoundDroppingLeastRecentlyUsed) {
    // Room for two bodies of 1000 bytes but not for three. The third store brings the total to
    // 3000, and dropping one entry is enough to return to 2000.
    cache = Make(2500);
    const std::string kb(1000, 'k');
    cache->Store("http://h/1", Head(""), kb);
    now += 1;
    cache->Store("http://h/2", Head(""), kb);
    now += 1;
    ASSERT_TRUE(cache->Lookup("http://h/1"));  // used again: now the newest
    now += 1;
    cache->Store("http://h/3", Head(""), kb);
    EXPECT_TRUE(cache->Lookup("http://h/1"));
    EXPECT_FALSE(cache->Lookup("http://h/2", true));
    EXPECT_TRUE(cache->Lookup("http://h/3"));
    // Only the bodies count here: the description files lie in the folder too, yet the total is
    // exactly two bodies.
    EXPECT_EQ(cache->TotalBytes(), 2000);
    EXPECT_EQ(TempFolder::Names(temp / "cache").size(), 4u);  // two entries, data and description each
}

TEST_F(UrlCacheTest, SurvivesARestartAndDropsDamagedEntries) {
    cache->Store("http://h/keep", Head("Cache-Control: max-age=600\r\n"), "kept");
    cache->Store("http://h/damaged", Head(""), "lost");
    const auto damaged = cache->Lookup("http://h/damaged")->LocalFileName;
    // The description lies beside its copy, under the same name with another extension.
    std::filesystem::path meta = std::filesystem::path(damaged).replace_extension(".meta");
    TempFolder::Write(meta, "not a description");
    TempFolder::Write(temp / "cache" / ".tmp-0000", "left by a crash");

    now += 60;
    auto again = Make();
    auto e = again->Lookup("http://h/keep");
    ASSERT_TRUE(e);
    EXPECT_EQ(TempFolder::Read(e->LocalFileName), "kept");
    // The end of life was stored as a moment in time. Opening the cache again 60 seconds later
    // does not start the 600 seconds anew.
    EXPECT_EQ(e->ExpireTime, kNow + 600);
    EXPECT_FALSE(again->Lookup("http://h/damaged", true));
    // The two files left are the copy and the description of the good entry. The copy without a
    // readable description and the leftover temporary file were both cleared away.
    EXPECT_EQ(TempFolder::Names(temp / "cache").size(), 2u);
    EXPECT_TRUE(again->Remove("http://h/keep"));
    EXPECT_TRUE(TempFolder::Names(temp / "cache").empty());
}

TEST_F(UrlCacheTest, DefaultFolderFollowsTheUserCacheFolder) {
    // TempFolder pointed XDG_CACHE_HOME into the test's own folder.
    EXPECT_EQ(UrlCache::DefaultFolder(), temp / "xdg-cache" / "eNotra" / "urlcache");
    ::setenv("XDG_CACHE_HOME", "relative/path", 1);  // not absolute: ignored
    ::setenv("HOME", temp.path().c_str(), 1);
    // With the relative value ignored, the folder falls back to ".cache" under HOME.
    EXPECT_EQ(UrlCache::DefaultFolder(), temp / ".cache" / "eNotra" / "urlcache");
}

TEST(UrlCachePattern, GlobMatching) {
    // A pattern has to fit the whole text. "?" stands for exactly one character, so "a?c" does not
    // match "ac". "*a*b" fails on "xxbxxa" because no "b" follows the only "a".
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"*", "anything", true},        {"a*c", "abbbc", true}, {"a*c", "abbbd", false},
        {"a?c", "abc", true},           {"a?c", "ac", false},   {"*.JS", "x/app.js", true},
        {"*a*b*", "xxaxxbxx", true},    {"*a*b", "xxbxxa", false},
        {"cookie:*", "Cookie:user@x", true},
    };
    for (auto [pattern, text, match] : cases) EXPECT_EQ(inet::MatchesPattern(pattern, text), match) << pattern << " " << text;
}

// What the downloads leave in the cache: every successful transfer, nothing
// else.
TEST(UrlCacheFill, DownloadsFillTheCache) {
    TempFolder temp;
    TempFolder::Write(temp / "site" / "page.htm", "<p>page</p>");
    TempFolder::Write(temp / "site" / "a.css", "p{}");
    testhttp::Server server(temp / "site");
    testhttp::Reply secret;
    secret.body = "account";
    secret.headers = {{"Cache-Control", "no-store"}};
    server.Set("/account", secret);
    server.Redirect("/old", "/page.htm");
    server.Error("/gone", 404);

    auto cache = std::make_shared<UrlCache>(temp / "cache");
    inet::Options o;
    o.cache = cache;
    inet::Session s(o);
    ASSERT_TRUE(s.Get(server.Url("/old")).ok());
    std::filesystem::create_directories(temp / "out");
    ASSERT_TRUE(s.GetToFile(server.Url("/a.css"), (temp / "out" / "a.css").string()).ok());
    // The download itself succeeds; "no-store" only keeps the answer out of the cache.
    ASSERT_TRUE(s.Get(server.Url("/account")).ok());
    EXPECT_FALSE(s.Get(server.Url("/gone")).ok());

    auto page = cache->Lookup(server.Url("/page.htm"));  // kept under the address that answered
    ASSERT_TRUE(page);
    EXPECT_EQ(TempFolder::Read(page->LocalFileName), "<p>page</p>");
    EXPECT_EQ(page->ContentType, "text/html");
    auto css = cache->Lookup(server.Url("/a.css"));
    ASSERT_TRUE(css);
    EXPECT_EQ(TempFolder::Read(css->LocalFileName), "p{}");
    // Four requests leave two entries. The redirecting address has none of its own, and neither
    // the no-store answer nor the 404 was kept.
    EXPECT_EQ(cache->Find().size(), 2u);

    // The copy is the cache's own: changing the downloaded file leaves it.
    TempFolder::Write(temp / "out" / "a.css", "changed");
    EXPECT_EQ(TempFolder::Read(css->LocalFileName), "p{}");

    // Sessions without a cache of their own fill the user's cache.
    inet::Session plain;
    ASSERT_TRUE(plain.Get(server.Url("/page.htm")).ok());
    // TempFolder has pointed XDG_CACHE_HOME into temp, so the user's cache asked here lies in the
    // test's own folder, as the next line confirms on disk.
    EXPECT_TRUE(UrlCache::Default()->Lookup(server.Url("/page.htm")));
    EXPECT_TRUE(std::filesystem::exists(temp / "xdg-cache" / "eNotra" / "urlcache"));
}

}  // namespace
