// The capture commands as the user gives them, through the program's own
// start: a live page in the program's browser, the drop pad clicked, "Save
// Web Page" chosen from its import popup; the record, its folder and the
// saved copy shown offline are read back. Headless.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/common/import_folder.h"
#include "capture/common/import_prog.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/import/import_engine.h"
#include "capture/parse/parse.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "db/shown_page_check.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "program_fixture.h"
#include "capture/fetch/links_dialog.h"
#include "support/http/test_server.h"
#include "support/savedcopy/save_command.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

const char* kPage =
    "<html><head><title>A served page</title><link rel=stylesheet href=\"site.css\"></head>"
    "<body><h1>Heading of the page</h1><p>Some words to keep.</p><img src=\"photo.gif\"></body></html>";

// What both views share: the program started, the served page, the live
// browser on it and the command given as the user gives it.
template <class Base>
class CaptureCommands : public Base {
protected:
    void Start() {
        this->AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        this->AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        this->AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(::Main());
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        Wait(2000);
        // The drop pad's hint at the first live page: not again.
        this->AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
        server.Page("/page.htm", kPage);
        server.Page("/site.css", "body { color: black }", "text/css");
        server.Page("/photo.gif", "GIF89a picture", "image/gif");
    }
    void Finish() {
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) {
            if (gfErrorLogged) this->AnswerMsgBox(ui::vbOK, "were  logged  in");
            f->Unload();
            Wait(1000);
        }
    }
    virtual void Wait(int ms) { this->RunFor(ms); }

    // The live browser shows `url`, as the address box opens it.
    child::frmChildForm* OpenLive(const std::string& url) {
        gsTxtAddress = url;
        EXPECT_TRUE(child::ShowNewChild("frmaddress"));
        for (int t = 0; t < 100; ++t) {
            Wait(100);
            child::frmChildForm* c = child::ActiveChild();
            if (c && !c->WebBrowser1.Busy() && c->WebBrowser1.LocationURL() == url) break;
        }
        return child::ActiveChild();
    }
    // The drop pad clicked and the import popup's item chosen.
    void Choose(const std::string& item) {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->rtbDropPad.Visible()) << "the pad shows beside a live page";
        this->ChoosePopupItem(item);
        f->rtbDropPad.UserClick();
        Wait(1500);
    }
    fs::path Folder(std::int32_t doc) const { return this->DataFolder() / "Web" / std::to_string(doc); }

    // `titleTaken`: an earlier record of the run already has the page's
    // title, so the new one carries the mark of its own number.
    void ExpectSavedPageRecord(long rowsBefore, bool titleTaken = false) {
        auto& rs = records::Rst();
        EXPECT_EQ(rs->RecordCount(), rowsBefore + 1);
        const std::int32_t doc = vb::CLng(rs->Value("DocNum"));
        EXPECT_EQ(doc, records::GetLastDBRecord());
        EXPECT_EQ(vb::ToText(rs->Value("SectionName")), server.Url("/page.htm"));
        EXPECT_EQ(vb::ToText(rs->Value("WebRoot")), "page.htm");
        // Quick Save titled it by the page's title.
        const std::string title = titleTaken ? "A served page  #" + std::to_string(doc) : "A served page";
        EXPECT_EQ(vb::ToText(rs->Value("Title")), title);
        EXPECT_NE(vb::ToText(rs->Value("Text1")).find("Some words to keep."), std::string::npos);
        for (const char* name : {"page.htm", "site.css", "photo.gif"})
            EXPECT_TRUE(fs::exists(Folder(doc) / name)) << name;
        // The capture is over: nothing is busy, nothing is left of its state.
        EXPECT_FALSE(IsImportBusy());
        EXPECT_TRUE(gsTask.empty());
        EXPECT_TRUE(gUrl.empty());
        // The record's child shows the saved copy, offline.
        child::frmChildForm* c = child::ActiveChild();
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/page.htm"),
                  std::string::npos);
        EXPECT_EQ(mainwin::Form1.IfLoaded()->lblImportStatus.Caption(), "  Offline  (saved)");
        EXPECT_EQ(mainwin::Form1.IfLoaded()->txtTitle.Text(), title);
    }

    testhttp::Server server;
};

class CaptureHeadless : public CaptureCommands<ProgramStart> {
protected:
    void TearDown() override {
        Finish();
        ForgetProblems();
        ProgramStart::TearDown();
    }
};

TEST_F(CaptureHeadless, SaveWebPageFromTheImportPopupMakesASavedPageRecord) {
    Start();
    ASSERT_TRUE(OpenLive(server.Url("/page.htm")));
    const long before = records::Rst()->RecordCount();
    capture::glFilesSaved = 40;  // the count an earlier capture left
    Choose("SaveWebPageWB");
    ExpectSavedPageRecord(before);
    // The progress window counted this page's two files only.
    EXPECT_GE(capture::glFilesSaved, 1);
    EXPECT_LE(capture::glFilesSaved, 2);
    web::DocumentPtr shown = child::ActiveChild()->WebBrowser1.Document();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body()->innerText().find("Some words to keep."), std::string::npos);
}

// The commits of the records database while `during` runs, counted by the
// rollback journal the engine makes beside the file for each one.
int CommitsDuring(const fs::path& folder, const std::function<void()>& during) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, folder.c_str(), IN_CREATE) < 0) {
        ADD_FAILURE() << "no watch on " << folder;
        if (fd >= 0) close(fd);
        return -1;
    }
    int commits = 0;
    auto drain = [&] {
        alignas(inotify_event) char buf[8192];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && std::string(e->name) == "eNotra.mdb-journal") ++commits;
                p += sizeof(inotify_event) + e->len;
            }
    };
    during();
    drain();
    close(fd);
    return commits;
}

// Each commit waits for the disk several times: a page capture writes its
// record's columns and keywords in a few commits, not one each, and the
// record is still whole.
TEST_F(CaptureHeadless, SaveWebPageWritesItsRecordInFewCommits) {
    Start();
    ASSERT_TRUE(OpenLive(server.Url("/page.htm")));
    const long before = records::Rst()->RecordCount();
    const int commits = CommitsDuring(DataFolder(), [&] { Choose("SaveWebPageWB"); });
    ExpectSavedPageRecord(before);
    auto keys = records::Db()->OpenRecordset("SELECT KeyWord FROM KeyWords WHERE DocNum = ?", dao::dbOpenSnapshot,
                                             {records::Rst()->Value("DocNum")});
    keys->MoveLast();
    EXPECT_GE(keys->RecordCount(), 2) << "Quick Save's keywords of the title";
    EXPECT_GE(commits, 1);
    EXPECT_LE(commits, 6);
}

TEST_F(CaptureHeadless, QuickSaveDatesASavedPageByTheLastModifiedDateItsServerSent) {
    Start();
    testhttp::Reply dated;
    dated.body = kPage;
    dated.headers = {{"Last-Modified", "Tue, 03 Feb 2009 10:20:30 GMT"}};
    server.Set("/page.htm", dated);
    for (const char* c : {"eWizLastDate", "eWizCurrentDate", "eWizLastModified", "eWizFindDate"})
        mainwin::StorePref(c, vb::Variant(std::string(c) == "eWizLastModified"));
    // In either date order the record and the header keep 3 February 2009,
    // never 2 March.
    for (const bool monthFirst : {true, false}) {
        SCOPED_TRACE(monthFirst ? "month first" : "day first");
        mainwin::StorePref("Pref13", vb::Variant(monthFirst));
        ASSERT_TRUE(OpenLive(server.Url("/page.htm")));
        const long before = records::Rst()->RecordCount();
        Choose("SaveWebPageWB");
        ExpectSavedPageRecord(before, !monthFirst);
        const vb::DateTime date = vb::CDate(records::Rst()->Value("File Date"));
        EXPECT_EQ(vb::DateSerial(vb::Year(date), vb::Month(date), vb::Day(date)), vb::DateSerial(2009, 2, 3));
        const std::string shown = mainwin::Form1.IfLoaded()->txtDate.Text();
        const auto read = records::ReadShownDate(shown);
        ASSERT_TRUE(read) << shown;
        EXPECT_EQ(vb::DateSerial(vb::Year(*read), vb::Month(*read), vb::Day(*read)), vb::DateSerial(2009, 2, 3))
            << shown;
    }
}

// While a page is saved with its links, the window goes on to the linked
// pages, so the page it shows is not the one to date the record by: the
// record takes the date of the page it saved.
TEST_F(CaptureHeadless, SaveWebPageAndLinksDatesTheRecordByThePageSavedNotTheLinkedOne) {
    Start();
    testhttp::Reply dated;
    dated.body = "<html><head><title>Linked pond page</title></head><body><p>Pond words.</p>"
                 "<a href=\"second.htm\">second</a></body></html>";
    dated.headers = {{"Last-Modified", "Tue, 03 Feb 2009 10:20:30 GMT"}};
    server.Set("/linked.htm", dated);
    // The linked page is the last the window shows, with a date of its own.
    testhttp::Reply linked;
    linked.body = "<html><body><p>Second pond words.</p></body></html>";
    linked.headers = {{"Last-Modified", "Sat, 05 Mar 2011 08:10:20 GMT"}};
    server.Set("/second.htm", linked);
    for (const char* c : {"eWizLastDate", "eWizCurrentDate", "eWizLastModified", "eWizFindDate"})
        mainwin::StorePref(c, vb::Variant(std::string(c) == "eWizLastModified"));
    ASSERT_TRUE(OpenLive(server.Url("/linked.htm")));
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbOK, "Links Saved");
    AnswerMsgBox(ui::vbYes, "not have finished");
    auto watch = savedcopy::WhenSelectorShown(savedcopy::TickEveryPage);
    Choose("SavePageLinksWB");
    *watch = false;
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("WebRoot")), "linked.htm");
    // Dated by the page saved, not by the linked page the window shows.
    const vb::DateTime date = vb::CDate(records::Rst()->Value("File Date"));
    EXPECT_EQ(vb::DateSerial(vb::Year(date), vb::Month(date), vb::Day(date)), vb::DateSerial(2009, 2, 3));
    EXPECT_FALSE(records::gfLinksSave) << "lowered when the command ends";
    EXPECT_FALSE(IsImportBusy());
}

// A linked page named like the main page is saved under a free name; a
// second link to another place in that page leads to the same file, not to
// the main page of that name.
TEST_F(CaptureHeadless, TwoLinksToOnePageSavedUnderAFreeNameBothLeadToIt) {
    Start();
    server.Page("/site/index.html", "<html><head><title>Main</title></head><body><p>Main words.</p>"
                                    "<a href=\"../other/index.html#top\">first</a> <a href=\"/other/index.html#end\">again</a>"
                                    "</body></html>");
    server.Page("/other/index.html", "<html><head><title>Other</title></head><body><p>Other words.</p></body></html>");
    ASSERT_TRUE(OpenLive(server.Url("/site/index.html")));
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbOK, "Links Saved");
    AnswerMsgBox(ui::vbYes, "not have finished");
    // Links to places in a page are questioned: the user keeps them.
    for (int i = 0; i < 2; ++i) AnswerMsgBox(ui::vbNo, "an internal link");
    auto watch = savedcopy::WhenSelectorShown([](capture::frmLinksForm& f) {
        for (int i = 1; i <= f.lvwLinks.ListItems().Count(); ++i)
            f.lvwLinks.UserCheck(f.lvwLinks.ListItems()(i), true);
        f.cmdOk.UserClick(15, 15);
    });
    Choose("SavePageLinksWB");
    *watch = false;
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    ASSERT_EQ(vb::ToText(records::Rst()->Value("WebRoot")), "index.html");
    std::ifstream in(Folder(doc) / "index1.html", std::ios::binary);
    const std::string other((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(other.find("Other words."), std::string::npos) << "the linked page under a free name";
    std::ifstream mainIn(Folder(doc) / "index.html", std::ios::binary);
    const std::string main((std::istreambuf_iterator<char>(mainIn)), {});
    EXPECT_NE(main.find("href=\"index1.html#top\">first"), std::string::npos) << main;
    EXPECT_NE(main.find("href=\"index1.html#end\">again"), std::string::npos) << main;
    // Opened once in the record's window and fetched once by the capture:
    // the second link is not followed again.
    EXPECT_EQ(server.Requests("/other/index.html"), 2);
    EXPECT_FALSE(IsImportBusy());
}

// Cancel while a chosen page loads, answered "keep what was saved": the
// record keeps the main page, and the summary claims no link saved.
TEST_F(CaptureHeadless, ALinksRunKeptAtCancelCountsOnlyTheLinksSaved) {
    Start();
    server.Page("/site/list.html", "<html><head><title>List</title></head><body><p>List words.</p>"
                                   "<a href=\"slow.html\">slow</a></body></html>");
    testhttp::Reply slow;
    slow.body = "<html><body><p>Slow words.</p></body></html>";
    slow.delay = std::chrono::milliseconds(400);
    server.Set("/site/slow.html", slow);
    ASSERT_TRUE(OpenLive(server.Url("/site/list.html")));
    const long before = records::Rst()->RecordCount();
    // At the first loop turn that the progress window says the link is
    // being saved, the user presses its Cancel and keeps what was saved.
    auto pressed = std::make_shared<bool>(false);
    auto press = std::make_shared<std::function<void()>>();
    *press = [this, pressed, tries = std::make_shared<int>(200000), weak = std::weak_ptr<std::function<void()>>(press)] {
        if (auto* p = capture::frmImportProg.IfLoaded();
            p && p->Visible() && p->Label1.Text().rfind("Saving link", 0) == 0) {
            *pressed = true;
            AnswerMsgBox(ui::vbNo, "Do you want to delete the record you just added ?");
            p->cmdCancelImport_Click();
            return;
        }
        if (--*tries > 0)
            if (auto again = weak.lock()) ui::Post([again] { (*again)(); });
    };
    ui::Post([press] { (*press)(); });
    AnswerMsgBox(ui::vbOK, "Links Saved");
    AnswerMsgBox(ui::vbOK, "links may");
    auto watch = savedcopy::WhenSelectorShown(savedcopy::TickEveryPage);
    Choose("SavePageLinksWB");
    *watch = false;
    ASSERT_TRUE(*pressed);
    EXPECT_TRUE(Shown("Links Saved: 0\r\r")) << "no link was saved";
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_EQ(vb::CLng(records::Rst()->Value("LastMsgNum")), 0);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("ForumName")).rfind("0 links saved", 0), 0u);
    EXPECT_FALSE(IsImportBusy());
    gbCancelImport = gbSalvageImport = false;
}

TEST_F(CaptureHeadless, ASavedPageThatShowsCutShortIsRefreshedAndTheUserAskedOnce) {
    Start();
    // Two pictures and a body far shorter than such a page should be: the
    // saved copy looks cut short however often it is refreshed.
    server.Page("/short.htm", "<html><head><title>Short page</title></head><body><p>Two dots.</p>"
                              "<img src=\"a.gif\" height=\"10\"><img src=\"b.gif\" height=\"10\"></body></html>");
    for (const char* gif : {"/a.gif", "/b.gif"}) server.Page(gif, "GIF89a picture", "image/gif");
    std::vector<std::string> notices;
    auto shown = records::Others().ShowMessage;
    records::Others().ShowMessage = [&](const std::string& text, bool bold) {
        notices.push_back(text);
        if (shown) shown(text, bold);
    };
    struct Case {
        const char* pref;  // PrefText03 before the capture
        bool told;         // the notice and the question
        const char* after;
    };
    for (const Case c : {Case{"False", true, "True"}, Case{"True", false, "True"}}) {
        SCOPED_TRACE(c.pref);
        mainwin::StorePref("PrefText03", vb::Variant(c.pref));
        notices.clear();
        ASSERT_TRUE(OpenLive(server.Url("/short.htm")));
        const std::size_t boxes = Boxes().size();
        if (c.told) AnswerMsgBox(ui::vbNo, "Possible Display Problem");
        // Save Web Page from the drop pad's popup, as Choose gives it.
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        ASSERT_NE(f, nullptr);
        ChoosePopupItem("SaveWebPageWB");
        const long rows = records::Rst()->RecordCount();
        const std::uint32_t start = ui::GetTickCount();
        f->rtbDropPad.UserClick();
        const std::uint32_t took = ui::GetTickCount() - start;
        // The command does not wait for the check: it returns with the
        // record made, the check still to come.
        EXPECT_EQ(records::Rst()->RecordCount(), rows + 1);
        EXPECT_LT(took, 2500u);
        EXPECT_TRUE(records::ShownPageCheckPending());
        EXPECT_FALSE(IsImportBusy());
        EXPECT_TRUE(notices.empty());
        // Then the check: the notice's 3.2 s (when told), and four
        // refreshes, each waited for until the refreshed copy has come to
        // its end (here at once: the headless browser reads it from the
        // disk in a turn), on the program's own clock; nothing else is
        // checked meanwhile.
        // Each load of the record window's page from here on: the refreshes.
        auto refreshes = std::make_shared<int>(0);
        if (child::frmChildForm* c = child::MDI(child::giMDI))
            c->WebBrowser1.DownloadBegin.Connect([refreshes] { ++*refreshes; });
        const std::uint32_t checkFrom = ui::GetTickCount();
        // (Turns of the loop, the clock moved between them: a check made
        // inside a run of the loop's own would have its waits taken back
        // at that run's end.)
        for (int i = 0; i < 400 && records::ShownPageCheckPending(); ++i) {
            Loop().Advance(25);
            DoEvents();
        }
        const std::uint32_t checked = ui::GetTickCount() - checkFrom;
        EXPECT_FALSE(records::ShownPageCheckPending());
        const std::uint32_t waits = c.told ? 3200u : 0u;
        EXPECT_GE(checked, waits);
        EXPECT_LT(checked, waits + 2500u);
        EXPECT_EQ(*refreshes, 4);
        const bool noticed =
            std::find(notices.begin(), notices.end(),
                      "There MAY be a problem displaying this page.\r\n\r\nAttempting to fix this problem ...") !=
            notices.end();
        EXPECT_EQ(noticed, c.told);
        bool asked = false;
        for (std::size_t i = boxes; i < Boxes().size(); ++i)
            asked = asked || Boxes()[i].title == "              Possible Display Problem";
        EXPECT_EQ(asked, c.told);
        EXPECT_EQ(vb::ToText(mainwin::PrefValue("PrefText03")), c.after);
        EXPECT_FALSE(IsImportBusy());
    }
    records::Others().ShowMessage = shown;
}

TEST_F(CaptureHeadless, AFailedSaveLeavesNoRecordNoFolderAndNoCaptureState) {
    Start();
    // A page over the import's limit is refused by the import.
    server.Page("/huge.htm", "<html><body><p>huge</p>" + std::string(capture::kMaxPageBytes + 1, 'x') +
                                 "</body></html>");
    ASSERT_TRUE(OpenLive(server.Url("/huge.htm")));
    const long before = records::Rst()->RecordCount();
    const std::int32_t last = records::GetLastDBRecord();
    AnswerMsgBox(ui::vbOK, "This Web page is too large to save");
    Choose("SaveWebPageWB");
    EXPECT_TRUE(Shown("This Web page is too large to save"));
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_EQ(records::GetLastDBRecord(), last);
    EXPECT_FALSE(fs::exists(Folder(last + 1)));
    EXPECT_FALSE(IsImportBusy());
    EXPECT_TRUE(gsTask.empty());
    EXPECT_FALSE(gfSaveWebPage);
}

// Save Web Page with the current window's slot already closed has no page
// to save: it makes no record and leaves nothing busy, where it would fill
// whatever record was current.
TEST_F(CaptureHeadless, SaveWebPageWithTheCurrentWindowClosedMakesNoRecord) {
    Start();
    ASSERT_TRUE(OpenLive(server.Url("/page.htm")));
    const long before = records::Rst()->RecordCount();
    const std::int32_t last = records::GetLastDBRecord();
    const int slot = child::giMDI;
    ASSERT_TRUE(slot > 0 && !child::fState(slot).Deleted);
    child::fState(slot).Deleted = true;
    capture::SaveWebPageWB();
    child::fState(slot).Deleted = false;
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_EQ(records::GetLastDBRecord(), last);
    EXPECT_FALSE(fs::exists(Folder(last + 1)));
    EXPECT_FALSE(IsImportBusy());
}

// A capture prepares only the folder of the record it made itself: a
// record that was there before (the last one, the one shown, the first) or
// one that is not current keeps every file of its folder.
TEST_F(CaptureHeadless, APageCaptureNeverEmptiesTheFolderOfARecordThatWasThereBefore) {
    Start();
    ASSERT_TRUE(OpenLive(server.Url("/page.htm")));
    const long before = records::Rst()->RecordCount();
    Choose("SaveWebPageWB");
    ExpectSavedPageRecord(before);
    const std::int32_t saved = vb::CLng(records::Rst()->Value("DocNum"));
    ASSERT_TRUE(fs::exists(Folder(saved) / "page.htm"));
    struct Case {
        const char* what;
        std::int32_t doc, last, current;
        bool moveAway;
    };
    const std::vector<Case> cases = {
        {"the last record before the capture", saved, saved, 0, false},
        {"the record shown before the capture", saved, 0, saved, false},
        {"a record that is not the current one", saved, 0, 0, true},
        {"the first record", 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        records::glAppendedDocNum = c.doc;
        glLastDocNum = c.last;
        glLastCurRec = c.current;
        if (c.moveAway) records::Rst()->MoveFirst();
        else records::Rst()->FindFirst("DocNum = ?", {vb::Variant(c.doc)});
        auto files = [&] {
            std::vector<std::string> names;
            std::error_code ec;
            for (const auto& e : fs::recursive_directory_iterator(Folder(c.doc), ec)) names.push_back(e.path().string());
            return names;
        };
        const std::vector<std::string> kept = files();
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(capture::PrepareWebFolder(), "");
        EXPECT_EQ(files(), kept);
    }
    records::glAppendedDocNum = 0;
    glLastDocNum = glLastCurRec = 0;
    records::Rst()->MoveLast();
}

// The record's folder cannot be made (here a file stands in its place, as
// a full disk or missing rights would stop it): the box says so, and
// neither blames the page nor the connection.
TEST_F(CaptureHeadless, AFolderThatCannotBeMadeIsNamedAsTheFailure) {
    Start();
    ASSERT_TRUE(OpenLive(server.Url("/page.htm")));
    const long before = records::Rst()->RecordCount();
    const std::int32_t last = records::GetLastDBRecord();
    fs::create_directories(Folder(last).parent_path());
    std::ofstream(Folder(last + 1)) << "not a folder";
    AnswerMsgBox(ui::vbOK, "Couldn't make the folder");
    Choose("SaveWebPageWB");
    EXPECT_TRUE(Shown("Couldn't make the folder for this"));
    EXPECT_TRUE(Shown(Folder(last + 1).string()));
    EXPECT_FALSE(Shown("proprietary format"));
    EXPECT_FALSE(Shown("Check your Internet connection"));
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_FALSE(IsImportBusy());
}

// Pages of the two web-mail services are saved after a word on their
// log-ins (the one service's for pages and page text, the other's for pages
// only); a saved page's base address, window moves and the page maker's
// script tags are made inert, so the copy stays put and shows offline.
TEST_F(CaptureHeadless, WebMailPagesAreWarnedOfAndASavedPagesMovesAndScriptsMadeInert) {
    Start();
    const std::string page =
        "<html><head><title>Inbox</title><base href=\"http://elsewhere.test/\">"
        "<script src=\"maker.php\"></script><script src=\"other.js\"></script></head>"
        "<body><p>Mail words.</p><script>window.moveTo(0,0); window.moveTo (5,5);</script>"
        "<applet code=\"Clock.class\" width=\"10\" height=\"10\"></applet></body></html>";
    server.Page("/hotmail.com/inbox.htm", page);
    server.Page("/mail.yahoo.com/inbox.htm", page);
    struct Case {
        const char* what;
        const char* path;
        const char* item;
        const char* box;  // "" for none
    };
    const std::vector<Case> cases = {
        {"a page of the first", "/hotmail.com/inbox.htm", "SaveWebPageWB", "at hotmail.com due to log-in"},
        {"page text of the first", "/hotmail.com/inbox.htm", "SaveAllTextWB", "at hotmail.com due to log-in"},
        {"a page of the second", "/mail.yahoo.com/inbox.htm", "SaveWebPageWB", "at yahoo mail due to log-in"},
        {"page text of the second", "/mail.yahoo.com/inbox.htm", "SaveAllTextWB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenLive(server.Url(c.path)));
        const std::size_t boxes = Boxes().size();
        const long before = records::Rst()->RecordCount();
        if (*c.box) AnswerMsgBox(ui::vbOK, c.box);
        ui::Clipboard().Clear();
        ui::Clipboard().SetText("words the user copied");
        Choose(c.item);
        for (int t = 0; t < 50 && IsImportBusy(); ++t) Wait(100);
        EXPECT_EQ(ui::Clipboard().GetText(), "words the user copied") << "the clipboard stays the user's";
        std::vector<std::string> mailBoxes;
        for (std::size_t i = boxes; i < Boxes().size(); ++i)
            if (Boxes()[i].prompt.find("due to log-in") != std::string::npos) mailBoxes.push_back(Boxes()[i].prompt);
        if (*c.box) {
            ASSERT_EQ(mailBoxes.size(), 1u);
            EXPECT_NE(mailBoxes[0].find(c.box), std::string::npos) << mailBoxes[0];
        } else {
            EXPECT_TRUE(mailBoxes.empty()) << mailBoxes[0];
        }
        ASSERT_EQ(records::Rst()->RecordCount(), before + 1) << "saved after the word";
        if (std::string(c.item) != "SaveWebPageWB") continue;
        const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
        std::ifstream in(Folder(doc) / "inbox.htm", std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(saved.find("<bas- href="), std::string::npos) << saved;
        EXPECT_EQ(saved.find("<base "), std::string::npos) << saved;
        EXPECT_EQ(saved.find("window.moveTo(0,0)"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("window.moveTo (5,5)"), std::string::npos) << saved;
        EXPECT_NE(saved.find("moveTo(0,0); window."), std::string::npos) << "the script is kept: " << saved;
        EXPECT_NE(saved.find("<script Xsrc="), std::string::npos) << saved;
        EXPECT_EQ(saved.find("<script src="), std::string::npos) << saved;
        EXPECT_NE(saved.find("Mail words."), std::string::npos);
        // The applet keeps loading from its server; its code is not fetched.
        const std::size_t applet = saved.find("<applet");
        ASSERT_NE(applet, std::string::npos) << saved;
        EXPECT_NE(saved.find("codebase=", applet), std::string::npos) << saved.substr(applet);
        EXPECT_NE(saved.find(server.Url(c.path).substr(0, server.Url(c.path).rfind('/')), applet), std::string::npos)
            << saved.substr(applet);
        EXPECT_EQ(server.Requests(std::string(c.path).substr(0, std::string(c.path).rfind('/')) + "/Clock.class"), 0);
    }
}

// Save All Text on a page of frames: the frames' words become a record of
// their own; the record shown before keeps its text.
TEST_F(CaptureHeadless, SaveAllTextOfAFrameSetMakesARecordOfItsOwn) {
    Start();
    server.Page("/left.htm", "<html><body><p>Words of the left frame.</p></body></html>");
    server.Page("/right.htm", "<html><body><p>Words of the right frame.</p></body></html>");
    server.Page("/set.htm", "<html><head><title>Two frames</title></head><frameset cols=\"50%,50%\">"
                            "<frame src=\"left.htm\"><frame src=\"right.htm\"></frameset></html>");
    auto& rs = records::Rst();
    const std::int32_t shownBefore = vb::CLng(rs->Value("DocNum"));
    const std::string textBefore = vb::ToText(rs->Value("Text1"));
    ASSERT_TRUE(OpenLive(server.Url("/set.htm")));
    const long before = rs->RecordCount();
    Choose("SaveAllTextWB");
    for (int t = 0; t < 50 && IsImportBusy(); ++t) Wait(100);
    ASSERT_EQ(rs->RecordCount(), before + 1);
    const std::int32_t doc = vb::CLng(rs->Value("DocNum"));
    EXPECT_NE(doc, shownBefore);
    const std::string text = vb::ToText(rs->Value("Text1"));
    EXPECT_NE(text.find("Words of the left frame."), std::string::npos) << text;
    EXPECT_NE(text.find("Words of the right frame."), std::string::npos) << text;
    rs->FindFirst("DocNum = ?", {vb::Variant(shownBefore)});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(vb::ToText(rs->Value("Text1")), textBefore);
    EXPECT_FALSE(IsImportBusy());
}

// When a picture cannot be had from its reference alone, the fetchers ask
// the live page for its address by the file's name: the whole name, so a
// logo is never taken for a bigger one whose name ends the same.
TEST_F(CaptureHeadless, TheLivePagesPictureIsFoundByItsWholeName) {
    Start();
    server.Page("/pics.htm", "<html><body><img src=\"art/biglogo.gif\"><img src=\"art/my%20logo.gif\"></body></html>");
    ASSERT_TRUE(OpenLive(server.Url("/pics.htm")));
    EXPECT_EQ(capture::FindImageSrcWB("biglogo.gif"), server.Url("/art/biglogo.gif"));
    EXPECT_EQ(capture::FindImageSrcWB("logo.gif"), "");
    EXPECT_EQ(capture::FindImageSrcWB("my logo.gif"), server.Url("/art/my%20logo.gif"));
}

// A PDF the browser shows is saved as the record's file: the record names
// it and its address (kept to the column's width), and says that its text
// is not searched.
TEST_F(CaptureHeadless, APdfShownInTheBrowserBecomesTheRecordsFile) {
    Start();
    const std::string path = "/papers/paper.pdf?from=" + std::string(300, 'q');
    server.Page("/papers/paper.pdf", "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n", "application/pdf");
    ASSERT_TRUE(OpenLive(server.Url(path)));
    const long before = records::Rst()->RecordCount();
    Choose("SaveWebPageWB");
    for (int t = 0; t < 50 && IsImportBusy(); ++t) Wait(100);
    auto& rs = records::Rst();
    ASSERT_EQ(rs->RecordCount(), before + 1);
    const std::int32_t doc = vb::CLng(rs->Value("DocNum"));
    const std::string local = vb::ToText(rs->Value("WebRoot"));
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(fs::path(local).extension(), ".pdf") << local;
    std::ifstream in(Folder(doc) / local, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u) << "the file itself, in the record's folder";
    const std::string source = vb::ToText(rs->Value("SectionName"));
    // The address kept to the column's width.
    EXPECT_GE(source.size(), 254u);
    EXPECT_LE(source.size(), 255u);
    EXPECT_EQ(server.Url(path).rfind(source, 0), 0u) << source;
    EXPECT_EQ(vb::ToText(rs->Value("ForumName")),
              "Can't search for text in PDF files. Be sure to use keywords or eNotra Favorites.");
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/" + local), std::string::npos)
        << c->WebBrowser1.LocationURL();
    EXPECT_FALSE(IsImportBusy());
    EXPECT_TRUE(gsTask.empty());
}

TEST_F(CaptureHeadless, SaveWebPageAndLinksEndsWithoutARecordWhenTheUserStops) {
    Start();
    for (const char* page : {"/one.htm", "/two.htm"})
        server.Page(page, "<html><body><a href=\"page2.htm\">second</a></body></html>");
    server.Page("/frames.htm", "<html><frameset cols=\"50%,50%\"><frame src=\"one.htm\"><frame src=\"two.htm\">"
                               "</frameset></html>");
    struct Case {
        const char* what;
        const char* page;
        std::function<void(capture::frmLinksForm&)> choose;
        const char* box;
    };
    const std::vector<Case> cases = {
        {"Cancel in the selector", "/one.htm", [](capture::frmLinksForm& f) { f.cmdCancel.UserClick(); }, ""},
        // Closed by its window's own button: as Cancel, not a wait for ever.
        {"the selector closed", "/two.htm", [](capture::frmLinksForm& f) { f.Unload(); }, ""},
        {"a frame page", "/frames.htm", {}, "Frame  pages  cannot  be  saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenLive(server.Url(c.page)));
        const long before = records::Rst()->RecordCount();
        const std::int32_t last = records::GetLastDBRecord();
        if (*c.box) AnswerMsgBox(ui::vbOK, c.box);
        // A video page's address an earlier capture left behind: the video
        // question is about the page shown, which is none.
        gUrl = "http://www.youtube.com/watch?v=left";
        std::shared_ptr<bool> watch;
        if (c.choose) watch = savedcopy::WhenSelectorShown(c.choose);
        Choose("SavePageLinksWB");
        if (watch) *watch = false;
        if (*c.box) EXPECT_TRUE(Shown(c.box));
        EXPECT_FALSE(Shown("appears to contain")) << "asked about the address an earlier capture left";
        EXPECT_EQ(records::Rst()->RecordCount(), before);
        EXPECT_FALSE(fs::exists(Folder(last + 1)));
        EXPECT_FALSE(IsImportBusy());
        EXPECT_TRUE(gsTask.empty());
        EXPECT_FALSE(capture::frmLinks.IsLoaded());
        EXPECT_EQ(server.Requests("/page2.htm"), 0);
    }
}

}  // namespace
}  // namespace programtest
