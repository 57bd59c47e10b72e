// A saved page shown offline reaches nothing but the files of its own
// record folder; the live browser still goes on the web.
#include "app/capture_state.h"
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "support/http/test_server.h"

namespace navtest {
namespace {

class OfflineTest : public NavTest {};

TEST_F(OfflineTest, ASavedPageMakesNoNetworkRequest) {
    testhttp::Server server;
    server.Page("/frame.htm", "<html><body>live frame</body></html>");
    server.Page("/ad.htm", "<html><body>ad</body></html>");
    WriteRecordFile("local.htm", "<html><body>own frame</body></html>");
    WriteRecordFile("index.html", "<html><body><p>Saved</p><iframe src=\"" + server.Url("/frame.htm") +
                                      "\"></iframe><iframe src=\"local.htm\"></iframe>"
                                      "<frameset><frame src=\"" + server.Url("/ad.htm") + "\"></frameset></body></html>");
    child::frmChildForm& c = MakeChild("web", "12");
    std::vector<std::string> completed;
    c.WebBrowser1.DocumentComplete.Connect(
        [&](const web::FramePtr&, const std::string& url) { completed.push_back(url); });
    c.WebBrowser1.Navigate(FileUrl("index.html"));
    RunUntilIdle(c);
    EXPECT_EQ(server.TotalRequests(), 0);
    // The page itself and its own frame did load.
    bool ownFrame = false;
    for (const auto& u : completed) ownFrame = ownFrame || nav::Has(u, "local.htm");
    EXPECT_TRUE(ownFrame);
    EXPECT_TRUE(nav::Has(c.WebBrowser1.LocationURL(), "index.html"));
}

TEST_F(OfflineTest, TheLiveBrowserLoadsThePageAndItsFrames) {
    testhttp::Server server;
    server.Page("/frame.htm", "<html><body>live frame</body></html>");
    server.Page("/page.htm", "<html><head><title>Live</title></head><body><iframe src=\"frame.htm\"></iframe></body></html>");
    child::frmChildForm& c = MakeChild("online", "online");
    c.WebBrowser1.Navigate(server.Url("/page.htm"));
    RunUntilIdle(c);
    EXPECT_EQ(server.Requests("/page.htm"), 1);
    EXPECT_EQ(server.Requests("/frame.htm"), 1);
    // The completed live page puts the window in its online look.
    EXPECT_EQ(label, "   eNotra   Browser");
    EXPECT_EQ(light, "/redled.gif");
    EXPECT_EQ(nav::gsLastDocUrl, server.Url("/page.htm"));
}

// A saved page's scripts may try to fetch another file of its folder; the
// check tells the user once and stops the binary ones.
TEST_F(OfflineTest, UnrequestedNavigationToAFileOfTheFolder) {
    WriteRecordFile("counter.txt", "visits=3");
    WriteRecordFile("data.bin", std::string("\x1f\x8b\x08\x00zz", 6));
    WriteRecordFile("script.js", "x=1");
    child::frmChildForm& c = MakeChild("web", "12");
    bool cancel = true;
    EXPECT_TRUE(nav::ChkUnrequestedNav(c, FileUrl("counter.txt"), cancel));
    EXPECT_FALSE(cancel);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("This page is saved, but it's trying to connect to a", 0), 0u);
    EXPECT_TRUE(nav::ChkUnrequestedNav(c, FileUrl("data.bin"), cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(notes.size(), 1u);  // shown once for the record on screen
    const char* notOurs[] = {"index.html", "script.js", "missing.txt", "about:blank", "picture.gif", "other.htm"};
    for (const char* n : notOurs) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(nav::ChkUnrequestedNav(c, n == std::string("about:blank") ? n : FileUrl(n), cancel));
        EXPECT_FALSE(cancel);
    }
    gfWebImport = true;  // a capture is under way
    EXPECT_FALSE(nav::ChkUnrequestedNav(c, FileUrl("counter.txt"), cancel));
    gfWebImport = false;
}

// Without a current record there is no folder to judge a file by: not even
// the folder an empty row's number would name.
TEST_F(OfflineTest, WithoutARecordNoFileIsTakenForThePagesOwn) {
    child::frmChildForm& c = MakeChild("web", "12");
    const std::string none = gsDataPath + "/Web/0/";
    std::filesystem::create_directories(none);
    std::ofstream(none + "counter.txt") << "visits=3";
    store.current = -1;
    bool cancel = true;
    EXPECT_FALSE(nav::ChkUnrequestedNav(c, inet::PathToFileAddress(none + "counter.txt"), cancel));
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace navtest
