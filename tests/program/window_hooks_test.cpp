// The seams between the navigation handlers, the record store and the main
// window, as the program's own registration fills them: each answers from
// what the real main window shows on the desktop after a first start, and
// what each one is asked to do shows there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "http/test_server.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

std::string TextOn(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    return "(no text widget)";
}

TEST_F(MainWindowStart, NavigationAndStoreHooksAnswerFromTheMainWindowAndDatabase) {
    mainwin::Form1Form& f = StartProgram(true);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 10000));
    nav::Hooks& n = nav::Hook();
    ASSERT_TRUE(n.RecNumText && n.KeywordBoxText && n.StatusLabel && n.ShowStatusLabel && n.DropPadVisible &&
                n.RecordWebRoot && n.UpdatePage);
    // What the header and the status label show, as the user reads them.
    EXPECT_EQ(n.RecNumText(), "1");
    EXPECT_EQ(n.RecNumText(), TextOn(W(f.txtRecNum)));
    QWidget* keys = W(f.txtAddKey);
    ASSERT_NE(keys, nullptr);
    Click(keys, keys->rect().center());
    KeyIn(keys, "holiday");
    EXPECT_EQ(n.KeywordBoxText(), "holiday");
    QWidget* status = W(f.lblImportStatus);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(n.StatusLabel(), "  Offline  (saved)");
    EXPECT_EQ(n.StatusLabel(), TextOn(status));
    n.ShowStatusLabel(false);
    SettleStep();
    EXPECT_FALSE(status->isVisible());
    n.ShowStatusLabel(true);
    SettleStep();
    EXPECT_TRUE(status->isVisible());
    // Any record's saved main file, by number; none for an unknown one.
    EXPECT_EQ(n.RecordWebRoot(1), "eNotra.htm");
    EXPECT_EQ(n.RecordWebRoot(999), "");
    EXPECT_EQ(n.UpdatePage(), "update.htm");

    // The drop pad shows beside a live page, not beside the saved record.
    QWidget* pad = W(f.rtbDropPad);
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->isVisible());
    EXPECT_FALSE(n.DropPadVisible());
    const fs::path served = S().Root() / "served";
    fs::create_directories(served);
    std::ofstream(served / "live.htm") << "<html><head><title>Live</title></head><body><p>A live page</p></body></html>";
    testhttp::Server server{served};
    mainwin::StorePref("PrefText01", vb::Variant(server.Url("/live.htm")));
    nav::gbDropHintShown = true;
    QAction* online = MenuBarItem("mnuNewOpenWeb");
    ASSERT_TRUE(online && online->isEnabled());
    child::frmChildForm* record = child::MDI(child::giMDI);
    online->trigger();
    ASSERT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* live = child::MDI(child::giMDI);
            return live && live != record && PageText(live->WebBrowser1).find("A live page") != std::string::npos &&
                   pad->isVisible();
        },
        15000))
        << "no drop pad beside the live page";
    EXPECT_TRUE(n.DropPadVisible());

    // The image viewer just closed: the navigation filter hears of it until
    // the main window's timer clears it three seconds later.
    ASSERT_TRUE(n.ImageViewerClosed);
    EXPECT_FALSE(n.ImageViewerClosed());
    ASSERT_TRUE(mainwin::Links().ShowImageViewer);
    mainwin::Links().ShowImageViewer();
    ui::Form* viewer = nullptr;
    ASSERT_TRUE(SettleUntil([&] { return (viewer = ui::FindForm("Form3")) && W(*viewer->FindControl("cmdClose")); },
                            5000));
    Click(*viewer->FindControl("cmdClose"));
    SettleStep();
    EXPECT_TRUE(n.ImageViewerClosed());
    EXPECT_TRUE(SettleUntil([&] { return !n.ImageViewerClosed(); }, 5000));

    records::OtherHooks& o = records::Others();
    ASSERT_TRUE(o.SetDoc && o.ArmTimer && o.TimerEnabled && o.EnableBack && o.EnableForward &&
                o.EnableBackForward && o.ShowMessage && o.CloseMessage);
    QWidget* back = W(f.cmdBackWB);
    QWidget* forward = W(f.cmdForwardWB);
    ASSERT_TRUE(back && forward);
    o.EnableBackForward(true, false);
    SettleStep();
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    o.EnableForward(true);
    o.EnableBack(false);
    SettleStep();
    EXPECT_TRUE(forward->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    // The timers armed through the seam are the main window's own: the
    // back-and-forward check, once due, sets both buttons from the active
    // window, a page of one visit, which has no way back or forward.
    o.EnableBackForward(true, true);
    o.ArmTimer("Timer33", 200);
    EXPECT_TRUE(o.TimerEnabled("Timer33"));
    EXPECT_TRUE(SettleUntil([&] { return !back->isEnabled() && !forward->isEnabled(); }, 5000))
        << "the armed check never came";
    o.ArmTimer("Timer15", 1000);
    EXPECT_TRUE(o.TimerEnabled("Timer15"));
    // The program's message window, shown and closed through the seam.
    o.ShowMessage("Attempting to fix this problem ...", true);
    ui::Form* message = ui::FindForm("frmMessage");
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return gui::View::Instance().WindowOf(*message) &&
                                         gui::View::Instance().WindowOf(*message)->isVisible(); },
                            5000));
    EXPECT_NE(TextOn(W(*message->FindControl("Label1"))).find("Attempting to fix this problem"), std::string::npos);
    o.CloseMessage();
    SettleStep();
    EXPECT_EQ(ui::FindForm("frmMessage"), nullptr);

    // Tools > Maximize Workspace widens the workspace: the header goes and
    // the navigation pane shrinks to its strip.
    QWidget* header = W(f.picHeader);
    QWidget* pane = W(f.picNav);
    ASSERT_TRUE(header && pane);
    const int paneWas = pane->width();
    QAction* maximise = MenuBarItem("mnuToolsMaxWorkspace");
    ASSERT_TRUE(maximise && maximise->isEnabled());
    maximise->trigger();
    EXPECT_TRUE(SettleUntil([&] { return !header->isVisible() && pane->width() < paneWas; }, 5000));
    EXPECT_EQ(f.picNav.Width(), 420);
    EXPECT_EQ(f.picSplitter.Left(), 420);
    EXPECT_EQ(f.picSearchBar.Width(), f.picSplitter.Left() + f.picSplitter.Width());

    Exit(true);
}

}  // namespace
}  // namespace programtest
