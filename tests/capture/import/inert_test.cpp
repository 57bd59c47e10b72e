// What the saved copy's markup loses so it cannot leave the record folder or
// turn into the live site when shown offline.
#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/settings.h"
#include "platform/vb/strings.h"
#include "capture/import/import_steps.h"
#include "capture/parse/parse.h"
#include "../fetch/fetch_fixture.h"
#include "support/file_size_limit.h"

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

// A saved tracker script is made a comment in place. When the disk cannot
// take the new text, the script stays as it was saved: it is never removed
// first.
TEST_F(InertCopy, ATrackerScriptThatCannotBeRewrittenStaysAsSaved) {
    const std::string script = "document.cookie = 'id=1';" + std::string(50000, ' ') + "track();";
    fetchtest::WriteBytes(Folder() + "t.js", script);
    fetchtest::WriteBytes(Folder() + "small.js", "document.cookie = 'b';");
    gUrl = server->Url("/page.htm");
    {
        testsupport::FileSizeLimit limit(script.size() + 3);  // the comment's marks do not fit
        ASSERT_TRUE(limit.Set());
        capture::HtmlParse3("<html><body><p>x</p></body></html>", gUrl, "7", 0);
    }
    EXPECT_EQ(fetchtest::ReadBytes(Folder() + "small.js"), "/* document.cookie = 'b'; */");
    const std::string kept = fetchtest::ReadBytes(Folder() + "t.js");
    EXPECT_EQ(kept.size(), script.size());
    EXPECT_TRUE(kept == script);
}

// A movie reference the Flash pass cannot read is logged with a short
// excerpt of the page; a query in it may hold a session's key, so the log
// keeps the address and leaves the query out.
TEST_F(InertCopy, AFlashReferenceLoggedKeepsThePagesQueriesOutOfTheLog) {
    gUrl = server->Url("/page.htm");
    capture::HtmlParse3("<html><body><img src=\"account.php?sid=k3y77\" alt=me> <embed src=\"movie.swf;v=2\">"
                        "</body></html>",
                        gUrl, "7", 0);
    const std::string log = fetchtest::ReadBytes(data + "/eNotra.log");
    EXPECT_NE(log.find("account.php?"), std::string::npos) << log;
    EXPECT_EQ(log.find("k3y77"), std::string::npos) << log;
}

}  // namespace
