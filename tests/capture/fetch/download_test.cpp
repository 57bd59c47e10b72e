// The capture's downloaders against the local test server: what is refused
// before any request, the verdicts on the server's answers, the names files
// are written under; the page reader; and free names in a record folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/capture_state.h"
#include "app/globals.h"
#include "capture/fetch/download.h"
#include "capture/common/import_folder.h"
#include "capture/common/import_prog.h"
#include "db/recstore.h"
#include "platform/inet/download.h"
#include "support/harness/harness.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace {

using namespace capture;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Downloads : public harness::ProgramTest {
protected:
    void SetUp() override {
        harness::ProgramTest::SetUp();
        gsDataPath = (S().Root() / "data").string();
        folder = gsDataPath + "/Web/12/";
        fs::create_directories(folder);
        gbCancelImport = false;
        gbFullUrl = false;
        gsDupes.clear();
        gUrl = server.Url("/page.htm");
        records::glAppendedDocNum = 12;
        frmImportProg->Show();
    }
    void TearDown() override {
        if (frmImportProg.IsLoaded()) frmImportProg->Unload();
        records::glAppendedDocNum = 0;
        gsDupes.clear();
        gUrl.clear();
        harness::ProgramTest::TearDown();
    }
    std::string Verdict() { return frmImportProg->lblAnalyzing.Caption(); }
    testhttp::Server server;
    std::string folder;
};

TEST_F(Downloads, VerdictsOnTheServersAnswers) {
    server.Set("/img/a.gif", {404, "gone", "", "text/html"});
    server.Set("/img/b.gif", {200, "<html>not a picture</html>", "", "text/html"});
    server.Set("/s/c.js", {200, "<html>page</html>", "", "text/html"});
    server.Set("/d.htm", {410, "gone"});
    server.Set("/e.htm", {503, "busy"});
    server.Set("/f.htm", {403, "no"});
    server.Set("/g.htm", {401, "who"});
    server.Set("/ok/h.gif", {200, "GIF89a", "", "image/gif"});
    struct Case {
        const char* path;
        const char* file;
        bool fullUrl;
        const char* verdict;
        bool written;
    } cases[] = {
        {"/img/a.gif", "a.gif", true, "Protected file", false},
        {"/img/a.gif", "a.gif", false, "", false},
        {"/img/b.gif", "b.gif", false, "Obfuscated file", false},
        {"/s/c.js", "c.js", false, "Obfuscated file", true},
        {"/d.htm", "d.htm", false, "Obfuscated file", false},
        {"/e.htm", "e.htm", false, "Server error", false},
        {"/f.htm", "f.htm", false, "Forbidden", false},
        {"/g.htm", "g.htm", false, "Permission denied", false},
        {"/ok/h.gif", "h.gif", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        frmImportProg->lblAnalyzing.Caption("");
        gbFullUrl = c.fullUrl;
        const std::string written = DLFile_InetOpen(server.Url(c.path), folder + c.file);
        EXPECT_EQ(Verdict(), c.verdict);
        EXPECT_EQ(!written.empty(), c.written);
        EXPECT_EQ(fs::exists(folder + c.file), c.written);
        if (c.written) fs::remove(folder + c.file);
    }
    // Headless, every request names the program plainly (no literal plus
    // signs standing for blanks).
    auto seen = server.Last("/ok/h.gif");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->headers["user-agent"], "Mozilla/5.0 (X11; Linux x86_64) eNotra/1.0");
}

TEST_F(Downloads, RefusedBeforeAnyRequest) {
    server.Page("/x.gif", "GIF89a", "image/gif");
    std::ofstream(folder + "there.gif") << "old";
    gsDupes.Add(server.Url("/x.gif"));
    EXPECT_EQ(DLFile_InetOpen(server.Url("/x.gif"), folder + "x.gif"), "");
    gsDupes.clear();
    EXPECT_EQ(DLFile_InetOpen("http://127.0.0.1:1/x.gif", folder + "x.gif"), "");  // another port
    EXPECT_EQ(DLFile_InetOpen(server.Url("/x.gif"), folder + "there.gif"), "");    // the file stays
    EXPECT_EQ(Read(folder + "there.gif"), "old");
    EXPECT_EQ(DLFile_InetOpen(server.Url("/x.gif"), gsDataPath + "/Web/x.gif"), "");  // outside a record folder
    gbCancelImport = true;
    EXPECT_EQ(DLFile_InetOpen(server.Url("/x.gif"), folder + "x.gif"), "");
    gbCancelImport = false;
    EXPECT_EQ(server.TotalRequests(), 0);
    // A handled address that merely begins like this one does not count.
    gsDupes.Add(server.Url("/x.gif2"));
    EXPECT_NE(DLFile_InetOpen(server.Url("/x.gif"), folder + "x.gif"), "");
}

TEST_F(Downloads, NamesWritten) {
    server.Page("/site.css", "body{}", "text/css");
    server.Page("/jquery.js", "var a;", "application/javascript");
    server.Page("/data.json", "{}", "application/json");
    std::ofstream(folder + "site.css") << "old";
    // A style sheet already there: the new one takes a free numbered name.
    EXPECT_EQ(DLFile_InetOpen(server.Url("/site.css"), folder + "site.css"), folder + "site1.css");
    EXPECT_EQ(Read(folder + "site.css"), "old");
    EXPECT_EQ(DLFile_InetOpen(server.Url("/jquery.js"), folder + "jquery.js_v=3"), folder + "jquery.js");
    EXPECT_EQ(DLFile_InetOpen(server.Url("/data.json"), folder + "data.json"), folder + "data.json");
}

TEST_F(Downloads, PageTextFromTheServer) {
    server.Error("/missing.htm", 404, "<html>not here</html>");
    server.Page("/p.htm", "<html>p</html>");
    EXPECT_EQ(OpenUrl(server.Url("/missing.htm")), "<html>not here</html>");
    EXPECT_EQ(OpenUrl(server.Url("/p.htm")), "<html>p</html>");
    EXPECT_EQ(OpenUrl("http://127.0.0.1:1/none"), "");
    gbCancelImport = true;
    server.ResetCounts();
    EXPECT_EQ(OpenUrl(server.Url("/p.htm")), "");
    EXPECT_EQ(server.TotalRequests(), 0);
    gbCancelImport = false;
}

TEST_F(Downloads, RequestsCarryTheBrowsersCookiesOfTheirSiteOnly) {
    inet::SetCookieSource([](const std::string& url) {
        std::vector<inet::Cookie> jar;
        if (url.find("127.0.0.1") != std::string::npos) jar.push_back({"127.0.0.1", "/", false, 0, "session", "s3cret"});
        return jar;
    });
    server.Page("/member.htm", "<html>members</html>");
    server.Redirect("/away.htm", "http://localhost:" + std::to_string(server.Port()) + "/member.htm");
    EXPECT_EQ(OpenUrl(server.Url("/member.htm")), "<html>members</html>");
    auto seen = server.Last("/member.htm");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->headers["cookie"], "session=s3cret");
    // Sent on to another site, the request carries none of them.
    OpenUrl(server.Url("/away.htm"));
    seen = server.Last("/member.htm");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->headers.count("cookie"), 0u);
    inet::SetCookieSource({});
}

// Behind a proxy the page text is asked of the proxy the environment
// names: a host only the proxy can reach still gives its page.
TEST_F(Downloads, PageTextComesThroughTheEnvironmentsProxy) {
    // The proxy is asked for the whole address.
    const std::string far = "http://only-the-proxy-knows.invalid/p.htm";
    server.Page(far, "<html>through the proxy</html>");
    ::setenv("http_proxy", server.Url("").c_str(), 1);
    const std::string text = OpenUrl(far);
    ::unsetenv("http_proxy");
    EXPECT_EQ(text, "<html>through the proxy</html>");
    EXPECT_EQ(server.Requests(far), 1);
}

TEST_F(Downloads, HeaderValues) {
    HeaderInfo h = GetHeader("HTTP/1.1 404 Not Found\r\ncontent-type:  text/html; charset=x \r\nX: y\r\n");
    EXPECT_EQ(h.status, 404);
    EXPECT_EQ(h.contentType, "text/html; charset=x");
    EXPECT_EQ(GetHeader("").status, 0);
}

TEST_F(Downloads, FreeNamesInTheRecordFolder) {
    std::ofstream(folder + "photo1.jpg") << "x";
    std::string name = "img/photo.jpg";
    EXPECT_EQ(GetUniqueFile(name), "photo2.jpg");
    EXPECT_EQ(name, "photo.jpg");
    // A name without an extension keeps its name; an empty file is taken too.
    std::ofstream(folder + "README1");
    name = "README";
    EXPECT_EQ(GetUniqueFile(name), "README2");
    // However many names are taken, a free one comes back.
    for (int i = 1; i <= 200; ++i) std::ofstream(folder + "logo" + std::to_string(i) + ".gif") << "x";
    name = "logo.gif";
    EXPECT_EQ(GetUniqueFile(name), "logo201.gif");

    std::string path = (S().Root() / "Exports" / "2012" / "May").string();
    fs::create_directories(S().Root() / "Exports");
    MakeFolderPath(path);
    EXPECT_EQ(path.back(), '/');
    EXPECT_TRUE(fs::is_directory(path));
    std::string missing = (S().Root() / "none").string();
    EXPECT_FALSE(FolderExists(missing));
    EXPECT_EQ(missing.back(), '/');
    std::ofstream(S().Root() / "afile") << "x";
    std::string file = (S().Root() / "afile").string();
    EXPECT_FALSE(FolderExists(file));
    // A level that cannot be made (a file stands in its place) ends the
    // making there; nothing below it is made.
    std::string blocked = (S().Root() / "afile" / "sub" / "deeper").string();
    MakeFolderPath(blocked);
    EXPECT_FALSE(fs::exists(S().Root() / "afile" / "sub"));
    EXPECT_TRUE(fs::is_regular_file(S().Root() / "afile"));
}

}  // namespace
