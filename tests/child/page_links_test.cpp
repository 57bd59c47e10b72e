// The live address of a link clicked in a saved copy, and the child's page
// document hook: page events reach the child that holds the document, and
// follow it when the browser re-reads the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/capture_state.h"
#include "child/live_link.h"
#include "child/main_hooks.h"
#include "child/showchild.h"
#include "fixture.h"
#include "platform/inet/file_address.h"
#include "platform/web/html_parser.h"

namespace childtest {
namespace {

using child::FileLinkToLiveUrl;
using child::IsOpenableWebAddress;
using child::RecordLinkToLiveUrl;
using child::ScriptLinkToLiveUrl;

const std::string kSource = "http://H/news/index.htm";

TEST(LiveLink, LinksIntoTheRecordFolderGoBehindThePagesFolder) {
    struct Case {
        std::string link, dataPath;
        int docNum;
        std::string live;
    } cases[] = {
        {"file:///C:/Data/eNotra/Web/12/page2.htm", "C:\\Data\\eNotra", 12, "http://H/news/page2.htm"},
        {"file:///C:/Data/eNotra/Web/12/img/a.htm", "C:\\Data\\eNotra", 12, "http://H/news/img/a.htm"},
        {"FILE:///c:/data/ENOTRA/web/12/Page2.htm", "C:\\Data\\eNotra", 12, "http://H/news/Page2.htm"},
        // Only this record's folder comes off, never the folder of record 123.
        {"file:///C:/Data/eNotra/Web/123/x.htm", "C:\\Data\\eNotra", 12,
         "http://H/news/file:///C:/Data/eNotra/Web/123/x.htm"},
        // This system's data folder, with blanks decoded or still escaped.
        {"file:///home/u/my eNotra/Web/12/page2.htm", "/home/u/my eNotra", 12, "http://H/news/page2.htm"},
        {"file:///home/u/my%20eNotra/Web/12/page2.htm", "/home/u/my eNotra", 12, "http://H/news/page2.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordLinkToLiveUrl(c.link, kSource, c.dataPath, c.docNum), c.live) << c.link;
    EXPECT_EQ(RecordLinkToLiveUrl("file:///C:/Data/eNotra/Web/12/a.htm", "", "C:\\Data\\eNotra", 12), "/a.htm");
}

TEST(LiveLink, RootLinksResolvedAgainstTheDriveGoBehindTheSitesRoot) {
    EXPECT_EQ(FileLinkToLiveUrl("file:///C:/shop/list.htm", kSource, "C:\\Data\\eNotra").address,
              "http://H/shop/list.htm");
    EXPECT_EQ(FileLinkToLiveUrl("file:///shop/list.htm", kSource, "/home/u/eNotra").address, "http://H/shop/list.htm");
    // Another drive than the data folder's keeps its drive.
    EXPECT_EQ(FileLinkToLiveUrl("file:///C:/shop/list.htm", kSource, "D:\\eNotra").address,
              "http://H/C:/shop/list.htm");
    EXPECT_EQ(FileLinkToLiveUrl("file:///C:/shop/list.htm", kSource, "C:\\Data\\eNotra").base, "http://H/");
}

TEST(LiveLink, ScriptLinksTakeTheirHrefOrNothing) {
    const std::string outer =
        "<a href=\"/shop/list.htm\" onmouseover=\"window.defaultStatus='Our shop'\">Shop</a>";
    EXPECT_EQ(ScriptLinkToLiveUrl("Our shop", kSource, outer).address, "http://H/news/shop/list.htm");
    // No href in quotes, or no status script: no address at all.
    EXPECT_EQ(ScriptLinkToLiveUrl("Our shop", kSource, "<a onmouseover=\"window.defaultStatus='x'\">").address, "");
    EXPECT_EQ(ScriptLinkToLiveUrl("Our shop", kSource, "<a href=\"/x.htm\">").address, "");
    EXPECT_EQ(ScriptLinkToLiveUrl("Our shop", kSource, "<a href=\"/x.htm onmouseover=window.defaultStatus").address,
              "");
}

TEST(LiveLink, OnlyWebSchemesMayBeOpened) {
    for (const char* ok : {"http://H/a.htm", "HTTPS://H/", "ftp://H/f.zip", "feed://H/news.xml"})
        EXPECT_TRUE(IsOpenableWebAddress(ok)) << ok;
    for (const char* no : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "http://", "/news/a.htm",
                           "mailto:a@b"})
        EXPECT_FALSE(IsOpenableWebAddress(no)) << no;
}

class BuildUrlTest : public ChildTest {};

// What the status bar and a click make of a saved copy's link text: the file
// when it was saved, else the address it stands for on the site.
TEST_F(BuildUrlTest, ALinkTextBecomesTheSavedFileOrTheLiveAddress) {
    AddRecords({Rec{12, "News", vb::Variant("index.htm")}});
    current = 0;
    child::Main().GetSourceUrl = [] { return std::string("http://H/news/index.htm"); };
    const std::string folder = gsDataPath + "/Web/12/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "saved.htm") << "<p>saved</p>";
    const std::string web = inet::PathToFileAddress(gsDataPath + "/Web/");
    struct Case {
        std::string text, shown;
    } cases[] = {
        {web + "12/saved.htm", folder + "saved.htm"},
        {web + "12/page2.htm", "http://H/news/page2.htm"},
        {web + "12/img/a.htm", "http://H/news/img/a.htm"},
        // A "../" link into another record's folder stood beside the page's folder.
        {web + "123/x.htm", "http://H/123/x.htm"},
        {web + "x.htm", "http://H/news/x.htm"},
        // A root-relative link, resolved against the local root.
        {"file:///shop/list.htm", "http://H/shop/list.htm"},
        {"Back to the top #top", "Back to the top #top"},
        {"Shortcut to report.doc (local) at /srv/docs", "/srv/docs/report.doc"},
        {"Shortcut to report.doc", "report.doc"},
        {"eNotra/Web/12/a.htm", ""},
        {"some words", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(child::BuildUrl(c.text), c.shown) << c.text;
}

class PageHook : public ChildTest {};

TEST_F(PageHook, AChildsDocumentDeliversItsEventsAndFollowsAReread) {
    AddRecords({Rec{1, "Tutorial", "eNotra.htm"}});
    child::frmChildForm& c = OpenRecord(1);
    auto doc = web::ParseHtml("<html><body><p id=p>Words</p></body></html>", "file:///x/eNotra/Web/1/eNotra.htm");
    c.Doc = doc;
    ASSERT_TRUE(c.Doc != nullptr);
    gbOwnBrowserDrag = false;
    EXPECT_TRUE(web::UserDragStart(doc->getElementById("p")).defaultAction);
    EXPECT_TRUE(gbOwnBrowserDrag);
    // A fresh reading of the page takes the child's hook with it.
    auto next = web::ParseHtml("<html><body><p id=p>Words</p></body></html>", doc->URL());
    doc->MoveHooksTo(next);
    EXPECT_EQ(c.Doc.get(), next);
    gbOwnBrowserDrag = false;
    web::UserDragStart(doc->getElementById("p"));
    EXPECT_FALSE(gbOwnBrowserDrag);  // the old document reaches nobody
    web::UserDragStart(next->getElementById("p"));
    EXPECT_TRUE(gbOwnBrowserDrag);
    c.Doc = nullptr;
    EXPECT_TRUE(c.Doc == nullptr);
}

}  // namespace
}  // namespace childtest
