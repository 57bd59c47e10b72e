// Save Web Page and Links (and Save Web Page stopped by Cancel) through the
// program's own start on the desktop view: the live child shows a served page on Qt WebEngine, the user ticks
// the linked page in the link selector, the page and the chosen page are
// saved into one record, the links between them lead from one saved file to
// the other, and both copies show their text and pictures with the network
// cut.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/links_dialog.h"
#include "child/child_globals.h"
#include "capture/fetch/fetch_prefetch.h"
#include "capture/common/import_prog.h"
#include "app/uistate.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "page_requests.h"
#include "main_window_start.h"
#include "many_pictures.h"
#include "gui/qt_loop.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "gui/webengine/cookie_handover.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "support/http/test_server.h"
#include "support/savedcopy/save_command.h"
#include "support/savedcopy/saved_copy.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LinksSave : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        // The program's own loop over Qt's: the run's waits for the linked
        // page let the browser load it, as in the desktop program.
        static gui::QtLoop* loop = new gui::QtLoop;
        ui::SetCurrentLoop(loop);
        StartProgram(true);
        // A page of a screen's height: a short page with pictures reads to
        // the display check as shown badly, which refreshes it for 12 s.
        // Its text holds a quotation mark and a dash that reached it decoded
        // in the wrong code page, as pages pasted from a word processor do.
        server.Page("/site/index.html",
                    "<html><head><meta charset=\"utf-8\"><title>Main page</title></head><body><h1>Main page words</h1>"
                    "<p>The writer\xC3\xA2\xE2\x82\xAC\xE2\x84\xA2s note \xC3\xA2\xE2\x82\xAC\xE2\x80\x9D as sent</p>"
                    "<img src=\"img/main.png\" alt=\"main\"><p><a href=\"page2.html\">page 2</a> "
                    "<a href=\"other.html\">other</a></p><div style=\"height:800px\"></div></body></html>");
        server.Page("/site/page2.html",
                    "<html><head><title>Second page</title></head><body><p>Second page words</p>"
                    "<img src=\"img/p2.png\" alt=\"p2\"><a href=\"index.html\">back</a></body></html>");
        server.Page("/site/other.html", "<html><body>not chosen</body></html>");
        server.Page("/site/img/main.png", savedcopy::SolidPng(qRgb(200, 30, 30), 6), "image/png");
        server.Page("/site/img/p2.png", savedcopy::SolidPng(qRgb(30, 30, 200), 6), "image/png");
    }
    void TearDown() override {
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
        SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ForgetProblems();
        ui::SetCurrentLoop(nullptr);
        DesktopStart::TearDown();
    }
    // The live browser shows `address`, as the user has it before the command.
    void OpenLive(const std::string& address) {
        AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
        gsTxtAddress = address;
        ASSERT_TRUE(child::ShowNewChild("web"));
        child::frmChildForm* browser = child::ActiveChild();
        ASSERT_NE(browser, nullptr);
        auto there = [&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; };
        // The new window is sent to the address as it opens, and counts busy
        // from then until its load has started or ended, or was lost.
        bool sent = false;
        SettleUntil(
            [&] {
                sent = sent || browser->WebBrowser1.Busy();
                return !browser->WebBrowser1.LocationURL().empty() || (sent && !browser->WebBrowser1.Busy());
            },
            3000);
        // A busy machine may lose the first request of a window not yet
        // shown: the user would ask again.
        for (int attempt = 0; attempt < 3 && !there(); ++attempt) {
            if (attempt > 0 || browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
            SettleUntil(there, 15000);
        }
        ASSERT_TRUE(there()) << "busy " << browser->WebBrowser1.Busy() << " at " << browser->WebBrowser1.LocationURL()
                             << ", served " << server.TotalRequests();
    }
    dao::RecordsetPtr& Rows() { return records::Rst(); }

    testhttp::Server server;
};

TEST_F(LinksSave, TheChosenPageIsSavedWithThePageAndBothShowOffline) {
    const std::string address = server.Url("/site/index.html");
    ASSERT_NO_FATAL_FAILURE(OpenLive(address));
    // What the browser is asked for from here on.
    Requests requests;
    gui::SharedBrowserProfile()->setUrlRequestInterceptor(&requests);
    struct Unset {
        ~Unset() { gui::SharedBrowserProfile()->setUrlRequestInterceptor(nullptr); }
    } unset;
    std::vector<std::string> listed;
    AnswerMsgBox(ui::vbOK, "Links Saved");
    // The drop pad beside the live page, its import popup's item.
    mainwin::Form1Form* form1 = mainwin::Form1.IfLoaded();
    ASSERT_NE(form1, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return form1->rtbDropPad.Visible(); }, 5000));
    const std::int32_t last = records::GetLastDBRecord();
    std::vector<std::string> cutOff = {"(not shown)"};
    auto watch = savedcopy::WhenSelectorShown([&](capture::frmLinksForm& f) {
        cutOff = ControlsCutOff(f);  // Select All, Deselect All, Import and Cancel among them
        for (int i = 1; i <= f.lvwLinks.ListItems().Count(); ++i) {
            ui::ListItem& row = f.lvwLinks.ListItems()(i);
            listed.push_back(row.SubItems(1));
            if (row.SubItems(1) == server.Url("/site/page2.html")) f.lvwLinks.UserCheck(row, true);
        }
        Click(f.cmdOk);
    });
    ChoosePopupItem("SavePageLinksWB");
    form1->rtbDropPad.UserClick();
    *watch = false;
    EXPECT_TRUE(cutOff.empty()) << testing::PrintToString(cutOff);
    savedcopy::SaveResult saved;
    saved.docNum = records::GetLastDBRecord();
    ASSERT_NE(saved.docNum, last);
    saved.mainFile = capture::RecordPath(std::to_string(saved.docNum), vb::ToText(Rows()->Value("WebRoot")));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{server.Url("/site/other.html"), server.Url("/site/page2.html")}));
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    ASSERT_TRUE(fs::is_regular_file(saved.mainFile)) << saved.mainFile;
    ASSERT_TRUE(fs::is_regular_file(folder / "page2.html"));
    EXPECT_EQ(server.Requests("/site/other.html"), 0);

    // The record: its main file, the summary box and notes of the run.
    EXPECT_EQ(vb::ToText(Rows()->Value("WebRoot")), fs::path(saved.mainFile).filename().string());
    EXPECT_EQ(vb::ToText(Rows()->Value("ForumName")), "1 links saved, 1 links skipped, 0 broken/failed links");
    EXPECT_TRUE(Shown("Links Saved: 1"));
    // Its source is the saved page, in the header and in the row, not the
    // last linked page saved with it.
    EXPECT_EQ(vb::ToText(Rows()->Value("SectionName")), address);
    EXPECT_EQ(form1->txtURL.Text(), address);

    // The chosen link names the saved page, the other is not saved; the
    // saved page's way back names the saved main page.
    const std::string mainHtml = Read(saved.mainFile);
    EXPECT_NE(mainHtml.find("href=\"page2.html\""), std::string::npos) << mainHtml;
    EXPECT_FALSE(fs::exists(folder / "other.html"));
    const std::string page2Html = Read(folder / "page2.html");
    EXPECT_NE(page2Html.find("href=\"" + fs::path(saved.mainFile).filename().string() + "\""), std::string::npos)
        << page2Html;

    // The record's window shows the saved main page.
    const int served = server.TotalRequests();
    child::frmChildForm* record = child::MDI(child::FindChildByDocNum(saved.docNum));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return !record->WebBrowser1.Busy(); }, 20000));
    SettleUntil(
        [&] {
            web::DocumentPtr d = record->WebBrowser1.Document();
            return inet::FileAddressToPath(record->WebBrowser1.LocationURL()) == saved.mainFile && d && d->body() &&
                   d->body()->innerText().find("Main page words") != std::string::npos;
        },
        10000);
    EXPECT_EQ(inet::FileAddressToPath(record->WebBrowser1.LocationURL()), saved.mainFile);
    web::DocumentPtr shown = record->WebBrowser1.Document();
    ASSERT_TRUE(shown && shown->body());
    EXPECT_NE(shown->body()->innerText().find("Main page words"), std::string::npos);
    // In the whole command the record's window showed the chosen page once,
    // to save it as shown, and the saved main page once (a second time would
    // only load it over); the capture itself asked for the page once more.
    std::vector<std::string> asked = requests.Take();
    const auto shownPage = std::count(asked.begin(), asked.end(), server.Url("/site/page2.html"));
    EXPECT_EQ(shownPage, 1) << testing::PrintToString(asked);
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [&](const std::string& url) { return inet::FileAddressToPath(url) == saved.mainFile; }),
              1)
        << testing::PrintToString(asked);
    EXPECT_EQ(server.Requests("/site/page2.html"), shownPage + 1);

    // Each copy, opened with the network cut, shows its text and picture
    // from the record folder, and the link between them leads there.
    const savedcopy::View main = savedcopy::Open(saved.mainFile, savedcopy::DecodedImagesProbe(), 300);
    EXPECT_TRUE(main.loaded);
    EXPECT_NE(main.text.find("Main page words"), std::string::npos);
    EXPECT_NE(main.text.find("The writer's note - as sent"), std::string::npos) << main.text;
    EXPECT_EQ(main.answer.toStringList(), QStringList{"main"});
    EXPECT_TRUE(main.refused.empty()) << main.refused.front();
    const savedcopy::View second = savedcopy::Open((folder / "page2.html").string(), savedcopy::DecodedImagesProbe(), 300);
    EXPECT_TRUE(second.loaded);
    EXPECT_NE(second.text.find("Second page words"), std::string::npos);
    EXPECT_EQ(second.answer.toStringList(), QStringList{"p2"});
    EXPECT_TRUE(second.refused.empty()) << second.refused.front();
    for (const std::string& f : second.localFiles) EXPECT_TRUE(inet::PathWithin(f, folder.string())) << f;
    EXPECT_EQ(server.TotalRequests(), served);
}

// Each offered link is counted once in the summary: one chosen page saved,
// one chosen frame set that cannot be followed (broken), one not chosen.
TEST_F(LinksSave, TheSummaryCountsEachOfferedLinkOnce) {
    server.Page("/site/mixed.html",
                "<html><head><title>Mixed</title></head><body><p>Mixed words</p><a href=\"page2.html\">2</a> "
                "<a href=\"frames.html\">frames</a> <a href=\"other.html\">other</a>"
                "<div style=\"height:800px\"></div></body></html>");
    server.Page("/site/frames.html",
                "<html><head><title>Frames</title></head><frameset cols=\"50%,50%\"><frame src=\"page2.html\">"
                "<frame src=\"page2.html\"></frameset></html>");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/mixed.html")));
    for (int i = 0; i < 2; ++i) AnswerMsgBox(ui::vbOK, "save links on Web");
    AnswerMsgBox(ui::vbOK, "Frame  pages  cannot");
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage([&](capture::frmLinksForm& f) {
        for (int i = 1; i <= f.lvwLinks.ListItems().Count(); ++i) {
            ui::ListItem& row = f.lvwLinks.ListItems()(i);
            if (row.SubItems(1) != server.Url("/site/other.html")) f.lvwLinks.UserCheck(row, true);
        }
        Click(f.cmdOk);
    });
    ASSERT_NE(saved.docNum, 0);
    EXPECT_TRUE(Shown("Links Saved: 1\r\rLinks Skipped: 1\r\rBroken/Failed Links: 1"));
    EXPECT_EQ(vb::ToText(Rows()->Value("ForumName")), "1 links saved, 1 links skipped, 1 broken/failed links");
}

// A linked page that only names frames (an old layout kept in a comment,
// a script's text) is one page, and the run saves it as one.
TEST_F(LinksSave, APageThatOnlyNamesFramesIsSavedAsAPage) {
    server.Page("/site/start.html",
                "<html><head><title>Start</title></head><body><p>Start words</p><a href=\"legacy.html\">legacy</a>"
                "<div style=\"height:800px\"></div></body></html>");
    server.Page("/site/legacy.html",
                "<html><head><title>Legacy</title><!-- until 2009: <frameset cols=\"20%,*\"><frame src=\"toc.html\"> -->"
                "<script>var framed = '<frame src=\"toc.html\">';</script></head><body><p>Legacy words</p></body></html>");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/start.html")));
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage([&](capture::frmLinksForm& f) {
        for (int i = 1; i <= f.lvwLinks.ListItems().Count(); ++i) f.lvwLinks.UserCheck(f.lvwLinks.ListItems()(i), true);
        Click(f.cmdOk);
    });
    ASSERT_NE(saved.docNum, 0);
    EXPECT_TRUE(Shown("Links Saved: 1"));
    EXPECT_FALSE(Shown("Frame  pages  cannot"));
}

// Pages of one run sharing files: a style sheet with a background picture
// that the main page and both linked pages name, a picture whose bytes show
// another type than its name (given its true type on saving), and one
// relative sheet name in two folders. Every saved page shows its pictures
// and backgrounds from the folder, and the two sheets stay apart.
TEST_F(LinksSave, PagesSharingSheetsAndPicturesEachShowThemFromTheFolder) {
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00"
                              "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    const std::string picture(gif, sizeof gif - 1);
    const std::string sheet = "h1 { background: url(../img/bg.png); min-height: 8px; }";
    server.Page("/shared/index.html",
                "<html><head><title>Shared</title><link rel=\"stylesheet\" href=\"css/site.css\"></head><body>"
                "<h1 id=\"main\">Shared words</h1><img src=\"img/shared.jpg\" alt=\"shared\">"
                "<a href=\"a/one.html\">one</a> <a href=\"b/two.html\">two</a>"
                "<div style=\"height:800px\"></div></body></html>");
    for (const char* page : {"one", "two"})
        server.Page(std::string("/shared/") + (page[0] == 'o' ? "a/" : "b/") + page + ".html",
                    std::string("<html><head><link rel=\"stylesheet\" href=\"style.css\">"
                                "<link rel=\"stylesheet\" href=\"../css/site.css\"></head><body><h1 id=\"") +
                        page + "-head\">Page " + page + "</h1><p id=\"" + page +
                        "\">words</p><img src=\"../img/shared.jpg\" alt=\"" + page + "\"></body></html>");
    server.Page("/shared/css/site.css", sheet, "text/css");
    server.Page("/shared/img/bg.png", savedcopy::SolidPng(qRgb(20, 200, 20), 4), "image/png");
    server.Page("/shared/img/shared.jpg", picture, "image/jpeg");
    const std::string ownPicture[] = {savedcopy::SolidPng(qRgb(200, 0, 0), 4), savedcopy::SolidPng(qRgb(0, 0, 200), 4)};
    server.Page("/shared/a/style.css", "p { background: url(a.png); min-height: 8px; }", "text/css");
    server.Page("/shared/b/style.css", "p { background: url(b.png); min-height: 8px; }", "text/css");
    server.Page("/shared/a/a.png", ownPicture[0], "image/png");
    server.Page("/shared/b/b.png", ownPicture[1], "image/png");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/shared/index.html")));
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage([&](capture::frmLinksForm& f) {
        for (int i = 1; i <= f.lvwLinks.ListItems().Count(); ++i) f.lvwLinks.UserCheck(f.lvwLinks.ListItems()(i), true);
        Click(f.cmdOk);
    });
    ASSERT_NE(saved.docNum, 0);
    EXPECT_TRUE(Shown("Links Saved: 2"));
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    struct Shows {
        fs::path file;
        QStringList pictures, backgrounds;
    } pages[] = {
        {saved.mainFile, {"shared"}, {"main"}},
        {folder / "one.html", {"one"}, {"one", "one-head"}},
        {folder / "two.html", {"two"}, {"two", "two-head"}},
    };
    for (const Shows& page : pages) {
        ASSERT_TRUE(fs::is_regular_file(page.file)) << page.file;
        const savedcopy::View view = savedcopy::Open(page.file.string(), savedcopy::ShownProbe(), 300);
        EXPECT_TRUE(view.loaded) << page.file;
        const QVariantMap shown = view.answer.toMap();
        EXPECT_EQ(shown.value("pictures").toStringList(), page.pictures) << page.file << "\n" << Read(page.file);
        EXPECT_EQ(shown.value("backgrounds").toStringList(), page.backgrounds) << page.file;
        EXPECT_TRUE(view.refused.empty()) << page.file << ": " << view.refused.front();
        for (const std::string& f : view.localFiles) EXPECT_TRUE(inet::PathWithin(f, folder.string())) << f;
    }
    // Each page's own sheet names its own folder's picture.
    auto between = [](const std::string& text, const std::string& open, const std::string& close) {
        const std::size_t a = text.find(open);
        const std::size_t b = a == std::string::npos ? a : text.find(close, a + open.size());
        return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
    };
    for (int i = 0; i < 2; ++i) {
        const std::string own = between(Read(pages[i + 1].file), "<link rel=\"stylesheet\" href=\"", "\"");
        const std::string named = between(Read(folder / own), "url(", ")");
        EXPECT_EQ(Read(folder / named), ownPicture[i]) << pages[i + 1].file << " names " << own << ", " << named;
    }
    // One file for the one picture, under its true type.
    int gifs = 0;
    for (const auto& e : fs::directory_iterator(folder)) gifs += e.path().extension() == ".gif";
    EXPECT_EQ(gifs, 1);
}

// A video page's address left by an earlier capture does not make the
// command ask about a video on the page shown now.
TEST_F(LinksSave, CancelInTheSelectorMakesNoRecord) {
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/index.html")));
    const long before = Rows()->RecordCount();
    gUrl = "http://www.youtube.com/watch?v=earlier";
    AnswerMsgBox(ui::vbYes, "appears to contain");
    bool offered = false;
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage([&](capture::frmLinksForm& f) {
        offered = true;
        Click(f.cmdCancel);
    });
    EXPECT_FALSE(Shown("appears to contain"));
    EXPECT_TRUE(offered);
    EXPECT_EQ(saved.docNum, 0);
    EXPECT_EQ(Rows()->RecordCount(), before);
    EXPECT_FALSE(capture::frmLinks.IsLoaded());
    EXPECT_EQ(server.Requests("/site/page2.html"), 0);
}

// The selector lists a page's links as its reader counts them: "Linked
// page 2" before "Linked page 10", in the list the user sees.
TEST_F(LinksSave, TheSelectorListsNumberedLinksInTheirOrder) {
    std::string links;
    for (int n : {10, 2, 12, 1, 11, 3, 9}) links += "<a href=\"p" + std::to_string(n) + ".html\">Linked page " + std::to_string(n) + "</a> ";
    server.Page("/site/numbered.html", "<html><head><title>Numbered</title></head><body><p>" + links + "</p></body></html>");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/numbered.html")));
    AnswerMsgBox(ui::vbYes, "appears to contain");
    std::vector<std::string> shown;
    savedcopy::SaveWebPage([&](capture::frmLinksForm& f) {
        auto* list = qobject_cast<QTreeWidget*>(W(f.lvwLinks));
        if (list && SettleUntil([&] { return list->isVisible() && list->topLevelItemCount() == 7; }, 5000))
            for (int i = 0; i < list->topLevelItemCount(); ++i) shown.push_back(list->topLevelItem(i)->text(0).toStdString());
        Click(f.cmdCancel);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Linked page 1", "Linked page 2", "Linked page 3", "Linked page 9",
                                               "Linked page 10", "Linked page 11", "Linked page 12"}));
}

// The selector of a page in the program's own browser belongs to the main
// window: the window manager keeps it above it, so a click on the main
// window while the command waits for a choice cannot bury it there (it has
// no taskbar entry and no close box to find it by).
TEST_F(LinksSave, TheSelectorStaysAboveTheMainWindowWhileTheCommandWaitsOnIt) {
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/index.html")));
    QWidget* main = gui::View::Instance().WindowOf(Form());
    ASSERT_NE(main, nullptr);
    QWindow* owner = nullptr;
    Qt::WindowType type = Qt::Widget;
    savedcopy::SaveWebPage([&](capture::frmLinksForm& f) {
        if (QWidget* selector = gui::View::Instance().WindowOf(f); selector && selector->windowHandle()) {
            owner = selector->windowHandle()->transientParent();
            type = selector->windowHandle()->type();
        }
        Click(f.cmdCancel);
    });
    ASSERT_NE(main->windowHandle(), nullptr);
    EXPECT_EQ(owner, main->windowHandle());
    EXPECT_EQ(type, Qt::Dialog);
}

// A page whose script keeps a request open long after its document is
// complete (a tracker, a poll, a stream): the live browser takes the page as
// it is within seconds instead of waiting for the request, and Save Web Page
// saves it with its words and picture.
TEST_F(LinksSave, ALivePageThatKeepsLoadingIsTakenAsItIsAndSaved) {
    server.Page("/site/keeps.html",
                "<html><head><title>Keeps loading</title></head><body><h1>Words of a busy page</h1>"
                "<img src=\"img/main.png\" alt=\"main\"><div style=\"height:800px\"></div>"
                // The address is made by the script, as a tracker's is: the
                // capture has no file of the page to fetch there.
                "<script>var beacon = new Image(); beacon.src = 'img/end' + 'less.png';</script></body></html>");
    testhttp::Reply endless;
    endless.body = savedcopy::SolidPng(qRgb(30, 200, 30), 6) + std::string(4000, '\0');
    endless.contentType = "image/png";
    endless.chunkSize = 16;
    endless.chunkDelay = std::chrono::milliseconds(500);  // a minute and more
    server.Set("/site/img/endless.png", endless);

    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server.Url("/site/keeps.html");
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* browser = child::ActiveChild();
    ASSERT_NE(browser, nullptr);
    if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(gsTxtAddress);
    ASSERT_TRUE(SettleUntil([&] { return server.Requests("/site/img/endless.png") > 0; }, 10000));
    ASSERT_TRUE(SettleUntil([&] { return !browser->WebBrowser1.Busy(); }, 12000))
        << "the page was still loading";
    EXPECT_EQ(browser->WebBrowser1.ReadyState(), web::READYSTATE_COMPLETE);
    web::DocumentPtr shown = browser->WebBrowser1.Document();
    ASSERT_TRUE(shown && shown->body());
    EXPECT_NE(shown->body()->innerText().find("Words of a busy page"), std::string::npos);

    const savedcopy::SaveResult saved = savedcopy::SaveWebPage();
    ASSERT_NE(saved.docNum, 0);
    EXPECT_NE(Read(saved.mainFile).find("Words of a busy page"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fs::path(saved.mainFile).parent_path() / "main.png"));
}

// A page whose own script keeps it busy for seconds at a time, as a page of
// thousands of pictures is while they come, answers every question seconds
// late. The page-saving commands ask it nothing the program already knows:
// each saves the page, with its words and picture, in the time a still page
// takes.
TEST_F(LinksSave, APageBusyForSecondsAtATimeIsSavedWithoutWaitingOnIt) {
    server.Page("/site/busy.html",
                "<html><head><title>Busy page</title></head><body><h1>Words of a busy page</h1>"
                "<img src=\"img/main.png\" alt=\"main\"><p><a href=\"page2.html\">page 2</a></p>"
                "<div style=\"height:800px\"></div><script>"
                "function hold(){if(window.letGo)return;var t=Date.now();while(Date.now()-t<4500){}setTimeout(hold,0)}"
                "</script></body></html>");
    const struct {
        const char* name;
        std::function<savedcopy::SaveResult()> save;
    } commands[] = {
        {"Save Web Page and Links", [] { return savedcopy::SaveWebPage(&savedcopy::TickEveryPage); }},
        {"Save Web Page", [] { return savedcopy::SaveWithCommand(); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/busy.html")));
        auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&child::ActiveChild()->WebBrowser1.engine());
        ASSERT_NE(engine, nullptr);
        // The page as the program saw it at its load's end, busy from here.
        const QPointer<QWebEnginePage> page = engine->page();
        page->runJavaScript("hold()");
        AnswerMsgBox(ui::vbOK, "Links Saved");
        const auto start = std::chrono::steady_clock::now();
        const savedcopy::SaveResult saved = command.save();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Each question would have waited for the page to come free, four
        // and a half seconds.
        EXPECT_LT(took, 9000) << "the command waited on the page";
        ASSERT_NE(saved.docNum, 0);
        EXPECT_NE(Read(saved.mainFile).find("Words of a busy page"), std::string::npos);
        EXPECT_EQ(Read(fs::path(saved.mainFile).parent_path() / "main.png"),
                  savedcopy::SolidPng(qRgb(200, 30, 30), 6));
        EXPECT_NE(vb::CStr(records::Rst()->Value("Text1")).find("Words of a busy page"), std::string::npos);
        // The page is let go, so that the next one and the close are not held.
        if (page) page->runJavaScript("window.letGo = true");
        // The record's window goes on to show the saved copy as the user
        // waits: the linked page it showed shared the busy page's renderer,
        // which let it go only between the script's busy spells.
        child::frmChildForm* record = child::MDI(child::FindChildByDocNum(saved.docNum));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(SettleUntil(
            [&] {
                return !record->WebBrowser1.Busy() &&
                       inet::FileAddressToPath(record->WebBrowser1.LocationURL()) == saved.mainFile;
            },
            20000));
    }
}

// A page of thousands of pictures, saved with its links, is stopped by
// Cancel in the progress window while its pictures come in: the bar has
// moved with them, the command ends at once and the record goes with its
// folder.
TEST_F(LinksSave, CancelStopsALargePageAtOnceAndLeavesNoRecord) {
    ServeManyPictures(server, "/site/large.html", 3000, std::chrono::milliseconds(10),
                      "<a href=\"page2.html\">page 2</a>");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/large.html")));
    const long before = Rows()->RecordCount();
    const std::int32_t doc = records::GetLastDBRecord() + 1;
    // The user watches the bar and presses Cancel once it is a tenth along,
    // then takes the record away.
    double barEarly = -1, barAtPress = -1;
    std::chrono::steady_clock::time_point pressedAt;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* p = capture::frmImportProg.IfLoaded();
        if (!p || !p->Visible() || barAtPress >= 0) return;
        const double now = ImportBarPercent();
        if (now > 0 && barEarly < 0) barEarly = now;
        if (now < 10) return;
        barAtPress = now;
        pressedAt = std::chrono::steady_clock::now();
        AnswerMsgBox(ui::vbYes, "Do you want to delete the record you just added ?");
        p->cmdCancelImport_Click();
    });
    watch.start(5);
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    const auto stopped = std::chrono::steady_clock::now();
    watch.stop();
    ASSERT_GE(barAtPress, 10) << "Cancel was never pressed";
    // 30-45 ms at a load of 10 to 25; beside a full
    // test run on a loaded one it took up to 1.6 s, the record's removal
    // included.
    const auto stopMs = std::chrono::duration_cast<std::chrono::milliseconds>(stopped - pressedAt).count();
    RecordProperty("stop_ms", static_cast<int>(stopMs));
    EXPECT_LT(stopMs, 2500);
    EXPECT_GT(barAtPress, barEarly);
    EXPECT_EQ(saved.docNum, 0);
    EXPECT_EQ(Rows()->RecordCount(), before);
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(doc)));
    EXPECT_FALSE(capture::frmImportProg.IsLoaded());
    // The chosen page was asked for as the selector closed, once, and
    // nothing of it is kept.
    EXPECT_LE(server.Requests("/site/page2.html"), 1);
    EXPECT_TRUE(!fs::exists(DataFolder() / "Web" / ".fetched") || fs::is_empty(DataFolder() / "Web" / ".fetched"));
}

// Four linked pages with two pictures each, the last with a third that
// takes seconds to come, served to the run; the progress window's headlines
// are watched.
class LinksSaveWhilePicturesCome : public LinksSave {
protected:
    static constexpr int kPages = 4;
    void Serve(std::chrono::milliseconds slowDelay, bool slowOnEveryPage) {
        std::string links;
        for (int i = 1; i <= kPages; ++i) {
            const std::string n = std::to_string(i);
            links += "<a href=\"p" + n + ".html\">page " + n + "</a> ";
            std::string pictures = "<img src=\"img/p" + n + "a.png\" alt=\"a\"><img src=\"img/p" + n + "b.png\" alt=\"b\">";
            if (slowOnEveryPage || i == kPages) pictures += "<img src=\"img/slow" + n + ".png\" alt=\"slow\">";
            server.Page("/site/p" + n + ".html", "<html><head><title>Page " + n + "</title></head><body><p>Words of page " +
                                                     n + "</p>" + pictures + "</body></html>");
            server.Page("/site/img/p" + n + "a.png", Picture(i, 0), "image/png");
            server.Page("/site/img/p" + n + "b.png", Picture(i, 1), "image/png");
            testhttp::Reply slow;
            slow.body = Picture(i, 2);
            slow.contentType = "image/png";
            slow.delay = slowDelay;
            server.Set("/site/img/slow" + n + ".png", slow);
        }
        server.Page("/site/four.html", "<html><head><title>Four pages</title></head><body><h1>Four pages</h1>" + links +
                                           "<div style=\"height:800px\"></div></body></html>");
    }
    static std::string Picture(int page, int which) {
        return savedcopy::SolidPng(qRgb(40 * page, 60 * which, 90), 6);
    }
    // Calls `seen` when a linked page's headline first shows.
    void WatchHeadlines(std::function<void(capture::frmImportProgForm&)> seen) {
        QObject::connect(&watch_, &QTimer::timeout, [this, seen] {
            auto* p = capture::frmImportProg.IfLoaded();
            if (!p || headlineAt_ || p->Label1.Text().rfind("Saving link ", 0) != 0) return;
            headlineAt_ = std::chrono::steady_clock::now();
            if (seen) seen(*p);
        });
        watch_.start(2);
    }
    // The browser's own requests are counted from here on: the record's
    // window loads each linked page it saves, and its pictures, as the user
    // would see it.
    void CountBrowserRequests() {
        gui::SharedBrowserProfile()->setUrlRequestInterceptor(&browserRequests_);
        counting_ = true;
    }
    // The requests of the capture itself for `path`: the server's, less the
    // browser's.
    int AskedByCapture(const std::string& path) {
        std::vector<std::string> more = browserRequests_.Take();
        browserAsked_.insert(browserAsked_.end(), more.begin(), more.end());
        return server.Requests(path) -
               static_cast<int>(std::count(browserAsked_.begin(), browserAsked_.end(), server.Url(path)));
    }
    void TearDown() override {
        if (counting_) gui::SharedBrowserProfile()->setUrlRequestInterceptor(nullptr);
        LinksSave::TearDown();
    }
    QTimer watch_;
    std::optional<std::chrono::steady_clock::time_point> headlineAt_;
    Requests browserRequests_;
    std::vector<std::string> browserAsked_;
    bool counting_ = false;
};

// The pictures of the linked pages come in while the pages are saved: the
// first pages are saved while the last one's slow picture is still coming,
// that page waits for it and is saved whole, and the capture asks for no
// picture twice.
TEST_F(LinksSaveWhilePicturesCome, APageWaitsOnlyForItsOwnPicturesStillComing) {
    constexpr std::chrono::milliseconds kSlow{4000};
    Serve(kSlow, false);
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/four.html")));
    CountBrowserRequests();
    WatchHeadlines({});
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    const auto ended = std::chrono::steady_clock::now();
    watch_.stop();
    ASSERT_NE(saved.docNum, 0);
    EXPECT_TRUE(Shown("Links Saved: 4\r\rLinks Skipped: 0\r\rBroken/Failed Links: 0"));
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    for (int i = 1; i <= kPages; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE("page " + n);
        EXPECT_NE(Read(folder / ("p" + n + ".html")).find("Words of page " + n), std::string::npos);
        EXPECT_EQ(Read(folder / ("p" + n + "a.png")), Picture(i, 0));
        EXPECT_EQ(Read(folder / ("p" + n + "b.png")), Picture(i, 1));
        EXPECT_EQ(AskedByCapture("/site/img/p" + n + "a.png"), 1);
        EXPECT_EQ(AskedByCapture("/site/img/p" + n + "b.png"), 1);
    }
    EXPECT_EQ(Read(folder / "slow4.png"), Picture(kPages, 2));
    EXPECT_EQ(AskedByCapture("/site/img/slow4.png"), 1);
    // The first linked page's saving began seconds before the run ended:
    // it did not wait for a picture it does not name.
    ASSERT_TRUE(headlineAt_) << "no linked page's headline was seen";
    EXPECT_GT(ended - *headlineAt_, kSlow / 2);
    const savedcopy::View last = savedcopy::Open((folder / "p4.html").string(), savedcopy::DecodedImagesProbe(), 300);
    EXPECT_TRUE(last.loaded);
    EXPECT_EQ(last.answer.toStringList(), (QStringList{"a", "b", "slow"}));
    EXPECT_TRUE(last.refused.empty()) << last.refused.front();
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / ".fetched"));
}

// The chosen pages are asked for as soon as the selector closes: they come
// while the record is made and the main page saved, before a picture of the
// main page is fetched for the record, and each is asked for once. (The
// picture is named by a rule of the page's style that no element of it
// takes: the live browser never asked for it, the capture does.)
TEST_F(LinksSaveWhilePicturesCome, TheChosenPagesAreAskedForBeforeTheMainPageIsSaved) {
    Serve(std::chrono::milliseconds(0), false);
    std::string links;
    for (int i = 1; i <= kPages; ++i) links += "<a href=\"p" + std::to_string(i) + ".html\">page " + std::to_string(i) + "</a> ";
    server.Page("/site/four.html", "<html><head><title>Four pages</title><style>.unused{background:url(img/main.png)}"
                                   "</style></head><body>" + links + "</body></html>");
    server.Page("/site/img/main.png", Picture(9, 0), "image/png");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/four.html")));
    CountBrowserRequests();
    ASSERT_EQ(server.Requests("/site/img/main.png"), 0);
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    ASSERT_NE(saved.docNum, 0);
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    EXPECT_EQ(Read(folder / "main.png"), Picture(9, 0));
    ASSERT_EQ(server.Requests("/site/img/main.png"), 1) << "the record's picture is fetched for it";
    const int mainPicture = server.Last("/site/img/main.png")->order;
    for (int i = 1; i <= kPages; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE("page " + n);
        EXPECT_NE(Read(folder / ("p" + n + ".html")).find("Words of page " + n), std::string::npos);
        EXPECT_EQ(AskedByCapture("/site/p" + n + ".html"), 1);
        EXPECT_LT(server.First("/site/p" + n + ".html")->order, mainPicture);
    }
    // The files fetched for the run go once it is over, none left aside.
    for (int i = 0; i < 500 && capture::RemovingFetched(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / ".fetched"));
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / ".fetched-gone"));
}

// A linked page whose own script builds what it shows (its words, and a
// picture at an address put together as it runs) is saved as the record's
// window showed it: the copy shows both, from the record folder alone.
TEST_F(LinksSaveWhilePicturesCome, ALinkedPageItsScriptBuildsIsSavedWithWhatTheScriptBuilt) {
    server.Page("/site/built.html",
                "<html><head><title>Built</title></head><body><h1>A page and one it links</h1>"
                "<a href=\"made.html\">made</a><div style=\"height:800px\"></div></body></html>");
    server.Page("/site/made.html",
                "<html><head><title>Made</title></head><body><div id=\"out\"></div><script>"
                "var out = document.getElementById('out');"
                "var h = document.createElement('h2'); h.textContent = 'Words the ' + 'script wrote';"
                "out.appendChild(h);"
                "var img = new Image(); img.alt = 'made'; img.src = 'img/ma' + 'de.png'; out.appendChild(img);"
                "</script></body></html>");
    server.Page("/site/img/made.png", Picture(7, 1), "image/png");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/built.html")));
    CountBrowserRequests();
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    ASSERT_NE(saved.docNum, 0);
    EXPECT_TRUE(Shown("Links Saved: 1\r\rLinks Skipped: 0\r\rBroken/Failed Links: 0"));
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    ASSERT_TRUE(fs::is_regular_file(folder / "made.html"));
    // The record's window showed the page, which ran its script there.
    EXPECT_EQ(server.Requests("/site/made.html") - AskedByCapture("/site/made.html"), 1);
    const int served = server.TotalRequests();
    const savedcopy::View made = savedcopy::Open((folder / "made.html").string(), savedcopy::DecodedImagesProbe(), 300);
    EXPECT_TRUE(made.loaded);
    EXPECT_NE(made.text.find("Words the script wrote"), std::string::npos) << made.text;
    EXPECT_EQ(made.answer.toStringList(), QStringList{"made"});
    EXPECT_TRUE(made.refused.empty()) << made.refused.front();
    for (const std::string& f : made.localFiles) EXPECT_TRUE(inet::PathWithin(f, folder.string())) << f;
    EXPECT_EQ(server.TotalRequests(), served);
}

// A linked page that never ends loading: the user is asked about it once
// it has had its time (a second to begin and thirty to load, at their
// length), answers Yes and the page is taken as it is: the copy holds what
// the browser had shown of it.
TEST_F(LinksSaveWhilePicturesCome, APageThatNeverEndsLoadingIsAskedAboutInItsTimeAndTakenAsItIs) {
    server.Page("/site/waits.html",
                "<html><head><title>Waits</title></head><body><h1>A page and one that never ends</h1>"
                "<a href=\"endless.html\">endless</a><div style=\"height:800px\"></div></body></html>");
    server.Set("/site/endless.html", EndlessPage("Words of a page that never ends"));
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/waits.html")));
    WatchHeadlines({});
    AnswerMsgBox(ui::vbYes, "MAY  not have finished");
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    const auto ended = std::chrono::steady_clock::now();
    watch_.stop();
    ASSERT_NE(saved.docNum, 0);
    int asked = 0;
    for (const auto& box : Services().Records())
        asked += box.title == "        Page May Not be Fully Loaded" && box.prompt.rfind("This page  MAY  not", 0) == 0;
    EXPECT_EQ(asked, 1);
    // Asked once the page had had its second to begin and its thirty
    // seconds to load, as a user's program asks, and saved at the answer.
    ASSERT_TRUE(headlineAt_) << "no linked page's headline was seen";
    EXPECT_GE(ended - *headlineAt_, std::chrono::milliseconds(31000));
    EXPECT_LT(ended - *headlineAt_, std::chrono::milliseconds(50000));
    EXPECT_TRUE(Shown("Links Saved: 1\r\rLinks Skipped: 0\r\rBroken/Failed Links: 0"));
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    ASSERT_TRUE(fs::is_regular_file(folder / "endless.html"));
    const savedcopy::View copy = savedcopy::Open((folder / "endless.html").string(), savedcopy::ShownProbe(), 300);
    EXPECT_TRUE(copy.loaded);
    EXPECT_NE(copy.text.find("Words of a page that never ends"), std::string::npos) << copy.text;
}

// Two links to one linked page (two places in it), then a page that saves:
// the page fails (the server has it no more) or the user skips it while it
// loads. At the second link it is neither opened nor waited for again, and
// the run goes on to the page after it. A page that failed is counted as
// failed, not saved as the error page the browser showed.
class LinksSaveMetAgain : public LinksSaveWhilePicturesCome, public testing::WithParamInterface<bool> {};

TEST_P(LinksSaveMetAgain, APageThatFailedOrWasSkippedIsNotOpenedAgainAtItsNextLink) {
    const bool skipped = GetParam();  // else the server answers 404
    const std::string page = "/site/gone.html";
    server.Page("/site/twice.html", "<html><head><title>Twice</title></head><body><h1>One page named twice</h1>"
                                    "<a href=\"gone.html#top\">top</a> <a href=\"gone.html#end\">end</a> "
                                    "<a href=\"after.html\">after</a><div style=\"height:800px\"></div></body></html>");
    server.Page("/site/after.html", "<html><head><title>After</title></head><body><p>Words of the page after</p></body></html>");
    if (skipped) server.Slow(page, std::chrono::milliseconds(60000), "<html><body><p>Late words</p></body></html>");
    else server.Error(page, 404, "<html><body><p>Not here</p></body></html>");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/twice.html")));
    CountBrowserRequests();
    std::optional<std::chrono::steady_clock::time_point> skippedAt;
    WatchHeadlines([&](capture::frmImportProgForm& p) {
        if (!skipped) return;
        skippedAt = std::chrono::steady_clock::now();
        p.cmdSkipPage_Click();
    });
    // Links to places in a page are questioned: the user keeps them.
    for (int i = 0; i < 2; ++i) AnswerMsgBox(ui::vbNo, "an internal link");
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    const auto ended = std::chrono::steady_clock::now();
    watch_.stop();
    ASSERT_NE(saved.docNum, 0);
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    EXPECT_NE(Read(folder / "after.html").find("Words of the page after"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "gone.html"));
    int opened = 0;
    for (const std::string& url : browserRequests_.Take()) opened += url.substr(0, url.find('#')) == server.Url(page);
    EXPECT_EQ(opened, 1) << "the record's window opened the page once";
    if (skipped) {
        ASSERT_TRUE(skippedAt);
        EXPECT_LT(ended - *skippedAt, std::chrono::milliseconds(20000)) << "the run waited on the page again";
    }
    EXPECT_TRUE(Shown("Links Saved: 1\r\rLinks Skipped: 0\r\rBroken/Failed Links: 2"));
}

INSTANTIATE_TEST_SUITE_P(FailedOrSkipped, LinksSaveMetAgain, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Skipped" : "Failed"; });

// Skip this link, clicked while the last linked page waits for its slow
// picture: that page is left out and the run ends at once with the pages
// saved before it.
TEST_F(LinksSaveWhilePicturesCome, SkipThisLinkLeavesThePageInWorkOutAndTheRunEnds) {
    constexpr std::chrono::milliseconds kSlow{20000};
    Serve(kSlow, false);
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/four.html")));
    std::optional<std::chrono::steady_clock::time_point> clickedAt;
    QObject::connect(&watch_, &QTimer::timeout, [&] {
        auto* p = capture::frmImportProg.IfLoaded();
        if (!p || clickedAt) return;
        QWidget* skip = W(p->cmdSkipPage);
        const bool shown = skip && skip->isVisible();
        if (p->Label1.Text().rfind("Saving link 4 of 4", 0) != 0 || server.Requests("/site/img/slow4.png") == 0) return;
        if (!shown) return;
        clickedAt = std::chrono::steady_clock::now();
        QTest::mouseClick(skip, Qt::LeftButton, {}, skip->rect().center());
    });
    watch_.start(2);
    for (int i = 0; i < 3; ++i) AnswerMsgBox(ui::vbNo, "not have finished");
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const auto began = std::chrono::steady_clock::now();
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    const auto ended = std::chrono::steady_clock::now();
    watch_.stop();
    ASSERT_TRUE(clickedAt) << "Skip this link was never shown while the last page waited";
    EXPECT_LT(ended - began, kSlow / 2) << "the run waited for the skipped page's picture";
    ASSERT_NE(saved.docNum, 0);
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    for (int i = 1; i < kPages; ++i)
        EXPECT_NE(Read(folder / ("p" + std::to_string(i) + ".html")).find("Words of page " + std::to_string(i)),
                  std::string::npos)
            << i;
    EXPECT_FALSE(fs::exists(folder / "p4.html"));
    EXPECT_TRUE(Shown("Links Saved: 3")) << "the summary";
    EXPECT_FALSE(capture::frmImportProg.IsLoaded());
}

// Cancel while a linked page waits for its pictures, which still come in
// the background: the run stops at once and leaves no record, no record
// folder and nothing it fetched.
TEST_F(LinksSaveWhilePicturesCome, CancelWhileThePicturesComeStopsAtOnceAndLeavesNoRecord) {
    Serve(std::chrono::milliseconds(8000), true);
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/four.html")));
    const long before = Rows()->RecordCount();
    const std::int32_t doc = records::GetLastDBRecord() + 1;
    WatchHeadlines([&](capture::frmImportProgForm& p) {
        AnswerMsgBox(ui::vbYes, "Do you want to delete the record you just added ?");
        p.cmdCancelImport_Click();
    });
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    const auto stopped = std::chrono::steady_clock::now();
    watch_.stop();
    ASSERT_TRUE(headlineAt_) << "Cancel was never pressed";
    const auto stopMs = std::chrono::duration_cast<std::chrono::milliseconds>(stopped - *headlineAt_).count();
    RecordProperty("stop_ms", static_cast<int>(stopMs));
    EXPECT_LT(stopMs, 2500);
    EXPECT_EQ(saved.docNum, 0);
    EXPECT_EQ(Rows()->RecordCount(), before);
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(doc)));
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / ".fetched"));
    EXPECT_FALSE(capture::frmImportProg.IsLoaded());
    EXPECT_FALSE(Shown("Links Saved"));
}

// A run cancelled outright once it has saved pages leaves nothing behind for
// the next: that run saves every page it is given, counting from none, and
// rewrites its own pages' links only.
TEST_F(LinksSaveWhilePicturesCome, ARunCancelledOutrightLeavesTheNextOneToStartClean) {
    // The last page waits for its slow picture: Cancel comes while it does.
    Serve(std::chrono::milliseconds(4000), false);
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/four.html")));
    QTimer press;
    bool pressed = false;
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* p = capture::frmImportProg.IfLoaded();
        if (pressed || !p || p->Label1.Text().rfind("Saving link 4 of 4", 0) != 0) return;
        pressed = true;
        AnswerMsgBox(ui::vbYes, "Do you want to delete the record you just added ?");
        p->cmdCancelImport_Click();
    });
    press.start(2);
    EXPECT_EQ(savedcopy::SaveWebPage(&savedcopy::TickEveryPage).docNum, 0);
    press.stop();
    ASSERT_TRUE(pressed) << "Cancel was never pressed";

    server.Page("/site/three.html",
                "<html><head><title>Three pages</title></head><body><h1>Three pages</h1><a href=\"p1.html\">1</a> "
                "<a href=\"p2.html\">2</a> <a href=\"p3.html\">3</a><div style=\"height:800px\"></div></body></html>");
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/site/three.html")));
    AnswerMsgBox(ui::vbOK, "Links Saved");
    const savedcopy::SaveResult saved = savedcopy::SaveWebPage(&savedcopy::TickEveryPage);
    ASSERT_NE(saved.docNum, 0);
    EXPECT_TRUE(Shown("Links Saved: 3\r\rLinks Skipped: 0\r\rBroken/Failed Links: 0"));
    const fs::path folder = fs::path(saved.mainFile).parent_path();
    const std::string main = Read(saved.mainFile);
    for (const char* page : {"p1.html", "p2.html", "p3.html"}) {
        EXPECT_TRUE(fs::is_regular_file(folder / page)) << page;
        EXPECT_NE(main.find(std::string("href=\"") + page + "\""), std::string::npos) << main;
    }
    EXPECT_FALSE(fs::exists(folder / "p4.html"));
}

// Save Web Page on the desktop, stopped or held up while a page's pictures
// come in: Cancel answered either way, and a picture the server never
// answers. What the user then has is read back from the windows, the record
// and its folder.
class CaptureCancel : public LinksSave {
protected:
    // The live browser shows `path`; its window.
    child::frmChildForm* Live(const std::string& path) {
        OpenLive(server.Url(path));
        return testing::Test::HasFatalFailure() ? nullptr : child::ActiveChild();
    }
    // Save Web Page from the drop pad beside the live page, until the
    // capture is over.
    void SaveWebPage() {
        mainwin::Form1Form* main = mainwin::Form1.IfLoaded();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(SettleUntil([&] { return main->rtbDropPad.Visible(); }, 5000));
        ChoosePopupItem("SaveWebPageWB");
        main->rtbDropPad.UserClick();
        SettleUntil([] { return !IsImportBusy(); }, 120000);
        ASSERT_FALSE(IsImportBusy());
    }
    // Presses Cancel in the progress window once its bar is `percent`
    // along, answering the question with `answer`.
    void CancelAt(double percent, int answer, std::function<void()> first = {}) {
        QObject::connect(&watch_, &QTimer::timeout, [this, percent, answer, first] {
            auto* p = capture::frmImportProg.IfLoaded();
            if (pressed || !p || !p->Visible() || ImportBarPercent() < percent) return;
            pressed = true;
            if (first) first();
            AnswerMsgBox(answer, "Do you want to delete the record you just added ?");
            p->cmdCancelImport_Click();
        });
        watch_.start(5);
    }
    // The pictures a saved page names, and how many of them are files of
    // its folder.
    static std::pair<int, int> PicturesNamedAndKept(const fs::path& main) {
        const std::string page = Read(main);
        static const std::regex img(R"(<img src="([^"]*)\")");
        int named = 0, kept = 0;
        for (auto it = std::sregex_iterator(page.begin(), page.end(), img); it != std::sregex_iterator(); ++it) {
            ++named;
            const std::string src = (*it)[1];
            if (!src.empty() && src.find(':') == std::string::npos && fs::is_regular_file(main.parent_path() / src))
                ++kept;
        }
        return {named, kept};
    }

    QTimer watch_;
    bool pressed = false;
};

// Cancel answered Yes: the record goes, and with it its own window; the
// live browser the page was saved from stays, at its page, and goes on
// loading what the user opens in it. The user had gone back to the live
// page to watch it while the pictures came.
TEST_F(CaptureCancel, AnsweredYesClosesTheRecordsWindowAndTheLiveBrowserKeepsWorking) {
    ServeManyPictures(server, "/many/index.html", 400, std::chrono::milliseconds(15));
    server.Page("/next.html", "<html><head><title>Next</title></head><body><p>Words of the next page.</p></body></html>");
    child::frmChildForm* live = Live("/many/index.html");
    ASSERT_NE(live, nullptr);
    const int liveSlot = child::giMDI;
    const long before = records::Rst()->RecordCount();
    const std::int32_t doc = records::GetLastDBRecord() + 1;
    CancelAt(20, ui::vbYes, [live] { live->SetFocus(); });
    ASSERT_NO_FATAL_FAILURE(SaveWebPage());
    watch_.stop();
    ASSERT_TRUE(pressed) << "Cancel was never pressed";
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(doc)));
    // No window is left showing the record that went.
    for (int i = 1; i <= child::UBoundMDI(); ++i) {
        if (i == liveSlot || child::fState(i).Deleted) continue;
        child::frmChildForm* c = child::MDI(i);
        if (!c || !c->Visible()) continue;
        EXPECT_NE(vb::CStr(c->Text1.Tag()), std::to_string(doc)) << "the cancelled record's window is still up";
    }
    ASSERT_FALSE(child::fState(liveSlot).Deleted);
    ASSERT_EQ(child::MDI(liveSlot), live);
    EXPECT_TRUE(live->Visible()) << "the live browser was closed";
    EXPECT_EQ(live->WebBrowser1.LocationURL(), server.Url("/many/index.html"));
    live->WebBrowser1.Navigate(server.Url("/next.html"));
    EXPECT_TRUE(SettleUntil(
        [&] { return PageText(live->WebBrowser1).find("Words of the next page.") != std::string::npos; }, 20000))
        << PageText(live->WebBrowser1);
}

// Cancel answered No: what was fetched is kept, the saved page names it,
// and the record's notes say the copy is partial.
TEST_F(CaptureCancel, AnsweredNoKeepsWhatWasFetchedAndSaysTheCopyIsPartial) {
    ServeManyPictures(server, "/many/index.html", 400, std::chrono::milliseconds(15));
    ASSERT_NE(Live("/many/index.html"), nullptr);
    const long before = records::Rst()->RecordCount();
    CancelAt(30, ui::vbNo);
    ASSERT_NO_FATAL_FAILURE(SaveWebPage());
    watch_.stop();
    ASSERT_TRUE(pressed) << "Cancel was never pressed";
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    const std::int32_t doc = records::GetLastDBRecord();
    const fs::path folder = DataFolder() / "Web" / std::to_string(doc);
    const fs::path main = folder / vb::CStr(records::Rst()->Value("WebRoot"));
    ASSERT_TRUE(fs::is_regular_file(main)) << main;
    int gifs = 0;
    for (const auto& e : fs::directory_iterator(folder)) gifs += e.path().extension() == ".gif";
    EXPECT_GT(gifs, 0) << "none of the pictures fetched was kept";
    const auto [named, kept] = PicturesNamedAndKept(main);
    EXPECT_EQ(named, 400);
    // Every picture kept is named by the page, and the page names no file
    // that is not there.
    EXPECT_EQ(kept, gifs);
    EXPECT_NE(Read(main).find("Words of a large page."), std::string::npos);
    const std::string notes = vb::CStr(records::Rst()->Value("ForumName"));
    EXPECT_NE(notes.find("Partial copy"), std::string::npos) << notes;
}

// A picture whose server never answers holds the page up to the time a file
// is given: meanwhile the progress window names it, and then the record's
// notes do, while the page's other pictures are saved.
TEST_F(CaptureCancel, AFileNeverAnsweredIsNamedWhileWaitedForAndInTheNotes) {
    server.Page("/slow/index.html",
                "<html><head><title>One slow picture</title></head><body><p>Words of a page held up.</p>"
                "<img src=\"a.gif\"><img src=\"never.gif\"><img src=\"b.gif\"></body></html>");
    for (const char* gif : {"/slow/a.gif", "/slow/never.gif", "/slow/b.gif"})
        server.Page(gif, "GIF89a picture", "image/gif");
    ASSERT_NE(Live("/slow/index.html"), nullptr);
    // The browser had its picture; the capture's own request for it is the
    // one that is never answered (the server lets it go when the test ends).
    testhttp::Reply never;
    never.body = "GIF89a late";
    never.contentType = "image/gif";
    never.delay = std::chrono::minutes(10);
    server.Set("/slow/never.gif", never);
    // The time a file is given, shortened for the test, yet long past the
    // moment the window names what it waits for even on a loaded machine.
    const auto bound = capture::PageFileBound();
    capture::SetPageFileBound(std::chrono::milliseconds(5000));
    struct Restore {
        std::chrono::milliseconds was;
        ~Restore() { capture::SetPageFileBound(was); }
    } restore{bound};
    // Every text the window's file box showed: the file in work passes
    // through it too, by its reference as the page writes it.
    std::set<std::string> shown;
    QObject::connect(&watch_, &QTimer::timeout, [&] {
        if (auto* p = capture::frmImportProg.IfLoaded()) shown.insert(p->txtImage.Text());
    });
    watch_.start(5);
    ASSERT_NO_FATAL_FAILURE(SaveWebPage());
    watch_.stop();
    const std::string waiting = "Waiting for " + server.Url("/slow/never.gif");
    EXPECT_TRUE(shown.count(waiting)) << ::testing::PrintToString(shown);
    const std::int32_t doc = records::GetLastDBRecord();
    const fs::path folder = DataFolder() / "Web" / std::to_string(doc);
    EXPECT_TRUE(fs::is_regular_file(folder / "a.gif"));
    EXPECT_TRUE(fs::is_regular_file(folder / "b.gif"));
    EXPECT_FALSE(fs::exists(folder / "never.gif"));
    EXPECT_EQ(vb::CStr(records::Rst()->Value("ForumName")), "Not saved: " + server.Url("/slow/never.gif"));
}

}  // namespace
}  // namespace programtest
