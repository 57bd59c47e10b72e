// The drop target's Save Web Page on the desktop view, through the program's
// own start: the address of a page open in another program lies on the real
// clipboard; the page is loaded on Qt WebEngine in a new record's child and
// saved there; the saved copy shows the page's words; the clipboard still
// holds what the user put there.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <QApplication>
#include <QTimer>

#include <filesystem>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "capture/wizard/wizard.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "desktop_clipboard.h"
#include "desktop_fixture.h"
#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "http/test_server.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/ui/services.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class ExternalCaptureDesktop : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        static gui::QtLoop* loop = new gui::QtLoop;
        ui::SetCurrentLoop(loop);
        StartFirstRun();
    }
    void TearDown() override {
        ui::SetServices(&Services());
        CloseProgram();
        ui::SetCurrentLoop(nullptr);
        DesktopStart::TearDown();
    }
    // Ctrl+T's drop target; a press on its pad opens its menu, where the
    // item is chosen.
    void OpenDropTarget(DesktopClipboard& services) {
        services.AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        ASSERT_NE(f, nullptr);
        f->Toolbar1.UserClickButton(15);
        ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
    }
    void ChooseOnPad(DesktopClipboard& services, const std::string& item) {
        OpenDropTarget(services);
        if (HasFatalFailure()) return;
        services.ChoosePopupItem(item);
        QPointer<QWidget> pad = W(capture::form4->DropPad);
        ASSERT_NE(pad, nullptr);
        QTest::mouseMove(pad, QPoint(10, 10));
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(10, 10));
        // The drop target is made anew by the capture: the button comes up
        // over whatever stands there now.
        if (pad) QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(10, 10));
    }
};

TEST_F(ExternalCaptureDesktop, SaveWebPageLoadsTheCopiedAddressAndSavesThePage) {
    testhttp::Server server;
    server.Page("/other.htm", "<html><head><title>Open in another browser</title></head>"
                              "<body><h1>Words of the other browser's page</h1><p>More words.</p></body></html>");
    const std::string address = server.Url("/other.htm");
    QGuiApplication::clipboard()->setText(QString::fromStdString(address + "#top"));
    nav::gbDropHintShown = true;

    DesktopClipboard services;
    ui::SetServices(&services);
    OpenDropTarget(services);
    if (HasFatalFailure()) return;
    const long before = records::Rst()->RecordCount();
    // The item of the drop target's menu, as its popup gives it.
    capture::form4->SavePage.Click();
    const bool saved = SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 30000);
    for (const auto& m : services.Failures()) ADD_FAILURE() << "unanswered: " << m;
    ASSERT_TRUE(saved) << records::Rst()->RecordCount() - before << " busy " << IsImportBusy() << " gUrl " << gUrl;
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), address);
    EXPECT_TRUE(fs::exists(DataFolder() / "Web" / std::to_string(doc) / "other.htm"));
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    // The live page shows the same words: the copy is known by its address.
    const std::string copy = "/Web/" + std::to_string(doc) + "/other.htm";
    ASSERT_TRUE(SettleUntil(
        [&] {
            return c->WebBrowser1.LocationURL().find(copy) != std::string::npos && !c->WebBrowser1.Busy() &&
                   PageText(c->WebBrowser1).find("Words of the other") != std::string::npos;
        },
        20000))
        << "the saved copy shows the page: " << c->WebBrowser1.LocationURL() << ": " << PageText(c->WebBrowser1);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), address + "#top") << "the clipboard is the user's";
    EXPECT_TRUE(services.Failures().empty());
    ui::SetServices(&Services());
}

// Quick Save (the wizard turned off) of a copied address: the record is made
// and the program goes on running well after it, the saved page shown.
TEST_F(ExternalCaptureDesktop, QuickSaveFromTheDropTargetKeepsTheProgramRunning) {
    mainwin::StorePref("Pref31", vb::Variant(false), true);
    nav::gbDropHintShown = true;
    testhttp::Server server;
    server.Page("/quick.htm", "<html><head><title>Quick page</title></head>"
                              "<body><h1>Words saved quickly</h1></body></html>");
    const std::string address = server.Url("/quick.htm");
    QGuiApplication::clipboard()->setText(QString::fromStdString(address));
    DesktopClipboard services;
    ui::SetServices(&services);
    const long before = records::Rst()->RecordCount();
    ChooseOnPad(services, "SavePage");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 30000));
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    // The press that ran the capture has come back through a drop target
    // made anew; the program goes on, the new pad shown and the page too.
    EXPECT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("Words saved quickly") != std::string::npos; },
                            20000));
    EXPECT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), address);
    EXPECT_TRUE(fs::exists(DataFolder() / "Web" / std::to_string(doc) / "quick.htm"));
    for (const auto& m : services.Failures()) ADD_FAILURE() << "unanswered: " << m;
}

// A copied address where nothing listens, saved from the drop target's
// menu: the user is told that the page could not be reached (not that its
// format is at fault), and no record or folder is left of it.
TEST_F(ExternalCaptureDesktop, ACopiedAddressThatDoesNotLoadLeavesNoRecordAndSaysWhy) {
    nav::gbDropHintShown = true;
    testhttp::Server server;
    const std::string address = server.Url("/nothing-here.htm");
    server.Error("/nothing-here.htm", 404);
    QGuiApplication::clipboard()->setText(QString::fromStdString(address));
    DesktopClipboard services;
    ui::SetServices(&services);
    services.AnswerMsgBox(ui::vbOK, "did not load");
    const long before = records::Rst()->RecordCount();
    ChooseOnPad(services, "SavePage");
    if (HasFatalFailure()) return;
    auto told = [&] {
        for (const auto& r : services.Records())
            if (r.prompt.find("This page did not load, so it was not saved:\r" + address) != std::string::npos &&
                r.prompt.find("The server answered 404") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(SettleUntil([&] { return told() && !IsImportBusy(); }, 30000));
    for (const auto& r : services.Records()) EXPECT_EQ(r.prompt.find("proprietary"), std::string::npos) << r.prompt;
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(before + 1)));
    for (const auto& m : services.Failures()) ADD_FAILURE() << "unanswered: " << m;
}

// The copied address's page is slow; at the long-load question the user
// cancels: the record, its folder and its window made for the page go.
TEST_F(ExternalCaptureDesktop, CancelWhileTheCopiedPageLoadsLeavesNoRecord) {
    mainwin::StorePref("Pref31", vb::Variant(false), true);
    nav::gbDropHintShown = true;
    testhttp::Server server;
    server.Slow("/slow.htm", std::chrono::milliseconds(6000),
                "<html><head><title>Slow</title></head><body><p>Slow words</p></body></html>");
    QGuiApplication::clipboard()->setText(QString::fromStdString(server.Url("/slow.htm")));
    DesktopClipboard services;
    ui::SetServices(&services);
    services.AnswerMsgBox(ui::vbCancel, "taking a long");
    OpenDropTarget(services);
    if (HasFatalFailure()) return;
    const long before = records::Rst()->RecordCount();
    const std::int32_t last = records::GetLastDBRecord();
    // The program asks after 15 s of loading; the test lets that time pass
    // at once, as soon as the wait has begun.
    QTimer elapse;
    QObject::connect(&elapse, &QTimer::timeout, [&] {
        ui::Timer& watchdog = mainwin::Form1a->Timer6;
        if (watchdog.Enabled() && records::GetLastDBRecord() != last && watchdog.Tick) watchdog.Tick();
    });
    elapse.start(100);
    capture::form4->SavePage.Click();
    elapse.stop();
    bool asked = false;
    for (const auto& r : services.Records()) asked = asked || r.prompt.find("taking a long") != std::string::npos;
    EXPECT_TRUE(asked);
    ASSERT_TRUE(SettleUntil([] { return !IsImportBusy(); }, 10000));
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_EQ(records::GetLastDBRecord(), last);
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(last + 1)));
    EXPECT_EQ(child::FindChildByDocNum(last + 1), 0) << "no window shows the record given up";
    for (const auto& m : services.Failures()) ADD_FAILURE() << "unanswered: " << m;
}

// With the import wizard on: a capture command given while the wizard of
// the first capture is open, or while the command's own page is still
// loading, is refused; the first capture keeps its record, its address and
// its wizard, which is brought forward for the user to finish.
class ExternalCaptureWizardDesktop : public ExternalCaptureDesktop {
protected:
    bool WantsWizard() const override { return true; }
    long Records() { return records::Rst()->RecordCount(); }
    static void Copy(const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }
};

TEST_F(ExternalCaptureWizardDesktop, APageCommandWhileTheWizardIsOpenLeavesTheFirstCaptureAlone) {
    mainwin::StorePref("Pref31", vb::Variant(true), true);
    mainwin::StorePref("Pref28", vb::Variant(true));
    RememberChoices("eWizWebTitle", "eWizCurrentDate", "eWizTitleKeys");
    nav::gbDropHintShown = true;
    testhttp::Server server;
    server.Page("/first.htm", "<html><head><title>The first page</title></head><body><p>First words</p></body></html>");
    server.Page("/second.htm", "<html><head><title>The second page</title></head><body><p>Second words</p></body></html>");
    // Loaded slowly: the second command comes while the command waits for it.
    server.Slow("/third.htm", std::chrono::milliseconds(4000),
                "<html><head><title>The third page</title></head><body><p>Third words</p></body></html>");
    DesktopClipboard services;
    ui::SetServices(&services);
    OpenDropTarget(services);
    if (HasFatalFailure()) return;
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    const long before = Records();

    Copy(server.Url("/first.htm"));
    capture::form4->SavePage.Click();
    ASSERT_TRUE(SettleUntil([] { return capture::eWiz.IsLoaded() && capture::eWiz->Visible(); }, 30000));
    ASSERT_EQ(Records(), before + 1);
    const std::int32_t first = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_EQ(capture::eWiz->txtWebTitle.Text(), "The first page");
    gui::View& view = gui::View::Instance();
    QWidget* wizard = view.WindowOf(*capture::eWiz);
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return QApplication::activeWindow() == wizard; }, 3000))
        << "the wizard has the keyboard when the command ends";

    // The user copies another address and asks again, the wizard still open.
    Copy(server.Url("/second.htm"));
    if (QWidget* main = view.WindowOf(*f)) main->activateWindow();
    // The command decides within its click: refused, it only brings the
    // wizard forward; taken, it would have saved before the click returned.
    capture::form4->SavePage.Click();
    SettleStep();
    EXPECT_EQ(Records(), before + 1) << "no second record";
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(first + 1)));
    EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), first);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), server.Url("/first.htm"));
    ASSERT_TRUE(capture::eWiz.IsLoaded());
    EXPECT_EQ(capture::eWiz->txtWebTitle.Text(), "The first page") << "the wizard is still the first capture's";
    EXPECT_TRUE(SettleUntil([&] { return QApplication::activeWindow() == wizard; }, 3000)) << "brought forward";
    // The drop target's other page commands are refused the same way.
    capture::form4->SaveAllText.Click();
    capture::form4->SavePageLinks.Click();
    SettleStep();
    EXPECT_EQ(Records(), before + 1);

    // Finished under a title of the user's, the wizard goes: the record's
    // window bears that title, not the page's.
    capture::eWiz->txtWebTitle.Text("Kept under my own title");
    for (int page = 0; page < 3 && capture::eWiz.IsLoaded(); ++page) {
        const int tab = capture::eWiz->Tab1.Tab();
        capture::eWiz->cmdNext.UserClick();
        SettleUntil([&] { return !capture::eWiz.IsLoaded() || capture::eWiz->Tab1.Tab() != tab; }, 5000);
    }
    ASSERT_TRUE(SettleUntil([] { return !capture::eWiz.IsLoaded() && !IsImportBusy(); }, 10000));
    EXPECT_EQ(Records(), before + 1);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), "Kept under my own title");
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    QWidget* window = view.WindowOf(*shown);
    ASSERT_NE(window, nullptr);
    // Once the save's notice has had its time in the title.
    EXPECT_TRUE(SettleUntil([&] { return window->windowTitle().toStdString() == "Kept under my own title"; }, 3000))
        << window->windowTitle().toStdString();
    EXPECT_EQ(shown->Caption(), "Kept under my own title");
    EXPECT_EQ(child::fState(child::SlotOf(shown)).Caption, "Kept under my own title");

    // The next command saves the page now copied.

    // A command given while the next one waits for its page is refused, and
    // the one that waits saves its own page.
    Copy(server.Url("/third.htm"));
    long during = -1;
    bool secondReturned = false;
    QTimer::singleShot(1500, [&] {
        Copy(server.Url("/second.htm"));
        const long at = Records();
        capture::form4->SavePage.Click();
        secondReturned = true;
        during = Records() - at;
    });
    capture::form4->SavePage.Click();
    ASSERT_TRUE(SettleUntil([&] { return secondReturned && capture::eWiz.IsLoaded() && capture::eWiz->Visible(); },
                            30000));
    EXPECT_EQ(during, 0) << "the command given during the wait made nothing";
    EXPECT_EQ(Records(), before + 2);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), server.Url("/third.htm"));
    EXPECT_EQ(capture::eWiz->txtWebTitle.Text(), "The third page");
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(first + 2)));
    capture::eWiz->Unload();
    ASSERT_TRUE(SettleUntil([] { return !capture::eWiz.IsLoaded() && !IsImportBusy(); }, 10000));
    for (const auto& m : services.Failures()) ADD_FAILURE() << "unanswered: " << m;
}

}  // namespace
}  // namespace programtest
