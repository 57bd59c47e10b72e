// The live browser child on Qt WebEngine against the local test server: a
// page loads and reads through the synchronous interface, a link is
// followed, and a page's own window.open is blocked and counted.
#include <QWebEnginePage>

#include "fixture.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "http/test_server.h"

namespace desktoptest {
namespace {

class BrowserChild : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        server.Page("/first.html",
                    "<html><head><title>First page</title></head><body>"
                    "<p id='intro'>Served live.</p><a id='next' href='/second.html'>Next</a></body></html>");
        server.Page("/second.html",
                    "<html><head><title>Second page</title></head><body><p>Arrived.</p></body></html>");
    }
    // Navigates and waits for the page to be complete.
    bool Load(web::WebBrowser& wb, const std::string& url) {
        wb.Navigate(url);
        return WaitFor([&] { return !wb.Busy() && wb.LocationURL() == url; });
    }
    gui::DesktopBrowserEngine* Engine(child::frmChildForm& c) {
        return dynamic_cast<gui::DesktopBrowserEngine*>(&c.WebBrowser1.engine());
    }
    testhttp::Server server;
};

TEST_F(BrowserChild, LivePageLoadsFollowsALinkAndBlocksAPopup) {
    child::frmChildForm& c = MakeChild("online", "online", {0, 0, 12000, 8000});
    c.Text1.Visible(false);
    c.WebBrowser1.Visible(true);
    Settle();
    // Shown, the child's browser runs on the desktop engine.
    gui::DesktopBrowserEngine* engine = Engine(c);
    ASSERT_NE(engine, nullptr);

    const std::string first = server.Url("/first.html");
    ASSERT_TRUE(Load(c.WebBrowser1, first));
    EXPECT_EQ(c.WebBrowser1.LocationURL(), first);
    web::DocumentPtr doc = c.WebBrowser1.Document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title(), "First page");
    EXPECT_EQ(doc->getElementById("intro")->innerText(), "Served live.");
    EXPECT_EQ(server.Requests("/first.html"), 1);

    // The link, clicked in the page, passes the navigation filter and loads.
    const std::string second = server.Url("/second.html");
    engine->page()->runJavaScript("document.getElementById('next').click();");
    ASSERT_TRUE(WaitFor([&] { return !c.WebBrowser1.Busy() && c.WebBrowser1.LocationURL() == second; }));
    EXPECT_EQ(server.Requests("/second.html"), 1);
    doc = c.WebBrowser1.Document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title(), "Second page");

    // A pop-up the page opens by itself: blocked, counted and said so; no
    // child opens and the page stays.
    const int children = child::UBoundMDI();
    const int shown = static_cast<int>(frame->Children().size());
    engine->page()->runJavaScript("window.open('/first.html?popup');");
    ASSERT_TRUE(WaitFor([&] { return prefs.count("PrefLong03") > 0; }, 5000));
    // The count comes from the answer to the page's window request: a child
    // or a load the request still made would follow that answer at once.
    // The window ends on either; its bound is a margin for the engine.
    EXPECT_FALSE(WaitFor(
        [&] {
            return child::UBoundMDI() != children || static_cast<int>(frame->Children().size()) != shown ||
                   server.Requests("/first.html") != 1 || c.WebBrowser1.LocationURL() != second;
        },
        300));
    EXPECT_EQ(vb::CLng(prefs["PrefLong03"]), 1);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "       Blocking popup ...\r\n\r\n        1 popup blocked.");
    EXPECT_EQ(child::UBoundMDI(), children);
    EXPECT_EQ(static_cast<int>(frame->Children().size()), shown);
    EXPECT_EQ(c.WebBrowser1.LocationURL(), second);
    EXPECT_EQ(server.Requests("/first.html"), 1);  // the pop-up's page was never fetched
}

}  // namespace
}  // namespace desktoptest
