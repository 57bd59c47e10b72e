// Page-load completion, its follow-up run, status texts and Back/Forward.
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/capture_state.h"
#include "fixture.h"
#include "child/guard_timers.h"
#include "platform/os/sound.h"

namespace navtest {
namespace {

class PageLoadTest : public NavTest {
protected:
    void Complete(child::frmChildForm& c, const std::string& url) {
        nav::WebBrowser1_DocumentComplete(c, c.WebBrowser1.Object(), url);
    }
};

// The first live page of a run offers the drop-target hint once; No switches
// it off for good.
TEST_F(PageLoadTest, ALivePageGoesOnlineAndOffersTheHintOnce) {
    prefs["Pref29"] = vb::Variant(false);
    child::frmChildForm& c = MakeChild("online", "");
    AnswerMsgBox(ui::vbNo, "To Save Web pages and text,");
    Complete(c, "http://news.example/a%20b.htm");
    EXPECT_EQ(vb::ToText(c.Text1.Tag()), "online");
    EXPECT_EQ(label, "   eNotra   Browser");
    EXPECT_TRUE(dropPad);
    EXPECT_EQ(nav::gsLastDocUrl, "http://news.example/a%20b.htm");
    EXPECT_TRUE(nav::gbDropHintShown);
    EXPECT_TRUE(app::PrefIsTrue(prefs["Pref29"]));
    // A second page shows no second box (an unanswered one would fail the test).
    Complete(c, "http://news.example/c.htm");
}

// While a capture runs, every page shows the saved look and nothing else is asked.
TEST_F(PageLoadTest, ACaptureKeepsTheOfflineLook) {
    prefs["Pref29"] = vb::Variant(false);
    child::frmChildForm& c = MakeChild("online", "online");
    gfWebImport = true;
    Complete(c, "http://news.example/");
    gfWebImport = false;
    EXPECT_EQ(label, "  Offline  (saved)");
    EXPECT_FALSE(dropPad);
    EXPECT_TRUE(fieldsEnabled);
    EXPECT_FALSE(nav::gbDropHintShown);
}

TEST_F(PageLoadTest, EarlyReturnsLeaveTheirMarks) {
    child::frmChildForm& c = MakeChild("online", "online");
    nav::IsNavigating = true;
    nav::gUrlAlt = "http://x.example/a.pdf";
    gbCancelImport = true;
    Complete(c, "http://x.example/a.pdf");
    EXPECT_TRUE(nav::IsNavigating);  // a cancelled capture: before anything
    gbCancelImport = false;
    Complete(c, "http://x.example/a.pdf");
    EXPECT_FALSE(nav::IsNavigating);
    EXPECT_EQ(nav::gUrlAlt, "http://x.example/a.pdf");  // a PDF returns before the compare
    nav::gUrlAlt = "http://x.example/b.htm";
    Complete(c, "http://x.example/b.htm");
    EXPECT_TRUE(nav::gUrlAlt.empty());
}

// A local page whose folder has gone closes the child that showed it, not
// whichever child is active.
TEST_F(PageLoadTest, AMissingLocalFolderClosesTheSendersChild) {
    child::frmChildForm& sender = MakeChild("online", "online");
    child::frmChildForm& other = MakeChild("online", "online");
    (void)other;
    Complete(sender, "file:///no/such/folder/page.htm");
    EXPECT_FALSE(sender.Loaded());
    EXPECT_TRUE(other.Loaded());
}

// The saved main page: found complete, shown in the address box, and its
// Back and Forward state dropped (no linked pages were saved).
TEST_F(PageLoadTest, TheIndexPageIsMarkedCompleteAndLosesBackForward) {
    child::frmChildForm& c = MakeChild("web", "12");
    c.WebBrowser1.Navigate(FileUrl("index.html"));
    RunUntilIdle(c, 8000);
    child::fState(child::giMDI).BF = "bf";
    back = forward = true;
    gbIndexDocComplete = false;
    nav::gsLastNav.clear();
    Complete(c, c.WebBrowser1.LocationURL());
    EXPECT_TRUE(gbIndexDocComplete);
    EXPECT_EQ(address, Folder() + "index.html");
    EXPECT_EQ(child::fState(child::giMDI).BF, "");
    EXPECT_FALSE(back);
    EXPECT_TRUE(notes.empty());  // displayed: no repair notice
}

// A saved page's completion is quiet and quick for the user; the cue and
// its pauses are for a raised debug level only.
TEST_F(PageLoadTest, ASavedPagesCompletionCuesOnlyAtARaisedDebugLevel) {
    auto player = std::make_shared<os::RecordingSoundPlayer>();
    os::SetSoundPlayer(player);
    // The page's document cannot be read yet: at a raised debug level the
    // completion says so with its cue.
    child::frmChildForm& c = MakeChild("web", "12");
    std::vector<std::size_t> cues;
    std::vector<std::uint64_t> took;
    for (const std::int16_t level : {0, 1}) {
        giDebug = level;
        nav::gsLastNav.clear();
        const std::size_t before = player->played.size();
        const std::uint64_t t0 = Loop().GetTickCount();
        Complete(c, FileUrl("index.html"));
        cues.push_back(player->played.size() - before);
        took.push_back(Loop().GetTickCount() - t0);
    }
    giDebug = 0;
    os::SetSoundPlayer(nullptr);
    EXPECT_EQ(cues[0], 0u) << "no cue at the user's level";
    EXPECT_GT(cues[1], 0u) << "the debug cue is there to be held back";
    EXPECT_GE(took[1], took[0] + 900u) << "with its pauses";
}

// A page whose completion never came is finished by the follow-up run 15 s
// after its navigation.
TEST_F(PageLoadTest, TheFollowUpRunFinishesALatePage) {
    child::frmChildForm& c = MakeChild("online", "online");
    nav::WebBrowser1_NavigateComplete2(c, c.WebBrowser1.Object(), "http://slow.example/");
    EXPECT_TRUE(nav::IsNavigating);
    EXPECT_EQ(nav::gUrlAlt, "http://slow.example/");
    RunFor(14000);
    EXPECT_TRUE(nav::IsNavigating);
    RunFor(1100);
    EXPECT_FALSE(nav::IsNavigating);
    EXPECT_TRUE(nav::gUrlAlt.empty());
    EXPECT_EQ(nav::gsLastDocUrl, "http://slow.example/");
    EXPECT_EQ(address, "http://slow.example/");
    EXPECT_EQ(label, "   eNotra   Browser");
}

// A capture's page that completes late keeps the hint for later, and its
// watchdog stops: the capture must not be told the page timed out.
TEST_F(PageLoadTest, TheFollowUpRunOfACapturePageStopsTheWatchdog) {
    prefs["Pref29"] = vb::Variant(false);
    MakeChild("online", "online");
    nav::Hook().CaptureNav = [] { return true; };
    child::gfImportTimedOut = false;
    nav::ArmTimer("Timer6", 15000);
    nav::DocComplete_Alt("http://news.example/");
    EXPECT_FALSE(nav::gbDropHintShown);
    RunFor(16000);
    EXPECT_FALSE(child::gfImportTimedOut);
}

// A live site whose address names the program's folders ("Notra", "Web")
// but not its old program folder is no saved copy to rebuild: its address
// stays, and the completion runs to its end (the watchdog stops).
TEST_F(PageLoadTest, ALiveAddressNamingTheProgramsFoldersKeepsItsAddress) {
    MakeChild("online", "online");
    nav::ArmTimer("Timer6", 15000);
    const std::string url = "http://enotra-web.example/Web/page.htm";
    nav::DocComplete_Alt(url);
    EXPECT_EQ(address, url);
    EXPECT_TRUE(dropPad);
    EXPECT_FALSE(child::TimerRunning("Timer6"));
}

// Record 12 is current: a page in its own folder is its own, a page in the
// folder of record 123 is another record's, and the main window goes back to 12.
TEST_F(PageLoadTest, APageInAnotherRecordsFolderIsNotTakenForTheCurrentRecords) {
    child::frmChildForm& c = MakeChild("web", "12");
    const std::string other = gsDataPath + "/Web/123/";
    std::filesystem::create_directories(other);
    WriteRecordFile("page.htm", "<html><body>own</body></html>");
    std::ofstream(other + "page.htm") << "<html><body>other</body></html>";
    std::vector<std::string> sentBack;
    nav::Hook().NavToRecord = [&](const std::string& n) { sentBack.push_back(n); };
    for (const std::string& folder : {Folder(), other}) {
        SCOPED_TRACE(folder);
        sentBack.clear();
        c.WebBrowser1.Navigate(inet::PathToFileAddress(folder + "page.htm"));
        RunUntilIdle(c, 8000);
        ASSERT_TRUE(nav::Has(c.WebBrowser1.LocationURL(), folder == other ? "/Web/123/" : "/Web/12/"));
        EXPECT_EQ(sentBack.empty(), folder != other);
        if (folder == other) EXPECT_EQ(sentBack.front(), "12");
    }
    // The Back/Forward hold the return starts ends before the next test.
    for (int i = 0; i < 50 && nav::TimerEnabled("Timer33"); ++i) RunFor(100);
    EXPECT_FALSE(nav::TimerEnabled("Timer33"));
}

TEST_F(PageLoadTest, TheFollowUpRunStopsEarlyForTheseAddresses) {
    child::frmChildForm& c = MakeChild("online", "online");
    for (const char* url : {"", "http://x.example/UPDATE.HTM"}) {
        nav::IsNavigating = true;
        nav::mfBackWB = true;
        label = "before";
        nav::DocComplete_Alt(url);
        EXPECT_FALSE(nav::IsNavigating);
        EXPECT_FALSE(nav::mfBackWB);
        EXPECT_EQ(label, "before");
    }
    (void)c;
}

TEST_F(PageLoadTest, StatusTexts) {
    child::frmChildForm& c = MakeChild("online", "online");
    WriteRecordFile("a b.txt", "x");
    nav::WebBrowser1_StatusTextChange(c, "http://x.example/link.htm");
    EXPECT_EQ(panel, "http://x.example/link.htm");
    EXPECT_EQ(child::gsStatusText, "http://x.example/link.htm");
    nav::WebBrowser1_StatusTextChange(c, "Downloading http://x.example/pic.gif");
    EXPECT_EQ(panel, "");  // progress texts stay off the panel
    nav::WebBrowser1_StatusTextChange(c, FileUrl("a b.txt"));
    EXPECT_EQ(panel, Folder() + "a b.txt");
    sourceUrl = "http://site.example/p.htm";
    address = "C:\\x";
    nav::WebBrowser1_StatusTextChange(c, "http://site.example/p.htm#part");
    EXPECT_EQ(panel, "C:\\x#part");
    gfUnloading = true;
    nav::WebBrowser1_StatusTextChange(c, "");
    gfUnloading = false;
    EXPECT_EQ(panel, "");
}

TEST_F(PageLoadTest, AnErrorTextOnASavedPageDropsBackAndForward) {
    child::frmChildForm& c = MakeChild("web", "12");
    for (const char* text : {"Terrorism page", "Page error"}) {
        child::fState(child::giMDI).BF = "bf";
        nav::WebBrowser1_StatusTextChange(c, text);
    }
    EXPECT_EQ(child::fState(child::giMDI).BF, "");
    child::fState(child::giMDI).BF = "bf";
    nav::WebBrowser1_StatusTextChange(c, "Terrorism page");
    EXPECT_EQ(child::fState(child::giMDI).BF, "bf");
}

TEST_F(PageLoadTest, BackForwardLettersFollowTheBrowsersReports) {
    child::frmChildForm& c = MakeChild("online", "online");
    auto& bf = child::fState(child::giMDI).BF;
    nav::WebBrowser1_CommandStateChange(c, 2, true);
    nav::WebBrowser1_CommandStateChange(c, 2, true);
    EXPECT_EQ(bf, "b");
    EXPECT_TRUE(back);
    nav::WebBrowser1_CommandStateChange(c, 1, true);
    EXPECT_EQ(bf, "bf");
    nav::WebBrowser1_CommandStateChange(c, -1, false);
    EXPECT_EQ(bf, "bf");
    nav::WebBrowser1_CommandStateChange(c, 2, false);
    EXPECT_EQ(bf, "f");
    EXPECT_FALSE(back);
    EXPECT_TRUE(forward);
    EXPECT_FALSE(nav::TimerEnabled("Timer33"));
    gfDBNav = true;
    nav::WebBrowser1_CommandStateChange(c, 1, true);
    gfDBNav = false;
    EXPECT_EQ(bf, "");
    EXPECT_FALSE(forward);
}

TEST_F(PageLoadTest, ALinkFollowedInASavedPageHoldsBackOnForASecond) {
    child::frmChildForm& c = MakeChild("web", "12");
    nav::gbLinkInPlace = true;
    nav::WebBrowser1_CommandStateChange(c, 2, false);
    EXPECT_TRUE(back);
    EXPECT_EQ(child::fState(child::giMDI).BF, "b");
    nav::WebBrowser1_CommandStateChange(c, 2, false);  // ignored meanwhile
    EXPECT_TRUE(back);
    RunFor(1100);
    EXPECT_FALSE(nav::gbHoldBackForward);
    EXPECT_TRUE(back);  // the timer applies the slot's letters
}

}  // namespace
}  // namespace navtest
