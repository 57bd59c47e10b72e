/*
 * Checks the tables built from the URL cache, the lookup of a page's HTML in them, the
 * by-the-minute comparison of file times, and a few small readers. The fixture makes a cache under
 * the test's data folder and installs it in the default download options, which is where the code
 * under test finds it. Entries go in through Put, then Refresh or Refresh3 fills the global tables
 * that the assertions read. These tables, their loaded flags and the two address globals outlive a
 * test, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>

#include "app/capture_state.h"
#include "app/records_view.h"
#include "capture/fetch/fetch_cache.h"
#include "fetch_fixture.h"
#include "platform/inet/download.h"
#include "platform/inet/url_cache.h"

using namespace capture;

class FetchCacheTest : public fetchtest::DataFolder {
protected:
    std::shared_ptr<inet::UrlCache> cache;
    void SetUp() override {
        DataFolder::SetUp();
        cache = std::make_shared<inet::UrlCache>(root + "/cache");
        inet::DefaultOptions().cache = cache;
        ClearCacheTables();
    }
    void TearDown() override {
        // The options hold a second reference to the cache, so it is taken out here before the
        // base class tears down.
        inet::DefaultOptions().cache = nullptr;
        ClearCacheTables();
        gbCacheLoaded = false;
        gUrl.clear();
        gUrlCheck.clear();
        DataFolder::TearDown();
    }
    void Put(const std::string& url, const std::string& body) {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(cache->Store(url, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", body));
    }
};

TEST_F(FetchCacheTest, TheSiteTableAndTheWholeTable) {
    Put("http://www.example.com/a.css", "a");
    Put("http://img.example.com/b.gif", "b");
    Put("http://other.org/c.js", "c");
    gUrlCheck = "http://www.example.com/page.htm";
    CInetCache site;
    site.Refresh();
    EXPECT_EQ(glCacheCount, 2);
    EXPECT_EQ(site.Count(), 3);  // read, stored or not
    EXPECT_GE(gsCacheArray.Find("http://WWW.EXAMPLE.COM/a.css"), 0);
    EXPECT_LT(gsCacheArray.Find("http://other.org/c.js"), 0);
    CInetCache all;
    all.Refresh3();
    EXPECT_EQ(glCacheCount3, 3);
    std::int32_t i = gsCacheArray3.Find("http://other.org/c.js");
    ASSERT_GE(i, 0);
    EXPECT_EQ(fetchtest::ReadBytes(gsCacheArray3.items[static_cast<std::size_t>(i)].LocalFileName), "c");

    // A resource that arrives later joins the tables that would list it.
    gbCacheLoaded = gbCache3Loaded = true;
    // The bare example.com belongs to the site too, so both tables grow by one: 2 to 3 and 3 to 4.
    Put("http://example.com/late.png", "late");
    JoinCacheTables(*cache->Lookup("http://example.com/late.png"));
    EXPECT_EQ(glCacheCount, 3);
    EXPECT_EQ(glCacheCount3, 4);

    // With no address to check, the site table takes every entry.
    gUrlCheck.clear();
    site.Refresh();
    EXPECT_EQ(glCacheCount, 4);
    ClearCacheTables();
    EXPECT_EQ(glCacheCount3, 0);
    EXPECT_FALSE(gbCache3Loaded);
}

TEST_F(FetchCacheTest, ThePagesHtmlFromTheCache) {
    Put("http://example.com/page.htm", "<html>cached</html>");
    // The host's letter case differs from the stored address, and the lookup must still find it.
    gUrl = gUrlCheck = "http://EXAMPLE.com/page.htm";
    EXPECT_EQ(GetHtmlFromCache(), "<html>cached</html>");
    EXPECT_TRUE(gbCacheLoaded);
    gUrl = "http://example.com/other.htm";
    EXPECT_EQ(GetHtmlFromCache(), "");
}

TEST_F(FetchCacheTest, NewerCopiesByCalendarMinute) {
    auto touch = [&](const std::string& name, int day, int hour, int minute, int second) {
        std::string path = root + "/" + name;
        fetchtest::WriteBytes(path, "x");
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        // Lets mktime work out daylight saving, so that the local hour stays the one asked for.
        t.tm_isdst = -1;
        timeval times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
        utimes(path.c_str(), times);
        return path;
    };
    // a and b lie 50 seconds apart within one minute; c is only 5 seconds after b but falls in the
    // next minute.
    std::string a = touch("a", 5, 10, 15, 5), b = touch("b", 5, 10, 15, 55), c = touch("c", 5, 10, 16, 0);
    std::string d = touch("d", 5, 11, 59, 0), e = touch("e", 6, 9, 0, 0);
    EXPECT_TRUE(IsMoreRecent("", a));
    EXPECT_FALSE(IsMoreRecent(a, b));  // the same minute
    EXPECT_TRUE(IsMoreRecent(a, c));
    // The later day has the earlier hour (9:00 against 11:59), so the date must outweigh the time
    // of day.
    EXPECT_TRUE(IsMoreRecent(d, e));
    EXPECT_FALSE(IsMoreRecent(e, d));
    // A missing first file makes an existing second one newer; a missing second file is never
    // newer, even when both are missing.
    EXPECT_TRUE(IsMoreRecent(root + "/missing", a));
    EXPECT_FALSE(IsMoreRecent(a, root + "/missing"));
    EXPECT_FALSE(IsMoreRecent(root + "/missing", root + "/gone"));
}

namespace {
// A record of one field: every read gives the part number, and writes to other names are dropped.
struct PartNumberRow : app::RecordsView {
    vb::Variant part = vb::Variant(0);
    vb::Variant Field(const std::string&) override { return part; }
    void SetField(const std::string& name, const vb::Variant& v) override {
        if (name == "PartNumber") part = v;
    }
};
}  // namespace

TEST_F(FetchCacheTest, SmallReaders) {
    EXPECT_EQ(ValueAfterEquals("show.php?file=logo.gif"), "logo.gif");
    EXPECT_EQ(ValueAfterEquals("plain.gif"), "plain.gif");
    EXPECT_EQ(ValueAfterEquals("x="), "");
    // The "=" stands at offset 40000, past the 32767 that a signed 16-bit position could hold.
    EXPECT_EQ(ValueAfterEquals(std::string(40000, 'a') + "=b"), "b");
    // The explicit length 7 keeps the inner NUL and "def" in the input; without it the string
    // would already end at "abc".
    EXPECT_EQ(CInetCache::CStringToVBString(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(CInetCache::CStringToVBString(std::string("\0x", 2)), "");

    PartNumberRow row;
    app::SetRecords(&row);
    fetchtest::WriteBytes(Folder() + "s.js", "document.write('<IFRAME src=x>');");
    fetchtest::WriteBytes(Folder() + "t.js", "var a;");
    // The script without an iframe is read first, while the field is still 0; after s.js sets it
    // to 1, this check could not tell.
    EXPECT_EQ(ReadFileFlagIframe(Folder() + "t.js"), "var a;");
    EXPECT_EQ(vb::CLng(row.part), 0);
    EXPECT_EQ(ReadFileFlagIframe(Folder() + "s.js"), "document.write('<IFRAME src=x>');");
    EXPECT_EQ(vb::CLng(row.part), 1);
    EXPECT_EQ(ReadFileFlagIframe(Folder() + "none.js"), "");
    // row is a local, so the global pointer to it must go before the test returns.
    app::SetRecords(nullptr);
}
