#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/records_view.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "app/windows.h"
#include "fixture.h"
#include "platform/os/process.h"
#include "platform/os/windows.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/tree_view.h"
#include "platform/web/web_browser.h"
#include "support/harness/harness.h"
#include "support/standins/main_frame.h"

namespace {

class WindowsTest : public harness::ProgramTest {
protected:
    void TearDown() override {
        gUrl.clear();
        gfPdfUrl = false;
        app::Startup() = {};
        app::SetRecords(nullptr);
        os::SetWindowProvider(nullptr);
        ProgramTest::TearDown();
    }
};

class Plain : public ui::Form {
public:
    explicit Plain(std::string name, std::string caption = "") : ui::Form(std::move(name)) { Caption(caption); }
};

class Frame : public standin::MainFrame {
public:
    Frame()
        : txtAddress(this, "txtAddress"),
          txtURL(this, "txtURL"),
          lstAllRecs(this, "lstAllRecs"),
          Picture1(this, "Picture1"),
          Toolbar1(this, "Toolbar1"),
          StatusBar1(this, "StatusBar1") {
        for (int i = 1; i <= 17; ++i) Toolbar1.Add();
    }
    ui::ComboBox txtAddress;
    ui::TextBox txtURL;
    ui::ListBox lstAllRecs;
    ui::PictureBox Picture1;
    ui::Toolbar Toolbar1;
    ui::StatusBar StatusBar1;
    bool Cut() { return Toolbar1.Buttons(vb::Variant(7)).Enabled(); }
    bool Copy() { return Toolbar1.Buttons(vb::Variant(8)).Enabled(); }
};

class Child : public ui::Form {
public:
    Child() : ui::Form("frmChild", true), WebBrowser1(this, "WebBrowser1") {}
    web::WebBrowser WebBrowser1;
};

}  // namespace

TEST(WaitsTest, WaitMsKeepsTheLoopRunning) {
    auto& loop = ui::DefaultHeadlessLoop();
    int ticks = 0;
    loop.Post([&] { ++ticks; });
    std::uint64_t t0 = loop.Now();
    WaitMs(0);
    WaitMs(-5);
    EXPECT_EQ(loop.Now(), t0);
    EXPECT_EQ(ticks, 0);
    WaitMs(25);
    EXPECT_EQ(loop.Now() - t0, 30u);  // 10 ms steps until at least 25 ms passed
    EXPECT_EQ(ticks, 1);
    loop.SetTickCount(0xFFFFFFFAu);
    t0 = loop.Now();
    SleepMs(20, 0);
    EXPECT_EQ(loop.Now() - t0, 20u);  // across the wrap of the count
}

TEST_F(WindowsTest, AddressFromAnotherWindowsText) {
    struct Case {
        const char* text;
        int result;
        const char* url;
    } cases[] = {
        {"HTTP://EXAMPLE.COM/PAGE#TOP", 0, "HTTP://EXAMPLE.COM/PAGE"},
        {"http://example.com/a#x=1", 0, "http://example.com/a#x=1"},
        {"ftp://files.example.com/pub", 0, "ftp://files.example.com/pub"},
        {"https://example.com/doc.pdf", 0, "https://example.com/doc.pdf"},
        {">No text<", 1, ""},
        {"http tutorial", 1, ""},
        {"feed://example.com/rss#latest", 0, "feed://example.com/rss"},
        {"FEED://news.example/daily", 0, "FEED://news.example/daily"},
        {"feed:example.com/rss", 1, ""},
        {"feed tips", 1, ""},
        {"feed://", 1, ""},
        {"http://", 1, ""},
        // Only the web-mail service's own pages are passed over.
        {"https://mail.example.com/inbox", 0, "https://mail.example.com/inbox"},
        {"https://SN12.Hotmail.com/cgi-bin/inbox", 1, ""},
        {"http://hotmail.com/", 1, ""},
        {"http://nothotmail.com/page", 0, "http://nothotmail.com/page"},
    };
    for (const auto& c : cases) {
        gUrl = "before";
        gfPdfUrl = false;
        EXPECT_EQ(FindAddressChildProc(c.text), c.result) << c.text;
        EXPECT_EQ(gUrl, c.result == 0 ? c.url : "before") << c.text;
    }
    FindAddressChildProc("https://example.com/doc.pdf");
    EXPECT_TRUE(gfPdfUrl);
}

TEST_F(WindowsTest, WindowsByHandleAndByCaption) {
    Plain f("frmGoto", "Go To Record");
    f.Show();
    WindowHandle(f.hWnd(), 3);
    EXPECT_EQ(f.WindowState(), ui::vbMaximized);
    WindowHandle(f.hWnd(), 6);
    WindowHandle(f.hWnd(), -1);
    EXPECT_EQ(f.WindowState(), ui::vbMaximized);
    // Restored, a window comes back as its user left it: a maximised one
    // stays maximised, and a minimised one takes its state from before.
    WindowHandle(f.hWnd(), 5);
    EXPECT_EQ(f.WindowState(), ui::vbMaximized);
    WindowHandle(f.hWnd(), 4);
    EXPECT_EQ(f.WindowState(), ui::vbMinimized);
    WindowHandle(f.hWnd(), 5);
    EXPECT_EQ(f.WindowState(), ui::vbMaximized);
    f.WindowState(ui::vbNormal);
    std::string cls;
    EXPECT_EQ(ReadWindowText(f.hWnd(), 0, cls), "Go To Record");
    EXPECT_EQ(cls, "ThunderForm");
    EXPECT_EQ(GetWindowTextByMessage(0), ">No text<");

    os::SetWindowProvider(std::make_shared<os::FixedWindowProvider>(
        std::vector<os::TopWindow>{{77, "Local EXPLORER Window", 1234}}));
    std::int64_t found = 0;
    ActivateWindowPartial("go to", found);
    EXPECT_EQ(found, f.hWnd());
    f.WindowState(ui::vbMinimized);
    ActivateWindowPartial("GO TO", found);
    EXPECT_EQ(f.WindowState(), ui::vbNormal);
    std::int64_t other = 0;
    ActivateWindowPartial("explorer", other);
    EXPECT_NE(other, 0);
    EXPECT_EQ(GetWindowTextByMessage(other), "Local EXPLORER Window");
    std::int64_t none = 42;
    ActivateWindowPartial("no such window", none);
    EXPECT_EQ(none, 42);
    WindowHandle(f.hWnd(), 0);
    EXPECT_FALSE(f.Loaded());
}

TEST_F(WindowsTest, CloseeNotraExplorerClosesOnlyTheProgramsOwnDialog) {
    Plain ex("OpenImage", " eNotra Explorer ");
    ex.Show();
    os::SetWindowProvider(std::make_shared<os::FixedWindowProvider>(
        std::vector<os::TopWindow>{{99, " eNotra Explorer ", 4321}}));  // another instance's
    CloseeNotraExplorer();
    EXPECT_FALSE(ex.Loaded());
    CloseeNotraExplorer();  // nothing left: one search and out
}

// An explorer that will not close (its user still has a question open) is
// left alone: no process goes for it, least of all the other instance whose
// window bears the same caption.
TEST_F(WindowsTest, CloseeNotraExplorerEndsNoProcessWhenTheDialogStaysOpen) {
    class Refusing : public ui::Form {
    public:
        Refusing() : ui::Form("OpenImage") { Caption(" eNotra Explorer "); }
        void Form_QueryUnload(int& Cancel, int) override { Cancel = refuse ? 1 : 0; }
        bool refuse = true;
    } ex;
    ex.Show();
    const pid_t other = os::StartChild({"/bin/sleep", "30"});
    ASSERT_GT(other, 0);
    os::SetWindowProvider(std::make_shared<os::FixedWindowProvider>(
        std::vector<os::TopWindow>{{99, " eNotra Explorer ", static_cast<std::int64_t>(other)}}));
    CloseeNotraExplorer();
    EXPECT_TRUE(ex.Loaded());
    // A signal sent would end it within moments.
    bool ended = false;
    for (int i = 0; i < 25 && !(ended = os::ChildEnded(other)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ended);
    os::StopChild(other);
    ex.refuse = false;
    ex.Unload(ui::vbFormCode);
}

TEST_F(WindowsTest, ImportBusyGuard) {
    EXPECT_FALSE(IsImportBusy());
    Plain wizard("eWiz");
    wizard.Load();  // hidden
    EXPECT_TRUE(IsImportBusy());
    wizard.Unload();
    gfDropPadDrop = true;
    EXPECT_TRUE(IsImportBusy());
    gfDropPadDrop = false;
}

TEST_F(WindowsTest, CutAndCopyFollowTheSelection) {
    Frame main;
    main.Show();
    apptest::OneRow row;
    app::SetRecords(&row);
    // The address box with and without selected text.
    main.txtAddress.Text("http://example.com/");
    main.txtAddress.SetFocus();
    main.txtAddress.SelStart(0);
    main.txtAddress.SelLength(4);
    UpdateEditButtons();
    EXPECT_TRUE(main.Cut());
    EXPECT_TRUE(main.Copy());
    main.txtAddress.SelLength(0);
    UpdateEditButtons();
    EXPECT_FALSE(main.Cut());
    EXPECT_FALSE(main.Copy());
    // A list leaves them as they are; the status picture turns both off.
    main.Toolbar1.Buttons(vb::Variant(8)).Enabled(true);
    main.lstAllRecs.SetFocus();
    UpdateEditButtons();
    EXPECT_TRUE(main.Copy());
    main.Picture1.SetFocus();
    UpdateEditButtons();
    EXPECT_FALSE(main.Copy());
}

TEST_F(WindowsTest, SavedPageBlankAndLiveChildren) {
    Frame main;
    main.Show();
    Child saved, live, other;
    for (Child* c : {&saved, &live, &other}) c->Show();
    std::string kind = "web";
    std::shared_ptr<web::Document> doc;
    auto& r = app::Startup();
    r.CurrentChild = [&] { return static_cast<ui::Form*>(&saved); };
    r.CurrentChildKind = [&] { return kind; };
    r.ChildDoc = [&] { return doc; };
    EXPECT_TRUE(IsWBBlank());  // no document attached
    kind = "online";
    EXPECT_FALSE(IsWBBlank());
    kind = "web";
    saved.WebBrowser1.Visible(false);
    EXPECT_FALSE(IsWBBlank());

    live.WebBrowser1.Navigate("about:blank");
    other.WebBrowser1.Navigate("about:blank");
    DoEvents();
    main.txtURL.Text(live.WebBrowser1.LocationURL());
    r.ChildSlots = [&] {
        return std::vector<app::ChildSlot>{{&saved, false, "web"}, {&live, false, "Online"}, {&other, true, "online"}};
    };
    CloseLive();
    EXPECT_FALSE(live.Loaded());
    EXPECT_TRUE(saved.Loaded());
    EXPECT_TRUE(other.Loaded());  // its slot was closed already
}

TEST_F(WindowsTest, StatusLightAndTreeTips) {
    Frame main;
    main.Load();
    gsAppPath = S().ProgramDir().string();
    S().InstallProgramFile(std::filesystem::path(ENOTRA_BINARY_DIR) / "resources" / "generated" / "program" /
                           "yellowled2.gif");
    ShowStatusLed("anything", "Double-click a record to open it");
    EXPECT_EQ(main.StatusBar1.Panels(vb::Variant(1)).Text(), "Double-click a record to open it");
    EXPECT_TRUE(main.StatusBar1.Panels(vb::Variant(1)).Picture());

    Plain holder("frmTree");
    ui::TreeView tree(&holder, "TreeView1");
    holder.Load();
    SetTreeTipStyle(tree.hWnd(), "off");
    EXPECT_FALSE(tree.ShowToolTips());
    SetTreeTipStyle(tree.hWnd(), "on");
    SetTreeTipStyle(tree.hWnd(), "on");
    EXPECT_TRUE(tree.ShowToolTips());
    SetTreeTipStyle(tree.hWnd(), "On");
    EXPECT_FALSE(tree.ShowToolTips());
}
