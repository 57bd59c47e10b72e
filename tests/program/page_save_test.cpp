// Save Web Page on a page with twenty kinds of reference and two hundred
// pictures, served from the local server and shown in the program's live
// browser: the capture the command runs (the record, its child window, the
// import of the live page) makes a record whose folder holds every file the
// page, its style sheets and its frame page name, by local names only.
#include <gtest/gtest.h>

#include <QWebEngineProfile>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/url_forms.h"
#include "capture/import_engine.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "gui/qt_loop.h"
#include "gui/webengine/cookie_handover.h"
#include "http/bench_site.h"
#include "http/test_server.h"
#include "mainwin/common.h"
#include "child/nav_state.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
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
        AnswerMsgBox(ui::vbOK, "were  logged  in");
        if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
        Settle(200);
        server.reset();
        fs::remove_all(site);
        ui::SetCurrentLoop(nullptr);
        DesktopStart::TearDown();
    }
    // Lets the program and Qt run until `done`, at most `ms`.
    bool SettleUntil(const std::function<bool()>& done, int ms) {
        for (int t = 0; t < ms; t += 100) {
            if (done()) return true;
            Settle(100);
        }
        return done();
    }

    // Starts the program, shows the bench page in the live browser and runs
    // Save Web Page on it as the command does: the capture flags, the record
    // with its child window, the import of the live page. Sets docNum,
    // folder, mainFile and served.
    void SaveTheBenchPage() {
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(Main());
        // The first start's record window may be judged slow to draw on a
        // busy machine; the question it asks then is not this test's
        // business (the saved copy's display is checked by what it shows).
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        Settle(500);
        mainwin::Form1Form* main = mainwin::Form1.IfLoaded();
        ASSERT_NE(main, nullptr);
        main->WindowState(ui::vbMaximized);
        const std::string address = server->Url("/index.html");

        // The hint the first live page of a run offers is not this test's
        // business: an earlier test of this process may have had it.
        nav::gbDropHintShown = true;
        gsTxtAddress = address;
        ASSERT_TRUE(child::ShowNewChild("web"));
        const int live = child::giMDI;
        child::frmChildForm* browser = child::MDI(live);
        ASSERT_NE(browser, nullptr);
        Settle(300);
        if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
        ASSERT_TRUE(SettleUntil(
            [&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; }, 20000))
            << "busy " << browser->WebBrowser1.Busy() << " at " << browser->WebBrowser1.LocationURL();

        gsTask = "Internal Web page import";
        child::fState(live).Icon = "online";
        records::gfWBCapture = true;
        gfWebImport = true;
        gfSaveWebPage = true;
        gbCancelImport = gbSalvageImport = false;
        // The records before the capture: the import prepares only the
        // folder of the record it makes.
        glLastDocNum = records::GetLastDBRecord();
        glLastCurRec = glLastDocNum;
        records::AddRec("");
        docNum = records::glAppendedDocNum;
        ASSERT_GT(docNum, 0);
        gUrl = StripUrlFragment(browser->WebBrowser1.LocationURL());
        gUrlCheck = gUrl;
        const bool imported = capture::GetWebDataWB();
        gsTask.clear();
        records::gfWBCapture = false;
        gfWebImport = false;
        gfSaveWebPage = false;
        ASSERT_TRUE(imported);
        Settle(300);

        folder = fs::path(gsDataPath) / "Web" / std::to_string(docNum);
        const child::CurrentRecord rec = child::Rec();
        ASSERT_TRUE(rec.exists);
        ASSERT_EQ(rec.DocNum, docNum);
        mainFile = vb::CStr(rec.WebRoot);
        ASSERT_TRUE(fs::is_regular_file(folder / mainFile)) << mainFile;
        Write(fs::path(ENOTRA_BINARY_DIR) / "screenshots" / "saved_bench_page.htm", Read(folder / mainFile));
        served = server->TotalRequests();
    }

    fs::path site;
    std::unique_ptr<testhttp::Server> server;
    std::int32_t docNum = 0;
    fs::path folder;
    std::string mainFile;
    int served = 0;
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
    for (int i = 0; i < kPictures; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", i);
        EXPECT_TRUE(named.count(name)) << name;
    }
    EXPECT_NE(Read(folder / "app.js").find("\"js.png\""), std::string::npos) << "the script's picture stays remote";
    EXPECT_TRUE(fs::exists(folder / "js.png"));
    // The link to the other page is left as written: a page, not a part of
    // this one.
    EXPECT_NE(Read(folder / mainFile).find("<a href=\"page2.html\">"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "page2.html"));
}

}  // namespace
}  // namespace programtest
