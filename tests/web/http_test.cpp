// Pages over HTTP from the local test server: frames, error statuses and
// redirects as the headless browser sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "fixture_url.h"
#include "quiet_events.h"
#include "http/test_server.h"
#include "platform/web/headless_engine.h"

using namespace web;

namespace {

// Logs full addresses, because these tests compare them with what the server gives out. Of the
// status texts only "Done" is kept, as it marks the end of a load.
struct Events : QuietEvents {
    std::vector<std::string> log;
    void BeforeNavigate2(const FramePtr& f, const std::string& url, int, const std::string&, const std::string&,
                         const std::string&, bool&) override {
        log.push_back("Before " + url);
    }
    void NavigateComplete2(const FramePtr&, const std::string& url) override { log.push_back("NavComplete " + url); }
    void DocumentComplete(const FramePtr&, const std::string& url) override { log.push_back("DocComplete " + url); }
    void NavigateError(const FramePtr&, const std::string& url, const std::string&, int status, bool&) override {
        log.push_back("Error " + std::to_string(status));
    }
    void StatusTextChange(const std::string& t) override {
        if (t == "Done") log.push_back("Done");
    }
};

// The queue is declared before the engine, whose poster pushes into it, so it also outlives the
// engine.
struct HttpTest : ::testing::Test {
    testhttp::Server server{FixturePath("")};
    std::deque<std::function<void()>> work;
    HeadlessEngine engine{[this](std::function<void()> f) { work.push_back(std::move(f)); }};
    Events events;
    std::string cacheHome;
    // mkdtemp writes the final name into its argument, which is why the template is a local array
    // and not a literal. The variable is set for the whole process, so each test points it to its
    // own new folder before the first load.
    void SetUp() override {
        // Pages the browser loads go into the URL cache: keep it in a folder of the test's own.
        char tmpl[] = "/tmp/webcache_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        cacheHome = tmpl;
        setenv("XDG_CACHE_HOME", tmpl, 1);
        engine.SetEvents(&events);
    }
    void TearDown() override { std::filesystem::remove_all(cacheHome); }
    // Runs the posted work until none is left, including what the tasks themselves post, so that
    // the test sees the finished load.
    void Load(const std::string& url) {
        engine.Navigate({url});
        while (!work.empty()) {
            auto f = std::move(work.front());
            work.pop_front();
            f();
        }
    }
};

}  // namespace

TEST_F(HttpTest, FramedPageOverHttp) {
    Load(server.Url("/frames.html"));
    EXPECT_EQ(events.log.back(), "Done");
    // The top page completes last, just before "Done".
    EXPECT_EQ(events.log[events.log.size() - 2], "DocComplete " + server.Url("/frames.html"));
    auto doc = engine.Document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title(), "Framed page");
    auto frames = doc->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1]->LocationURL(), server.Url("/sub/main.html"));
    EXPECT_EQ(frames[1]->document()->frames().at(0)->document()->body()->innerText(), "Inner text");
    EXPECT_EQ(frames[0]->document()->links()[0]->href(), server.Url("/page2.html"));
    // The innermost page is fetched only once for the whole load.
    EXPECT_EQ(server.Requests("/inner.html"), 1);
}

// The status alone raises the error event; what is shown depends on the reply. A 404 with a body
// shows the server's own page, while a 500 without one shows the browser's error page.
TEST_F(HttpTest, ErrorStatusShowsTheServersPageAndRedirectsMoveTheAddress) {
    server.Error("/gone.html", 404, "<html><body><p>No such page here</p></body></html>");
    Load(server.Url("/gone.html"));
    EXPECT_NE(std::find(events.log.begin(), events.log.end(), "Error 404"), events.log.end());
    EXPECT_EQ(engine.Document()->body()->innerText(), "No such page here");

    testhttp::Reply empty;
    empty.status = 500;
    server.Set("/empty.html", empty);
    Load(server.Url("/empty.html"));
    EXPECT_NE(engine.Document()->body()->innerText().find("The page cannot be displayed"), std::string::npos);

    // After a redirect the engine reports the address it ended at, not the one it was asked for.
    server.Redirect("/old.html", "/page2.html");
    Load(server.Url("/old.html"));
    EXPECT_EQ(engine.LocationURL(), server.Url("/page2.html"));
    EXPECT_EQ(engine.Document()->title(), "Page two");
}

TEST_F(HttpTest, UnreachableServerRaisesNavigateError) {
    std::string url = server.Url("/page2.html");
    {
        // A second server is started only to get an address that was in use a moment ago; it stops
        // at the end of the block.
        testhttp::Server other{FixturePath("")};
        url = other.Url("/page2.html");
    }  // the server is gone: nothing listens there now
    Load(url);
    // With no reply there is no HTTP status, so the event carries the connection error's number in
    // its place.
    EXPECT_NE(std::find(events.log.begin(), events.log.end(), "Error " + std::to_string(INET_E_CANNOT_CONNECT)),
              events.log.end());
    EXPECT_NE(engine.Document()->body()->innerText().find("The page cannot be displayed"), std::string::npos);
}
