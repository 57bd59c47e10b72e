// The tutorial record as a new user first sees it on the desktop: its saved
// page drawn in its child window by Qt WebEngine.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QMdiSubWindow>
#include <QTextEdit>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/showchild.h"
#include "desktop_fixture.h"
#include "db/recstore.h"
#include "main_window_start.h"
#include "gui/view.h"
#include "http/test_server.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/dao/dao.h"
#include "platform/ui/loop.h"
#include "page_requests.h"
#include "support/savedcopy/saved_copy.h"
#include "db/shown_page_check.h"
#include "gui/webengine/cookie_handover.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

// (The localised run names the documents folder in other scripts, with "#"
// and "%".)
TEST_F(DesktopStart, TheTutorialsSavedPageIsDrawnInItsChild) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    // The display check's notices, should it find the page undrawn.
    std::vector<std::string> notices;
    auto show = app::Startup().ShowMessage;
    app::Startup().ShowMessage = [&](const std::string& text, bool bold) {
        notices.push_back(text);
        if (show) show(text, bold);
    };

    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Caption(), "eNotra Scrivlet Tutorial");
    std::string text;
    EXPECT_TRUE(SettleUntil([&] { return (text = PageText(c->WebBrowser1)).find("Welcome to eNotra") != std::string::npos; },
                            15000))
        << text;
    EXPECT_NE(text.find("This first record is a short tour."), std::string::npos) << text;
    const fs::path page = DataFolder() / "Web" / "1" / "eNotra.htm";
    EXPECT_EQ(c->WebBrowser1.LocationURL(),
              QUrl::fromLocalFile(QString::fromStdString(page.string())).toString(QUrl::FullyEncoded).toStdString());

    // The browser's own area shows the page, not an empty surface.
    QWidget* area = gui::View::Instance().WidgetOf(c->WebBrowser1);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisible());
    EXPECT_GT(area->width(), 100);
    // The text is there before the page is painted: wait for the paint,
    // the page's heading in its own colour.
    const QColor heading(0x2e, 0x7d, 0x9b);
    QImage shot;
    SettleUntil([&] { return ShowsColour(shot = area->grab().toImage(), shot.rect(), heading); }, 10000);
    EXPECT_TRUE(ShowsColour(shot, shot.rect(), heading)) << "the page's area does not show the page";

    // The start-up display check has run and found the page shown.
    EXPECT_TRUE(SettleUntil([] { return !gfStartup && !mainwin::Form1a->Timer32.Enabled(); }, 20000));
    for (const std::string& n : notices) EXPECT_EQ(n.find("problem displaying"), std::string::npos) << n;
    for (const auto& b : Boxes()) EXPECT_EQ(b.title.find("Possible Display Problem"), std::string::npos);

    // The page-load watchdog a capture arms on the timer form is stopped
    // when a live page's load finishes: it must not fire afterwards and end
    // a wait that has nothing left to wait for.
    const fs::path served = S().Root() / "served";
    fs::create_directories(served);
    std::ofstream(served / "one.htm") << "<html><body><p>The first live page</p></body></html>";
    std::ofstream(served / "two.htm") << "<html><body><p>The second live page</p></body></html>";
    testhttp::Server server{served};
    nav::gbDropHintShown = true;  // the first live page's hint is not this test's business
    gsTxtAddress = server.Url("/one.htm");
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* browser = child::MDI(child::giMDI);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return PageText(browser->WebBrowser1).find("first live") != std::string::npos; }, 15000));
    EXPECT_TRUE(SettleUntil([&] { return !browser->WebBrowser1.Busy(); }, 10000));
    ui::Timer& watchdog = mainwin::Form1a->Timer6;
    watchdog.Interval(15000);
    watchdog.Enabled(true);
    browser->WebBrowser1.Navigate(server.Url("/two.htm"));
    EXPECT_TRUE(SettleUntil([&] { return PageText(browser->WebBrowser1).find("second live") != std::string::npos; }, 15000));
    EXPECT_TRUE(SettleUntil([&] { return !watchdog.Enabled(); }, 5000));

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    mainwin::Form1->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

// The page fills its child window in every state the user puts it in:
// normal, maximised from the window's own button, back to normal, tiled
// from the Window menu, maximised by the program, and maximised while the
// main window grows; the saved record's window and the live browser alike.
// A click into a window's page behind another makes it the active one.
TEST_F(DesktopStart, ThePageFillsItsChildInEveryWindowStateAndAClickIntoItMakesItActive) {
    mainwin::Form1Form& f = StartProgram(true);
    testhttp::Server server;
    server.Page("/live.html", "<html><body><p>Live words</p></body></html>");
    child::frmChildForm* record = child::MDI(child::giMDI);
    ASSERT_NE(record, nullptr);
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server.Url("/live.html");
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* live = child::ActiveChild();
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live, record);
    SettleUntil([&] { return PageText(live->WebBrowser1).find("Live words") != std::string::npos; }, 15000);
    QWidget* frame = gui::View::Instance().WindowOf(f);
    ASSERT_NE(frame, nullptr);
    for (child::frmChildForm* c : {record, live}) {
        SCOPED_TRACE(c->Caption());
        auto* sub = qobject_cast<QMdiSubWindow*>(gui::View::Instance().WindowOf(*c));
        ASSERT_NE(sub, nullptr);
        QWidget* page = W(c->WebBrowser1);
        ASSERT_NE(page, nullptr);
        sub->mdiArea()->setActiveSubWindow(sub);
        // The page's area covers the window's inside, to a pixel or two.
        auto fills = [&] {
            const QWidget* inside = sub->widget();
            return inside && page->isVisible() && std::abs(page->width() - inside->width()) <= 2 &&
                   std::abs(page->height() - inside->height()) <= 2;
        };
        auto sizes = [&] {
            const QWidget* inside = sub->widget();
            return std::to_string(page->width()) + "x" + std::to_string(page->height()) + " in " +
                   (inside ? std::to_string(inside->width()) + "x" + std::to_string(inside->height()) : "-");
        };
        sub->showNormal();
        EXPECT_TRUE(SettleUntil(fills, 5000)) << "normal " << sizes();
        sub->showMaximized();
        EXPECT_TRUE(SettleUntil(fills, 5000)) << "maximised " << sizes();
        sub->showNormal();
        EXPECT_TRUE(SettleUntil(fills, 5000)) << "restored " << sizes();
        f.mnuWindowArrange1.UserClick();
        EXPECT_TRUE(SettleUntil(fills, 5000)) << "tiled " << sizes();
        c->WindowState(ui::vbMaximized);
        EXPECT_TRUE(SettleUntil(fills, 5000)) << "maximised by the program " << sizes();
        frame->resize(frame->width() + 120, frame->height() + 80);
        EXPECT_TRUE(SettleUntil(fills, 5000)) << "in a larger main window " << sizes();
        // Back to normal before the next window is made active: a child
        // made active while another is maximised opens maximised too.
        c->WindowState(ui::vbNormal);
        EXPECT_TRUE(SettleUntil([&] { return !(sub->windowState() & Qt::WindowMaximized) && fills(); }, 5000))
            << "back to normal " << sizes();
    }

    // The record's window in front, the user clicks into the live page
    // behind it: the live browser becomes the active window, and the bar
    // says so.
    auto* recordSub = qobject_cast<QMdiSubWindow*>(gui::View::Instance().WindowOf(*record));
    auto* liveSub = qobject_cast<QMdiSubWindow*>(gui::View::Instance().WindowOf(*live));
    ASSERT_TRUE(recordSub && liveSub);
    f.mnuWindowArrange0.UserClick();  // cascaded: both show a part
    // Cascaded on the screen too: the same size, one a step down and to the
    // right of the other.
    ASSERT_TRUE(SettleUntil(
        [&] {
            const QPoint step = liveSub->pos() - recordSub->pos();
            return recordSub->size() == liveSub->size() && step.x() != 0 && std::abs(step.x()) == std::abs(step.y()) &&
                   !(liveSub->windowState() & Qt::WindowMaximized) && !(recordSub->windowState() & Qt::WindowMaximized);
        },
        5000));
    recordSub->mdiArea()->setActiveSubWindow(recordSub);
    ASSERT_TRUE(SettleUntil([&] { return f.ActiveForm() == record; }, 5000));
    ASSERT_TRUE(SettleUntil([&] { return f.lblImportStatus.Caption() == "  Offline  (saved)"; }, 5000))
        << f.lblImportStatus.Caption();
    QWidget* livePage = W(live->WebBrowser1);
    QWidget* target = livePage->focusProxy() ? livePage->focusProxy() : livePage;
    const QPoint inside = target->mapFrom(liveSub, QPoint(liveSub->width() - 20, liveSub->height() - 20));
    ASSERT_TRUE(target->rect().contains(inside));
    QTest::mouseClick(target, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(SettleUntil([&] { return f.ActiveForm() == live && liveSub->mdiArea()->activeSubWindow() == liveSub; },
                            5000));
    EXPECT_TRUE(SettleUntil([&] { return f.lblImportStatus.Caption() == "   eNotra   Browser"; }, 5000))
        << f.lblImportStatus.Caption();
    Exit(true);
}

// The main window maximised from its frame's button and restored: it stays
// in the state the user chose, and the header's right-hand boxes stand
// inside the window the user sees, in both states.
TEST_F(DesktopStart, TheMainWindowMaximisedByTheUserStaysSoAndItsHeaderFitsIt) {
    mainwin::Form1Form& f = StartProgram(true);
    QWidget* frame = gui::View::Instance().WindowOf(f);
    ASSERT_NE(frame, nullptr);
    const QSize normal = frame->size();
    QWidget* keys = W(f.cmdDelKey);
    ASSERT_NE(keys, nullptr);
    // The header's last button within the window's inside, its right edge
    // close to the window's.
    auto headerFits = [&] {
        const QRect r(keys->mapTo(frame, QPoint(0, 0)), keys->size());
        return keys->isVisible() && frame->rect().contains(r) && frame->width() - r.right() < 80;
    };
    ASSERT_TRUE(SettleUntil(headerFits, 5000));
    frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
    // What the new size sets off has run: the events it posted, and the
    // header's layout timer a normal-state resize arms.
    EXPECT_TRUE(SettleUntil(
        [&] {
            QCoreApplication::sendPostedEvents();
            return frame->width() > normal.width() && !f.Timer23.Enabled();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized) << "the window was put back to its normal state";
    EXPECT_GT(frame->width(), normal.width());
    EXPECT_EQ(f.WindowState(), ui::vbMaximized);
    EXPECT_TRUE(SettleUntil(headerFits, 5000));
    frame->setWindowState(frame->windowState() & ~Qt::WindowMaximized);
    EXPECT_TRUE(SettleUntil([&] { return frame->size() == normal; }, 5000))
        << frame->width() << "x" << frame->height();
    EXPECT_EQ(f.WindowState(), ui::vbNormal);
    EXPECT_TRUE(SettleUntil(headerFits, 5000));
    Exit(true);
}

// The display check on the desktop, watched as the user meets it: its
// notices, its questions and each time a page is asked for (its load and
// every refresh).
class DisplayCheck : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        gui::SharedBrowserProfile()->setUrlRequestInterceptor(&requests);
    }
    void TearDown() override {
        gui::SharedBrowserProfile()->setUrlRequestInterceptor(nullptr);
        if (show) app::Startup().ShowMessage = show;
        DesktopStart::TearDown();
    }
    // Collects the notices from here on; `then` is what the user does
    // while the notice is up.
    void WatchNotices(std::function<void()> then = {}) {
        show = app::Startup().ShowMessage;
        app::Startup().ShowMessage = [this, then](const std::string& text, bool bold) {
            if (text.find("problem displaying") != std::string::npos) {
                ++notices;
                if (then) ui::PostAfter(0, then);
            }
            if (show) show(text, bold);
        };
    }
    std::size_t Questions(std::size_t from = 0) {
        std::size_t n = 0;
        const auto boxes = Boxes();
        for (std::size_t i = from; i < boxes.size(); ++i)
            n += boxes[i].title == "              Possible Display Problem" ? 1 : 0;
        return n;
    }
    // How many times a page whose address ends in `tail` was asked for.
    int Loads(const std::string& tail) {
        for (std::string& u : requests.Take()) asked.push_back(std::move(u));
        return static_cast<int>(std::count_if(asked.begin(), asked.end(), [&](const std::string& u) {
            return u.size() >= tail.size() && u.compare(u.size() - tail.size(), tail.size(), tail) == 0;
        }));
    }
    // The same for a record's page.
    int PageLoads(int docNum) { return Loads("/Web/" + std::to_string(docNum) + "/page.htm"); }
    // Record `docNum`, whose page draws nothing: its words and pictures
    // are there, and all of them hidden.
    void AddUndrawnPage(int docNum, bool current) {
        const std::string png = savedcopy::SolidPng(qRgb(200, 40, 40), 12);
        AddSavedPageRecord(docNum,
                           {{"page.htm", "<!DOCTYPE html><html><body><div style=\"display:none\"><p>Three pictures</p>"
                                         "<img src=\"a.png\"><img src=\"b.png\"><img src=\"c.png\"></div></body></html>"},
                            {"a.png", png}, {"b.png", png}, {"c.png", png}},
                           "Title = 'Undrawn page'", current);
    }
    Requests requests;
    std::vector<std::string> asked;
    std::function<void(const std::string&, bool)> show;
    int notices = 0;
};

// The display check judges a saved page by what the browser drew of it.
// A page drawn with content is whole however short it is, and whatever
// picture its server never sent: the start on it, at the user's pace,
// brings no notice, no refresh and no question, though the notices are
// on. A page of which nothing was drawn is repaired as before: the notice,
// its four refreshes and the question.
class WholePage : public DisplayCheck {
protected:
    struct Case {
        const char* what;
        std::string body;
        bool repaired;
    };
    void StartOn(const Case& k);
    bool made_ = false;
};

TEST_F(WholePage, ShortLongOrMissingAPictureIsNeitherRefreshedNorAskedAbout) {
    std::string long_;
    for (int i = 0; i < 40; ++i) long_ += "<p>A paragraph of a long saved page, line " + std::to_string(i) + ".</p>";
    AtUsersPace();
    for (const Case& k : std::initializer_list<Case>{
             {"short", "<p>Three pictures</p><img src=\"a.png\"><img src=\"b.png\"><img src=\"c.png\">", false},
             {"missing a picture",
              "<p>Three pictures</p><img src=\"a.png\"><img src=\"b.png\"><img src=\"gone.png\">", false},
             {"long, missing a picture", "<p>Three pictures</p>" + long_ + "<img src=\"a.png\"><img src=\"gone.png\">",
              false}})
        StartOn(k);
}

TEST_F(WholePage, OneOfWhichNothingWasDrawnIsRefreshedFourTimesAndAskedAbout) {
    StartOn({"nothing drawn",
             "<div style=\"display:none\"><p>Three pictures</p><img src=\"a.png\"><img src=\"b.png\"></div>", true});
}

// The same pages reached by Next, one after another at the user's pace.
TEST_F(WholePage, ReachedByAMoveIsNeitherRefreshedNorAskedAbout) {
    StartFirstRun();
    CloseProgram();
    const std::string png = savedcopy::SolidPng(qRgb(200, 40, 40), 12);
    std::string long_;
    for (int i = 0; i < 40; ++i) long_ += "<p>A paragraph of a long saved page, line " + std::to_string(i) + ".</p>";
    const std::vector<std::string> bodies{
        "<p>Page 2</p><img src=\"a.png\"><img src=\"b.png\"><img src=\"c.png\">",
        "<p>Page 3</p><img src=\"a.png\"><img src=\"b.png\"><img src=\"gone.png\">",
        "<p>Page 4</p>" + long_ + "<img src=\"a.png\"><img src=\"gone.png\">"};
    for (int n = 2; n <= 4; ++n)
        AddSavedPageRecord(n, {{"page.htm", "<!DOCTYPE html><html><body>" + bodies[n - 2] + "</body></html>"},
                               {"a.png", png}, {"b.png", png}, {"c.png", png}},
                           "Title = 'Page " + std::to_string(n) + "'", false);
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, PrefText03 = 'False'");
    NewRun();
    AtUsersPace();
    ASSERT_TRUE(Main());
    ASSERT_TRUE(SettleUntil([] { return StartEnded() && !records::ShownPageCheckPending(); }, 30000));
    WatchNotices();
    mainwin::Form1Form& f = Form();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        f.Toolbar1.UserClickButton(3);
        EXPECT_EQ(f.txtRecNum.Text(), std::to_string(n));
        EXPECT_TRUE(SettleUntil([&] { return !c->WebBrowser1.Busy() && !records::ShownPageCheckPending(); }, 30000));
        SettleStep();
        EXPECT_NE(PageText(c->WebBrowser1).find("Page " + std::to_string(n)), std::string::npos);
        EXPECT_EQ(PageLoads(n), 1) << "the page was refreshed";
    }
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(Questions(), 0u);
    Exit(true);
}

void WholePage::StartOn(const Case& k) {
    SCOPED_TRACE(k.what);
    if (!made_) {
        StartFirstRun();
        CloseProgram();
    }
    requests.Take();
    asked.clear();
    const std::string png = savedcopy::SolidPng(qRgb(200, 40, 40), 12);
    const std::string page = "<!DOCTYPE html><html><body>" + k.body + "</body></html>";
    if (made_) std::ofstream(DataFolder() / "Web" / "2" / "page.htm") << page;
    else AddSavedPageRecord(2, {{"page.htm", page}, {"a.png", png}, {"b.png", png}, {"c.png", png}}, "Title = 'Pictures'", true);
    made_ = true;
    Sql("UPDATE UserSelections SET PrefText03 = 'False'");  // the display notices on, as a new collection has them
    NewRun();
    WatchNotices();
    const std::size_t boxes = Boxes().size();
    if (k.repaired) AnswerMsgBox(ui::vbYes, "This page seems to be having display");
    ASSERT_TRUE(Main());
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    if (k.repaired) EXPECT_TRUE(SettleUntil([&] { return Questions(boxes) >= 1 && !records::ShownPageCheckPending(); }, 40000));
    EXPECT_TRUE(SettleUntil([&] { return StartEnded() && !records::ShownPageCheckPending() && !c->WebBrowser1.Busy(); },
                            30000));
    SettleStep();
    if (!k.repaired)
        EXPECT_NE(PageText(c->WebBrowser1).find("Three pictures"), std::string::npos) << PageText(c->WebBrowser1);
    // (The load's own check, one refresh and no question, may come before
    // the start's and bring a notice of its own.)
    if (k.repaired) {
        EXPECT_GE(notices, 1);
        EXPECT_GE(PageLoads(2), 5) << "the page and its refreshes";
    } else {
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(PageLoads(2), 1) << "the page was refreshed";
    }
    EXPECT_EQ(Questions(boxes), k.repaired ? 1u : 0u);
    mainwin::Form1->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
    app::Startup().ShowMessage = show;
    show = nullptr;
    notices = 0;
    ForgetProblems();
}

// A saved copy that is long in coming from the disk (as one of thousands of
// pictures is on a busy machine) is short until it has come: the display
// check judges it once its load has ended, so the start on such a record,
// or a move to one, brings no notice, no refresh and no question, though
// the notices are on. Here the copy's own script keeps its load going, the
// page answering all the while, until the case puts the file "stop.png"
// into the record's folder. A check made for a record the user has left is
// dropped, never judging the page shown in its place; a page that truly
// does not show is still repaired, and asked about once.
class SlowCopy : public DisplayCheck {
protected:
    // Record `docNum`: three pictures beside a few words, the load kept
    // going until "stop.png" is there (half a minute at most).
    void AddSlowCopy(int docNum, bool current) {
        const std::string png = savedcopy::SolidPng(qRgb(40, 120, 200), 12);
        AddSavedPageRecord(docNum,
                           {{"page.htm",
                             "<!DOCTYPE html><html><body><p>Words of a copy that comes slowly.</p>"
                             "<img src=\"a.png\"><img src=\"b.png\"><img src=\"c.png\"><script>"
                             "var until = Date.now() + 30000;"
                             "(function next() { if (Date.now() > until) return;"
                             "var t = Date.now() + 20; while (Date.now() < t) {}"
                             "var i = new Image(); i.onload = function() {}; i.onerror = next;"
                             "i.src = 'stop.png?' + Date.now(); })();"
                             "</script></body></html>"},
                            {"a.png", png}, {"b.png", png}, {"c.png", png}},
                           "Title = 'Slow copy'", current);
    }
    void Loaded(int docNum, bool loaded) {
        const fs::path stop = DataFolder() / "Web" / std::to_string(docNum) / "stop.png";
        if (loaded) std::ofstream(stop, std::ios::binary) << savedcopy::SolidPng(qRgb(40, 120, 200), 4);
        else fs::remove(stop);
    }
    // The slow copy shown in `c`, still loading with its check armed, comes
    // to its end: the check is made, and finds nothing to repair.
    void JudgedOnceLoaded(child::frmChildForm* c, int docNum, std::source_location at = std::source_location::current()) {
        SCOPED_TRACE(testing::Message() << "from line " << at.line());
        EXPECT_TRUE(c->WebBrowser1.Busy()) << "the copy came sooner than the case needs";
        EXPECT_TRUE(records::ShownPageCheckPending());
        Loaded(docNum, true);
        EXPECT_TRUE(SettleUntil([&] { return !c->WebBrowser1.Busy() && !records::ShownPageCheckPending(); }, 15000));
        SettleStep();
        EXPECT_NE(PageText(c->WebBrowser1).find("Words of a copy that comes slowly."), std::string::npos);
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(Questions(), 0u);
        EXPECT_EQ(PageLoads(docNum), 1) << "the copy was refreshed";
    }
};

TEST_F(SlowCopy, TheStartOnItsRecordJudgesItOnceItHasLoaded) {
    StartFirstRun();
    CloseProgram();
    AddSlowCopy(2, true);
    Sql("UPDATE UserSelections SET PrefText03 = 'False'");  // the display notices on
    NewRun();
    WatchNotices();
    ASSERT_TRUE(Main());
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    // The start's own check came while the copy was still loading.
    ASSERT_TRUE(SettleUntil(StartEnded, 15000));
    JudgedOnceLoaded(c, 2);
    Exit(true);
}

TEST_F(SlowCopy, AMoveToItsRecordJudgesItOnceItHasLoadedAndAMoveOnDropsTheCheck) {
    StartFirstRun();
    CloseProgram();
    AddSlowCopy(2, false);
    AddUndrawnPage(3, false);
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, PrefText03 = 'False'");
    NewRun();
    ASSERT_TRUE(Main());
    ASSERT_TRUE(SettleUntil(StartEnded, 15000));
    WatchNotices();
    mainwin::Form1Form& f = Form();
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);

    // Next: record 2, its copy still loading once the move is done.
    f.Toolbar1.UserClickButton(3);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    JudgedOnceLoaded(c, 2);

    // Back to record 1, then on to 2 and at once to 3 while 2 is still
    // loading: the check armed for 2 goes; 3's own repair asks once. (Yes
    // keeps the notices on, so a second check would ask again.)
    Loaded(2, false);
    f.Toolbar1.UserClickButton(2);
    ASSERT_EQ(f.txtRecNum.Text(), "1");
    SettleUntil([&] { return !c->WebBrowser1.Busy() && !records::ShownPageCheckPending(); }, 15000);
    f.Toolbar1.UserClickButton(3);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    EXPECT_TRUE(records::ShownPageCheckPending());
    AnswerMsgBox(ui::vbYes, "This page seems to be having display");
    const std::size_t boxes = Boxes().size();
    f.Toolbar1.UserClickButton(3);
    ASSERT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_TRUE(SettleUntil([&] { return Questions(boxes) >= 1 && !records::ShownPageCheckPending(); }, 30000));
    SettleUntil([&] { return !c->WebBrowser1.Busy(); }, 15000);
    SettleStep();
    EXPECT_EQ(Questions(boxes), 1u);
    EXPECT_GE(notices, 1);
    Exit(true);
}

// A check of a page found short takes some seconds (the notice, the
// refreshes, the question), and the user may go on meanwhile: it refreshes
// and asks about only the window and record it was made for. Record 2's
// page never shows whole (one of its three pictures is missing), record
// 3's few words always do. The check is set going by a move to record 2
// or by the start on it (the move's own check holds the move until it
// ends, so a move on is made during the start's), and the case's step is
// taken while the check's notice is up.
class LeftDuringTheCheck : public DisplayCheck {
protected:
    enum class Step { Stays, OpensALivePage, MovesToTheNextRecord, ClosesTheWindow };
    void Run(Step step, bool byTheStart);
};

TEST_F(LeftDuringTheCheck, TheUserWhoStaysSeesTheRecordsPageRefreshedAndIsAsked) { Run(Step::Stays, false); }
TEST_F(LeftDuringTheCheck, ALivePageOpenedMeanwhileIsNeitherRefreshedNorAskedAbout) {
    Run(Step::OpensALivePage, false);
}
TEST_F(LeftDuringTheCheck, TheNextRecordShownMeanwhileIsNotRefreshed) { Run(Step::MovesToTheNextRecord, true); }
TEST_F(LeftDuringTheCheck, ItsWindowClosedMeanwhileBringsNoQuestion) { Run(Step::ClosesTheWindow, true); }

void LeftDuringTheCheck::Run(Step step, bool byTheStart) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><body><p>Words of a live page.</p></body></html>");
    StartFirstRun();
    CloseProgram();
    AddUndrawnPage(2, false);
    AddSavedPageRecord(3, {{"page.htm", "<html><body><p>A few words.</p></body></html>"}}, "Title = 'Words'", false);
    Sql(std::string("UPDATE UserSelections SET LastCurrentRec = ") + (byTheStart ? "2" : "1") +
        ", PrefText03 = 'False'");  // the notices on
    NewRun();
    child::frmChildForm* record = nullptr;
    child::frmChildForm* live = nullptr;
    bool stepTaken = false;
    WatchNotices([&] {
        if (stepTaken) return;
        stepTaken = true;
        switch (step) {
        case Step::Stays:
            break;
        case Step::OpensALivePage:
            gsTxtAddress = server.Url("/live.htm");
            if (child::ShowNewChild("web")) live = child::MDI(child::giMDI);
            break;
        case Step::MovesToTheNextRecord:
            Form().Toolbar1.UserClickButton(3);
            break;
        case Step::ClosesTheWindow:
            // The record's window: the check's notice is about its page.
            if (child::frmChildForm* c = child::MDI(child::giMDI))
                if (QWidget* w = gui::View::Instance().WindowOf(*c)) w->close();
            break;
        }
    });
    if (step == Step::Stays) AnswerMsgBox(ui::vbYes, "This page seems to be having display");
    ASSERT_TRUE(Main());
    nav::gbDropHintShown = true;  // the first live page's hint is not this test's business
    mainwin::Form1Form& f = Form();
    record = child::MDI(child::giMDI);
    ASSERT_NE(record, nullptr);
    if (!byTheStart) {
        ASSERT_TRUE(SettleUntil(StartEnded, 15000));
        ASSERT_EQ(notices, 0);
        f.Toolbar1.UserClickButton(3);  // Next: record 2
    }
    ASSERT_TRUE(SettleUntil([&] { return notices >= 1 && !records::ShownPageCheckPending() && StartEnded(); }, 30000));
    EXPECT_EQ(notices, 1);
    switch (step) {
    case Step::Stays:
        EXPECT_EQ(Questions(), 1u);
        // Its load and the four refreshes.
        EXPECT_EQ(PageLoads(2), 5);
        break;
    case Step::OpensALivePage:
        ASSERT_NE(live, nullptr);
        ASSERT_NE(live, record);
        EXPECT_TRUE(SettleUntil([&] {
            return PageText(live->WebBrowser1).find("Words of a live page.") != std::string::npos &&
                   !live->WebBrowser1.Busy();
        }, 15000));
        SettleStep();
        EXPECT_EQ(child::ActiveChild(), live);
        EXPECT_EQ(Loads("/live.htm"), 1) << "the live page was refreshed";
        EXPECT_EQ(PageLoads(2), 1) << "the record's page was refreshed behind the live one";
        EXPECT_EQ(Questions(), 0u);
        break;
    case Step::MovesToTheNextRecord:
        EXPECT_EQ(f.txtRecNum.Text(), "3");
        EXPECT_TRUE(SettleUntil([&] {
            return PageText(record->WebBrowser1).find("A few words.") != std::string::npos &&
                   !record->WebBrowser1.Busy() && !records::ShownPageCheckPending();
        }, 15000));
        SettleStep();
        EXPECT_EQ(PageLoads(3), 1) << "record 3's page was refreshed by record 2's check";
        EXPECT_EQ(Questions(), 0u);
        break;
    case Step::ClosesTheWindow:
        SettleStep();
        EXPECT_EQ(Questions(), 0u);
        EXPECT_EQ(PageLoads(2), 1);
        break;
    }
    EXPECT_TRUE(stepTaken);
    Exit(true);
}

// Back gives the page a second before its check looks at it: when the
// user has gone to another window in that second, that window's page is
// not the one Back's check was for, and is not refreshed. Here Back is
// pressed in the live browser, and the user goes back to the record's
// window, whose page never shows whole (the notices off, as the user may
// have them: its checks refresh it without a word).
TEST_F(DisplayCheck, AnotherWindowTakenUpWhileBackWaitsForItsPageIsNotRefreshed) {
    testhttp::Server server;
    server.Page("/one.htm", "<html><body><p>The first live page</p></body></html>");
    server.Page("/two.htm", "<html><body><p>The second live page</p></body></html>");
    StartFirstRun();
    CloseProgram();
    AddUndrawnPage(2, true);
    Sql("UPDATE UserSelections SET PrefText03 = 'True'");
    NewRun();
    ASSERT_TRUE(Main());
    ASSERT_TRUE(SettleUntil([] { return StartEnded() && !records::ShownPageCheckPending(); }, 30000));
    nav::gbDropHintShown = true;  // the first live page's hint is not this test's business
    mainwin::Form1Form& f = Form();
    child::frmChildForm* record = child::MDI(child::giMDI);
    ASSERT_NE(record, nullptr);
    gsTxtAddress = server.Url("/one.htm");
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* live = child::MDI(child::giMDI);
    ASSERT_TRUE(live && live != record);
    auto shows = [&](const char* words) {
        return PageText(live->WebBrowser1).find(words) != std::string::npos && !live->WebBrowser1.Busy();
    };
    ASSERT_TRUE(SettleUntil([&] { return shows("first live"); }, 15000));
    live->WebBrowser1.Navigate(server.Url("/two.htm"));
    ASSERT_TRUE(SettleUntil([&] { return shows("second live") && f.cmdBackWB.Enabled(); }, 15000));
    SettleStep();
    ASSERT_FALSE(records::ShownPageCheckPending());
    const int before = PageLoads(2);
    // The press has begun once it marks the navigation as Back's; the
    // record's window is taken up in the wait that follows.
    auto* recordSub = qobject_cast<QMdiSubWindow*>(gui::View::Instance().WindowOf(*record));
    ASSERT_NE(recordSub, nullptr);
    bool moved = false;
    auto moveOncePressed = std::make_shared<std::function<void()>>();
    *moveOncePressed = [&, again = std::weak_ptr<std::function<void()>>(moveOncePressed)] {
        if (!records::mfBackWB && !mainwin::Form1a->Timer38.Enabled()) {
            if (auto next = again.lock()) ui::PostAfter(5, [next] { (*next)(); });
            return;
        }
        recordSub->mdiArea()->setActiveSubWindow(recordSub);
        moved = true;
    };
    ui::PostAfter(0, [moveOncePressed] { (*moveOncePressed)(); });
    f.cmdBackWB.UserClick();
    EXPECT_TRUE(SettleUntil([&] {
        return moved && child::ActiveChild() == record && !records::ShownPageCheckPending() && !live->WebBrowser1.Busy();
    }, 15000));
    SettleStep();
    EXPECT_TRUE(shows("first live")) << "Back did not take the live browser back";
    EXPECT_EQ(PageLoads(2), before) << "the record's page was refreshed by the live browser's check";
    Exit(true);
}

// A live page the user opens while the start is still under way ends its
// load by the start's rules: with the update check at start switched on,
// the main window keeps the saved record's look (no drop pad beside the
// live page, "Offline (saved)"). The start's end brings it in line with the
// live window; before, it stayed so until the live window loaded another
// page (minutes beside a slow page). The start's end is held back until
// the live page has loaded, as a slow start or a fast user has it.
class StartWithALivePage : public MainWindowStart {};

TEST_F(StartWithALivePage, OpenedWhileTheStartIsUnderWayItHasTheDropPadOnceTheStartEnds) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>Live words</title></head><body><p>Words of a live page.</p></body></html>");
    StartFirstRun();
    CloseProgram();
    Sql("UPDATE UserSelections2 SET Pref35 = False");  // the update check at start on
    // The start ends on its timer two seconds after its last step: on a
    // loaded machine that may come before the start returns, and the start
    // is then made again.
    bool underWay = false;
    for (int attempt = 0; attempt < 3 && !underWay; ++attempt) {
        if (attempt > 0) CloseProgram();
        NewRun();
        ASSERT_TRUE(Main());
        underWay = gfStartup && mainwin::Form1a->Timer32.Enabled();
    }
    ASSERT_TRUE(underWay) << "every start ended before it returned";
    mainwin::Form1a->Timer32.Enabled(false);
    nav::gbDropHintShown = true;
    mainwin::Form1Form& f = Form();
    QAction* web = MenuBarItem("mnuNewOpenWeb");
    ASSERT_NE(web, nullptr);
    web->trigger();
    auto* address = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_NE(address, nullptr);
    address->lineEdit()->selectAll();
    QTest::keyClick(address->lineEdit(), Qt::Key_Delete);
    KeyIn(address->lineEdit(), server.Url("/live.htm"));
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    auto liveShown = [&] {
        child::frmChildForm* c = child::ActiveChild();
        return c && c->WebBrowser1.LocationURL().find("/live.htm") != std::string::npos && !c->WebBrowser1.Busy();
    };
    ASSERT_TRUE(SettleUntil(liveShown, 15000));
    SettleStep();
    ASSERT_TRUE(gfStartup);
    mainwin::Form1a->Timer32.Enabled(true);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup && !mainwin::Form1a->Timer32.Enabled(); }, 15000));
    SettleStep();
    ASSERT_TRUE(liveShown());
    EXPECT_TRUE(f.rtbDropPad.Visible());
    EXPECT_TRUE(W(f.rtbDropPad) && W(f.rtbDropPad)->isVisible());
    EXPECT_EQ(f.lblImportStatus.Caption(), "   eNotra   Browser");
    Exit(true);
}

// One program folder serves every user of the machine: each user's first
// start lays down the installer's folder of its own from the program
// folder's tutorial, so a second account (or a user who removed the data
// folder to begin again) gets the tutorial too, not "Failed Installation".
TEST_F(DesktopStart, EveryUserOfOneProgramFolderGetsAFirstStartWithTheTutorial) {
    const fs::path home2 = S().Root() / "second-home";
    const std::vector<fs::path> homes{S().Home(), home2};
    for (std::size_t user = 0; user < homes.size(); ++user) {
        const fs::path& home = homes[user];
        if (user > 0) {
            fs::create_directories(home / "Documents");
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
            NewRun();
        }
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(Main()) << "user " << user;
        child::frmChildForm* c = child::MDI(child::giMDI);
        ASSERT_NE(c, nullptr);
        std::string text;
        EXPECT_TRUE(SettleUntil(
            [&] { return (text = PageText(c->WebBrowser1)).find("Welcome to eNotra") != std::string::npos; }, 15000))
            << "user " << user << ": " << text;
        const fs::path data = (user == 0 ? S().DocumentsDir() : home / "Documents") / "eNotra Scrivlet" / "eNotra";
        EXPECT_TRUE(fs::exists(data / "Web" / "1" / "v32.txt"));
        // The user's installer folder is gone once copied; the program
        // folder's tutorial stays for the next user.
        const fs::path dataHome = user == 0 ? S().DataHomeDir() : home / ".local" / "share";
        EXPECT_TRUE(fs::exists(dataHome / "eNotra"));
        EXPECT_FALSE(fs::exists(dataHome / "eNotra" / "eNotraTmp"));
        EXPECT_TRUE(fs::exists(S().ProgramDir() / "tutorial" / "eNotra.htm"));
        EXPECT_FALSE(Shown("was not found"));
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        mainwin::Form1->Unload();
        SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
    }
}

// A further window opened by a move (New > First Record, New > Last Record)
// shows the record the move reached as that record's kind has it, whatever
// the record of the window it was opened from: from a text record, the
// tutorial's saved page drawn in the browser; from that page, a text
// record's words in the editor.
class NewWindow : public MainWindowStart {
protected:
    child::frmChildForm* OpenedBy(const std::string& item, const std::string& record) {
        child::frmChildForm* from = child::ActiveChild();
        QAction* a = MenuBarItem(item);
        if (!a) return nullptr;
        a->trigger();
        SettleUntil(
            [&] {
                child::frmChildForm* c = child::ActiveChild();
                return c && c != from && Form().txtRecNum.Text() == record && !records::gfRecSwitching;
            },
            15000);
        child::frmChildForm* c = child::ActiveChild();
        return c != from ? c : nullptr;
    }
};

TEST_F(NewWindow, OpenedByAMoveShowsTheRecordItReachedAsItsKindHasIt) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    StartProgram(false);
    ASSERT_NE(child::ActiveChild(), nullptr);
    ASSERT_EQ(vb::CStr(child::ActiveChild()->Text1.Tag()), "2");

    child::frmChildForm* page = OpenedBy("mnuNewOpenFirst", "1");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return PageText(page->WebBrowser1).find("Welcome to eNotra") != std::string::npos; },
                            15000));
    EXPECT_TRUE(SettleUntil([&] { return W(page->WebBrowser1)->isVisible() && !W(page->Text1)->isVisible(); }, 5000))
        << "the browser " << (W(page->WebBrowser1)->isVisible() ? "shows" : "is hidden") << ", the editor "
        << (W(page->Text1)->isVisible() ? "shows" : "is hidden");

    child::frmChildForm* words = OpenedBy("mnuNewOpenLast", "2");
    ASSERT_NE(words, nullptr);
    auto* edit = qobject_cast<QTextEdit*>(W(words->Text1));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return edit->isVisible() && !W(words->WebBrowser1)->isVisible(); }, 5000))
        << "the editor " << (edit->isVisible() ? "shows" : "is hidden") << ", the browser "
        << (W(words->WebBrowser1)->isVisible() ? "shows" : "is hidden");
    EXPECT_EQ(edit->toPlainText().trimmed().toStdString(), "Rivers of the north");
    Exit(true);
}

}  // namespace
}  // namespace programtest
