// Capturing as a new user does, from the program's own start on the desktop
// view: the live browser shows a page served from 127.0.0.1 (or fails to),
// the user picks a command from the drop pad's import menu, and what comes
// of it is read back as the user sees it: the boxes shown, the records
// stored, the record folders on the disk.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWebEnginePage>
#include <filesystem>
#include <memory>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "app/startup.h"
#include "capture/fetch/links_dialog.h"
#include "capture/wizard/wizard.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "mainwin/flags.h"
#include "platform/dao/dao.h"
#include "desktop_fixture.h"
#include "dialog_fit.h"
#include "gui/qt_loop.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "support/http/test_server.h"
#include "support/qt_wait.h"
#include "support/savedcopy/save_command.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

// A port of this machine where nothing listens: one the system handed out
// and that was closed again at once.
int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

class CapturingAsAUser : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        // The program's own loop over Qt's, as in the desktop program: the
        // commands' waits let the browser load.
        static gui::QtLoop* loop = new gui::QtLoop;
        ui::SetCurrentLoop(loop);
        StartProgram(true);
    }
    void TearDown() override {
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
        SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
        ForgetProblems();
        ui::SetCurrentLoop(nullptr);
        DesktopStart::TearDown();
    }
    // The live browser has tried `address`, as the user has it before the
    // command; it is the active child.
    child::frmChildForm* OpenLive(const std::string& address) {
        AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
        gsTxtAddress = address;
        if (!child::ShowNewChild("web")) return nullptr;
        child::frmChildForm* browser = child::ActiveChild();
        if (!browser) return nullptr;
        SettleUntil([&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; },
                    20000);
        return browser;
    }
    // The import menu of the drop pad beside the live page, its item chosen.
    void FromTheDropPad(const std::string& item) {
        mainwin::Form1Form& f = Form();
        ASSERT_TRUE(SettleUntil([&] { return f.rtbDropPad.Visible(); }, 5000));
        ChoosePopupItem(item);
        // The chosen command runs inside the click; what it leaves running
        // (a save, the wizard) each case waits for.
        f.rtbDropPad.UserClick();
    }
    // Whether the page shown in `browser` answers `script` with true.
    bool PageSays(child::frmChildForm& browser, const QString& script) {
        auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&browser.WebBrowser1.engine());
        if (!engine) return false;
        auto answer = std::make_shared<int>(-1);
        engine->page()->runJavaScript(script, [answer](const QVariant& v) { *answer = v.toBool() ? 1 : 0; });
        testwait::Until([answer] { return *answer >= 0; }, 5000);
        return *answer == 1;
    }
    // The texts of the boxes shown since `from` of them had been shown.
    std::string BoxesSince(std::size_t from) const {
        std::string out;
        const auto boxes = Boxes();
        for (std::size_t i = from; i < boxes.size(); ++i) out += boxes[i].prompt + "\n";
        return out;
    }
    std::vector<std::string> RecordFolders() const {
        std::vector<std::string> out;
        if (fs::is_directory(DataFolder() / "Web"))
            for (const auto& e : fs::directory_iterator(DataFolder() / "Web")) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    testhttp::Server server;
};

// A page the server answered with an error, and an address where nothing
// listens: Save Web Page and Save Web Page and Links say that the page did
// not load and why, and keep no record of the error page.
TEST_F(CapturingAsAUser, APageThatDidNotLoadIsNotSavedAndTheUserIsToldWhy) {
    server.Error("/gone.html", 404, "<html><head><title>Error response</title></head><body>Nothing here</body></html>");
    const std::int32_t last = records::GetLastDBRecord();
    const std::vector<std::string> folders = RecordFolders();
    const struct {
        std::string address, item, why;
    } cases[] = {
        {server.Url("/gone.html"), "SaveWebPageWB", "The server answered 404"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", "SaveWebPageWB", "could not be reached"},
        {server.Url("/gone.html"), "SavePageLinksWB", "The server answered 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item + " " + c.address);
        child::frmChildForm* live = OpenLive(c.address);
        ASSERT_NE(live, nullptr);
        const std::size_t before = Boxes().size();
        AnswerMsgBox(ui::vbOK, "did not load");
        FromTheDropPad(c.item);
        SettleUntil([&] { return BoxesSince(before).find("did not load") != std::string::npos; }, 5000);
        const std::string shown = BoxesSince(before);
        EXPECT_NE(shown.find("This page did not load, so it was not saved:\r" + c.address), std::string::npos)
            << shown;
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        EXPECT_EQ(records::GetLastDBRecord(), last);
        EXPECT_EQ(RecordFolders(), folders);
        EXPECT_FALSE(gfWebImport);
        // The window goes (the command may have closed it already). A close
        // within half a second of another window's is refused until the
        // program's unload guard is down, as a user closing twice meets it.
        EXPECT_TRUE(SettleUntil([] { return !::gbChildUnloadBusy; }, 3000));
        live->Unload();
        EXPECT_TRUE(SettleUntil(
            [&] {
                for (int i = 1; i <= child::UBoundMDI(); ++i)
                    if (child::MDI(i) == live && live->Loaded()) return false;
                return true;
            },
            5000));
    }
    // A page that loads is saved as before.
    server.Page("/fine.html", "<html><head><title>Fine page</title></head><body><p>Fine words</p>"
                              "<div style=\"height:800px\"></div></body></html>");
    ASSERT_NE(OpenLive(server.Url("/fine.html")), nullptr);
    const std::size_t before = Boxes().size();
    FromTheDropPad("SaveWebPageWB");
    ASSERT_TRUE(SettleUntil([&] { return records::GetLastDBRecord() == last + 1; }, 20000));
    EXPECT_EQ(BoxesSince(before).find("did not load"), std::string::npos);
}

// Save All Text of a page with an inline frame of its own site: the record
// holds the frame's text with the page's.
TEST_F(CapturingAsAUser, SaveAllTextKeepsTheTextOfThePagesFrames) {
    server.Page("/site/framed.html",
                "<html><head><title>Framed page</title></head><body><p>Words of the page itself</p>"
                "<iframe src=\"inner.html\" width=\"400\" height=\"200\"></iframe>"
                "<div style=\"height:800px\"></div></body></html>");
    server.Page("/site/inner.html", "<html><body><p>Words inside the frame</p></body></html>");
    child::frmChildForm* live = OpenLive(server.Url("/site/framed.html"));
    ASSERT_NE(live, nullptr);
    // The frame has its words before the command reads them.
    ASSERT_TRUE(SettleUntil(
        [&] {
            return PageSays(*live, "(function(){ var f = document.querySelector('iframe');"
                                   " var d = f && f.contentDocument; return !!d && d.readyState == 'complete' &&"
                                   " d.body.innerText.indexOf('Words inside the frame') >= 0; })()");
        },
        10000));
    const std::int32_t last = records::GetLastDBRecord();
    FromTheDropPad("SaveAllTextWB");
    ASSERT_TRUE(SettleUntil([&] { return records::GetLastDBRecord() == last + 1 && !IsImportBusy(); }, 30000));
    const std::string text = vb::ToText(records::Rst()->Value("Text1"));
    EXPECT_NE(text.find("Words of the page itself"), std::string::npos) << text;
    EXPECT_NE(text.find("Words inside the frame"), std::string::npos) << text;
}

// The same page saved twice: the second record, whose title the first one
// has already, shows and stores that title with its own number; the first
// record keeps the title it was saved with, in the records list too.
TEST_F(CapturingAsAUser, APageSavedAgainTakesTheMarkAndTheFirstRecordKeepsItsTitle) {
    server.Page("/fine.html", "<html><head><title>Fine page</title></head><body><p>Fine words</p>"
                              "<div style=\"height:800px\"></div></body></html>");
    const std::int32_t last = records::GetLastDBRecord();
    for (int n = 1; n <= 2; ++n) {
        child::frmChildForm* live = OpenLive(server.Url("/fine.html"));
        ASSERT_NE(live, nullptr);
        FromTheDropPad("SaveWebPageWB");
        ASSERT_TRUE(SettleUntil([&] { return records::GetLastDBRecord() == last + n && !IsImportBusy(); }, 30000));
    }
    auto stored = [](std::int32_t doc) {
        auto rs = records::Db()->OpenRecordset("SELECT Title FROM Imports WHERE DocNum = ?", dao::dbOpenSnapshot,
                                               {vb::Variant(doc)});
        return vb::CStr(rs->Value("Title"));
    };
    const std::string marked = "Fine page  #" + std::to_string(last + 2);
    EXPECT_EQ(stored(last + 1), "Fine page");
    EXPECT_EQ(stored(last + 2), marked);
    EXPECT_TRUE(SettleUntil([&] { return Form().txtTitle.Text() == marked; }, 5000)) << Form().txtTitle.Text();
    auto* list = qobject_cast<QAbstractItemView*>(W(Form().lstAllRecs));
    ASSERT_TRUE(list && list->model());
    std::vector<std::string> rows;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        rows.push_back(list->model()->index(i, 0).data().toString().toStdString());
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Fine page"), 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), marked), 1);
    // The mark is no word of the page's: both records have the same keywords.
    auto keys = [](std::int32_t doc) {
        std::vector<std::string> out;
        auto rs = records::Db()->OpenRecordset("SELECT KeyWord FROM KeyWords WHERE DocNum = ? ORDER BY KeyWord",
                                               dao::dbOpenSnapshot, {vb::Variant(doc)});
        for (; !rs->EOF_(); rs->MoveNext()) out.push_back(vb::CStr(rs->Value("KeyWord")));
        return out;
    };
    EXPECT_EQ(keys(last + 2), keys(last + 1));
}

class CapturingWithTheWizard : public CapturingAsAUser {
protected:
    bool WantsWizard() const override { return true; }
    void SetUp() override {
        CapturingAsAUser::SetUp();
        // The favourites hint, shown as the wizard opens and as it closes.
        for (int i = 0; i < 3; ++i) AnswerMsgBox(ui::vbNo, "automatically  add  a");
    }
    // The user clicks the wizard's control.
    void Press(const ui::Control& c) {
        QWidget* w = W(c);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << c.Name();
        // The wizard's handlers run inside the click.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }
    static std::vector<std::string> Offered() {
        std::vector<std::string> out;
        auto* list = qobject_cast<QListWidget*>(W(capture::eWiz->List1));
        for (int i = 0; list && i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
};

// Save Web Page and Links of a page with keywords of its own, finished in
// the wizard with a title typed in: the page's keywords are offered, alone
// and with the typed title's words, and the record's source is the page.
TEST_F(CapturingWithTheWizard, ThePagesKeywordsAreOfferedWithATypedTitleAfterItsLinksAreSaved) {
    server.Page("/site/herons.html",
                "<html><head><title>Heron page</title><meta name=\"keywords\" content=\"egrets, marshes\"></head>"
                "<body><h1>Heron words</h1><a href=\"more.html\">more</a><div style=\"height:800px\"></div>"
                "</body></html>");
    server.Page("/site/more.html", "<html><head><title>More</title></head><body><p>More words</p></body></html>");
    const std::string address = server.Url("/site/herons.html");
    ASSERT_NE(OpenLive(address), nullptr);
    for (const char* c : {"eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater"})
        mainwin::StorePref(c, vb::Variant(std::string(c) == "eWizWebTitle"));
    AnswerMsgBox(ui::vbOK, "Links Saved");
    auto watch = savedcopy::WhenSelectorShown(savedcopy::TickEveryPage);
    FromTheDropPad("SavePageLinksWB");
    *watch = false;
    ASSERT_TRUE(SettleUntil([] { return capture::eWiz.IsLoaded() && capture::eWiz->Visible(); }, 30000));
    capture::eWizForm& wiz = capture::eWiz.Get();
    Press(wiz.oTitleLater);
    auto* typed = qobject_cast<QLineEdit*>(W(wiz.txtEnterTitle));
    ASSERT_NE(typed, nullptr);
    typed->setFocus();
    QTest::keyClicks(typed, "Dawn survey");
    Press(wiz.cmdNext);
    Press(wiz.cmdNext);
    ASSERT_EQ(wiz.cmdNext.Caption(), "&Finish");
    // Back to the Date page by its tab: the button there is Next again, and
    // it leads to the keywords once more.
    auto* tabs = W(wiz.Tab1)->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_TRUE(SettleUntil([&] { return wiz.Tab1.Tab() == 1; }, 5000)) << wiz.Tab1.Tab();
    EXPECT_EQ(wiz.cmdNext.Caption(), "&Next >");
    Press(wiz.cmdNext);
    ASSERT_EQ(wiz.Tab1.Tab(), 2);
    ASSERT_EQ(wiz.cmdNext.Caption(), "&Finish");
    EXPECT_TRUE(W(wiz.oHtmlKeywords)->isEnabled());
    EXPECT_TRUE(W(wiz.oBothKeywords)->isEnabled());
    Press(wiz.oHtmlKeywords);
    EXPECT_EQ(Offered(), (std::vector<std::string>{"egrets", "marshes"}));
    Press(wiz.oBothKeywords);
    std::vector<std::string> both = Offered();
    std::sort(both.begin(), both.end());
    for (const char* word : {"egrets", "marshes", "Dawn", "survey"})
        EXPECT_NE(std::find(both.begin(), both.end(), word), both.end()) << word;
    Press(wiz.cmdNext);
    ASSERT_TRUE(SettleUntil([] { return !capture::eWiz.IsLoaded() || !capture::eWiz->Visible(); }, 10000));
    EXPECT_TRUE(SettleUntil([] { return Form().txtTitle.Text() == "Dawn survey"; }, 5000)) << Form().txtTitle.Text();
    EXPECT_EQ(Form().txtURL.Text(), address);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), address);
}

// The wizard cancelled (its close button), and Yes to deleting the record
// just added: the record, its folder and its window go, and the address
// box names no folder of it.
TEST_F(CapturingWithTheWizard, CancelInTheWizardTakesTheRecordAndItsWindowAway) {
    server.Page("/fine.html", "<html><head><title>Fine page</title></head><body><p>Fine words</p>"
                              "<div style=\"height:800px\"></div></body></html>");
    child::frmChildForm* live = OpenLive(server.Url("/fine.html"));
    ASSERT_NE(live, nullptr);
    const std::int32_t last = records::GetLastDBRecord();
    FromTheDropPad("SaveWebPageWB");
    ASSERT_TRUE(SettleUntil([] { return capture::eWiz.IsLoaded() && capture::eWiz->Visible(); }, 30000));
    const std::int32_t doc = records::GetLastDBRecord();
    ASSERT_EQ(doc, last + 1);
    AnswerMsgBox(ui::vbYes, "delete the record you just added");
    // The wizard's close button: it asks as Cancel does.
    QWidget* wizard = gui::View::Instance().WindowOf(*capture::eWiz);
    ASSERT_NE(wizard, nullptr);
    wizard->close();
    ASSERT_TRUE(SettleUntil([] { return !capture::eWiz.IsLoaded() || !capture::eWiz->Visible(); }, 10000));
    EXPECT_TRUE(SettleUntil([&] { return records::GetLastDBRecord() == last; }, 5000));
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(doc)));
    const std::string caption = "Record #" + std::to_string(doc);
    for (int i = 1; i <= child::UBoundMDI(); ++i) {
        child::frmChildForm* c = child::MDI(i);
        if (!c || !c->Visible()) continue;
        QWidget* w = gui::View::Instance().WindowOf(*c);
        EXPECT_FALSE(c->Caption() == caption && w && w->isVisible()) << "the record's window stays open";
    }
    EXPECT_EQ(Form().txtAddress.Text().find("/Web/" + std::to_string(doc)), std::string::npos)
        << Form().txtAddress.Text();
}

// The wizard opened by Save Web Page holds what it shows on each of its
// pages, each page's heading and controls below the row of tabs, with the
// favourites and with the picture in their place.
TEST_F(CapturingWithTheWizard, EachPageOfTheWizardShowsWholeBelowItsTabs) {
    server.Page("/fine.html", "<html><head><title>Fine page</title></head><body><p>Fine words</p></body></html>");
    ASSERT_NE(OpenLive(server.Url("/fine.html")), nullptr);
    FromTheDropPad("SaveWebPageWB");
    ASSERT_TRUE(SettleUntil([] { return capture::eWiz.IsLoaded() && capture::eWiz->Visible(); }, 30000));
    capture::eWizForm& wiz = capture::eWiz.Get();
    LaidOut(wiz);
    std::vector<std::string> found = FitFaultsOnEveryTab(wiz, [this] { SettleStep(); });
    Press(wiz.cmdChangeImage);
    SettleStep();
    ASSERT_TRUE(wiz.WebBrowser1.Visible());
    for (const std::string& s : FitFaults(wiz)) found.push_back(s + " (the picture shown)");
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
    AnswerMsgBox(ui::vbYes, "delete the record you just added");
    gui::View::Instance().WindowOf(wiz)->close();
    EXPECT_TRUE(SettleUntil([] { return !capture::eWiz.IsLoaded() || !capture::eWiz->Visible(); }, 10000));
}

}  // namespace
}  // namespace programtest
