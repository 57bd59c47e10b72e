// What the filter and the completion do to other children: the previous
// record child sent back to its own page, links reopened live, the repair
// of a saved page that shows blank, and the flagged-record rule.
#include "fixture.h"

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
// complete: one that shows is left alone; one that does not gets the notice
// and a refresh, a second look, and a second refresh when still not shown.
// The notice is the user's to switch off ("False": not switched off).
TEST_F(ReopenTest, ASavedPageThatDoesNotShowIsRefreshedAtMostTwice) {
    struct Case {
        std::vector<bool> drawn;
        const char* notice;
        std::size_t notices;
        int loads, looks;
    } cases[] = {
        {{true}, "False", 0, 1, 1},
        {{false, true}, "False", 1, 2, 2},
        {{false}, "False", 1, 3, 2},
        {{false}, "True", 0, 3, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.drawn.size() << k.notice << k.loads);
        prefs["PrefText03"] = vb::Variant(std::string(k.notice));
        pageDrawn = k.drawn;
        displayLooks = 0;
        notes.clear();
        child::frmChildForm& c = MakeChild("web", "12");
        int loads = 0;
        c.WebBrowser1.DownloadBegin.Connect([&] { ++loads; });
        c.WebBrowser1.Navigate(FileUrl("index.html"));
        RunFor(9000);
        ASSERT_EQ(notes.size(), k.notices);
        if (k.notices)
            EXPECT_EQ(notes[0], "There MAY be a problem displaying this page.\r\n\r\nAttempting to fix this problem ...");
        EXPECT_EQ(loads, k.loads);  // the page and its refreshes
        EXPECT_EQ(displayLooks, k.looks);
        c.Unload();
    }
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
