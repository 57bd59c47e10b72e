// The pop-up blocker: what opens, what is counted, what the notes say.
#include "fixture.h"
#include "platform/ui/keyboard.h"

namespace navtest {
namespace {

class PopupTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        app::Startup().ShowNewChild = nullptr;
    }
    bool Popup(child::frmChildForm& c, const std::string& url) {
        bool processed = false;
        nav::Web_V1_NewWindow(c, url, processed);
        return processed;
    }
};

TEST_F(PopupTest, BlockedPopupsAreCountedAndSaidSo) {
    child::frmChildForm& c = MakeChild("online", "online");
    int before = child::UBoundMDI();
    EXPECT_TRUE(Popup(c, "http://ads.example/pop.htm"));
    EXPECT_EQ(vb::CLng(prefs["PrefLong03"]), 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "       Blocking popup ...\r\n\r\n        1 popup blocked.");
    EXPECT_TRUE(Popup(c, "http://ads.example/pop2.htm"));
    EXPECT_EQ(notes.back(), "       Blocking popup ...\r\n\r\n        2 popups blocked.");
    EXPECT_EQ(child::UBoundMDI(), before);  // nothing opened
}

TEST_F(PopupTest, AClickInThePageLetsAPopupOpenButNeverABlankOne) {
    child::frmChildForm& c = MakeChild("online", "online");
    nav::UserClick(c) = true;
    EXPECT_TRUE(Popup(c, "about:blank"));
    EXPECT_EQ(vb::CLng(prefs["PrefLong03"]), 1);
    RunFor(3100);  // the factory takes one call in 3 s
    nav::UserClick(c) = true;
    int before = child::UBoundMDI();
    EXPECT_TRUE(Popup(c, "http://site.example/win.htm"));
    ASSERT_EQ(child::UBoundMDI(), before + 1);
    EXPECT_EQ(child::MDI(child::UBoundMDI())->WebBrowser1.LocationURL(), "http://site.example/win.htm");
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "        Allowing popup ...");
    EXPECT_TRUE(nav::gbPopupPending);
    // The pending mark ends by itself (the factory's child, wired as frmChild
    // wires its own).
    nav::WireChild(*child::MDI(child::UBoundMDI()));
    RunFor(1600);
    EXPECT_FALSE(nav::gbPopupPending);
}

TEST_F(PopupTest, ALinkUnderThePointerCountsAsAUserAction) {
    child::frmChildForm& c = MakeChild("online", "online");
    child::gsStatusText = "http://site.example/link.htm";
    EXPECT_TRUE(Popup(c, "http://site.example/win.htm"));
    // The link's address is used up (the new window's own browser may have
    // put its status text there since).
    EXPECT_NE(child::gsStatusText, "http://site.example/link.htm");
    EXPECT_FALSE(prefs.count("PrefLong03"));
}

// A Shift+click on a saved page's link lets that window's popup through
// for a moment only, also when the current record's window was closed.
TEST_F(PopupTest, AShiftClickLetsThePopupThroughForAMomentWhicheverWindowIsCurrent) {
    child::frmChildForm& c = MakeChild("web", "12");
    panel = "http://site.example/other.htm";
    child::giMDI = static_cast<std::int16_t>(child::UBoundMDI() + 1);  // a slot no window holds
    child::gfPageShift = true;
    c.Doc_onmousedown();
    EXPECT_TRUE(nav::UserClick(c));
    RunFor(1600);
    EXPECT_FALSE(nav::UserClick(c));
}

TEST_F(PopupTest, WithBlockingOffEveryPopupOpensWithTheLongNote) {
    prefs["Pref02"] = vb::Variant(false);
    child::frmChildForm& c = MakeChild("online", "online");
    EXPECT_TRUE(Popup(c, "http://site.example/win.htm"));
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "  Allowing popup ...\r\n\r\n  Popups can be blocked in Options >\r\n  Preferences > Internet");
    EXPECT_FALSE(prefs.count("PrefLong03"));
}

// A web page may not open a local file through a pop-up; a local page may.
TEST_F(PopupTest, LocalPathsOnlyFromLocalPages) {
    WriteRecordFile("other.htm", "<p>other</p>");
    child::frmChildForm& live = MakeChild("online", "online");
    live.WebBrowser1.Navigate("about:blank");
    RunUntilIdle(live);
    EXPECT_TRUE(Popup(live, Folder() + "other.htm"));
    EXPECT_EQ(vb::CLng(prefs["PrefLong03"]), 1);
    EXPECT_FALSE(nav::Has(live.WebBrowser1.LocationURL(), "other.htm"));

    child::frmChildForm& saved = MakeChild("web", "12");
    saved.WebBrowser1.Navigate(FileUrl("index.html"));
    RunUntilIdle(saved);
    EXPECT_TRUE(Popup(saved, Folder() + "other.htm"));
    RunUntilIdle(saved);
    EXPECT_TRUE(nav::Has(saved.WebBrowser1.LocationURL(), "other.htm"));
    EXPECT_EQ(vb::CLng(prefs["PrefLong03"]), 1);  // not counted
}

TEST_F(PopupTest, ClosingStopsTheBrowsersAndHandlesNothing) {
    child::frmChildForm& c = MakeChild("online", "online");
    gfUnloading = true;
    EXPECT_FALSE(Popup(c, "http://site.example/win.htm"));
    gfUnloading = false;
    EXPECT_TRUE(notes.empty());
}

TEST_F(PopupTest, APopupOfASavedCopyOpensTheSourceSitesAddress) {
    child::frmChildForm& c = MakeChild("web", "12");
    (void)c;
    EXPECT_EQ(nav::RebuildUrl(FileUrl("b.htm")), "http://site.example/dir/b.htm");
    EXPECT_EQ(nav::RebuildUrl("file:///other/place/x.htm"), "http://site.example/other/place/x.htm");
}

}  // namespace
}  // namespace navtest
