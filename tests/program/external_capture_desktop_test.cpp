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

#include <filesystem>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "http/test_server.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

// The boxes answered as scripted, the clipboard the desktop's own.
class DesktopClipboard : public ui::HeadlessServices {
public:
    ui::DataObject ReadClipboard() override { return qt_.ReadClipboard(); }
    void WriteClipboard(const ui::DataObject& data) override { qt_.WriteClipboard(data); }

private:
    gui::QtServices qt_;
};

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
    void ChooseOnPad(DesktopClipboard& services, const std::string& item) {
        services.AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        ASSERT_NE(f, nullptr);
        f->Toolbar1.UserClickButton(15);
        ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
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
    services.AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    f->Toolbar1.UserClickButton(15);
    Settle(500);
    ASSERT_TRUE(capture::form4.IsLoaded());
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
    ASSERT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("Words of the other") != std::string::npos; },
                            20000))
        << "the saved copy shows the page: " << PageText(c->WebBrowser1);
    EXPECT_NE(c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/other.htm"), std::string::npos);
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

}  // namespace
}  // namespace programtest
