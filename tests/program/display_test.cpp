// The tutorial record as a new user first sees it on the desktop: its saved
// page drawn in its child window by Qt WebEngine.
#include <gtest/gtest.h>

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/form1.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

// (The localised run names the documents folder in other scripts, with "#"
// and "%".)
TEST_F(DesktopStart, TheTutorialsSavedPageIsDrawnInItsChild) {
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
    // The text is there before the page is painted: wait for the paint.
    QImage shot;
    SettleUntil([&] { return Colours(shot = area->grab().toImage(), shot.rect()) > 16; }, 10000);
    EXPECT_GT(Colours(shot, shot.rect()), 16);

    // The start-up display check has run and found the page shown.
    Settle(3000);
    for (const std::string& n : notices) EXPECT_EQ(n.find("problem displaying"), std::string::npos) << n;
    for (const auto& b : Boxes()) EXPECT_EQ(b.title.find("Possible Display Problem"), std::string::npos);

    AnswerMsgBox(ui::vbOK, "were  logged  in");
    mainwin::Form1->Unload();
    Settle(200);
}

}  // namespace
}  // namespace programtest
