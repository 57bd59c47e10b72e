// The timer form's deferred work, the start-up display check, the Back and
// Forward state, and the focus sink.
#include <gtest/gtest.h>

#include <fstream>

#include "app/capture_state.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "db/recstore.h"
#include "fixture.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/ui/loop.h"
#include "platform/ui/keys.h"

namespace {

using mainwin::Form1;
using mainwin::Form1a;
using mainwin_test::ChildForm;
using mainwin_test::DbShape;
using mainwin_test::MainWindowTest;

// Fixture for the timer tests. Each test first calls Start, which fills a database and loads both
// forms. Tests that need a child window then call OpenChild or ShowingAPage, which route the
// program's child hooks to members of this fixture. A test sets those members, arms a timer or
// calls its handler, and moves the loop's clock on with RunFor. TearDown takes the hooks away
// again, because they point into the fixture.
class TimersTest : public MainWindowTest {
protected:
    // The preferences are written before Form1 is loaded, so they are already in the database when
    // the form starts. Form1a comes last, after Form1 is loaded and shown.
    void Start() {
        const std::string db = DataFile("eNotra.mdb");
        MakeDatabase(db, DbShape{3});
        Exec(db, "UPDATE UserSelections SET Pref16 = False, Pref01 = True");
        Exec(db, "UPDATE UserSelections2 SET Pref37 = True, Pref35 = True");
        Form1.Get();
        ASSERT_TRUE(Form1.IsLoaded());
        Form1->Show();
        Form1a.Get();
    }
    // Puts one child in slot 1, with its Tag, mdi_ and the slot tests in the hooks all agreeing on
    // that number. The hooks read icon_, bf_ and inPage_ when they are called, so a test can
    // change these between timer runs without opening the child again.
    ChildForm& OpenChild(bool browser) {
        child_ = std::make_unique<ChildForm>();
        child_->Tag(vb::Variant(1));
        child_->WebBrowser1.Visible(browser);
        child_->Show();
        mainwin::ChildLink& c = mainwin::Children();
        c.giMDI = &mdi_;
        c.MDI = [this](int slot) -> ui::Form* { return slot == 1 ? child_.get() : nullptr; };
        c.Icon = [this](int) { return icon_; };
        c.BF = [this](int) { return bf_; };
        c.SetBF = [this](int, const std::string& bf) { bf_ = bf; };
        c.InPageNav = [this](int) { return inPage_; };
        // The record store's view of the same window: the display check
        // judges and refreshes the current child's page.
        records::Children().MDI = [this](int slot) {
            records::ChildWindow w;
            if (slot == 1 && child_) w = {child_.get(), &child_->Text1, &child_->WebBrowser1};
            return w;
        };
        // Saved only the first time, so a second OpenChild can't take &mdi_ for the store's own
        // pointer.
        if (!storeMdi_) storeMdi_ = records::Slots().giMDI;
        records::Slots().giMDI = &mdi_;
        return *child_;
    }
    // The child shows a saved page of one word: the record's, from its
    // folder.
    ChildForm& ShowingAPage() {
        ChildForm& c = OpenChild(true);
        SetRecord("index.htm", 0);
        const std::string page = DataFile("index.htm");
        std::ofstream(page) << "<html><body>x</body></html>";
        c.WebBrowser1.Navigate(page);
        // Lets this first load finish, so that a counter connected to DownloadBegin afterwards
        // sees only the refreshes.
        RunFor(100);
        return c;
    }
    // A null webRoot is stored as a database Null, not as an empty string, and so makes a record
    // without a saved page.
    void SetRecord(const char* webRoot, int links) {
        g.rst->Edit();
        g.rst->Fields("WebRoot") = webRoot ? vb::Variant(webRoot) : vb::Variant::Null();
        g.rst->Fields("LastMsgNum") = vb::Variant(links);
        g.rst->Update();
    }
    // The child is unloaded while its hooks still stand. Then the hooks are dropped and the
    // store's pointer is put back, since both refer to members that end with the fixture.
    // storeMdi_ is still null if no child was opened, and the store is then left as it is.
    void TearDown() override {
        if (child_ && child_->Loaded()) child_->Unload();
        mainwin::Children() = mainwin::ChildLink{};
        mainwin::Links() = mainwin::Hooks{};
        records::Children() = records::ChildHooks{};
        if (storeMdi_) records::Slots().giMDI = storeMdi_;
        MainWindowTest::TearDown();
    }
    std::unique_ptr<ChildForm> child_;
    std::int16_t mdi_ = 1;
    std::int16_t* storeMdi_ = nullptr;
    std::string icon_ = "web", bf_;
    bool inPage_ = false;
};

TEST_F(TimersTest, GuardTimersClearTheirFlagsOnceAfterTheirInterval) {
    Start();
    gbPageMenuBlocked = true;
    mainwin::Arm(Form1a->Timer19, 5000);
    RunFor(4000);
    mainwin::Arm(Form1a->Timer19, 5000);  // re-arming extends the guard
    RunFor(4000);
    EXPECT_TRUE(gbPageMenuBlocked);
    // The first arming would have run out at 5000 ms. The second, made at 4000, runs out at 9000,
    // so the flag still stands at 8000 and is gone at 9001.
    RunFor(1001);
    EXPECT_FALSE(gbPageMenuBlocked);
    EXPECT_FALSE(Form1a->Timer19.Enabled());
    Form1a->Timer19.Interval(0);
    Form1a->Timer19.Enabled(true);
    gbPageMenuBlocked = true;
    RunFor(70000);
    EXPECT_TRUE(gbPageMenuBlocked) << "an interval of 0 never fires";
}

TEST_F(TimersTest, BackForwardFollowTheChildsStateWithItsCorrections) {
    Start();
    OpenChild(true);
    struct Row {
        const char* icon;
        int links;
        bool inPage;
        const char* bf;
        bool back, forward;
        const char* bfAfter;
    };
    // The second and third rows each change one condition of the first, in-page state or icon, and
    // the letters then survive. A letter enables its button in either case: "F" gives Forward, "b"
    // gives Back.
    const Row rows[] = {
        {"web", 0, false, "bf", false, false, ""},      // a saved page without links: cleared
        {"web", 0, true, "bf", true, true, "bf"},       // after an in-page link
        {"online", 0, false, "F", false, true, "F"},    // the live browser is never cleared
        {"web", 2, false, "b", true, false, "b"},       // saved links, away from the main page
    };
    SetRecord("index.htm", 0);
    for (const Row& r : rows) {
        icon_ = r.icon;
        bf_ = r.bf;
        inPage_ = r.inPage;
        SetRecord("index.htm", r.links);
        gbBFUpdatePending = true;
        mainwin::Arm(Form1a->Timer33, 1000);
        RunFor(1001);
        EXPECT_EQ(Form1->cmdBackWB.Enabled(), r.back) << r.icon << " " << r.bf;
        EXPECT_EQ(Form1->cmdForwardWB.Enabled(), r.forward) << r.icon << " " << r.bf;
        EXPECT_EQ(bf_, r.bfAfter);
        EXPECT_FALSE(gbBFUpdatePending);
        EXPECT_FALSE(Form1a->Timer33.Enabled());
    }
    // A record with links but no saved page ends the update too.
    SetRecord(nullptr, 3);
    mainwin::Arm(Form1a->Timer33, 1000);
    RunFor(1001);
    EXPECT_FALSE(Form1a->Timer33.Enabled());
}

// No child is opened here. The 3500 ms cover three intervals of 1000, after which the timer must
// still be waiting and Back must be as it was set.
TEST_F(TimersTest, BackForwardWaitsForAnActiveChild) {
    Start();
    Form1->cmdBackWB.Enabled(true);
    mainwin::Arm(Form1a->Timer33, 1000);
    RunFor(3500);
    EXPECT_TRUE(Form1a->Timer33.Enabled());
    EXPECT_TRUE(Form1->cmdBackWB.Enabled());
}

TEST_F(TimersTest, DisplayCheckOnAWordProcessorRecordOnlyEndsTheStart) {
    Start();
    OpenChild(false);
    gfStartup = true;
    mainwin::Arm(Form1a->Timer32, 2000);
    RunFor(2001);
    EXPECT_FALSE(gfStartup);
    EXPECT_FALSE(Form1a->Timer32.Enabled());
    EXPECT_TRUE(Boxes().empty());
}

// A saved page that never displays: the notice, four refreshes, the
// question. The notice stays its time; each refresh waits only until its
// page has come to its end (a page of one word here, at once).
TEST_F(TimersTest, BlankSavedPageIsRefreshedFourTimesThenTheQuestion) {
    Start();
    ChildForm& c = ShowingAPage();
    int loads = 0;
    c.WebBrowser1.DownloadBegin.Connect([&] { ++loads; });
    records::Children().PageDisplays = [] { return false; };
    // The answer is set up beforehand because the question comes up inside the Timer32_Timer call,
    // which returns only when the whole repair is over.
    AnswerMsgBox(ui::vbNo, "Possible Display Problem");
    const auto start = Loop().Now();
    Form1a->Timer32_Timer();
    EXPECT_EQ(loads, 4);
    // The lower bound shows that the notice was waited out, the upper one that the four refreshes
    // added less than 2500 ms to it.
    EXPECT_GE(Loop().Now() - start, 3200u);
    EXPECT_LT(Loop().Now() - start, 3200u + 2500);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "              Possible Display Problem");
    EXPECT_EQ(vb::CStr(g.rstPrefs->Fields("PrefText03").Value()), "True");

    // Once switched off: the refreshes run silently, and no question.
    Form1a->Timer32_Timer();
    EXPECT_EQ(loads, 8);
    EXPECT_EQ(Boxes().size(), 1u);
}

// A second repair asked for while one runs (its waits let other work in)
// is not started: one round of refreshes, one question.
TEST_F(TimersTest, ARepairAskedForWhileOneRunsIsNotStarted) {
    Start();
    ChildForm& c = ShowingAPage();
    int loads = 0;
    c.WebBrowser1.DownloadBegin.Connect([&] { ++loads; });
    records::Children().PageDisplays = [] { return false; };
    AnswerMsgBox(ui::vbNo, "Possible Display Problem");
    bool asked = false;
    // At 1000 ms the first repair is still in its waits, so the second call comes from inside the
    // first.
    ui::PostAfter(1000, [&] {
        asked = true;
        Form1a->Timer32_Timer();
    });
    Form1a->Timer32_Timer();
    // Gives a wrongly queued second round time to show itself; loads would then go beyond 4.
    RunFor(20000);
    EXPECT_TRUE(asked);
    EXPECT_EQ(loads, 4);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(TimersTest, DisplayingPageNeedsNoRefresh) {
    Start();
    OpenChild(true);
    SetRecord("index.htm", 0);
    records::Children().PageDisplays = [] { return true; };
    const auto start = Loop().Now();
    Form1a->Timer32_Timer();
    // An unchanged clock shows that the handler returned without any wait, so neither notice nor
    // refresh took place.
    EXPECT_EQ(Loop().Now(), start);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TimersTest, FocusSinkArmsTheReturnExceptAfterTheTipWindow) {
    Start();
    gsLastFocus = "txtTitle";
    Form1->Picture1.SetFocus();
    EXPECT_EQ(gsLastFocus, "Picture1");
    EXPECT_TRUE(gbFocusReturnPending);
    EXPECT_EQ(gsLastHeaderFocus, "Picture1");
    EXPECT_EQ(Form1a->Timer39.Interval(), 1500u);
    EXPECT_TRUE(Form1a->Timer39.Enabled());
    RunFor(1501);
    EXPECT_FALSE(gbFocusReturnPending);
    EXPECT_FALSE(Form1a->Timer39.Enabled());

    Form1->txtTitle.SetFocus();
    // Set after the focus has moved to txtTitle, so that Picture1 finds exactly these names when
    // it gets the focus. With "frmTip" as the last focus, the header name is kept, the status text
    // is cleared and no return is armed.
    gsLastFocus = "frmTip";
    gsLastHeaderFocus = "txtURL";
    Form1->StatusBar1.Panels(vb::Variant(1)).Text("hint");
    Form1->Picture1.SetFocus();
    EXPECT_EQ(gsLastFocus, "Picture1");
    EXPECT_EQ(gsLastHeaderFocus, "txtURL");
    EXPECT_FALSE(Form1a->Timer39.Enabled());
    EXPECT_EQ(Form1->StatusBar1.Panels(vb::Variant(1)).Text(), "");
}

TEST_F(TimersTest, FocusSinkKeysSaveOnlyWithCtrlAndShiftExactly) {
    Start();
    int saves = 0;
    mainwin::Links().SaveChanges = [&] { ++saves; };
    int key = 83;
    // The handler takes the key by reference and sets it to 0 when it uses it. Ctrl and Shift with
    // Alt added must leave it at 83.
    Form1->Picture1_KeyDown(key, ui::vbCtrlMask | ui::vbShiftMask | ui::vbAltMask);
    EXPECT_EQ(key, 83);
    Form1->Picture1_KeyDown(key, ui::vbCtrlMask);
    EXPECT_EQ(saves, 0);
    Form1->Picture1_KeyDown(key, ui::vbCtrlMask | ui::vbShiftMask);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(saves, 1);
}

TEST_F(TimersTest, FocusReturnLeavesThePictureAndTheWizardAlone) {
    Start();
    Form1->txtTitle.SetFocus();
    // Differs from "Picture1" in case and length, yet still counts as the picture, so the focus
    // stays put.
    gsLastFocus = "picture1 and more";
    mainwin::Arm(Form1a->Timer39, 1500);
    RunFor(1501);
    EXPECT_TRUE(Form1->txtTitle.HasFocus());
    gsLastFocus = "txtTitle";
    gfAddSelection = true;
    mainwin::Arm(Form1a->Timer39, 1500);
    RunFor(1501);
    EXPECT_TRUE(Form1->txtTitle.HasFocus()) << "during a capture without the wizard nothing moves";
    // Only the capture flag changes from the run before, which shows that the flag alone held the
    // focus back.
    gfAddSelection = false;
    mainwin::Arm(Form1a->Timer39, 1500);
    RunFor(1501);
    EXPECT_TRUE(Form1->Picture1.HasFocus());
}

}  // namespace
