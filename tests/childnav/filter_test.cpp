// The navigation filter: which addresses go on and which are cancelled, by
// the kind of child and the program's state.
#include <functional>

#include "app/capture_state.h"
#include "fixture.h"
#include "platform/ui/basic_controls.h"

namespace navtest {
namespace {

// url and state are functions, not values, because each can only be settled while the case runs: a
// file address depends on the fixture's folder, and the flags must be raised after the child
// exists.
struct Case {
    const char* what;
    std::string kind;  // "web" saved page, "online" live browser
    std::function<std::string(NavTest&)> url;
    std::function<void()> state;
    bool cancelled;
};

// Gives the table's file lambda, which receives a plain NavTest&, a public way to FileUrl.
class FilterTest : public NavTest {
public:
    std::string FileUrlOf(const std::string& name) const { return FileUrl(name); }
};

// Each row makes a child of its kind, applies its state and passes one address to the filter.
// Several addresses appear twice with only the kind changed, so the pair shows that the kind
// decides: the ad.doubleclick.net address is cancelled for "web" and goes on for "online".
TEST_F(FilterTest, AddressesAllowedOrCancelledByKindAndState) {
    // SetUp already writes index.html. This second file lets a row tell a file that exists from
    // missing.htm, which is not written.
    WriteRecordFile("frame.htm", "<p>frame</p>");
    auto fixed = [](std::string s) { return [s](NavTest&) { return s; }; };
    // The cast holds because the loop below calls url with *this, and every TEST_F body here runs
    // on a FilterTest.
    auto file = [](std::string n) { return [n](NavTest& t) { return static_cast<FilterTest&>(t).FileUrlOf(n); }; };
    auto none = [] {};
    const Case cases[] = {
        {"closing cancels even the saved main page", "web", file("index.html"), [] { gfUnloading = true; }, true},
        {"the saved main page", "web", file("index.html"), none, false},
        {"the saved main page with an in-page jump", "web", file("index.html#part2"), none, false},
        {"another existing file of the folder", "web", file("frame.htm"), none, false},
        {"a file the capture did not save", "web", file("missing.htm"), none, true},
        {"a plain web address in the live browser", "online", fixed("https://news.example/"), none, false},
        {"an ad network in a saved page", "web", fixed("http://ad.doubleclick.net/x"), none, true},
        {"the same ad network in the live browser", "online", fixed("http://ad.doubleclick.net/x"), none, false},
        {"a tracking pixel in a saved page", "web", fixed("http://cdn.example/spacer.gif"), none, true},
        {"an entry that only notes the address goes on", "web", fixed("http://x.example/redirect?to=y"), none, false},
        {"about:blank in a saved page", "web", fixed("about:blank"), none, true},
        {"about:blank in the live browser", "online", fixed("about:blank"), none, false},
        {"about:blank while a page waits", "online", fixed("about:blank"),
         [] { child::gsStatusText = "Waiting for x.example"; }, true},
        {"a scheme nobody handles", "online", fixed("ms-settings:privacy"), none, true},
        {"a mail address on its own", "online", fixed("mailto:a@b.example"), none, true},
        {"a network path", "online", fixed("\\\\server\\share\\x.htm"), none, true},
        {"a click on a link whose status shows a script", "online", fixed("https://x.example/"),
         [] { nav::gbLinkClickNav = true; }, true},
        {"during a record switch, a program page with a query", "online",
         fixed("http://x.example/eNotra/page?a=1"), [] { gfDBNav = true; }, true},
        {"during a record switch, any other address", "online", fixed("http://x.example/page"),
         [] { gfDBNav = true; }, false},
        {"a video address", "online", fixed("http://media.example/clip.mp4"), none, false},
        {"a video address of a scheme nobody handles", "online", fixed("evil:clip.mp4"), none, true},
        {"the live browser moving to a missing local file", "online", fixed("file:///no/such/dir/page.htm"), none,
         true},
        {"an explorer page may not go to the web", "online", fixed("http://x.example/"),
         [] { child::gfLocalAddressNav = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are globals, so one row's state would leak into the next without these resets.
        // gfDBNav is missing from the list because MakeChild clears it.
        gfUnloading = false;
        child::gfLocalAddressNav = false;
        child::gsStatusText.clear();
        nav::gbLinkClickNav = false;
        child::frmChildForm& ch = MakeChild(c.kind, c.kind == "web" ? "12" : "online");
        child::giPrevMDI = 0;  // each case on its own, without an earlier child
        // Must come after MakeChild, which sets gfDBNav and gfLocalAddressNav to false and would
        // undo the rows that raise them.
        c.state();
        EXPECT_EQ(Cancelled(ch, c.url(*this)), c.cancelled);
        ch.Unload();
    }
    // The loop lowers gfUnloading only at the start of a row and gfDBNav only inside MakeChild, so
    // both are put back here for what follows.
    gfUnloading = false;
    gfDBNav = false;
}

// A record with an empty main-file name lets nothing through on that
// account: the address still meets the scheme check.
TEST_F(FilterTest, EmptyWebRootAllowsNothing) {
    // Both checks use the same child and address; only webRoot changes between them, from an empty
    // string to Null, and neither may count as a match.
    webRoot = vb::Variant(std::string());
    child::frmChildForm& c = MakeChild("rtb", "12");
    EXPECT_TRUE(Cancelled(c, "ms-settings:privacy"));
    webRoot = vb::Variant();  // Null
    EXPECT_TRUE(Cancelled(c, "ms-settings:privacy"));
}

// A record that cannot be read does not open the filter.
TEST_F(FilterTest, AnUnreadableRecordFailsClosed) {
    child::frmChildForm& c = MakeChild("online", "online");
    // The hook throws in place of returning a record. The first address contains index.html, the
    // name of the saved main page, yet its scheme still gets it cancelled; the second shows that a
    // failed read does not block ordinary web addresses. SetUp replaces all these hooks, so the
    // throwing one ends with this test.
    child::Main().Record = []() -> child::CurrentRecord { throw vb::Error(3021); };
    EXPECT_TRUE(Cancelled(c, "ms-settings:index.html"));
    EXPECT_FALSE(Cancelled(c, "https://x.example/"));
}

TEST_F(FilterTest, ClosingClearsTheBackForwardPressFlags) {
    child::frmChildForm& c = MakeChild("online", "online");
    // Both start raised, so the checks at the end can pass only if the cancelled call lowered
    // them.
    nav::mfBackWB = nav::mfForwardWB = true;
    gfUnloading = true;
    EXPECT_TRUE(Cancelled(c, "https://x.example/"));
    gfUnloading = false;
    EXPECT_FALSE(nav::mfBackWB);
    EXPECT_FALSE(nav::mfForwardWB);
}

TEST_F(FilterTest, AWebPageHandsItsMailAddressToTheOpenerAsAnAddress) {
    child::frmChildForm& c = MakeChild("online", "online");
    // The address is a web one with the mail address inside its query. The navigation is
    // cancelled, and the opener receives only the part from "mailto:" on.
    EXPECT_TRUE(Cancelled(c, "http://x.example/?to=mailto:a@b.example"));
    // ASSERT rather than EXPECT, since reading opened[0] from an empty list would be undefined.
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0], "mailto:a@b.example");
    // A mail address alone is refused before it gets there.
    EXPECT_TRUE(Cancelled(c, "mailto:c@d.example"));
    // Still the one entry from the first address: the second was cancelled without reaching the
    // opener.
    EXPECT_EQ(opener->opened.size(), 1u);
}

TEST_F(FilterTest, AnInPageJumpMarksTheActiveChild) {
    child::frmChildForm& c = MakeChild("online", "online");
    EXPECT_FALSE(Cancelled(c, "http://x.example/a.htm#top"));
    EXPECT_TRUE(nav::gbAnchorNav);
    // giMDI is the slot MakeChild has just filled, so this reads the mark on the child that
    // navigated, while gbAnchorNav is the program-wide one.
    EXPECT_TRUE(child::fState(child::giMDI).AnchorNav);
}

TEST_F(FilterTest, APlainWebAddressHidesTheDropPadAndEnablesTheChild) {
    child::frmChildForm& c = MakeChild("online", "online");
    // The child and the drop pad both start in the state opposite to the expected one, so a filter
    // that left them alone would fail. dropPad changes through the ShowDropPad hook set in SetUp.
    c.Enabled(false);
    dropPad = true;
    EXPECT_FALSE(Cancelled(c, "https://x.example/"));
    EXPECT_FALSE(dropPad);
    EXPECT_TRUE(c.Enabled());
}

// The block list's keyword-box entry cancels only at a raised debug level.
TEST_F(FilterTest, KeywordBoxEntryCancelsOnlyWhenDebugging) {
    // The keyword "cats" occurs in cats.htm, so the entry matches in both calls; with giDebug at 0
    // the address goes on, and at 1 it is cancelled.
    nav::Hook().KeywordBoxText = [] { return std::string("cats"); };
    child::frmChildForm& c = MakeChild("web", "12");
    EXPECT_FALSE(Cancelled(c, "http://x.example/cats.htm"));
    giDebug = 1;
    EXPECT_TRUE(Cancelled(c, "http://x.example/cats.htm"));
    giDebug = 0;
}

// With the developer switch on, the block list is skipped but the tracker
// and ad host of the later rules are still refused.
TEST_F(FilterTest, SkipSwitchLeavesTheTrackerRules) {
    nav::Hook().SkipCancel = [] { return true; };
    child::frmChildForm& c = MakeChild("web", "12");
    // The same address and kind of child are cancelled in the table above, so the switch alone
    // makes the difference here.
    EXPECT_FALSE(Cancelled(c, "http://ad.doubleclick.net/x"));
    EXPECT_TRUE(Cancelled(c, "http://pixel.quantserve.com/x"));
    EXPECT_TRUE(Cancelled(c, "http://track.adform.net/x"));
}

// During Save Page Links an address outside the program's folders waits
// while the Skip button is hidden.
TEST_F(FilterTest, SavePageLinksHoldsOtherAddressesWhileSkipIsHidden) {
    // Gives the filter a page whose links are being saved. The child and the address stay the same
    // for both calls, so the button's visibility alone turns the answer from cancelled to allowed.
    nav::Hook().LinksPageUrl = [] { return std::string("http://site.example/"); };
    ui::Form prog("frmImportProg");
    ui::CommandButton skip(&prog, "cmdSkipPage");
    prog.Load();
    skip.Visible(false);
    child::frmChildForm& c = MakeChild("online", "online");
    EXPECT_TRUE(Cancelled(c, "https://x.example/"));
    skip.Visible(true);
    EXPECT_FALSE(Cancelled(c, "https://x.example/"));
    // Unloaded while the button still exists: both are locals, and skip, declared last, is
    // destroyed first.
    prog.Unload();
}

}  // namespace
}  // namespace navtest
