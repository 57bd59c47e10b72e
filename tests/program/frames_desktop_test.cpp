// A page built of frames, saved on the desktop view from the program's own
// start: another browser hands over its address, the program's live browser
// (Qt WebEngine) shows it and saves it whole, the record keeps the frames'
// text, and the copy loads its frames and picture again with the network
// cut, asking nothing that leaves the record folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/startup.h"
#include "capture/import/import_engine.h"
#include "capture/quicksave/quick_save.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "support/http/test_server.h"
#include "support/savedcopy/saved_copy.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

TEST_F(DesktopStart, AFrameSetIsSavedByTheDesktopBrowserAndShowsOfflineFromItsFolder) {
    testhttp::Server server;
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    mainwin::StorePref("PrefText03", vb::Variant("True"));
    SettleUntil(StartEnded, 5000);
    nav::gbDropHintShown = true;
    const QRgb colour = qRgb(20, 160, 220);
    server.Page("/fs/frames.htm", "<html><head><title>Framed page</title></head><frameset cols=\"50%,50%\">"
                                  "<frame src=\"left.htm\"><frame src=\"right.htm\"></frameset></html>");
    server.Page("/fs/left.htm", "<html><body><p>Left frame words</p><img src=\"pic.png\" alt=\"pic\" width=\"40\" "
                                "height=\"40\"></body></html>");
    server.Page("/fs/right.htm", "<html><body><p>Right frame words</p></body></html>");
    server.Page("/fs/pic.png", savedcopy::SolidPng(colour, 40), "image/png");
    const std::string address = server.Url("/fs/frames.htm");

    // Another browser showed the page and handed its address over; the
    // program's live browser shows it too.
    gsTxtAddress = address;
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* live = child::ActiveChild();
    ASSERT_NE(live, nullptr);
    // The new window starts on its address by itself, else the test gives it.
    SettleUntil([&] { return !live->WebBrowser1.LocationURL().empty(); }, 300);
    if (live->WebBrowser1.LocationURL().empty()) live->WebBrowser1.Navigate(address);
    ASSERT_TRUE(SettleUntil([&] { return !live->WebBrowser1.Busy() && live->WebBrowser1.LocationURL() == address; },
                            20000));

    // Save Web Page on the handed-over address, as that capture runs it:
    // the record first, then the import, then the capture's end.
    gsTask = "Internal Web page import";
    gfSaveWebPage = gfWebImport = records::gfWBCapture = true;
    records::gfOtherBrowser = true;
    gbCancelImport = gbSalvageImport = false;
    gUrl = gUrlCheck = address;
    glLastDocNum = records::GetLastDBRecord();
    glLastCurRec = glLastDocNum;
    records::AddRec("");
    const std::int32_t doc = records::glAppendedDocNum;
    ASSERT_GT(doc, 0);
    ASSERT_TRUE(capture::GetWebDataWB());
    capture::FinishCapture();
    gfSaveWebPage = false;
    gsTask.clear();
    SettleUntil(
        [&] {
            child::frmChildForm* c = child::ActiveChild();
            return c && c->WebBrowser1.Visible() &&
                   c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/frames.htm") != std::string::npos;
        },
        10000);
    // The record's window shows the saved frame set, not its text.
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->WebBrowser1.Visible());
    EXPECT_FALSE(shown->Text1.Visible());
    EXPECT_NE(shown->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/frames.htm"), std::string::npos);

    // The record: the main file, the browser's folder of frame documents
    // with the picture, the frames' text.
    const fs::path folder = DataFolder() / "Web" / std::to_string(doc);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("WebRoot")), "frames.htm");
    ASSERT_TRUE(fs::is_regular_file(folder / "frames.htm"));
    const fs::path files = folder / "frames_files";
    ASSERT_TRUE(fs::is_directory(files));
    bool picture = false;
    for (const auto& e : fs::directory_iterator(files)) picture = picture || e.path().extension() == ".png";
    EXPECT_TRUE(picture) << "the frame's picture is not saved";
    const std::string text = vb::ToText(records::Rst()->Value("Text1"));
    EXPECT_NE(text.find("Left frame words"), std::string::npos) << text;
    EXPECT_NE(text.find("Right frame words"), std::string::npos) << text;

    // Reloaded with the network cut: the page, both frames and the picture
    // come from the record folder; nothing is refused, nothing reaches the
    // server.
    const int served = server.TotalRequests();
    const savedcopy::View copy = savedcopy::Open((folder / "frames.htm").string(), {}, 300);
    EXPECT_TRUE(copy.loaded);
    EXPECT_TRUE(copy.refused.empty()) << copy.refused.front();
    EXPECT_EQ(copy.localFiles.size(), 4u);
    bool pictureRead = false;
    for (const std::string& f : copy.localFiles) {
        EXPECT_TRUE(inet::PathWithin(f, folder.string())) << f;
        pictureRead = pictureRead || fs::path(f).extension() == ".png";
    }
    EXPECT_TRUE(pictureRead) << "the frame's picture was not read from the record folder";

    EXPECT_EQ(server.TotalRequests(), served);

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    mainwin::Form1->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
    ForgetProblems();
}

}  // namespace
}  // namespace programtest
