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
#include <optional>
#include <vector>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/common/import_prog.h"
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
#include "many_pictures.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/ui/services.h"
#include "support/savedcopy/save_command.h"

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

// The copied address's page is slow; the user cancels while it loads, at
// the long-load question or with the progress window's Cancel (answering
// Yes to deleting the record): the record, its folder and its window made
// for the page go, and nothing of the capture is left busy.
TEST_F(ExternalCaptureDesktop, CancelWhileTheCopiedPageLoadsLeavesNoRecord) {
    mainwin::StorePref("Pref31", vb::Variant(false), true);
    nav::gbDropHintShown = true;
    testhttp::Server server;
    server.Slow("/slow.htm", std::chrono::milliseconds(6000),
                "<html><head><title>Slow</title></head><body><p>Slow words</p></body></html>");
    QGuiApplication::clipboard()->setText(QString::fromStdString(server.Url("/slow.htm")));
    DesktopClipboard services;
    ui::SetServices(&services);
    OpenDropTarget(services);
    if (HasFatalFailure()) return;
    for (const bool byProgressWindow : {false, true}) {
        SCOPED_TRACE(byProgressWindow ? "Cancel of the progress window" : "Cancel of the long-load question");
        const long before = records::Rst()->RecordCount();
        const std::int32_t last = records::GetLastDBRecord();
        const std::size_t boxes = services.Records().size();
        if (byProgressWindow) services.AnswerMsgBox(ui::vbYes, "Do you want to delete the record you just added ?");
        else services.AnswerMsgBox(ui::vbCancel, "taking a long");
        // The program asks after 15 s of loading; the test lets that time
        // pass at once, as soon as the wait has begun. The progress window's
        // Cancel is pressed as soon as it shows.
        QTimer act;
        QObject::connect(&act, &QTimer::timeout, [&] {
            if (records::GetLastDBRecord() == last) return;
            if (byProgressWindow) {
                auto* p = capture::frmImportProg.IfLoaded();
                if (p && p->Visible() && !gbCancelImport) p->cmdCancelImport_Click();
                return;
            }
            ui::Timer& watchdog = mainwin::Form1a->Timer6;
            if (watchdog.Enabled() && watchdog.Tick) watchdog.Tick();
        });
        act.start(100);
        const auto chosen = std::chrono::steady_clock::now();
        capture::form4->SavePage.Click();
        act.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - chosen, std::chrono::milliseconds(5000))
            << "the capture waited for the page after the Cancel";
        bool asked = false;
        for (std::size_t i = boxes; i < services.Records().size(); ++i)
            asked = asked || services.Records()[i].prompt.find(byProgressWindow ? "delete the record" : "taking a long") !=
                                 std::string::npos;
        EXPECT_TRUE(asked);
        ASSERT_TRUE(SettleUntil([] { return !IsImportBusy(); }, 10000));
        EXPECT_EQ(records::Rst()->RecordCount(), before);
        EXPECT_EQ(records::GetLastDBRecord(), last);
        EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(last + 1)));
        EXPECT_EQ(child::FindChildByDocNum(last + 1), 0) << "no window shows the record given up";
        EXPECT_FALSE(capture::frmImportProg.IsLoaded());
        ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
    }
    for (const auto& m : services.Failures()) ADD_FAILURE() << "unanswered: " << m;
}

// The capture trial's page, four hundred pictures, copied in another
// program and saved from the drop target: the progress window and its
// Cancel are up within a moment of the command, while the page still loads
// in the record's window, and each picture is asked of the server once (the
// window loads it, the capture takes it from there); the copy has them all.
TEST_F(ExternalCaptureDesktop, ThePageIsSavedWithItsProgressShownAtOnceAndEachPictureFetchedOnce) {
    mainwin::StorePref("Pref31", vb::Variant(false), true);
    nav::gbDropHintShown = true;
    testhttp::Server server;
    constexpr int kPictures = 400;
    ServeManyPictures(server, "/site/many.htm", kPictures, std::chrono::milliseconds(20), {}, OnePixelGif());
    QGuiApplication::clipboard()->setText(QString::fromStdString(server.Url("/site/many.htm")));
    DesktopClipboard services;
    ui::SetServices(&services);
    OpenDropTarget(services);
    if (HasFatalFailure()) return;
    const long before = records::Rst()->RecordCount();
    std::optional<std::chrono::steady_clock::time_point> cancelShownAt;
    bool pageLoadingThen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* p = capture::frmImportProg.IfLoaded();
        if (cancelShownAt || !p) return;
        QWidget* cancel = W(p->cmdCancelImport);
        if (!cancel || !cancel->isVisible() || !cancel->isEnabled()) return;
        cancelShownAt = std::chrono::steady_clock::now();
        const child::frmChildForm* record = child::ActiveChild();
        pageLoadingThen = record && record->WebBrowser1.Busy() &&
                          record->WebBrowser1.LastNavigated() == server.Url("/site/many.htm");
    });
    watch.start(5);
    const auto chosen = std::chrono::steady_clock::now();
    capture::form4->SavePage.Click();
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 60000));
    watch.stop();
    ASSERT_TRUE(cancelShownAt) << "no progress window with its Cancel was seen";
    EXPECT_LT(*cancelShownAt - chosen, std::chrono::milliseconds(1500));
    EXPECT_TRUE(pageLoadingThen) << "the progress came only once the page had loaded";
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    const fs::path folder = DataFolder() / "Web" / std::to_string(doc);
    std::vector<int> askedTwice;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = std::to_string(i) + ".gif";
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
        if (server.Requests("/site/p/" + name) != 1) askedTwice.push_back(i);
    }
    EXPECT_TRUE(askedTwice.empty()) << askedTwice.size() << " pictures were asked for more than once, the first "
                                    << askedTwice.front();
    // Nothing else is asked twice either: besides the pictures, the page
    // (the window's load, and the capture's copy of the bytes its server
    // sent) and the site's icon.
    EXPECT_LE(server.TotalRequests(), kPictures + 3);
    for (const auto& m : services.Failures()) ADD_FAILURE() << "unanswered: " << m;
}

// Save Web Page and Links from the drop target on a copied address: the
// page loads in a new record's window and, its link ticked, is saved. The
// user cancels while the page loads (its picture is slow), or while it is
// saved (the pictures its style names for elements it does not have, which
// the browser never asks for, are slow to the capture), and answers Yes to
// deleting the
// record. The record, its folder and its window go, nothing is left busy,
// and the next capture from the drop target saves the page now copied.
TEST_F(ExternalCaptureDesktop, LinksCancelledWhileThePageLoadsOrIsSavedLeavesNoRecordAndTheNextCaptureWorks) {
    mainwin::StorePref("Pref31", vb::Variant(false), true);
    nav::gbDropHintShown = true;
    testhttp::Server server;
    std::string page = "<html><head><title>Slow pictures</title><style>";
    for (int i = 0; i < 20; ++i)
        page += ".unused" + std::to_string(i) + "{background:url(late/" + std::to_string(i) + ".gif)}";
    page += "</style></head><body><p>Words of a slow page</p><img src=\"slow.gif\">"
            "<a href=\"linked.htm\">the linked page</a></body></html>";
    server.Page("/site/slow.htm", page);
    testhttp::Reply slow;
    slow.body = OnePixelGif();
    slow.contentType = "image/gif";
    slow.delay = std::chrono::milliseconds(8000);
    server.Set("/site/slow.gif", slow);
    for (int i = 0; i < 20; ++i) server.Set("/site/late/" + std::to_string(i) + ".gif", slow);
    server.Page("/site/linked.htm", "<html><body><p>Linked words</p></body></html>");
    DesktopClipboard services;
    ui::SetServices(&services);
    OpenDropTarget(services);
    if (HasFatalFailure()) return;
    for (const bool whileSaved : {false, true}) {
        SCOPED_TRACE(whileSaved ? "while the page is saved" : "while the page loads");
        QGuiApplication::clipboard()->setText(QString::fromStdString(server.Url("/site/slow.htm")));
        const long before = records::Rst()->RecordCount();
        const std::int32_t last = records::GetLastDBRecord();
        services.AnswerMsgBox(ui::vbYes, "Do you want to delete the record you just added ?");
        bool cancelled = false;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            auto* p = capture::frmImportProg.IfLoaded();
            if (cancelled || !p || !p->Visible()) return;
            const bool loading = p->Label1.Text() == "Loading Web page.";
            if (whileSaved ? loading || server.Requests("/site/late/0.gif") == 0
                           : !loading || server.Requests("/site/slow.gif") == 0)
                return;
            cancelled = true;
            p->cmdCancelImport_Click();
        });
        press.start(20);
        auto tick = savedcopy::WhenSelectorShown(savedcopy::TickEveryPage);
        capture::form4->SavePageLinks.Click();
        *tick = false;
        ASSERT_TRUE(SettleUntil([&] { return cancelled && !IsImportBusy(); }, 30000))
            << "cancelled " << cancelled << ", busy " << IsImportBusy();
        press.stop();
        EXPECT_EQ(records::Rst()->RecordCount(), before);
        EXPECT_EQ(records::GetLastDBRecord(), last);
        EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(last + 1)));
        EXPECT_EQ(child::FindChildByDocNum(last + 1), 0) << "no window shows the record given up";
        EXPECT_EQ(server.Requests("/site/linked.htm"), 0) << "the linked page is not saved";

        const std::string next = whileSaved ? "/next2.htm" : "/next1.htm";
        server.Page(next, "<html><head><title>Next</title></head><body><p>Next words</p></body></html>");
        QGuiApplication::clipboard()->setText(QString::fromStdString(server.Url(next)));
        capture::form4->SavePage.Click();
        ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 30000))
            << "the next capture was refused";
        EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), server.Url(next));
        // Its window shows the saved copy, as the user sees it before going on.
        const std::string copy = "/Web/" + std::to_string(vb::CLng(records::Rst()->Value("DocNum"))) + "/";
        ASSERT_TRUE(SettleUntil(
            [&] {
                child::frmChildForm* c = child::ActiveChild();
                return c && c->WebBrowser1.LocationURL().find(copy) != std::string::npos && !c->WebBrowser1.Busy();
            },
            20000));
        ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
    }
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

    // A command given while the next one waits for its page is refused,
    // saying why it waits, and the one that waits saves its own page.
    Copy(server.Url("/third.htm"));
    services.AnswerMsgBox(ui::vbOK, "eNotra is saving a capture now.");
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
    bool told = false;
    for (const auto& r : services.Records())
        told = told || (r.title == "   Capture Under Way" &&
                        r.prompt == "eNotra is saving a capture now.\r\rPlease wait until it is done,\rand then try again.");
    EXPECT_TRUE(told) << "the user is told why the second command waits";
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
