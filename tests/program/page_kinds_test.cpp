// Pages of the kinds that are hard to save whole, each shown in the
// program's live browser on the desktop view and saved with Save Web Page
// from the drop pad: the copy, opened with the network cut, shows its text
// and pictures from the record folder and asks the page's server for
// nothing, whatever of the page was broken, based elsewhere or framed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "gui/qt_loop.h"
#include "http/test_server.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "support/savedcopy/saved_copy.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PageKinds : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        static gui::QtLoop* loop = new gui::QtLoop;
        ui::SetCurrentLoop(loop);
        server = std::make_unique<testhttp::Server>();
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(Main());
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        nav::gbDropHintShown = true;
    }
    void TearDown() override {
        AnswerMsgBox(ui::vbOK, "were  logged  in");
        if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
        SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        server.reset();
        ui::SetCurrentLoop(nullptr);
        DesktopStart::TearDown();
    }
    void Picture(const std::string& path, QRgb colour) {
        server->Page(path, savedcopy::SolidPng(colour, 20), "image/png");
    }

    // Shows `path` of the server in a live window and gives Save Web Page
    // from the drop pad beside it; the saved main file, "" when no record
    // was made.
    fs::path Save(const std::string& path) {
        mainwin::Form1Form* main = mainwin::Form1.IfLoaded();
        if (!main) return {};
        const std::string address = server->Url(path);
        gsTxtAddress = address;
        if (!child::ShowNewChild("web")) return {};
        child::frmChildForm* browser = child::MDI(child::giMDI);
        if (!browser) return {};
        SettleUntil([&] { return !browser->WebBrowser1.LocationURL().empty(); }, 3000);
        if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
        if (!SettleUntil([&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; },
                         20000))
            return {};
        const std::int32_t last = records::GetLastDBRecord();
        ChoosePopupItem("SaveWebPageWB");
        main->rtbDropPad.UserClick();
        SettleUntil([&] { return !IsImportBusy(); }, 60000);
        docNum = records::GetLastDBRecord();
        if (docNum <= last) return {};
        folder = fs::path(gsDataPath) / "Web" / std::to_string(docNum);
        const child::CurrentRecord rec = child::Rec();
        if (!rec.exists || rec.DocNum != docNum) return {};
        return folder / vb::CStr(rec.WebRoot);
    }

    // Opens the copy with the network cut and checks that everything it
    // read lies in the record folder and nothing was asked of the server.
    savedcopy::View OpenCopy(const fs::path& main) {
        const int served = server->TotalRequests();
        savedcopy::View copy = savedcopy::Open(main.string(), savedcopy::DecodedImagesProbe(), 300);
        EXPECT_TRUE(copy.loaded);
        for (const std::string& r : copy.refused) ADD_FAILURE() << "the copy asked the network for " << r;
        for (const std::string& f : copy.localFiles)
            EXPECT_TRUE(inet::PathWithin(f, folder.string())) << "read outside the record folder: " << f;
        EXPECT_EQ(server->TotalRequests(), served);
        return copy;
    }

    static bool Decoded(const savedcopy::View& copy, const QString& alt) {
        return copy.answer.toStringList().contains(alt);
    }
    static int PicturesRead(const savedcopy::View& copy) {
        int n = 0;
        for (const std::string& f : copy.localFiles)
            n += fs::path(f).extension() == ".png" && fs::is_regular_file(f) ? 1 : 0;
        return n;
    }

    std::unique_ptr<testhttp::Server> server;
    std::int32_t docNum = 0;
    fs::path folder;
};

// Parts that are missing (404), refused (403, a port nobody listens on) or
// empty are saved or made inert: the copy shows what the page showed and
// does not go back to the origin for them.
TEST_F(PageKinds, BrokenAndEmptyPartsLeaveTheCopyInert) {
    Picture("/kinds/ok.png", qRgb(10, 200, 30));
    server->Page("/kinds/empty.png", "", "image/png");
    server->Page("/kinds/empty.css", "", "text/css");
    server->Page("/kinds/empty.js", "", "text/javascript");
    server->Error("/kinds/shut.png", 403);
    const fs::path main = Save("/kinds/broken.htm");
    ASSERT_FALSE(main.empty()) << "no record was made";
    const savedcopy::View copy = OpenCopy(main);
    EXPECT_NE(copy.text.find("Broken parts words"), std::string::npos) << copy.text;
    EXPECT_TRUE(Decoded(copy, "ok")) << "the picture that was there is not shown";
    for (const char* alt : {"gone", "empty", "shut", "refused", "gone2x"})
        EXPECT_FALSE(Decoded(copy, alt)) << alt << " shows a picture the page did not";
}

// A relative base and an absolute one: the references resolve against the
// base when saved, and the copy finds them in its own folder.
TEST_F(PageKinds, ReferencesUnderABaseAreSavedAndResolveLocally) {
    Picture("/kinds/base/sub/pic.png", qRgb(200, 20, 20));
    Picture("/kinds/base/sub/bg.png", qRgb(20, 20, 200));
    Picture("/kinds/other/pic.png", qRgb(200, 200, 20));
    {
        const fs::path main = Save("/kinds/base/relative.htm");
        ASSERT_FALSE(main.empty()) << "no record was made";
        const savedcopy::View copy = OpenCopy(main);
        EXPECT_NE(copy.text.find("Relative base words"), std::string::npos) << copy.text;
        EXPECT_TRUE(Decoded(copy, "rel"));
        EXPECT_EQ(PicturesRead(copy), 2) << "the picture and the sheet's background";
    }
    {
        std::string page = Read(fs::path(ENOTRA_SOURCE_DIR) / "tests/support/fixtures/kinds/base/absolute.htm");
        page.replace(page.find("{origin}"), 8, server->Url("").substr(0, server->Url("").size() - 1));
        server->Page("/kinds/base/absolute.htm", page);
        const fs::path main = Save("/kinds/base/absolute.htm");
        ASSERT_FALSE(main.empty()) << "no record was made";
        const savedcopy::View copy = OpenCopy(main);
        EXPECT_NE(copy.text.find("Absolute base words"), std::string::npos) << copy.text;
        EXPECT_TRUE(Decoded(copy, "abs"));
        EXPECT_TRUE(Decoded(copy, "up"));
    }
}

// Every kind of framed document is saved with its own parts: a frame of the
// same site, sandboxed frames with and without scripts, and a page held by
// an object. (The page's srcdoc frame is there to show that it does not
// upset the others.)
TEST_F(PageKinds, EveryKindOfFrameIsSavedWithItsOwnParts) {
    int seed = 0;
    for (const char* n : {"same", "sandboxed", "scripted", "object"}) {
        Picture(std::string("/kinds/frames/") + n + ".png", qRgb(30 + 40 * seed, 90, 160));
        Picture(std::string("/kinds/frames/") + n + "-bg.png", qRgb(30 + 40 * seed++, 160, 90));
    }
    const fs::path main = Save("/kinds/frames/frames.htm");
    ASSERT_FALSE(main.empty()) << "no record was made";
    const savedcopy::View copy = OpenCopy(main);
    EXPECT_NE(copy.text.find("Outer words"), std::string::npos) << copy.text;
    // Four frame documents with a picture and a sheet's background each.
    EXPECT_EQ(PicturesRead(copy), 8);
    const std::string saved = Read(main);
    EXPECT_EQ(saved.find(server->Url("")), std::string::npos) << saved;
}

// A frame set saved on the desktop makes a record whose copy draws both
// frames from its folder.
TEST_F(PageKinds, AFrameSetMakesARecordWhoseCopyShowsItsFrames) {
    for (const char* n : {"same", "sandboxed"}) {
        Picture(std::string("/kinds/frames/") + n + ".png", qRgb(40, 40, 40));
        Picture(std::string("/kinds/frames/") + n + "-bg.png", qRgb(80, 80, 80));
    }
    const fs::path main = Save("/kinds/frames/frameset.htm");
    ASSERT_FALSE(main.empty()) << "no record was made";
    const savedcopy::View copy = OpenCopy(main);
    // Each frame's document and its picture come from the record's folder.
    for (const char* n : {"same", "sandboxed"}) {
        bool page = false, picture = false;
        for (const std::string& f : copy.localFiles) {
            if (!fs::is_regular_file(f)) continue;
            const fs::path p(f);
            page = page || (p.stem() == n && (p.extension() == ".htm" || p.extension() == ".html"));
            picture = picture || p.filename() == std::string(n) + ".png";
        }
        EXPECT_TRUE(page && picture) << n << " frame not shown from the folder";
    }
}

}  // namespace
}  // namespace programtest
