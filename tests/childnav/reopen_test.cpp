// What the filter and the completion do to other children: the previous
// record child sent back to its own page, links reopened live, the repair
// of a saved page that shows blank, and the flagged-record rule.
#include "fixture.h"

#include <algorithm>

#include "db/recstore.h"

namespace navtest {
namespace {

class ReopenTest : public NavTest {};

// A record child that was left on a live page goes back to its own saved
// page when the next live navigation starts.
TEST_F(ReopenTest, ThePreviousRecordChildReturnsToItsOwnPage) {
    S().WriteFile(gsDataPath + "/Web/7/seven.htm", "<p>seven</p>");
    nav::Hook().RecordWebRoot = [](std::int32_t n) { return n == 7 ? std::string("seven.htm") : std::string(); };
    child::frmChildForm& prev = MakeChild("web", "7");
    prev.WebBrowser1.Navigate("about:blank");
    RunUntilIdle(prev);
    std::int16_t prevSlot = child::giMDI;
    child::frmChildForm& live = MakeChild("online", "online");
    child::giPrevMDI = prevSlot;
    EXPECT_TRUE(Cancelled(live, "http://x.example/"));
    RunUntilIdle(prev);
    EXPECT_TRUE(nav::Has(prev.WebBrowser1.LocationURL(), "/Web/7/seven.htm"));
    EXPECT_EQ(child::glRestoredDocNum, 7);
}

// An address no rule decided is reopened as the live address of the record's
// source: in place without a click, in a new live child after one.
TEST_F(ReopenTest, UndecidedAddressesReopenLive) {
    child::frmChildForm& c = MakeChild("online", "online");
    EXPECT_TRUE(Cancelled(c, "res:page.htm"));
    RunUntilIdle(c);
    EXPECT_EQ(c.WebBrowser1.LocationURL(), "http://site.example/res:page.htm");
    RunFor(3100);
    nav::gbLinkClicked = true;
    int before = child::UBoundMDI();
    EXPECT_TRUE(Cancelled(c, "res:other.htm"));
    EXPECT_TRUE(nav::gbLinkChildPending);
    EXPECT_EQ(child::UBoundMDI(), before + 1);
    RunFor(3100);
    EXPECT_FALSE(nav::gbLinkChildPending);
}

// The current record's saved main page is looked at once its load is
// complete, until it shows or for at most 2.5 s: one that shows is left
// alone; one that does not gets the notice and a refresh, a second look,
// and a second refresh when still not shown. The notice is the user's to
// switch off ("False": not switched off).
TEST_F(ReopenTest, ASavedPageThatDoesNotShowIsRefreshedAtMostTwice) {
    struct Case {
        std::vector<bool> drawn;  // by load: the page, then each refresh
        const char* notice;
        std::size_t notices;
        int loads;
    } cases[] = {
        {{true}, "False", 0, 1},
        {{false, true}, "False", 1, 2},
        {{false}, "False", 1, 3},
        {{false}, "True", 0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.drawn.size() << k.notice << k.loads);
        prefs["PrefText03"] = vb::Variant(std::string(k.notice));
        notes.clear();
        child::frmChildForm& c = MakeChild("web", "12");
        int loads = 0;
        c.WebBrowser1.DownloadBegin.Connect([&] { ++loads; });
        records::Children().PageDisplays = [&] {
            return k.drawn[std::min(static_cast<std::size_t>(std::max(loads, 1) - 1), k.drawn.size() - 1)];
        };
        c.WebBrowser1.Navigate(FileUrl("index.html"));
        RunFor(9000);
        ASSERT_EQ(notes.size(), k.notices);
        if (k.notices)
            EXPECT_EQ(notes[0], "There MAY be a problem displaying this page.\r\n\r\nAttempting to fix this problem ...");
        EXPECT_EQ(loads, k.loads);  // the page and its refreshes
        c.Unload();
    }
}

// A page drawn a moment after its load ends the wait there, with no
// refresh: the handler goes on at once, not 2.5 s later.
TEST_F(ReopenTest, ASavedPageDrawnDuringTheWaitEndsItThere) {
    child::frmChildForm& c = MakeChild("web", "12");
    auto& loop = Loop();
    int loads = 0;
    c.WebBrowser1.DownloadBegin.Connect([&] { ++loads; });
    std::uint64_t firstLook = 0, drawnAt = 0;
    records::Children().PageDisplays = [&] {
        if (!firstLook) firstLook = loop.Now();
        const bool drawn = loop.Now() >= firstLook + 300;
        if (drawn && !drawnAt) drawnAt = loop.Now();
        return drawn;
    };
    c.WebBrowser1.Navigate(FileUrl("index.html"));
    RunFor(6000);
    ASSERT_GT(drawnAt, 0u);
    EXPECT_LT(drawnAt - firstLook, 500u);
    EXPECT_EQ(loads, 1);
    c.Unload();
}

// A record whose inline-frame mark is Null is not a flagged record.
TEST_F(ReopenTest, ANullPartNumberIsNotAFlaggedRecord) {
    child::frmChildForm& c = MakeChild("online", "online");
    label.clear();
    nav::WebBrowser1_DocumentComplete(c, c.WebBrowser1.Object(), "javascript:void(0)");
    EXPECT_NE(label, "  Offline  (saved)");
    partNumber = vb::Variant(static_cast<std::int32_t>(1));
    nav::WebBrowser1_DocumentComplete(c, c.WebBrowser1.Object(), "javascript:void(0)");
    EXPECT_EQ(label, "  Offline  (saved)");
}

}  // namespace
}  // namespace navtest
