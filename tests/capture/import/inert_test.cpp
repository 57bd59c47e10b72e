// What the saved copy's markup loses so it cannot leave the record folder or
// turn into the live site when shown offline.
#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/settings.h"
#include "platform/vb/strings.h"
#include "capture/import/import_steps.h"
#include "../fetch/fetch_fixture.h"

namespace {

class InertCopy : public fetchtest::FetchProgram {
protected:
    void SetUp() override {
        FetchProgram::SetUp();
        savedAppDir = gsAppDir;
        if (gsAppDir.empty()) gsAppDir = "eNotra";
    }
    void TearDown() override {
        DeleteSetting("Options");
        gsAppDir = savedAppDir;
        FetchProgram::TearDown();
    }
    std::string savedAppDir;
};

// The held-back main script: only for the host the setting names, never
// by default, and the rest of the markup's rules apply the same either way.
TEST_F(InertCopy, TheMainScriptIsHeldBackOnlyForTheHostTheSettingNames) {
    const std::string page =
        "<html><head><script src=\"/js/main.js\"></script></head>"
        "<body onload=\"document.location.href='x'\">words</body></html>";
    struct Case {
        const char* setting;
        const char* url;
        bool heldBack;
    };
    for (const Case& c : {Case{"", "http://news.example.com/a.html", false},
                          Case{"news.example.com", "http://news.example.com/a.html", true},
                          Case{" news.example.com ", "https://NEWS.example.com/b/c.html", true},
                          Case{"news.example.com", "http://other.example.org/a.html", false}}) {
        SaveSetting("Options", "Held Back Script Host", c.setting);
        ASSERT_EQ(app::HeldBackScriptHost(), vb::Trim(c.setting));
        gUrl = c.url;
        const std::string out = capture::importsteps::MakeInert(page, false, false);
        SCOPED_TRACE(std::string(c.setting) + " / " + c.url);
        EXPECT_EQ(out.find("/js/Xmain.js") != std::string::npos, c.heldBack) << out;
        EXPECT_EQ(out.find("\"/js/main.js\"") != std::string::npos, !c.heldBack) << out;
        EXPECT_NE(out.find("document.location.Xhref="), std::string::npos) << out;
        EXPECT_NE(out.find("words"), std::string::npos);
    }
}

}  // namespace
