/*
 * Drives the splash, message and tip windows through the hooks that RegisterStartupWindows places
 * in app::Startup(). The window tests register the hooks, call one and then inspect the global
 * form it loaded. Program globals, settings and the tips file have to be prepared before the hook
 * is called, because the window takes them up as it opens. Teardown empties the shared hooks
 * again. The last test opens no window and only counts lines in the shipped tips file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/globals.h"
#include "app/settings.h"
#include "app/startup.h"
#include "dialogs/frm_message.h"
#include "dialogs/frm_splash.h"
#include "dialogs/startup_windows.h"
#include "platform/ui/keys.h"
#include "support/harness/harness.h"

// Binary mode keeps each "\r\n" intact for the line count below. A file that cannot be opened
// yields an empty string.
static std::string apptest_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class StartupWindowsTest : public harness::ProgramTest {
protected:
    void TearDown() override {
        app::Startup() = {};
        ProgramTest::TearDown();
    }
};

TEST_F(StartupWindowsTest, SplashShowsTheBuildAndGoesAtAKey) {
    dialogs::RegisterStartupWindows();
    app::Startup().ShowSplash();
    ASSERT_TRUE(frmSplash.IsLoaded());
    EXPECT_TRUE(frmSplash->Visible());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(frmSplash->Label4.Caption().rfind("Build ", 0), 0u);
    EXPECT_EQ(frmSplash->lblLoading.Caption(), "");
    PressKey(ui::vbKeyReturn, 0, 13);
    EXPECT_FALSE(frmSplash.IsLoaded());
}

TEST_F(StartupWindowsTest, InformationWindowIsReusedAndClosedByEsc) {
    gsAppDir = "eNotra";
    gsDataPath = S().Root().string();
    SaveSetting("frmMessage", "Left", "777");
    dialogs::RegisterStartupWindows();
    app::Startup().ShowMessage("first", false);
    frmMessageForm* first = frmMessage.IfLoaded();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Left(), 777);  // its stored position
    // The second call must change the loaded window instead of creating another, keeping the
    // leading blank and the line break.
    app::Startup().ShowMessage(" Connecting\r\n  ...", true);
    EXPECT_EQ(frmMessage.IfLoaded(), first);
    EXPECT_EQ(first->Label1.Caption(), " Connecting\r\n  ...");
    EXPECT_TRUE(first->Label1.FontBold());
    first->Move(1000, 2000);
    PressKey(ui::vbKeyEscape, 0, 27);
    EXPECT_FALSE(frmMessage.IsLoaded());
    EXPECT_EQ(GetSetting("frmMessage", "Left"), "1000");
}

#include "dialogs/frm_tip.h"

TEST_F(StartupWindowsTest, TipOfTheDay) {
    gsAppDir = "eNotra";
    gsAppPath = S().ProgramDir().string();
    // The blank middle line counts as a tip, but the final line break adds none, so three entries
    // result.
    S().WriteFile(S().ProgramDir() / "TIPOFDAY.TXT", "First tip\r\n\r\nThird tip\r\n");
    dialogs::RegisterStartupWindows();
    app::Startup().ShowTip();
    ASSERT_TRUE(frmTip.IsLoaded());
    EXPECT_EQ(frmTip->Tips(), (std::vector<std::string>{"First tip", "", "Third tip"}));
    std::set<std::string> seen;
    // The caption is read before each click, so the tip shown at opening counts too.
    for (int i = 0; i < 200; ++i) {
        seen.insert(frmTip->lblTipText.Caption());
        Click(frmTip->cmdNextTip);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"First tip", "", "Third tip"}));
    EXPECT_EQ(frmTip->chkLoadTipsAtStartup.Value(), 1);
    Click(frmTip->chkLoadTipsAtStartup);
    EXPECT_EQ(GetSetting("Options", "Show Tips at Startup"), "0");
    Click(frmTip->cmdOK);
    EXPECT_FALSE(frmTip.IsLoaded());
}

TEST_F(StartupWindowsTest, TheShippedTipsAreTheFortySixTheWindowAnnounces) {
    std::string text = apptest_read(ENOTRA_SOURCE_DIR "/resources/program/TIPOFDAY.TXT");
    size_t lines = 0;
    // Stepping by 2 passes the pair just found: "a\r\nb\r\n" matches at 1 and 4, giving 2. A last
    // line without a break would not be counted.
    for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 46u);
}
