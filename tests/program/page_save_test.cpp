// Save Web Page on a page with twenty kinds of reference and two hundred
// pictures, served from the local server and shown in the program's live
// browser on the desktop view: the command makes a record whose folder holds
// every file the page, its style sheets and its frame page name, by local
// names only, and the record's window shows the copy whole with the page's
// scripts running and nothing asked of the network.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWebEnginePage>
#include <QImage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "capture/import/import_engine.h"
#include "child/frmchild.h"
#include "file_modes.h"
#include "platform/os/files.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "db/shown_page_check.h"
#include "desktop_fixture.h"
#include "many_pictures.h"
#include "page_requests.h"
#include "gui/qt_loop.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "gui/view.h"
#include "gui/webengine/cookie_handover.h"
#include "http/bench_site.h"
#include "http/test_server.h"
#include "mainwin/common.h"
#include "child/nav_state.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The references a saved file makes to files of its own: every src, srcset
// candidate, poster, background, data-src and <link href> of markup, every
// url() and @import of style. Anchors are links to other pages, not parts of
// this one.
std::vector<std::string> References(const std::string& text) {
    std::vector<std::string> out;
    static const std::regex tag(R"(<([a-zA-Z]+)\b([^>]*)>)");
    static const std::regex attr(R"rx(\b(src|srcset|poster|background|data-src|href)\s*=\s*"([^"]*)")rx",
                                 std::regex::icase);
    for (auto t = std::sregex_iterator(text.begin(), text.end(), tag); t != std::sregex_iterator(); ++t) {
        const std::string name = (*t)[1];
        const std::string attrs = (*t)[2];
        for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attr); a != std::sregex_iterator(); ++a) {
            std::string key = (*a)[1];
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (key == "href" && name != "link" && name != "image") continue;
            const std::string value = (*a)[2];
            if (key != "srcset") {
                out.push_back(value);
                continue;
            }
            std::size_t at = 0;
            while (at < value.size()) {
                std::size_t end = value.find(',', at);
                std::string candidate = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
                candidate.erase(0, candidate.find_first_not_of(' '));
                out.push_back(candidate.substr(0, candidate.find(' ')));
                if (end == std::string::npos) break;
                at = end + 1;
            }
        }
    }
    static const std::regex url(R"rx(url\(\s*['"]?([^'")]+)['"]?\s*\))rx", std::regex::icase);
    for (auto u = std::sregex_iterator(text.begin(), text.end(), url); u != std::sregex_iterator(); ++u)
        out.push_back((*u)[1]);
    static const std::regex import(R"rx(@import\s+['"]([^'"]+)['"])rx", std::regex::icase);
    for (auto i = std::sregex_iterator(text.begin(), text.end(), import); i != std::sregex_iterator(); ++i)
        out.push_back((*i)[1]);
    return out;
}

// The file of the folder a reference names, "" when it names none there
// (an address elsewhere, or a name no file of the folder has).
std::string LocalFile(const fs::path& folder, const std::string& reference) {
    if (reference.rfind("data:", 0) == 0) return "data";
    if (reference.find(':') != std::string::npos || reference.find('/') != std::string::npos) return "";
    std::string name;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (reference[i] == '%' && i + 2 < reference.size()) {
            name += static_cast<char>(std::stoi(reference.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (reference[i] == '?' || reference[i] == '#') {
            break;
        } else {
            name += reference[i];
        }
    }
    return fs::is_regular_file(folder / name) ? name : "";
}

// Every address a page shown by the program's browsers asks for, seen
// before any guard of a window decides on it.
QRgb Colour(int seed) { return testhttp::BenchColour(seed) | 0xff000000u; }

class PageSave : public DesktopStart {
protected:
    static constexpr int kPictures = 200;

    void SetUp() override {
        DesktopStart::SetUp();
        // The program's own loop over Qt's, as in the desktop program: the
        // capture's waits let the browsers load.
        static gui::QtLoop* loop = new gui::QtLoop;
        ui::SetCurrentLoop(loop);
        site = fs::temp_directory_path() / ("enotra-bench-site-" + std::to_string(::getpid()));
        fs::remove_all(site);
        testhttp::MakeBenchSite(site, kPictures);
        server = std::make_unique<testhttp::Server>(site);
    }
    void TearDown() override {
        gui::SharedBrowserProfile()->setUrlRequestInterceptor(nullptr);
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
        SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        server.reset();
        fs::remove_all(site);
        ui::SetCurrentLoop(nullptr);
        DesktopStart::TearDown();
    }
    // Starts the program, shows the bench page (or the server's `path`) in
    // the live browser and gives Save Web Page on it. Sets docNum, folder,
    // mainFile, served and took (the command's milliseconds, from the
    // click until the record is made and the capture over).
    void SaveTheBenchPage(const std::string& path = "/index.html") {
        // The first start's record window may be judged slow to draw on a
        // busy machine; the question it asks then is not this test's
        // business (the saved copy's display is checked by what it shows).
        StartProgram(true);
        if (afterStart) afterStart();
        mainwin::Form1Form* main = mainwin::Form1.IfLoaded();
        ASSERT_NE(main, nullptr);
        main->WindowState(ui::vbMaximized);
        const std::string address = server->Url(path);

        // The hint the first live page of a run offers is not this test's
        // business: an earlier test of this process may have had it.
        nav::gbDropHintShown = true;
        gsTxtAddress = address;
        ASSERT_TRUE(child::ShowNewChild("web"));
        const int live = child::giMDI;
        child::frmChildForm* browser = child::MDI(live);
        ASSERT_NE(browser, nullptr);
        // The new window starts on its address by itself, else the test gives it.
        SettleUntil([&] { return !browser->WebBrowser1.LocationURL().empty(); }, 300);
        if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
        ASSERT_TRUE(SettleUntil(
            [&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; }, 20000))
            << "busy " << browser->WebBrowser1.Busy() << " at " << browser->WebBrowser1.LocationURL();

        // Save Web Page as the user gives it: the drop pad clicked beside
        // the live page, the item chosen from its import popup.
        const std::int32_t last = records::GetLastDBRecord();
        ASSERT_TRUE(main->rtbDropPad.Visible()) << "the pad shows beside a live page";
        ChoosePopupItem("SaveWebPageWB");
        const auto clicked = std::chrono::steady_clock::now();
        main->rtbDropPad.UserClick();
        SettleUntil([&] { return !IsImportBusy() && records::GetLastDBRecord() > last; }, 10000);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count();
        ASSERT_FALSE(IsImportBusy());
        docNum = records::GetLastDBRecord();
        ASSERT_GT(docNum, last) << "no record was made";

        folder = fs::path(gsDataPath) / "Web" / std::to_string(docNum);
        const child::CurrentRecord rec = child::Rec();
        ASSERT_TRUE(rec.exists);
        ASSERT_EQ(rec.DocNum, docNum);
        mainFile = vb::CStr(rec.WebRoot);
        ASSERT_TRUE(fs::is_regular_file(folder / mainFile)) << mainFile;
        Write(fs::path(ENOTRA_BINARY_DIR) / "screenshots" / "saved_bench_page.htm", Read(folder / mainFile));
        served = server->TotalRequests();
    }

    // What the test sets up once the program has started, before the page
    // is opened.
    std::function<void()> afterStart;
    fs::path site;
    std::unique_ptr<testhttp::Server> server;
    std::int32_t docNum = 0;
    fs::path folder;
    std::string mainFile;
    int served = 0;
    long long took = 0;
    Requests requests;
};

TEST_F(PageSave, SaveWebPageKeepsEveryFileOfThePageUnderALocalName) {
    ASSERT_NO_FATAL_FAILURE(SaveTheBenchPage());
    // Every reference of the main file and of the sheets and frame page it
    // names is a file of the record folder, named locally.
    std::vector<std::string> files = {mainFile};
    std::set<std::string> named;
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const std::string& ref : References(Read(folder / files[i]))) {
            const std::string file = LocalFile(folder, ref);
            EXPECT_FALSE(file.empty()) << files[i] << " names " << ref << ", not a file of the record folder";
            if (file.empty() || file == "data" || !named.insert(file).second) continue;
            const std::string ext = fs::path(file).extension().string();
            if (ext == ".css" || ext == ".html" || ext == ".htm") files.push_back(file);
        }
    }
    // The named kinds' files among them: the sheets of both @imports and of
    // the frame, the web font, the script, the frame page, the pictures a
    // page without scripts never shows.
    for (const char* f : {"main.css", "imp.css", "imp2.css", "frame.css", "f.woff2", "app.js", "frame.html",
                          "lazy.png", "bodybg.png", "poster.png", "svgimg.png", "input.png", "s2.png"})
        EXPECT_TRUE(named.count(f) || fs::exists(folder / f)) << f << " is not saved";
    // Each picture was asked of the server once, by the live browser that
    // showed it: the capture took the browser's own copy, byte for byte the
    // server's.
    int askedAgain = 0;
    for (int i = 0; i < kPictures; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", i);
        EXPECT_TRUE(named.count(name)) << name;
        askedAgain += server->Requests(std::string("/img/n/") + name) != 1;
        EXPECT_EQ(Read(folder / name), Read(site / "img" / "n" / name)) << name;
    }
    EXPECT_EQ(askedAgain, 0) << "pictures asked of the server other than once";
    EXPECT_NE(Read(folder / "app.js").find("\"js.png\""), std::string::npos) << "the script's picture stays remote";
    EXPECT_TRUE(fs::exists(folder / "js.png"));
    // The link to the other page is left as written: a page, not a part of
    // this one.
    EXPECT_NE(Read(folder / mainFile).find("<a href=\"page2.html\">"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "page2.html"));
}

// Under the loosest umask, the record a page capture makes is its user's
// alone, every folder and file of it (the pictures, sheets and frame pages
// the downloads wrote, the copy's main file), as are the program's copies
// of the pages it fetched.
TEST_F(PageSave, TheSavedCopyIsItsUsersAloneWhateverTheUmask) {
    LoosestUmask loosest;
    ASSERT_NO_FATAL_FAILURE(SaveTheBenchPage());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder / mainFile), 0600u);
    EXPECT_EQ(OpenToOthers(DataFolder()), std::vector<std::string>{});
    const fs::path cache = fs::path(os::CacheHome()) / "eNotra";
    if (fs::exists(cache)) EXPECT_EQ(OpenToOthers(cache), std::vector<std::string>{});
}

// A page that never settles: its script asks the server for news that never
// comes, animates its heading for ever and plays a sound. The capture reads
// it once, as it is, and is done in the time a still page takes; the copy
// holds the page's text and its picture.
TEST_F(PageSave, APageThatNeverSettlesIsSavedWholeAndSoon) {
    server->Page("/radio.htm",
                 "<!DOCTYPE html><html><head><title>Radio</title><script>"
                 "function poll(){fetch('news').then(function(r){return r.text()}).then(poll,function(){"
                 "setTimeout(poll,100)})}poll();"
                 "var n=0;setInterval(function(){var h=document.getElementById('air');"
                 "if(h)h.textContent='On air '+(++n%10)},20);"
                 "(function spin(){document.title='Radio '+(n%3);requestAnimationFrame(spin)})();"
                 "</script></head><body><h1 id=\"air\">On air</h1><p>Tonight's music.</p>"
                 "<img src=\"img/a.png\"><audio src=\"tune.wav\" autoplay loop controls></audio></body></html>");
    // The news trickles for minutes: the request never ends while the test runs.
    testhttp::Reply news;
    news.body = std::string(20000, ' ');
    news.chunked = true;
    news.chunkSize = 16;
    news.chunkDelay = std::chrono::milliseconds(500);
    server->Set("/news", news);
    // A short sound, looped by the page.
    std::string wav = "RIFF";
    auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const std::uint32_t samples = 8000;
    le(36 + samples, 4);
    wav += "WAVEfmt ";
    for (auto [v, bytes] : {std::pair<std::uint32_t, int>{16, 4}, {1, 2}, {1, 2}, {8000, 4}, {8000, 4}, {1, 2}, {8, 2}})
        le(v, bytes);
    wav += "data";
    le(samples, 4);
    for (std::uint32_t i = 0; i < samples; ++i) wav += static_cast<char>(128 + ((i / 8) % 2 ? 40 : -40));
    server->Page("/tune.wav", wav, "audio/wav");

    ASSERT_NO_FATAL_FAILURE(SaveTheBenchPage("/radio.htm"));
    // A still page of two hundred pictures is saved within ten seconds on a
    // loaded machine; this one has a single picture.
    EXPECT_LT(took, 10000) << "the capture waited on the page";
    const std::string saved = Read(folder / mainFile);
    EXPECT_NE(saved.find("Tonight's music."), std::string::npos);
    EXPECT_NE(saved.find("<img src=\"a.png\""), std::string::npos) << saved;
    EXPECT_TRUE(fs::is_regular_file(folder / "a.png"));
    EXPECT_EQ(Read(folder / "a.png"), Read(site / "img" / "a.png"));
    EXPECT_EQ(Read(folder / "tune.wav"), wav);
    const child::CurrentRecord rec = child::Rec();
    EXPECT_NE(vb::CStr(rec.Text1).find("Tonight's music."), std::string::npos) << vb::CStr(rec.Text1);
}

// A page whose one request never ends: its document keeps coming for
// minutes. The drop pad beside it stays offered past the time the program
// gives a page's load; Save Web Page on it asks whether to go on while the
// page is still downloading, and Yes saves the page as the browser shows
// it, soon, without asking the server for it a second time.
TEST_F(PageSave, APageWhoseOneRequestNeverEndsIsSavedAsShownWhenTheUserGoesOn) {
    server->Set("/endless.htm", EndlessPage("Words of a page that never ends"));
    StartProgram(true);
    mainwin::Form1Form* main = mainwin::Form1.IfLoaded();
    ASSERT_NE(main, nullptr);
    nav::gbDropHintShown = true;
    child::frmChildForm* browser = OpenLiveWindow(server->Url("/endless.htm"));
    ASSERT_NE(browser, nullptr);
    // The page's words show while its document still comes (the browser's
    // whole-text reading waits for the load's end).
    auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&browser->WebBrowser1.engine());
    ASSERT_NE(engine, nullptr);
    auto shows = [&] {
        auto text = std::make_shared<QString>();
        engine->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                      [text](const QVariant& v) { *text = v.toString(); });
        SettleUntil([&] { return !text->isEmpty(); }, 1000);
        return text->contains(QStringLiteral("never ends"));
    };
    ASSERT_TRUE(SettleUntil(shows, 20000));
    // Past the program's own follow-up of a load that does not end.
    Settle(16000);
    ASSERT_TRUE(browser->WebBrowser1.Busy()) << "the page's load ended";
    ASSERT_TRUE(main->rtbDropPad.Visible()) << "the pad is offered beside the page";
    const std::int32_t last = records::GetLastDBRecord();
    AnswerMsgBox(ui::vbYes, "still");
    ChoosePopupItem("SaveWebPageWB");
    const auto clicked = std::chrono::steady_clock::now();
    main->rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && records::GetLastDBRecord() > last; }, 30000));
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(10)) << "the capture waited on the page";
    EXPECT_TRUE(Shown("The eNotra browser is still\rdownloading this page."));
    const child::CurrentRecord rec = child::Rec();
    ASSERT_EQ(rec.DocNum, records::GetLastDBRecord());
    EXPECT_NE(vb::CStr(rec.Text1).find("Words of a page that never ends"), std::string::npos) << vb::CStr(rec.Text1);
    const fs::path saved = fs::path(gsDataPath) / "Web" / std::to_string(rec.DocNum) / vb::CStr(rec.WebRoot);
    EXPECT_NE(Read(saved).find("Words of a page that never ends"), std::string::npos);
    EXPECT_EQ(server->Requests("/endless.htm"), 1) << "the server was asked for the page again";
}

// A page playing a live stream (a radio's sound that never ends): the
// capture does not wait for the stream. Once the page's other files are in
// it goes on without it, and the copy treats the stream as any file it
// could not fetch (its player names nothing, the copy stays off the
// network): no piece of it is kept as though it were the sound.
TEST_F(PageSave, ALiveStreamOfThePageDoesNotHoldTheCapture) {
    server->Page("/radio.htm", "<!DOCTYPE html><html><head><title>Live radio</title></head><body>"
                               "<p>The station plays all night.</p><img src=\"img/a.png\">"
                               "<audio src=\"live.mp3\" autoplay controls></audio></body></html>");
    testhttp::Reply live;
    live.body = std::string(400000, '\xff');
    live.contentType = "audio/mpeg";
    live.chunked = true;
    live.chunkSize = 64;
    live.chunkDelay = std::chrono::milliseconds(20);  // minutes of sound
    server->Set("/live.mp3", live);
    ASSERT_NO_FATAL_FAILURE(SaveTheBenchPage("/radio.htm"));
    // The per-file bound is a minute; a page with one picture is saved in
    // a few seconds.
    EXPECT_LT(took, 20000) << "the capture waited on the stream";
    const std::string saved = Read(folder / mainFile);
    EXPECT_NE(saved.find("The station plays all night."), std::string::npos);
    EXPECT_NE(saved.find("<img src=\"a.png\""), std::string::npos) << saved;
    EXPECT_EQ(Read(folder / "a.png"), Read(site / "img" / "a.png"));
    EXPECT_NE(saved.find("<audio src=\"data:\""), std::string::npos) << saved;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("live"), std::string::npos) << name;
        EXPECT_NE(Read(e.path()).substr(0, 256), std::string(256, '\xff')) << name << " holds the stream";
    }
}

// A saved copy that is long in coming from the disk (as one of thousands of
// pictures is on a busy machine: the browser answers while it still loads
// them, and the page is short until they have come) is judged by Quick
// Save's display check once it has loaded: no notice of a display problem,
// no refreshes, no question, though the notices are on. The command does
// not wait for that: it returns once the record and its files are there,
// the copy still loading, and the check is made when the load ends. Here
// the copy's own script keeps its load going, the page answering all the
// while, until the case puts the file "stop.png" into the record's folder.
TEST_F(PageSave, ASavedCopyStillLoadingIsJudgedOnceItHasLoaded) {
    server->Page("/slow.htm",
                 "<!DOCTYPE html><html><head><title>Slow copy</title></head><body>"
                 "<p>Words of a copy that comes slowly.</p><img src=\"img/a.png\"><img src=\"img/s1.png\">"
                 "<script>if (location.protocol === 'file:') {"
                 "var until = Date.now() + 30000;"
                 "(function next() { if (Date.now() > until) return;"
                 "var t = Date.now() + 20; while (Date.now() < t) {}"
                 "var i = new Image(); i.onload = function() {}; i.onerror = next;"
                 "i.src = 'stop' + '.png?' + Date.now(); })();"
                 "}</script></body></html>");
    std::vector<std::string> notices;
    std::function<void(const std::string&, bool)> shown;
    afterStart = [&] {
        mainwin::StorePref("PrefText03", vb::Variant("False"));  // the display notices on
        shown = records::Others().ShowMessage;
        records::Others().ShowMessage = [&](const std::string& text, bool bold) {
            notices.push_back(text);
            if (shown) shown(text, bold);
        };
    };
    ASSERT_NO_FATAL_FAILURE(SaveTheBenchPage("/slow.htm"));
    const std::int16_t slot = child::FindChildByDocNum(docNum);
    ASSERT_GT(slot, 0);
    child::frmChildForm* record = child::MDI(slot);
    // The command has returned with the copy still on its way, its check
    // armed for it.
    EXPECT_TRUE(record->WebBrowser1.Busy());
    EXPECT_TRUE(records::ShownPageCheckPending());
    std::ofstream(folder / "stop.png", std::ios::binary) << Read(site / "img" / "a.png");
    EXPECT_TRUE(SettleUntil([&] { return !record->WebBrowser1.Busy() && !records::ShownPageCheckPending(); }, 30000));
    SettleStep();
    records::Others().ShowMessage = shown;
    for (const std::string& n : notices) EXPECT_EQ(n.find("problem displaying"), std::string::npos) << n;
    for (const auto& b : Boxes()) EXPECT_EQ(b.title.find("Possible Display Problem"), std::string::npos);
    EXPECT_NE(PageText(record->WebBrowser1).find("Words of a copy that comes slowly."), std::string::npos);
}

// The record's window shows the saved copy as the user sees it on the
// desktop, the page's scripts running: its text, every picture (those the
// script adds and those it moves into place too), and nothing it asks for
// lies outside the record folder.
TEST_F(PageSave, TheSavedCopyShowsOfflineInItsRecordWindowWithItsScripts) {
    ASSERT_NO_FATAL_FAILURE(SaveTheBenchPage());
    const std::int16_t slot = child::FindChildByDocNum(docNum);
    ASSERT_GT(slot, 0);
    child::frmChildForm* record = child::MDI(slot);
    ASSERT_NE(record, nullptr);
    gui::SharedBrowserProfile()->setUrlRequestInterceptor(&requests);
    record->WindowState(ui::vbMaximized);
    record->WebBrowser1.Navigate(inet::PathToFileAddress((folder / mainFile).string()));
    std::string text;
    ASSERT_TRUE(SettleUntil([&] { return (text = PageText(record->WebBrowser1)).find("Fixture") != std::string::npos; },
                            60000))
        << text;
    ASSERT_TRUE(SettleUntil([&] { return !record->WebBrowser1.Busy(); }, 60000));
    EXPECT_EQ(inet::FileAddressToPath(record->WebBrowser1.LocationURL()), (folder / mainFile).string());
    for (const char* words : {"imp2", "inline"}) EXPECT_NE(text.find(words), std::string::npos) << text;

    // The script's own picture is in the page as shown, named by its local
    // file; the lazy picture got its file from the script.
    ASSERT_TRUE(SettleUntil([&] {
        web::DocumentPtr d = record->WebBrowser1.Document();
        return d && d->getElementById("jsimg");
    }, 30000));
    web::DocumentPtr shown = record->WebBrowser1.Document();
    EXPECT_EQ(vb::CStr(shown->getElementById("jsimg")->getAttribute("src")), "js.png");
    EXPECT_EQ(vb::CStr(shown->getElementById("lazy")->getAttribute("src")), "lazy.png");

    // The browser's area shows every kind's picture and every numbered one.
    QWidget* view = gui::View::Instance().WidgetOf(record->WebBrowser1);
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> kinds = {"a", "s1", "p1", "q", "\xc3\xa9t\xc3\xa9", "sp ace", "lazy", "js", "input",
                                            "poster", "svgimg", "frameimg", "framecss", "bg", "imp", "imp2",
                                            "styleblock", "inline"};
    int decoded = 0;
    std::set<QRgb> seen;
    QImage shot;
    SettleUntil([&] {
        shot = view->grab().toImage();
        seen.clear();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) seen.insert(shot.pixel(x, y) | 0xff000000u);
        decoded = 0;
        for (int i = 0; i < kPictures; ++i) decoded += seen.count(Colour(testhttp::BenchSeed(i))) ? 1 : 0;
        // Two hundred pictures take a while to draw on a loaded machine, and
        // the frame's pictures come with its own load: wait for every one
        // the checks below look for.
        if (decoded != kPictures) return false;
        for (const std::string& kind : kinds)
            if (!seen.count(Colour(testhttp::BenchSeed(kind)))) return false;
        return true;
    }, 60000);
    SaveShot(shot, "saved_bench_page.png");
    EXPECT_GT(Colours(shot, shot.rect()), 16);
    for (const std::string& kind : kinds)
        EXPECT_TRUE(seen.count(Colour(testhttp::BenchSeed(kind)))) << "the picture of " << kind << " is not shown";
    EXPECT_EQ(decoded, kPictures);

    // Nothing the saved copy asked for left the record folder: no request
    // for the guard to refuse, none reaching the server.
    const std::vector<std::string> asked = requests.Take();
    EXPECT_GT(asked.size(), static_cast<std::size_t>(kPictures));
    for (const std::string& a : asked)
        EXPECT_TRUE(inet::PathWithin(inet::FileAddressToPath(a), folder.string())) << a;
    EXPECT_EQ(server->TotalRequests(), served);
}

}  // namespace
}  // namespace programtest
