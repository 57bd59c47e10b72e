// The desktop engine on the offscreen platform: the same fixture pages load,
// the document reads answer through the synchronous interface, a cancelled
// navigation does not happen, window.open becomes NewWindow2, and a click in
// the page reaches the document's hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fixture_url.h"
#include "quiet_events.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "http/test_server.h"

using namespace web;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "test_webengine";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Lets Qt run until `done` or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Events : QuietEvents {
    std::vector<std::string> log;
    std::function<bool(const std::string&)> refuse;
    int completes = 0;
    void BeforeNavigate2(const FramePtr&, const std::string& url, int, const std::string&, const std::string&,
                         const std::string&, bool& cancel) override {
        log.push_back("Before " + url);
        if (refuse) cancel = refuse(url);
    }
    void NavigateComplete2(const FramePtr&, const std::string& url) override { log.push_back("NavComplete " + url); }
    void DocumentComplete(const FramePtr&, const std::string& url) override {
        log.push_back("DocComplete " + url);
        ++completes;
    }
    void NewWindow2(FramePtr&, bool&) override { log.push_back("NewWindow2"); }
    void NewWindow3(FramePtr&, bool&, int, const std::string&, const std::string& url) override {
        log.push_back("NewWindow3 " + url);
    }
    void StatusTextChange(const std::string& t) override {
        if (t == "Done") log.push_back("Done");
    }
    bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

struct DesktopEngineTest : ::testing::Test {
    QApplication& app = App();
    gui::DesktopBrowserEngine engine;
    Events events;
    void SetUp() override { engine.SetEvents(&events); }
    void TearDown() override { engine.SetEvents(nullptr); }
    void Load(const std::string& url) {
        const int before = events.completes;
        engine.Navigate({url});
        ASSERT_TRUE(WaitFor([&] { return events.completes > before; })) << url;
    }
    void Run(const QString& js) { engine.page()->runJavaScript(js); }
};

}  // namespace

TEST_F(DesktopEngineTest, PageReadsThroughTheSynchronousInterface) {
    Load(Fixture("links.html"));
    EXPECT_EQ(events.log.front(), "Before " + Fixture("links.html"));
    EXPECT_EQ(events.log.back(), "Done");
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.ReadyState(), READYSTATE_COMPLETE);
    EXPECT_EQ(engine.LocationURL(), Fixture("links.html"));
    EXPECT_EQ(engine.LocationName(), "Links & images");
    auto doc = engine.Document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title(), "Links & images");
    EXPECT_EQ(doc->getElementById("intro")->innerText(), "Welcome to the test page.");
    EXPECT_EQ(doc->links().size(), 4u);
    EXPECT_EQ(doc->links()[0]->href(), Fixture("page2.html"));
    EXPECT_NE(doc->documentElement()->outerHTML().find(R"(<a id="blank" href="page2.html" target="_blank">)"),
              std::string::npos);

    engine.Exec(OLECMDID_SELECTALL, OLECMDEXECOPT_DODEFAULT);
    ASSERT_TRUE(WaitFor([&] { return engine.Document()->HasSelection(); }));
    EXPECT_NE(engine.Document()->selection()->createRange()->text().find("Welcome to the"), std::string::npos);
}

TEST_F(DesktopEngineTest, CancelledNavigationsDoNotHappen) {
    Load(Fixture("links.html"));
    events.refuse = [](const std::string& url) { return url.find("page2.html") != std::string::npos; };
    engine.Navigate({Fixture("page2.html")});
    // The page's own navigation, refused in BeforeNavigate2.
    Run("location.href = 'page2.html';");
    ASSERT_TRUE(WaitFor([&] {
        return std::count_if(events.log.begin(), events.log.end(),
                             [](const std::string& s) { return s.find("Before") == 0 && s.find("page2") != std::string::npos; }) >= 2;
    }));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(engine.LocationURL(), Fixture("links.html"));
}

TEST_F(DesktopEngineTest, WindowOpenBecomesNewWindow2) {
    Load(Fixture("links.html"));
    Run("window.open('page2.html');");
    ASSERT_TRUE(WaitFor([&] { return events.Has("NewWindow3 " + Fixture("page2.html")); }));
    EXPECT_TRUE(events.Has("NewWindow2"));
    EXPECT_EQ(engine.LocationURL(), Fixture("links.html"));
}

namespace {
struct Hook : DocumentEvents {
    std::vector<std::string> seen;
    bool allow = true;
    DocumentHook* bound = nullptr;
    bool onclick() override {
        // The program's Doc: the engine keeps it on its latest reading of the page.
        auto ev = bound->get()->currentEvent();
        seen.push_back("click " + (ev && ev->srcElement ? ev->srcElement->id() : std::string("?")));
        return allow;
    }
};
}  // namespace

TEST_F(DesktopEngineTest, ClickInThePageReachesTheHook) {
    Load(Fixture("links.html"));
    Hook hook;
    DocumentHook Doc(hook);
    Doc.Set(engine.Document());
    hook.bound = &Doc;

    // Cancelled by the hook: the link is not followed.
    hook.allow = false;
    Run("document.getElementById('same').click();");
    ASSERT_TRUE(WaitFor([&] { return !hook.seen.empty(); }));
    EXPECT_EQ(hook.seen[0], "click same");
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(engine.LocationURL(), Fixture("links.html"));

    // Let through: the engine follows it.
    hook.allow = true;
    const int before = events.completes;
    Run("document.getElementById('same').click();");
    ASSERT_TRUE(WaitFor([&] { return events.completes > before; }));
    EXPECT_EQ(engine.LocationURL(), Fixture("page2.html"));
}

TEST_F(DesktopEngineTest, SavedPagesStayOffTheNetwork) {
    testhttp::Server server{FixturePath("")};
    char tmpl[] = "/tmp/savedpage_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string page = std::string(tmpl) + "/index.html";
    {
        std::ofstream out(page);
        out << "<html><body><p>Saved</p><img src=\"" << server.Url("/tracker.gif") << "\">"
            << "<script src=\"" << server.Url("/remote.js") << "\"></script></body></html>";
    }
    Load(page);
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_EQ(engine.Document()->body()->innerText(), "Saved");

    // A page from the web loads its resources as usual.
    server.Page("/live.html", "<html><body><img src=\"/tracker.gif\"></body></html>");
    Load(server.Url("/live.html"));
    EXPECT_TRUE(WaitFor([&] { return server.Requests("/tracker.gif") == 1; }));
    std::filesystem::remove_all(tmpl);
}

// A saved page is opened by its path, or by a file address as the user or a
// link gives it; folder names with blanks, letters outside ASCII and the
// characters addresses reserve all load the page, and the address the
// browser reports is the page's file address.
TEST_F(DesktopEngineTest, LocalPathsAndFileAddressesLoadThePage) {
    char tmpl[] = "/tmp/localpage_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folders[] = {"plain", "My Documents", "Dokumente f\xC3\xBCr \xC3\x84rger", "100% #1 ?x"};
    for (const std::string& folder : folders) {
        const std::string dir = std::string(tmpl) + "/" + folder;
        std::filesystem::create_directories(dir);
        const std::string page = dir + "/eNotra.htm";
        std::ofstream(page) << "<html><body><p>Shown from " << folder << "</p></body></html>";
        const std::string address =
            QUrl::fromLocalFile(QString::fromStdString(page)).toString(QUrl::FullyEncoded).toStdString();
        for (const std::string& asked : {page, address}) {
            Load(asked);
            EXPECT_EQ(engine.LocationURL(), address) << asked;
            auto doc = engine.Document();
            ASSERT_TRUE(doc) << asked;
            EXPECT_EQ(doc->body()->innerText(), "Shown from " + folder) << asked;
        }
    }
    // A file address typed with its blanks as they are.
    Load("file://" + std::string(tmpl) + "/My Documents/eNotra.htm");
    EXPECT_EQ(engine.Document()->body()->innerText(), "Shown from My Documents");
    std::filesystem::remove_all(tmpl);
}

// The display checks measure the page as drawn: a long page reports the
// height of its body, a short one its own small height.
TEST_F(DesktopEngineTest, DocumentCarriesTheDrawnHeightOfThePage) {
    char tmpl[] = "/tmp/heightpage_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string tall = std::string(tmpl) + "/tall.htm", low = std::string(tmpl) + "/low.htm";
    std::ofstream(tall) << "<html><body><div style=\"height:1500px\">Tall</div></body></html>";
    std::ofstream(low) << "<html><body style=\"margin:0\"><div style=\"height:40px\">Low</div></body></html>";
    Load(tall);
    EXPECT_GE(engine.Document()->body()->scrollHeight(), 1500);
    Load(low);
    EXPECT_LT(engine.Document()->body()->scrollHeight(), 526);
    std::filesystem::remove_all(tmpl);
}
