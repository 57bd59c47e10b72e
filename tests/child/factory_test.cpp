// The child factory: target words one by one, its guards, and the waits on a
// browser that never completes.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/inet/file_address.h"
#include "app/capture_state.h"
#include "app/settings.h"
#include "db/recstore.h"
#include "fixture.h"
#include "platform/vb/strings.h"

namespace childtest {
namespace {

using namespace child;

class Factory : public ChildTest {
protected:
    void SetUp() override {
        ChildTest::SetUp();
        AddRecords({{1, "One", vb::Variant::Null(), "one"},
                    {5, "Five", vb::Variant("index.htm"), "five"},
                    {9, "Nine", vb::Variant::Null(), "nine"}});
        GoTo(5);
    }
};

TEST_F(Factory, RecordWordsOpenTheRecordTheirCommandReaches) {
    struct Case {
        const char* word;
        int from;        // the record current before
        int docNum;      // the record the child shows after
        const char* kind;
    } cases[] = {{"", 5, 5, "web"},    {"first", 5, 1, "web"}, {"last", 5, 9, "web"},
                 {"next", 1, 5, "rtb"}, {"prev", 9, 5, "rtb"}, {"First", 9, 1, "rtb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("word \"") + c.word + "\"");
        GoTo(c.from);
        Settle();
        int before = std::max(UBoundMDI(), 0);
        ASSERT_TRUE(ShowNewChild(c.word));
        EXPECT_EQ(UBoundMDI(), before + 1);
        EXPECT_EQ(giMDI, UBoundMDI());
        // The kind comes from the record current before the command moved.
        EXPECT_EQ(fState(giMDI).Icon, c.kind);
        EXPECT_EQ(vb::CStr(MDI(giMDI)->Text1.Tag()), std::to_string(c.docNum));
        EXPECT_EQ(Cur().DocNum, c.docNum);
        // The finish leaves every guard as the next call expects it.
        EXPECT_TRUE(gfHideLoadingChild);
        EXPECT_FALSE(gfDontRunActivate);
        EXPECT_FALSE(gfAddressSetByCode);
        EXPECT_FALSE(gfShowingNewChild);
    }
}

TEST_F(Factory, ASwitchToAnotherRecordSettlesTheTitleLeftBehindFirstAndIsMarkedWhileItRuns) {
    std::vector<std::string> calls;
    child::Main().ChangeDupeTitle = [&](const std::string& t) { calls.push_back("dupe " + t + " on " + std::to_string(Cur().DocNum)); };
    records::Others().SyncTVtitle = [&] { calls.push_back("tree"); };
    auto find = child::Main().FindRecord;
    child::Main().FindRecord = [&](std::int32_t n) {
        calls.push_back(std::string("find") + (records::gfRecSwitching ? " while switching" : ""));
        return find(n);
    };
    child::Main().GetTitle = [] { return std::string("Edited five"); };
    for (bool pending : {true, false}) {
        SCOPED_TRACE(pending ? "a title edit pending" : "nothing pending");
        calls.clear();
        GoTo(5);
        gfTitleChanged = pending;
        records::gfNewRecord = false;
        GotoMDI(9);
        EXPECT_EQ(Cur().DocNum, 9);
        const std::vector<std::string> want =
            pending ? std::vector<std::string>{"dupe Edited five on 5", "tree", "find while switching"}
                    : std::vector<std::string>{"find while switching"};
        EXPECT_EQ(calls, want);
        EXPECT_FALSE(gfTitleChanged);
        EXPECT_FALSE(records::gfRecSwitching);
    }
    // A new capture's title is settled the same way.
    calls.clear();
    records::gfNewRecord = true;
    GotoMDI(1);
    EXPECT_EQ(calls.front(), "dupe Edited five on 9");
    EXPECT_FALSE(records::gfNewRecord);
    // Nothing at all during the start.
    calls.clear();
    gfTitleChanged = true;
    gfStartup = true;
    GotoMDI(5);
    gfStartup = false;
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(gfTitleChanged);
    gfTitleChanged = false;
    records::Others().SyncTVtitle = nullptr;
}

TEST_F(Factory, BoundaryWordsAreRefusedBeforeAnySlotIsMade) {
    GoTo(1);
    AnswerMsgBox(app::vbOK, "You're on the first record.");
    EXPECT_FALSE(ShowNewChild("prev"));
    GoTo(9);
    AnswerMsgBox(app::vbOK, "You're on the last record.");
    EXPECT_FALSE(ShowNewChild("next"));
    EXPECT_FALSE(IsArrayDimensioned());
}

TEST_F(Factory, ARefusedRecordCommandClosesItsNewChild) {
    OpenRecord(5);
    int entry = giMDI;
    Settle();
    // The store stands on its first row, which is not record 1.
    records.erase(records.begin());
    GoTo(5);
    AnswerMsgBox(app::vbOK, "You're on the first record.");
    EXPECT_FALSE(ShowNewChild("prev"));
    EXPECT_EQ(UBoundMDI(), entry + 1);
    EXPECT_TRUE(fState(entry + 1).Deleted);
    EXPECT_EQ(giMDI, entry);
}

TEST_F(Factory, TheOneCallGuardTurnsAwayOnlyARepeatedRequest) {
    GoTo(1);
    EXPECT_TRUE(ShowNewChild("next"));
    // The same request again (a double click): turned away without a word.
    EXPECT_FALSE(ShowNewChild("next"));
    EXPECT_FALSE(gfNewChildRecent);
    EXPECT_EQ(UBoundMDI(), 1);
    // Another request in the same moment still opens its child.
    EXPECT_TRUE(ShowNewChild("last"));
    EXPECT_EQ(UBoundMDI(), 2);
    // "addrec2" is never turned away.
    EXPECT_TRUE(ShowNewChild("addrec2"));
    EXPECT_TRUE(ShowNewChild("addrec2"));
    EXPECT_EQ(UBoundMDI(), 4);
}

TEST_F(Factory, ALinkClickDuringARecordSwitchOpensNothingButArmsTheGuard) {
    gfDBNav = true;
    gsTxtAddress = "http://127.0.0.1:1/page.htm";
    EXPECT_FALSE(ShowNewChild("onmousedown"));
    EXPECT_FALSE(IsArrayDimensioned());
    EXPECT_TRUE(gfNewChildRecent);
    EXPECT_TRUE(gfHideLoadingChild);
}

TEST_F(Factory, LocalLinksAreJudgedOnTheRealFolder) {
    // A folder outside the program's own (no product word in its path).
    std::string tmpl = (std::filesystem::temp_directory_path() / "pages-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string root = tmpl;
    const std::string folder = root + "/with blanks";
    S().WriteFile(folder + "/a.htm", "<html><body>a</body></html>");
    struct Case {
        std::string address;
        bool ambiguous;
    } cases[] = {
        {inet::PathToFileAddress(folder + "/a.htm"), false},
        {"file://" + root + "/missing/a.htm", true},
        {"file://" + folder + "/a.htm?http", true},
        {"file://" + root + "/eNotra/Web/4/a.htm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Settle();
        gsTxtAddress = c.address;
        gsTxtAddressSave = c.address;
        if (c.ambiguous) AnswerMsgBox(app::vbOK, "to this page.");
        bool opened = ShowNewChild("onmousedown");
        EXPECT_EQ(opened, !c.ambiguous);
        if (c.ambiguous) {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back().title, "        Ambiguous URL");
        }
    }
    std::filesystem::remove_all(root);
}

TEST_F(Factory, TheCaptureKindFollowsTheCaptureFlags) {
    struct Case {
        const char* name;
        bool* flag;
        const char* task;
        const char* kind;
    } cases[] = {{"pdf import", &gfPdfImport, "", "pdf"},         {"web import", &gfWebImport, "", "web"},
                 {"selection", &gfAddSelection, "", "rtb"},       {"drop pad", &gfRtbDropPadDrop, "", "rtb"},
                 {"all text", &gfSaveAllText, "", "online"},
                 {"all text, own browser", &gfSaveAllText, "Internal Web page import", "rtb"},
                 {"no flag", nullptr, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        if (c.flag) *c.flag = true;
        gsTask = c.task;
        ASSERT_TRUE(ShowNewChild("addrec"));
        EXPECT_EQ(fState(giMDI).Icon, c.kind);
        if (c.flag) *c.flag = false;
    }
}

TEST_F(Factory, ShiftClickOpensTheClickedRecordNotThePreviousOne) {
    OpenRecord(9);
    int prev = giMDI;
    Settle();
    // The list's Shift-click makes record 5 current and asks for a child.
    GoTo(5);
    ASSERT_TRUE(ShowNewChild("shiftfav"));
    frmChildForm& c = *MDI(giMDI);
    EXPECT_NE(giMDI, prev);
    EXPECT_EQ(vb::CStr(c.Text1.Tag()), "5");
    EXPECT_EQ(c.Text1.Text(), "five");
    EXPECT_TRUE(c.WebBrowser1.Visible());
    // The new child ends active, and its record current.
    EXPECT_EQ(ui::TheMDIForm()->ActiveForm(), &c);
    EXPECT_EQ(Cur().DocNum, 5);
    EXPECT_EQ(vb::CStr(MDI(prev)->Text1.Tag()), "9");
}

TEST_F(Factory, HomeWithoutAHomePageSaysSoAndLoadsNothing) {
    AnswerMsgBox(app::vbOK, "Couldn't obtain your home page.");
    prefs["PrefText01"] = vb::Variant::Null();
    EXPECT_TRUE(ShowNewChild("home"));
    EXPECT_EQ(fState(giMDI).Icon, "online");
    EXPECT_EQ(MDI(giMDI)->WebBrowser1.LocationURL(), "");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().flags & 0x70, app::vbInformation);
}

TEST_F(Factory, ACaptureFromTheOnlineServicesProgramWithoutAnAddressTellsHowToKeepEmail) {
    struct Case {
        const char* caption;
        const char* url;
        bool dropTarget;
        bool hint;
    } cases[] = {{"America Online", "", false, true},        {"america  online - Mail", "", false, true},
                 {"Compuserve", "", false, true},            {"Compuserve - News", "", false, false},
                 {"America Online", "http://x.test/", false, false}, {"America Online", "", true, false},
                 {"Some Editor", "", false, false}};
    gfWebImport = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Settle();
        gLastAppFullCap = c.caption;
        gUrl = c.url;
        gfDropPadDrop = c.dropTarget;
        const std::size_t before = Boxes().size();
        if (c.hint) AnswerMsgBox(app::vbOK, "If you are trying to save  e-mail");
        ASSERT_TRUE(ShowNewChild("addrec"));
        ASSERT_EQ(Boxes().size(), before + (c.hint ? 1 : 0));
        if (c.hint) {
            EXPECT_EQ(Boxes().back().flags & 0x70, app::vbInformation);
            EXPECT_NE(Boxes().back().prompt.find("Drop Target (dizevoz).\r\rIf you need"), std::string::npos);
        }
    }
    gfWebImport = false;
    gfDropPadDrop = false;
    gLastAppFullCap.clear();
    gUrl.clear();
}

TEST_F(Factory, AddressBoxOpensALocalFileAsAPath) {
    std::string file = S().DocumentsDir().string() + "/my pages/i.htm";
    S().WriteFile(file, "<html><head><title>T</title></head><body>x</body></html>");
    gsTxtAddress = inet::PathToFileAddress(file);
    ASSERT_TRUE(ShowNewChild("frmaddress"));
    frmChildForm& c = *MDI(giMDI);
    EXPECT_EQ(vb::CStr(c.Text1.Tag()), "online");
    EXPECT_TRUE(gfLocalAddressNav);
    EXPECT_EQ(address, file);
    EXPECT_EQ(c.Caption(), file);
    EXPECT_TRUE(gsTxtAddress.empty());
    EXPECT_TRUE(gsTxtAddressSave.empty());
    EXPECT_EQ(giLastBrowser, giMDI);
}

// Installs a browser that never finishes into every child as it loads.
class NeverLoads : public ui::FormsObserver {
public:
    void FormLoaded(ui::Form& f) override {
        if (auto* c = dynamic_cast<frmChildForm*>(&f)) c->WebBrowser1.UseEngine(NeverCompletingEngine(&navigated));
    }
    void FormUnloaded(ui::Form&) override {}
    std::vector<std::string> navigated;
};

TEST_F(Factory, WaitsOnABrowserThatNeverCompletesEndAtTheirCaps) {
    NeverLoads never;
    ui::SetFormsObserver(&never);
    gsTxtAddress = "http://127.0.0.1:1/slow.htm";
    std::uint64_t t0 = Loop().Now();
    ASSERT_TRUE(ShowNewChild("web"));
    std::uint64_t waited = Loop().Now() - t0;
    EXPECT_GE(waited, 7000u);
    EXPECT_LT(waited, 7500u);
    int browser = giMDI;
    EXPECT_EQ(never.navigated, std::vector<std::string>{"http://127.0.0.1:1/slow.htm"});

    // A record child comes to the front; the address box then drives the
    // live browser, never the record child, and its wait ends after 5 s.
    Settle();
    OpenRecord(9);
    Settle();
    ASSERT_EQ(CountOnlineChildren(), 1);
    gsTxtAddress = "http://127.0.0.1:1/next.htm";
    t0 = Loop().Now();
    ReuseFirstBrowser("frmaddress");
    waited = Loop().Now() - t0;
    EXPECT_GE(waited, 4900u);
    EXPECT_LT(waited, 5600u);
    ASSERT_EQ(never.navigated.size(), 2u);
    EXPECT_EQ(never.navigated[1], "http://127.0.0.1:1/next.htm");
    EXPECT_EQ(giLastBrowser, browser);
    EXPECT_EQ(fState(browser).BF, "b");
    EXPECT_TRUE(back);
    EXPECT_TRUE(gsTxtAddress.empty());
    ui::SetFormsObserver(nullptr);
}

TEST_F(Factory, TheUpdateCheckTakesOnlyAnHttpsPageAndSaysWhenItGotNone) {
    SaveSetting("Options", "Update Check Address", "http://127.0.0.1:1/update.htm");
    AnswerMsgBox(app::vbOK, "Couldn't  connect  to  our  server");
    EXPECT_TRUE(ShowNewChild("checkforupdates"));
    EXPECT_TRUE(gsPageHtml.empty());
    frmChildForm& c = *MDI(giMDI);
    EXPECT_EQ(fState(giMDI).Icon, "tmp");
    EXPECT_EQ(c.Left(), 14000);
    EXPECT_EQ(c.WebBrowser1.LocationURL(), "");  // nothing was loaded into a browser
    EXPECT_TRUE(gfHideLoadingChild);
    EXPECT_FALSE(gfShowingNewChild);
}

}  // namespace
}  // namespace childtest
