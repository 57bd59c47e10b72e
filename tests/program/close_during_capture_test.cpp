// The program closed while a capture runs, as the user closes it on the
// desktop: Quick Save on, Save Web Page from the drop target on a page of
// slow pictures, and the main window's close box, File > Exit or the end of
// the desktop session while the capture's progress shows. The user is asked
// whether to wait for the capture or stop it; the record is then whole or
// gone, never half made, and the program closes once the capture is over.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/uistate.h"
#include "capture/common/import_prog.h"
#include "capture/droptarget/form4.h"
#include "child/nav_state.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "gui/view.h"
#include "http/test_server.h"
#include "desktop_clipboard.h"
#include "main_window_start.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 120;

class CloseDuringCapture : public MainWindowStart {
protected:
    void SetUp() override {
        MainWindowStart::SetUp();
        static gui::QtLoop* loop = new gui::QtLoop;
        ui::SetCurrentLoop(loop);
        StartProgram(true);
        ui::SetServices(&services_);
        mainwin::StorePref("Pref31", vb::Variant(false), true);  // Quick Save
        nav::gbDropHintShown = true;
        std::string page = "<html><head><title>Slow pictures</title></head><body><h1>The weir at dusk</h1>";
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "p" + std::to_string(i) + ".png";
            server_.Slow("/" + name, std::chrono::milliseconds(250), "PNG picture " + std::to_string(i));
            page += "<img src=\"" + name + "\">";
        }
        server_.Page("/slow.htm", page + "</body></html>");
        QGuiApplication::clipboard()->setText(QString::fromStdString(server_.Url("/slow.htm")));
    }
    void TearDown() override {
        for (const auto& m : services_.Failures()) ADD_FAILURE() << "unanswered: " << m;
        ui::SetServices(&Services());
        if (mainwin::Form1.IsLoaded()) Exit(true);
        ui::SetCurrentLoop(nullptr);
        MainWindowStart::TearDown();
    }
    // The drop target's Save Web Page on the copied address; `close` is
    // done as soon as the capture's progress shows, while it runs. Returns
    // once the command has.
    void SaveWhileClosing(const std::function<void()>& close) {
        services_.AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        Form().Toolbar1.UserClickButton(15);
        ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
        doc_ = records::GetLastDBRecord() + 1;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (closed_ || !IsImportBusy() || !capture::frmImportProg.IsLoaded() || !capture::frmImportProg->Visible())
                return;
            closed_ = true;
            close();
        });
        closer.start(20);
        capture::form4->SavePage.Click();
        ASSERT_TRUE(closed_) << "the capture ended before the close came";
    }
    void CloseBox() { gui::View::Instance().WindowOf(Form())->close(); }
    bool Asked() const {
        for (const auto& r : services_.Records())
            if (r.prompt.find("eNotra is still saving Record #" + std::to_string(doc_) + ".") != std::string::npos)
                return true;
        return false;
    }
    fs::path Folder() const { return DataFolder() / "Web" / std::to_string(doc_); }
    // The record as another program reads it once the program has closed.
    void ExpectWhole() {
        EXPECT_EQ(Stored("Title", doc_), "Slow pictures");
        EXPECT_EQ(Stored("SectionName", doc_), server_.Url("/slow.htm"));
        EXPECT_TRUE(fs::exists(Folder() / "slow.htm"));
        for (int i = 0; i < kPictures; ++i)
            EXPECT_TRUE(fs::exists(Folder() / ("p" + std::to_string(i) + ".png"))) << "picture " << i;
        EXPECT_FALSE(fs::exists(DataFolder() / records::kCaptureMark));
    }
    void ExpectGone() {
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = " + std::to_string(doc_)), 0);
        EXPECT_FALSE(fs::exists(Folder()));
        EXPECT_FALSE(fs::exists(DataFolder() / records::kCaptureMark));
    }
    DesktopClipboard services_;
    testhttp::Server server_;
    std::int32_t doc_ = 0;
    bool closed_ = false;
};

// The trial's close box, the user waits: the record is whole, and the
// program closes by itself once it is.
TEST_F(CloseDuringCapture, TheCloseBoxWaitsForTheCaptureThenCloses) {
    services_.AnswerMsgBox(ui::vbYes, "wait until it is saved");
    SaveWhileClosing([&] {
        CloseBox();
        EXPECT_TRUE(mainwin::Form1.IsLoaded()) << "the close did not wait";
    });
    EXPECT_TRUE(Asked());
    ASSERT_TRUE(SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 20000)) << "the program stayed open";
    NewRun();
    ExpectWhole();
}

// File > Exit, the user stops the capture: its record and folder go, and
// the program closes.
TEST_F(CloseDuringCapture, FileExitStopsTheCaptureRemovingItsRecordThenCloses) {
    services_.AnswerMsgBox(ui::vbNo, "wait until it is saved");
    SaveWhileClosing([&] { MenuBarItem("mnuFileExit")->trigger(); });
    EXPECT_TRUE(Asked());
    ASSERT_TRUE(SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 20000)) << "the program stayed open";
    NewRun();
    ExpectGone();
}

// The desktop session ends: asked the same, the user keeps the program
// open, and the session is held back; the capture finishes its record.
// A later end of the session, with no capture, closes the program.
TEST_F(CloseDuringCapture, TheSessionsEndAsksAndIsHeldBackWhileTheUserKeepsTheProgram) {
    services_.AnswerMsgBox(ui::vbCancel, "wait until it is saved");
    bool heldBack = false;
    SaveWhileClosing([&] { heldBack = mainwin::SessionEnding(true); });
    EXPECT_TRUE(Asked());
    EXPECT_TRUE(heldBack);
    EXPECT_TRUE(SettleUntil([] { return !IsImportBusy(); }, 20000));
    Settle(500);
    ASSERT_TRUE(mainwin::Form1.IsLoaded()) << "the program closed although the user kept it";
    if (gfErrorLogged) services_.AnswerMsgBox(ui::vbOK, "were  logged  in");
    EXPECT_FALSE(mainwin::SessionEnding(true));
    EXPECT_FALSE(mainwin::Form1.IsLoaded());
    NewRun();
    ExpectWhole();
}

}  // namespace
}  // namespace programtest
