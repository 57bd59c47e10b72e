// The main window in line with the active child, the addresses of saved
// copies, the log's addresses and the update check's page.
#include <fstream>

#include "platform/inet/file_address.h"
#include "app/errlog.h"
#include "app/settings.h"
#include "app/capture_state.h"
#include "fixture.h"
#include "platform/inet/download.h"
#include "platform/vb/strings.h"
#include "support/http/test_server.h"

namespace childtest {
namespace {

using namespace child;

class Display : public ChildTest {
protected:
    void SetUp() override {
        ChildTest::SetUp();
        gfUnloading = false;  // an earlier test of this process ended its program
        AddRecords({{4, "Saved page", vb::Variant("index.htm"), "page text"},
                    {6, "Notes", vb::Variant::Null(), "notes"}});
    }
};

// A cancelled capture: the look stays as it is, unless the user kept what
// was saved, which then shows as the saved record it is.
TEST_F(Display, ACancelledCaptureThatKeepsWhatWasSavedShowsTheSavedLook) {
    OpenRecord(4);
    light = label = "before";
    dropPad = true;
    gbCancelImport = true;
    FinalIconCheck();
    EXPECT_EQ(label, "before");
    EXPECT_TRUE(dropPad);
    gbSalvageImport = true;
    FinalIconCheck();
    gbCancelImport = gbSalvageImport = false;
    EXPECT_EQ(light, "/greenled.gif");
    EXPECT_EQ(label, "  Offline  (saved)");
    EXPECT_FALSE(dropPad);
}

TEST_F(Display, FinalIconCheckFollowsTheKindOfTheActiveChild) {
    frmChildForm& page = OpenRecord(4);
    FinalIconCheck();
    EXPECT_EQ(light, "/greenled.gif");
    EXPECT_EQ(label, "  Offline  (saved)");
    EXPECT_EQ(address, gsDataPath + "/Web/4/index.htm");
    EXPECT_TRUE(fieldsEnabled);
    EXPECT_FALSE(dropPad);

    frmChildForm& notes = OpenRecord(6);
    address = "leftover";
    FinalIconCheck();
    EXPECT_EQ(address, "");
    EXPECT_TRUE(fieldsEnabled);

    // A live browser on a local file: blue light, the path, fields off, the
    // drop pad shown.
    std::string file = S().DocumentsDir().string() + "/local page.htm";
    S().WriteFile(file, "<html><head><title>Local</title></head><body>x</body></html>");
    Settle();
    gsTxtAddress = inet::PathToFileAddress(file);
    ASSERT_TRUE(ShowNewChild("web"));
    FinalIconCheck();
    EXPECT_EQ(light, "/blue.gif");
    EXPECT_EQ(label, "   eNotra   Browser");
    EXPECT_EQ(address, file);
    EXPECT_FALSE(fieldsEnabled);
    EXPECT_TRUE(dropPad);

    // The active child's slot wins over a stale current slot.
    page.UserActivate();
    Settle();
    giMDI = SlotOf(&notes);
    FinalIconCheck();
    EXPECT_EQ(giMDI, SlotOf(&page));
    EXPECT_FALSE(gfDontRunActivate);
}

// A current slot beyond the child arrays: the windows and the records no
// longer agree. The user is told once, and the database counts as suspect.
TEST_F(Display, FinalIconCheckOnASlotBeyondTheArraysWarnsThatTheDatabaseIsOutOfSync) {
    gfDBSuspect = false;
    frmChildForm& page = OpenRecord(4);
    fState(SlotOf(&page)).Icon = "tmp";
    giMDI = static_cast<std::int16_t>(UBoundMDI() + 5);
    dropPad = true;
    gfDontRunActivate = true;
    AnswerMsgBox(ui::vbOK, "Your  database  may  be   slightly");
    FinalIconCheck();
    // The steps after the failing one still ran, and the warning came once.
    EXPECT_FALSE(dropPad);
    EXPECT_FALSE(gfDontRunActivate);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "          Database Out Of Sync  ");
    EXPECT_NE(Boxes()[0].prompt.find("Sorry for the inconvenience."), std::string::npos);
    EXPECT_TRUE(gfDBSuspect);
    gfDBSuspect = false;
}

TEST_F(Display, FinalIconCheckWithNoChildShowsTheOfflineState) {
    address = "http://example.invalid/";
    dropPad = true;
    fieldsEnabled = true;
    FinalIconCheck();
    EXPECT_EQ(light, "/greenled.gif");
    EXPECT_EQ(address, "");
    EXPECT_FALSE(dropPad);
    EXPECT_FALSE(fieldsEnabled);
}

TEST(Addresses, FileUrlToPathOnDrivePathsAndOnThisSystem) {
    struct Case {
        const char* url;
        bool folderOnly, keepName;
        const char* path;
    } cases[] = {
        {"file:///C:/A%23B/c%20d.htm", false, false, "C:\\A#B\\c d.htm"},
        {"file:///C:/A%23B/c%20d.htm", false, true, "C:\\A#B\\c%20d.htm"},
        {"file:///C:/A%23B/c%20d.htm", true, false, "C:\\A#B\\"},
        // Every escape is decoded once: a folder named "A%20B" stays so.
        {"file:///C:/A%2520B/c.htm", false, false, "C:\\A%20B\\c.htm"},
        {"file:///home/u/%D0%94%D0%BE%D0%BA/100%25/a.htm", false, false, "/home/u/Док/100%/a.htm"},
        {"x%20y", true, false, ""},
        {"file:///home/u/my%20pages/a.htm", false, false, "/home/u/my pages/a.htm"},
        {"file:///home/u/my%20pages/a.htm", true, false, "/home/u/my pages/"},
        {"FILE://C:/x.htm", false, false, "C:\\x.htm"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileUrlToPath(c.url, c.folderOnly, c.keepName), c.path) << c.url;
}

TEST(Addresses, LoggedAddressesLoseUserPasswordAndQuery) {
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"http://user:secret@host.example/a/b.htm?session=42#top", "http://host.example/a/b.htm"},
        {"url = https://host.example/p?token=abc and more", "url = https://host.example/p and more"},
        {"file:///home/u/page.htm?x=1", "file:///home/u/page.htm"},
        {"no address here", "no address here"},
    };
    for (const Case& c : cases) EXPECT_EQ(RedactForLog(c.text), c.logged) << c.text;
}

TEST_F(Display, TheUpdateCheckFetchesItsPageAsDataOverHttps) {
    auto cert = testhttp::Certificate::SelfSigned();
    testhttp::Server server(testhttp::Server::DefaultRoot(), cert);
    server.Page("/update.htm", "<html><body><script>alert(1)</script>Build 1234 What's New</body></html>");
    std::string ca = S().Root().string() + "/ca.pem";
    std::ofstream(ca) << cert.certPem;
    inet::DefaultOptions().caFile = ca;
    SaveSetting("Options", "Update Check Address", server.Url("/update.htm"));
    ASSERT_EQ(app::UpdateCheckAddress(), server.Url("/update.htm"));
    EXPECT_TRUE(ShowNewChild("checkforupdates"));
    EXPECT_NE(gsPageHtml.find("Build 1234"), std::string::npos);
    // The page was read as data: no browser loaded it, no script ran.
    EXPECT_EQ(MDI(giMDI)->WebBrowser1.LocationURL(), "");
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace childtest
