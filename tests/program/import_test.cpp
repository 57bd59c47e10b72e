// Saving a web page from the program's own browser, through the program's
// own start (headless): the live child shows a served page, the capture
// makes its record as the Save Web Page command does (AddRec, the record's
// child, GetWebDataWB), and the row, the record folder's files and the
// record's child are read back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/errlog.h"
#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "capture/common/external_page.h"
#include "capture/import/import_engine.h"
#include "capture/common/import_prog.h"
#include "capture/common/import_state.h"
#include "capture/parse/parse_state.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "child/nav_state.h"
#include "mainwin/form1.h"
#include "platform/os/keys.h"
#include "many_pictures.h"
#include "program_fixture.h"
#include "platform/ui/loop.h"
#include "support/file_size_limit.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ImportTest : public ProgramStart {
protected:
    void SetUp() override {
        ProgramStart::SetUp();
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(Main());
        RunFor(3000);
        // The hint the first live page of a run offers is not this test's
        // business: an earlier test of this process may have had it.
        nav::gbDropHintShown = true;
        server.Page("/page.htm",
                    "<html><head><title>A served page</title><link rel=stylesheet href=\"site.css\"></head>"
                    "<body><h1>Heading of the page</h1><p>Some words to keep.</p>"
                    "<img src=\"img/photo.jpg\"><script src=\"code.js\"></script></body></html>");
        server.Page("/site.css", "body { color: black }", "text/css");
        server.Page("/code.js", "var kept = 1;", "application/javascript");
        server.Page("/img/photo.jpg", "GIF89a picture bytes", "image/jpeg");
    }
    void TearDown() override {
        // The external page window belongs to this run of the program.
        capture::ExternalPage::Close();
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) {
            if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
            f->Unload();
            RunFor(1000);
        }
        ForgetProblems();
        ProgramStart::TearDown();
    }

    // The live browser shows `url`, as the address box opens it.
    child::frmChildForm* OpenLive(const std::string& url) {
        gsTxtAddress = url;
        EXPECT_TRUE(child::ShowNewChild("frmaddress"));
        RunFor(2000);
        child::frmChildForm* c = child::ActiveChild();
        EXPECT_NE(c, nullptr);
        return c;
    }
    // What a page capture command does around the import: the record made
    // first; a failed capture leaves no record or folder, unless the user
    // kept what was saved.
    bool Capture(const std::string& task, bool (*import)()) {
        gsTask = task;
        gbCancelImport = gbSalvageImport = false;
        gsDupes.clear();
        glLastDocNum = records::GetLastDBRecord();
        glLastCurRec = glLastDocNum;
        records::AddRec("");
        const bool ok = import();
        if (!ok && !gbSalvageImport) {
            RmTree(gsDataPath + "/Web/" + std::to_string(records::glAppendedDocNum));
            records::DelRec(false);
        }
        // As the command's end does: the guarded record numbers go with the
        // capture, so no later capture of this process finds them stale.
        glLastDocNum = glLastCurRec = 0;
        gsTask.clear();
        return ok;
    }
    // Save Web Page in the program's own browser.
    bool SaveWebPage() {
        gfSaveWebPage = gfWebImport = records::gfWBCapture = true;
        const bool ok = Capture("Internal Web page import", capture::GetWebDataWB);
        gfSaveWebPage = gfWebImport = records::gfWBCapture = false;
        return ok;
    }
    // Save Web Page on the page of another program, its direct route: the
    // address handed over marks its source as a browser.
    bool SaveFromOtherProgram(const std::string& url, bool browserMark = true) {
        gfSaveWebPage = gfExternalSave = true;
        records::gfOtherBrowser = browserMark;
        gUrl = gUrlCheck = url;
        const bool ok = Capture("External Web page import", capture::GetWebData);
        gfSaveWebPage = gfExternalSave = records::gfOtherBrowser = false;
        return ok;
    }
    fs::path Folder(std::int32_t doc) const { return DataFolder() / "Web" / std::to_string(doc); }
    std::vector<std::string> Files(std::int32_t doc) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Folder(doc), ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    dao::RecordsetPtr& Rows() { return records::Rst(); }

    // Presses the progress window's Cancel, answering `answer` to its
    // question, at the first loop turn the window shows once `ready` holds;
    // the flag says whether it was pressed. Tries a bounded number of turns,
    // so a capture that never gets there cannot keep the loop busy for ever.
    std::shared_ptr<bool> PressCancelWhen(int answer, std::function<bool()> ready) {
        auto pressed = std::make_shared<bool>(false);
        auto tries = std::make_shared<int>(200000);
        auto press = std::make_shared<std::function<void()>>();
        *press = [this, pressed, tries, answer, ready, weak = std::weak_ptr<std::function<void()>>(press)] {
            if (auto* p = capture::frmImportProg.IfLoaded(); p && p->Visible() && ready()) {
                *pressed = true;
                AnswerMsgBox(answer, "Do you want to delete the record you just added ?");
                p->cmdCancelImport_Click();
                return;
            }
            if (--*tries > 0)
                if (auto again = weak.lock()) ui::Post([again] { (*again)(); });
        };
        pending_ = press;
        ui::Post([press] { (*press)(); });
        return pressed;
    }
    std::shared_ptr<std::function<void()>> pending_;

    testhttp::Server server;
};

TEST_F(ImportTest, SaveWebPageMakesOneRecordWithItsFilesAndShowsTheSavedCopy) {
    const std::string url = server.Url("/page.htm");
    OpenLive(url);
    const long before = Rows()->RecordCount();
    ASSERT_TRUE(SaveWebPage());
    const std::int32_t doc = records::glAppendedDocNum;
    ASSERT_GT(doc, 1);

    // One new row with the source, the main file and the page's text.
    EXPECT_EQ(Rows()->RecordCount(), before + 1);
    EXPECT_EQ(vb::ToText(Rows()->Value("SectionName")), url);
    const std::string webRoot = vb::ToText(Rows()->Value("WebRoot"));
    EXPECT_EQ(webRoot, "page.htm");
    const std::string text = vb::ToText(Rows()->Value("Text1"));
    EXPECT_NE(text.find("Heading of the page"), std::string::npos);
    EXPECT_NE(text.find("Some words to keep."), std::string::npos);
    EXPECT_EQ(records::gsPageTitle, "A served page");
    EXPECT_EQ(capture::gFirstWebLine, "Heading of the page");

    // The folder holds the page, its original and its files; the picture
    // that is really a GIF carries the GIF ending, on disk and in the page.
    const auto files = Files(doc);
    for (const char* f : {"page.htm", "original.htm", "site.css", "code.js", "photo.gif"})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
    const std::string saved = Read(Folder(doc) / "page.htm");
    EXPECT_NE(saved.find("photo.gif"), std::string::npos);
    EXPECT_EQ(saved.find("img/photo.jpg"), std::string::npos);

    // The record's child shows the saved copy, offline.
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    RunFor(1000);
    EXPECT_NE(c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/page.htm"), std::string::npos);
    web::DocumentPtr shown = c->WebBrowser1.Document();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body()->innerText().find("Some words to keep."), std::string::npos);
    EXPECT_FALSE(capture::frmImportProg.IsLoaded());
}

TEST_F(ImportTest, CancelsThreeAnswers) {
    // Cancel is pressed while the page's slow picture downloads: Yes deletes
    // the record and its folder, No keeps the record with what came before
    // (its sheet, not the picture still on its way), Cancel lets the capture
    // go on. Each case has a page of its own, so nothing of it is in the
    // cache of an earlier one.
    struct Case {
        int answer;
        bool result;
        bool rowKept;
        bool sheetSaved;
        bool pictureSaved;
    } cases[] = {{app::vbYes, false, false, false, false},
                 {app::vbNo, true, true, true, false},
                 {app::vbCancel, true, true, true, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string dir = "/c" + std::to_string(++n);
        server.Page(dir + "/page.htm", "<html><head><title>Slow page</title><link rel=stylesheet href=\"site.css\">"
                                       "</head><body><p>Words of a slow page.</p><img src=\"photo.jpg\"></body></html>");
        server.Page(dir + "/site.css", "body { color: black }", "text/css");
        testhttp::Reply slow;
        slow.body = "GIF89a slow";
        slow.contentType = "image/gif";
        slow.delay = std::chrono::milliseconds(400);
        server.Set(dir + "/photo.jpg", slow);
        OpenLive(server.Url(dir + "/page.htm"));
        const long before = Rows()->RecordCount();
        const std::int32_t doc = records::GetLastDBRecord() + 1;
        auto pressed = PressCancelWhen(c.answer, [this, dir] { return server.Requests(dir + "/photo.jpg") > 0; });
        const bool ok = SaveWebPage();
        ASSERT_TRUE(*pressed);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(Rows()->RecordCount(), c.rowKept ? before + 1 : before);
        EXPECT_EQ(fs::is_directory(Folder(doc)), c.rowKept);
        if (c.rowKept) {
            EXPECT_EQ(vb::ToText(Rows()->Value("WebRoot")), "page.htm");
            const std::string saved = Read(Folder(doc) / "page.htm");
            EXPECT_NE(saved.find("Words of a slow page."), std::string::npos);
            EXPECT_EQ(fs::exists(Folder(doc) / "site.css"), c.sheetSaved);
            if (fs::exists(Folder(doc) / "site.css"))
                EXPECT_NE(saved.find("href=\"site.css\""), std::string::npos) << saved;
            EXPECT_EQ(fs::exists(Folder(doc) / "photo.gif"), c.pictureSaved) << ::testing::PrintToString(Files(doc));
        }
        EXPECT_FALSE(capture::frmImportProg.IsLoaded());
        gbCancelImport = gbSalvageImport = false;
    }
}

// A page of thousands of pictures is stopped by Cancel while they come in:
// the bar has moved with them, the fetches still waiting are not made, the
// capture ends within a second and the record goes with its folder.
TEST_F(ImportTest, CancelStopsALargePageAtOnceAndLeavesNoRecord) {
    constexpr int kPictures = 3000;
    ServeManyPictures(server, "/large/page.htm", kPictures, std::chrono::milliseconds(20));
    OpenLive(server.Url("/large/page.htm"));
    const long before = Rows()->RecordCount();
    const std::int32_t doc = records::GetLastDBRecord() + 1;
    auto fetched = [this] {
        int n = 0;
        for (int i = 0; i < kPictures; ++i) n += server.Requests("/large/p/" + std::to_string(i) + ".gif");
        return n;
    };
    std::chrono::steady_clock::time_point pressedAt;
    int fetchedAtPress = 0;
    double barEarly = -1, barAtPress = -1;
    // Cancel once the bar shows a tenth of the pictures come (less a point
    // for its rounding). The bar counts the pictures that came, the server
    // those asked for: the fetches still under way between the two are as
    // many as the machine is slow, so the press waits for the bar itself.
    auto pressed = PressCancelWhen(app::vbYes, [&] {
        const int n = fetched();
        const double bar = ImportBarPercent();
        if (n >= 30 && barEarly < 0) barEarly = bar;
        if (n < 300 || bar < 100.0 * 300 / kPictures - 1) return false;
        fetchedAtPress = n;
        barAtPress = bar;
        pressedAt = std::chrono::steady_clock::now();
        return true;
    });
    EXPECT_FALSE(SaveWebPage());
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(*pressed) << "the bar never showed a tenth of the pictures";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped - pressedAt).count(), 1000);
    // At most the fetches under way when Cancel came were finished.
    EXPECT_LT(fetched(), fetchedAtPress + 100);
    // The bar moved while the pictures came in, before any was saved, and
    // kept up with them: a tenth shown long before half were asked for, and
    // never more than were asked for.
    EXPECT_GT(barAtPress, barEarly);
    EXPECT_LT(fetchedAtPress, kPictures / 2);
    EXPECT_LE(barAtPress, 100.0 * fetchedAtPress / kPictures + 1);
    EXPECT_EQ(Rows()->RecordCount(), before);
    EXPECT_FALSE(fs::exists(Folder(doc)));
    // Nor are the pictures that came in before Cancel kept anywhere else.
    const fs::path fetchedFiles = DataFolder() / "Web" / ".fetched";
    EXPECT_TRUE(!fs::exists(fetchedFiles) || fs::is_empty(fetchedFiles));
    EXPECT_FALSE(capture::frmImportProg.IsLoaded());
    gbCancelImport = gbSalvageImport = false;
}

TEST_F(ImportTest, RefusalsLeaveNoRecord) {
    const long before = Rows()->RecordCount();
    // A page too large to take, as the server sends it now. The live child
    // showed a small version the cache did not keep, so the test does not
    // wait for a browser to lay out 32 MB.
    testhttp::Reply small;
    small.body = "<html><body>small for now</body></html>";
    small.headers.push_back({"Cache-Control", "no-store"});
    server.Set("/huge.htm", small);
    OpenLive(server.Url("/huge.htm"));
    server.Page("/huge.htm", "<html><body>" + std::string(capture::kMaxPageBytes, 'x') + "</body></html>");
    AnswerMsgBox(ui::vbOK, "too large to save");
    EXPECT_FALSE(SaveWebPage());
    EXPECT_EQ(Rows()->RecordCount(), before);

    // A frame set in the program's own browser is saved like any page.
    server.Page("/frames.htm", "<html><frameset cols=\"50%,50%\"><frame src=\"a.htm\"><frame src=\"b.htm\">"
                               "</frameset></html>");
    server.Page("/a.htm", "<html><body>left</body></html>");
    server.Page("/b.htm", "<html><body>right</body></html>");
    OpenLive(server.Url("/frames.htm"));
    EXPECT_TRUE(SaveWebPage());
    EXPECT_EQ(Rows()->RecordCount(), before + 1);
}

// A frame set whose page cannot be written (the disk takes no file that
// large) is no saved page: the capture fails and leaves no record.
TEST_F(ImportTest, AFrameSetThatCannotBeWrittenLeavesNoRecord) {
    const std::string words(3000000, 'w');
    server.Page("/big/frames.htm", "<html><frameset cols=\"50%,50%\"><frame src=\"a.htm\"><frame src=\"b.htm\">"
                                   "<noframes><body><p>" + words + "</p></body></noframes></frameset></html>");
    server.Page("/big/a.htm", "<html><body>left</body></html>");
    server.Page("/big/b.htm", "<html><body>right</body></html>");
    OpenLive(server.Url("/big/frames.htm"));
    const long before = Rows()->RecordCount();
    ASSERT_LT(fs::file_size(DatabaseFile()), 2000000u);
    AnswerMsgBox(ui::vbOK, "An error may have occurred when saving");
    bool ok = true;
    {
        testsupport::FileSizeLimit limit(2000000);
        ASSERT_TRUE(limit.Set());
        ok = SaveWebPage();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(Rows()->RecordCount(), before);
}

TEST_F(ImportTest, FrameSetFromAnotherBrowserIsSavedWhole) {
    server.Page("/other/frames.htm", "<html><frameset cols=\"50%,50%\"><frame src=\"a.htm\"><frame src=\"b.htm\">"
                               "</frameset></html>");
    server.Page("/other/a.htm", "<html><body>Left frame words<img src=\"l.gif\"></body></html>");
    server.Page("/other/b.htm", "<html><body>Right frame words</body></html>");
    server.Page("/other/l.gif", "GIF89a", "image/gif");
    // Another browser shows the page: its address is handed over, and the
    // frames are saved by the program's own browser.
    OpenLive(server.Url("/other/frames.htm"));
    gUrl = gUrlCheck = server.Url("/other/frames.htm");
    records::gfOtherBrowser = true;
    // The frames are saved by the browser itself: no keys are typed into
    // whatever window is in front.
    auto keys = std::make_shared<os::RecordingKeySink>();
    os::SetKeySink(keys);
    const bool ok = SaveWebPage();
    os::SetKeySink(nullptr);
    records::gfOtherBrowser = false;
    EXPECT_TRUE(keys->strokes.empty());
    ASSERT_TRUE(ok);
    const std::int32_t doc = records::glAppendedDocNum;
    EXPECT_EQ(vb::ToText(Rows()->Value("WebRoot")), "frames.htm");
    const fs::path files = Folder(doc) / "frames_files";
    ASSERT_TRUE(fs::is_directory(files));
    EXPECT_TRUE(fs::exists(files / "a.htm"));
    EXPECT_TRUE(fs::exists(files / "b.htm"));
    EXPECT_TRUE(fs::exists(files / "l.gif"));
    EXPECT_NE(Read(Folder(doc) / "frames.htm").find("frames_files/a.htm"), std::string::npos);
    EXPECT_EQ(vb::ToText(Rows()->Value("Text1")),
              "\r\n\r\nFRAME 1\r\n=======\r\nLeft frame words\r\n\r\nFRAME 2\r\n=======\r\nRight frame words");
    // Shown again, offline, the saved frames load from the folder.
    server.ResetCounts();
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    RunFor(1000);
    EXPECT_EQ(server.TotalRequests(), 0);
}

TEST_F(ImportTest, SaveWebPageFromAnotherProgramSavesTheHandedOverAddress) {
    // The page another program showed: its address came with the capture;
    // the server's name with a query becomes a page name.
    server.Page("/ext/article.php", "<html><head><title>Handed over</title><link rel=stylesheet href=\"ext.css\">"
                                    "</head><body><h2>First words here</h2><p>Body of the handed-over page.</p>"
                                    "<img src=\"pic.gif\"><iframe src=\"inner.htm\"></iframe></body></html>");
    server.Page("/ext/ext.css", "p { color: blue }", "text/css");
    server.Page("/ext/pic.gif", "GIF89a pic", "image/gif");
    server.Page("/ext/inner.htm", "<html><body>inner</body></html>");
    const std::string url = server.Url("/ext/article.php?id=3");
    const long before = Rows()->RecordCount();
    ASSERT_TRUE(SaveFromOtherProgram(url));
    const std::int32_t doc = records::glAppendedDocNum;
    EXPECT_EQ(Rows()->RecordCount(), before + 1);
    EXPECT_EQ(vb::ToText(Rows()->Value("SectionName")), url);
    const std::string webRoot = vb::ToText(Rows()->Value("WebRoot"));
    EXPECT_EQ(webRoot.substr(webRoot.size() - 5), ".html") << webRoot;
    EXPECT_EQ(webRoot.find_first_of("?;"), std::string::npos) << webRoot;
    EXPECT_NE(vb::ToText(Rows()->Value("Text1")).find("Body of the handed-over page."), std::string::npos);
    EXPECT_EQ(vb::CLng(Rows()->Value("PartNumber")), 1);  // it holds an inline frame
    EXPECT_EQ(records::gsPageTitle, "Handed over");
    EXPECT_EQ(capture::gFirstWebLine, "First words here");

    const auto files = Files(doc);
    for (const std::string& f : {webRoot, std::string("original.htm"), std::string("ext.css"), std::string("pic.gif")})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
    const std::string saved = Read(Folder(doc) / webRoot);
    EXPECT_NE(saved.find("\"ext.css\""), std::string::npos);
    EXPECT_EQ(saved.find(server.Url("/ext/pic.gif")), std::string::npos);

    // The record's child shows the saved copy, offline.
    server.ResetCounts();
    RunFor(1000);
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/" + webRoot), std::string::npos);
    web::DocumentPtr shown = c->WebBrowser1.Document();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body()->innerText().find("Body of the handed-over page."), std::string::npos);
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_FALSE(capture::frmImportProg.IsLoaded());
}

TEST_F(ImportTest, ADropFromAnotherProgramTakesTitleAndFirstLineOnly) {
    // A text dropped from another program's page: the import runs before
    // any record is made and leaves the record and its folder to the drop.
    server.Page("/drop/page.htm", "<html><head><title>Dropped from</title></head><body><p>Re: The line</p>"
                                  "<img src=\"x.gif\"></body></html>");
    const long before = Rows()->RecordCount();
    const std::int32_t last = records::GetLastDBRecord();
    gfDropPadDrop = true;
    records::gfOtherBrowser = true;
    gUrl = gUrlCheck = server.Url("/drop/page.htm");
    const bool ok = capture::GetWebData();
    gfDropPadDrop = records::gfOtherBrowser = false;
    EXPECT_TRUE(ok);
    EXPECT_EQ(records::gsPageTitle, "Dropped from");
    EXPECT_EQ(capture::gFirstWebLine, "The line");
    EXPECT_EQ(Rows()->RecordCount(), before);
    EXPECT_FALSE(fs::exists(Folder(last + 1)));
    EXPECT_EQ(server.Requests("/drop/x.gif"), 0);
}

TEST_F(ImportTest, CapturesFromAnotherProgramThatCannotGoOnLeaveNoRecord) {
    server.Page("/ok.htm", "<html><body>fine</body></html>");
    const long before = Rows()->RecordCount();
    struct Case {
        const char* what;
        std::string url;
        bool browserMark;
        std::vector<std::pair<int, std::string>> boxes;  // answer, text
    } cases[] = {
        // An unknown source program: the user declines to go on.
        // Its address carries a session's token, which the log never shows.
        {"unknown source", server.Url("/ok.htm?session=tok93k"), false,
         {{app::vbNo, "Couldn't find an open Web browser."}}},
        // No address came with the capture.
        {"no address", "", true,
         {{app::vbOK, "Make sure the Web browser"}, {app::vbOK, "possibly due to the use of a "}}},
        // The server answers no page and no window shows one.
        {"no html", server.Url("/words.txt"), true, {{app::vbOK, "Had trouble with this  Web page"}}},
        // A page too large to take.
        {"too large", server.Url("/huge2.htm"), true, {{app::vbOK, "too large to save"}}},
    };
    server.Page("/words.txt", "only words, no page", "text/plain");
    server.Page("/huge2.htm", "<html><body>" + std::string(capture::kMaxPageBytes, 'y') + "</body></html>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [answer, text] : c.boxes) AnswerMsgBox(answer, text);
        EXPECT_FALSE(SaveFromOtherProgram(c.url, c.browserMark));
        for (const auto& b : c.boxes) EXPECT_TRUE(Shown(b.second)) << b.second;
        EXPECT_EQ(Rows()->RecordCount(), before);
        EXPECT_FALSE(fs::exists(Folder(records::GetLastDBRecord() + 1)));
    }
    // The declined unknown source is in the error log, by its page's
    // address without the query.
    const std::string log = Read(DataFolder() / "eNotra.log");
    EXPECT_NE(log.find("Last app = "), std::string::npos);
    EXPECT_NE(log.find(server.Url("/ok.htm")), std::string::npos) << log;
    EXPECT_EQ(log.find("tok93k"), std::string::npos) << log;
}

TEST_F(ImportTest, FrameSetFromAnotherProgramIsSavedByTheExternalWindow) {
    server.Page("/xf/frames.htm", "<html><frameset rows=\"50%,50%\"><frame src=\"top.htm\"><frame src=\"low.htm\">"
                                  "</frameset></html>");
    server.Page("/xf/top.htm", "<html><body>Top frame text</body></html>");
    server.Page("/xf/low.htm", "<html><body>Lower frame text</body></html>");
    ASSERT_TRUE(SaveFromOtherProgram(server.Url("/xf/frames.htm")));
    const std::int32_t doc = records::glAppendedDocNum;
    EXPECT_EQ(vb::ToText(Rows()->Value("WebRoot")), "frames.htm");
    EXPECT_TRUE(fs::exists(Folder(doc) / "frames.htm"));
    EXPECT_TRUE(fs::exists(Folder(doc) / "frames_files" / "top.htm"));
    EXPECT_TRUE(fs::exists(Folder(doc) / "frames_files" / "low.htm"));
    EXPECT_EQ(vb::ToText(Rows()->Value("Text1")),
              "\r\n\r\nFRAME 1\r\n=======\r\nLower frame text\r\n\r\nFRAME 2\r\n=======\r\nTop frame text");
}

}  // namespace
}  // namespace programtest
