#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/settings.h"
#include "app/startup.h"
#include "dialogs/frm_message.h"
#include "dialogs/frm_splash.h"
#include "dialogs/startup_windows.h"
#include "platform/ui/keys.h"
#include "support/harness/harness.h"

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
    app::Startup().ShowMessage(" Connecting\r\n  ...", true);
    EXPECT_EQ(frmMessage.IfLoaded(), first);
    EXPECT_EQ(first->Label1.Caption(), " Connecting\r\n  ...");
    EXPECT_TRUE(first->Label1.FontBold());
    first->Move(1000, 2000);
    PressKey(ui::vbKeyEscape, 0, 27);
    EXPECT_FALSE(frmMessage.IsLoaded());
    EXPECT_EQ(GetSetting("frmMessage", "Left"), "1000");
}
