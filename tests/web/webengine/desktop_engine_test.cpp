// The desktop engine on the offscreen platform: the same fixture pages load,
// the document reads answer through the synchronous interface, a cancelled
// navigation does not happen, window.open becomes NewWindow2, and a click in
// the page reaches the document's hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QWebEngineView>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "fixture_url.h"
#include "quiet_events.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "platform/inet/download.h"
#include "platform/web/engine.h"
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

// Lets Qt run until `done` or the time is up. The first page of a process
// starts the browser's helper processes, which takes many seconds on a
// loaded machine: the limit is generous, a passing wait ends at once.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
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
    // What `js` gives in the page's own world (or in `world`), as text (""
    // when no answer came).
    std::string Eval(const QString& js, quint32 world = QWebEngineScript::MainWorld) {
        auto answer = std::make_shared<std::optional<QString>>();
        engine.page()->runJavaScript(js, world, [answer](const QVariant& v) { *answer = v.toString(); });
        WaitFor([&] { return answer->has_value(); }, 15000);
        return answer->value_or(QString()).toStdString();
    }
    // Whether the page has the keyboard, as a click into it gives it.
    bool PageHasKeys() { return Eval("String(document.hasFocus())") == "true"; }
    // What the page was last told of a window listening to it: "true",
    // "false", or "undefined" before it was told.
    std::string PageHolds() { return Eval("String(window.__enotraHold)", QWebEngineScript::ApplicationWorld); }
};

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A picture of one colour, as PNG.
void WritePicture(const std::filesystem::path& path, QRgb colour) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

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

// Reads asked for from inside the loop another read runs (fast typing in
// a header box reads the page at every key) get the document at once: each
// asking the page again waited under the one before it, and the browser
// answers the later read first, so a dozen keys took seconds to come
// through.
TEST_F(DesktopEngineTest, AReadFromInsideAnotherReadsWaitGetsTheDocumentWithoutAskingThePageAgain) {
    Load(Fixture("links.html"));
    const web::DocumentPtr first = engine.Document();
    ASSERT_TRUE(first);
    // Every read of the page looks at its selection: counted in the world
    // the program's reads run in.
    Eval("window.__reads = 0; var own = window.getSelection.bind(window);"
         " window.getSelection = function () { ++window.__reads; return own(); }; 0",
         QWebEngineScript::ApplicationWorld);
    constexpr int kInner = 10;
    std::vector<web::DocumentPtr> inner;
    for (int i = 0; i < kInner; ++i)
        QMetaObject::invokeMethod(&engine, [&] { inner.push_back(engine.Document()); }, Qt::QueuedConnection);
    EXPECT_EQ(engine.Document(), first);
    ASSERT_TRUE(WaitFor([&] { return inner.size() == kInner; }, 10000));
    for (const web::DocumentPtr& d : inner) EXPECT_EQ(d, first);
    EXPECT_EQ(Eval("String(window.__reads)", QWebEngineScript::ApplicationWorld), "1");
    // A read on its own asks the page again.
    EXPECT_EQ(engine.Document(), first);
    EXPECT_EQ(Eval("String(window.__reads)", QWebEngineScript::ApplicationWorld), "2");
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
    // A navigation let through would change the address once it commits:
    // the window ends on that, its bound a margin past the refusal.
    EXPECT_FALSE(WaitFor([&] { return engine.LocationURL() != Fixture("links.html"); }, 300));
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
    // The engine follows a link only from the hook's answer, given above;
    // the window ends on a change of address, its bound a margin past it.
    EXPECT_FALSE(WaitFor([&] { return engine.LocationURL() != Fixture("links.html"); }, 300));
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
    // The page's picture and script are asked for before its load ends; the
    // window ends on a request, its bound a margin past the load.
    EXPECT_FALSE(WaitFor([&] { return server.TotalRequests() > 0; }, 300));
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_EQ(engine.Document()->body()->innerText(), "Saved");

    // A page from the web loads its resources as usual.
    server.Page("/live.html", "<html><body><img src=\"/tracker.gif\"></body></html>");
    Load(server.Url("/live.html"));
    EXPECT_TRUE(WaitFor([&] { return server.Requests("/tracker.gif") == 1; }));
    std::filesystem::remove_all(tmpl);
}

// A page shown from a local file loads what its folder holds (here the rule
// names the record folder above the page's own) and nothing else: not a
// file of another folder, not one reached through a link pointing out, not
// the server, by reference or by script; it has no peer connections, in
// its own frames neither. A live page keeps them.
TEST_F(DesktopEngineTest, ALocalPageReachesItsOwnFolderAndNothingElse) {
    namespace fs = std::filesystem;
    testhttp::Server server{FixturePath("")};
    server.Page("/data.json", "{}", "application/json");
    char tmpl[] = "/tmp/reach_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path record = fs::path(tmpl) / "Web" / "12";
    const fs::path other = fs::path(tmpl) / "Web" / "123";
    WriteFile(record / "css" / "sheet.css", "body { background-color: rgb(10, 200, 30); }");
    ASSERT_NO_FATAL_FAILURE(WritePicture(record / "own.png", qRgb(200, 0, 0)));
    WriteFile(record / "own.txt", "own text");
    ASSERT_NO_FATAL_FAILURE(WritePicture(other / "other.png", qRgb(0, 0, 200)));
    WriteFile(other / "secret.txt", "secret");
    fs::create_symlink(other / "other.png", record / "link.png");
    WriteFile(record / "pages" / "frame.html", "<html><body>frame</body></html>");
    WriteFile(record / "pages" / "index.html",
              "<html><head><link rel=stylesheet href=\"../css/sheet.css\"></head><body><p>Saved</p>"
              "<img id=own src=\"../own.png\"><img id=other src=\"../../123/other.png\">"
              "<img id=abs src=\"file://" + (other / "other.png").string() + "\">"
              "<img id=link src=\"../link.png\"><img id=net src=\"" + server.Url("/tracker.gif") + "\">"
              "<iframe id=inner src=\"frame.html\"></iframe><iframe id=blank></iframe>"
              "<script>\n"
              "var r = window.results = {};\n"
              "function ask(name, url) {\n"
              "  fetch(url).then(function (a) { return a.text(); }).then(function (t) { r[name + 'F'] = 'read ' + t; },\n"
              "    function () { r[name + 'F'] = 'refused'; });\n"
              "  var x = new XMLHttpRequest();\n"
              "  x.onload = function () { r[name + 'X'] = 'read ' + x.responseText; };\n"
              "  x.onerror = function () { r[name + 'X'] = 'refused'; };\n"
              "  try { x.open('GET', url); x.send(); } catch (e) { r[name + 'X'] = 'refused'; }\n"
              "}\n"
              "ask('own', '../own.txt');\n"
              "ask('secret', '../../123/secret.txt');\n"
              "ask('server', '" + server.Url("/data.json") + "');\n"
              "</script></body></html>");
    web::SetLocalReachRule([&](const std::string& page) {
        return page.rfind(record.string() + "/", 0) == 0 ? record.string() + "/" : std::string();
    });
    Load((record / "pages" / "index.html").string());
    ASSERT_TRUE(WaitFor([&] { return Eval("Object.keys(window.results).length") == "6"; }));

    EXPECT_EQ(Eval("getComputedStyle(document.body).backgroundColor"), "rgb(10, 200, 30)");
    EXPECT_EQ(Eval("document.getElementById('own').naturalWidth"), "40");
    for (const char* refused : {"other", "abs", "link", "net"})
        EXPECT_EQ(Eval(QString("document.getElementById('%1').naturalWidth").arg(refused)), "0") << refused;
    EXPECT_EQ(Eval("document.getElementById('inner').contentDocument.body.innerText"), "frame");
    EXPECT_EQ(Eval("results.ownF + '|' + results.ownX"), "read own text|read own text");
    EXPECT_EQ(Eval("results.secretF + '|' + results.secretX"), "refused|refused");
    EXPECT_EQ(Eval("results.serverF + '|' + results.serverX"), "refused|refused");
    EXPECT_EQ(Eval("typeof RTCPeerConnection + '|' + typeof webkitRTCPeerConnection"), "undefined|undefined");
    EXPECT_EQ(Eval("typeof document.getElementById('inner').contentWindow.RTCPeerConnection"), "undefined");
    EXPECT_EQ(Eval("typeof document.getElementById('blank').contentWindow.RTCPeerConnection"), "undefined");
    EXPECT_EQ(Eval("var made = document.body.appendChild(document.createElement('iframe'));"
                   "typeof made.contentWindow.RTCPeerConnection + '|' +"
                   "typeof made.contentDocument.defaultView.webkitRTCPeerConnection"),
              "undefined|undefined");
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_GE(engine.RefusedRequests(), 4);  // the pictures at least

    server.Page("/live.html", "<html><body>live</body></html>");
    Load(server.Url("/live.html"));
    EXPECT_EQ(Eval("typeof RTCPeerConnection"), "function");
    web::SetLocalReachRule(nullptr);
    fs::remove_all(tmpl);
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

// A site's cookies set in the browser go with the program's own downloads
// from that site, so a page seen behind a login is captured as seen; another
// host's downloads carry none.
TEST_F(DesktopEngineTest, TheBrowsersCookiesGoWithDownloadsFromTheirSiteOnly) {
    testhttp::Server server;
    testhttp::Reply login;
    login.body = "<html><body>signed in</body></html>";
    login.headers.push_back({"Set-Cookie", "session=k7x2; Path=/"});
    server.Set("/login.htm", login);
    server.Page("/member.htm", "<html><body>members only</body></html>");
    Load(server.Url("/login.htm"));
    // The cookie store tells of a new cookie a little after the page.
    const std::string member = server.Url("/member.htm");
    auto sent = [&] {
        inet::SharedSession().Get(member);
        auto seen = server.Last("/member.htm");
        return seen && seen->headers.count("cookie") && seen->headers.at("cookie") == "session=k7x2";
    };
    EXPECT_TRUE(WaitFor(sent, 10000));
    const std::string elsewhere = "http://localhost:" + std::to_string(server.Port()) + "/member.htm";
    inet::SharedSession().Get(elsewhere);
    auto seen = server.Last("/member.htm");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->headers.count("cookie"), 0u);
}

namespace {
struct MenuHook : DocumentEvents {
    bool answer = true;
    int asked = 0;
    bool oncontextmenu() override {
        ++asked;
        return answer;
    }
};
}  // namespace

// A right click over a selection asks the hooks first: the browser's own
// menu shows only when they let it, after their answer.
TEST_F(DesktopEngineTest, TheBrowsersMenuOverASelectionShowsOnlyWhenTheHooksLetIt) {
    char tmpl[] = "/tmp/menupage_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string file = std::string(tmpl) + "/words.htm";
    std::ofstream(file) << "<html><body style=\"margin:0\"><p id=w style=\"font-size:40px;margin:0\">Wide words "
                           "here</p></body></html>";
    QWebEngineView view;
    view.setPage(engine.page());
    view.resize(600, 300);
    view.show();
    Load(file);
    MenuHook hook;
    DocumentHook Doc(hook);
    Doc.Set(engine.Document());
    Run("var r = document.createRange(); r.selectNodeContents(document.getElementById('w'));"
        "getSelection().removeAllRanges(); getSelection().addRange(r);");
    ASSERT_TRUE(WaitFor([&] { return engine.page()->hasSelection(); }));
    QWidget* w = view.focusProxy() ? view.focusProxy() : &view;
    const QPoint over(60, 20);

    hook.answer = false;
    QTest::mouseClick(w, Qt::RightButton, {}, over);
    ASSERT_TRUE(WaitFor([&] { return hook.asked == 1; }));
    WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    hook.answer = true;
    QTest::mouseClick(w, Qt::RightButton, {}, over);
    ASSERT_TRUE(WaitFor([&] { return hook.asked == 2; }));
    EXPECT_TRUE(WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000));
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    EXPECT_TRUE(engine.page()->hasSelection());
    std::filesystem::remove_all(tmpl);
}

namespace {
struct KeyHook : DocumentEvents {
    int downs = 0;
    void onkeydown() override { ++downs; }
};
}  // namespace

// A key the page's own script makes up reaches no handler of the program
// (it could run the program's shortcut commands); the user's keys do.
TEST_F(DesktopEngineTest, KeysMadeUpByThePageReachNoHandler) {
    QWebEngineView view;
    view.setPage(engine.page());
    view.resize(400, 200);
    view.show();
    Load(Fixture("links.html"));
    KeyHook hook;
    DocumentHook Doc(hook);
    Doc.Set(engine.Document());
    Run("document.body.dispatchEvent(new KeyboardEvent('keydown', { keyCode: 75, ctrlKey: true, bubbles: true }));");
    WaitFor([&] { return hook.downs > 0; }, 1000);
    EXPECT_EQ(hook.downs, 0);
    QWidget* w = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(390, 190));  // into the page, past its links
    ASSERT_TRUE(WaitFor([&] { return PageHasKeys(); }, 5000));
    QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return hook.downs >= 1; }, 5000));
}

// The page holds back the program's Ctrl keys only while a window listens
// to it: with nobody listening they are the browser's at once, as soon as a
// window listens they wait for its answer, and when it stops they are the
// browser's again.
TEST_F(DesktopEngineTest, ThePageHoldsTheProgramsKeysOnlyWhileAWindowListens) {
    QWebEngineView view;
    view.setPage(engine.page());
    view.resize(400, 200);
    view.show();
    Load(Fixture("links.html"));
    // The page's own listener, after ours, sees whether the key was held.
    Run("window.__held = []; document.addEventListener('keydown', function (e) {"
        " if (e.ctrlKey && e.keyCode === 75) window.__held.push(e.defaultPrevented); });");
    QWidget* w = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(390, 190));
    auto pressCtrlK = [&](std::size_t n) {
        QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
        WaitFor([&] { return Eval("String(window.__held.length)") == std::to_string(n); }, 5000);
    };
    ASSERT_TRUE(WaitFor([&] { return PageHasKeys() && PageHolds() == "false"; }, 5000)) << PageHolds();
    pressCtrlK(1);
    KeyHook hook;
    {
        DocumentHook Doc(hook);
        Doc.Set(engine.Document());
        ASSERT_TRUE(WaitFor([&] { return PageHolds() == "true"; }, 5000)) << "the page was not told of the listener";
        pressCtrlK(2);
        EXPECT_TRUE(WaitFor([&] { return hook.downs >= 1; }, 5000));
    }
    ASSERT_TRUE(WaitFor([&] { return PageHolds() == "false"; }, 5000)) << "the page was not told the listener went";
    pressCtrlK(3);
    EXPECT_EQ(Eval("window.__held.join(',')"), "false,true,false");
}
