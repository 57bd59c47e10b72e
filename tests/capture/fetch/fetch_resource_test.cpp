/*
 * Runs the page fetchers (GetWebCache, GetWebCacheJS, BuildUrl_DL and GetFileType) against a local
 * site and a private URL cache, then looks at the record folder. A reference is resolved against
 * the page address in gUrl, taken from the cache or the server, given a local name that is still
 * free, and handed to the parser hooks if it is a script or a frame page. The tests share state
 * with the fetchers through globals such as gsDupes, glFilesSaved, miNestedJS and the hooks, which
 * is why the fixture resets most of these around each test. Request counts show whether a file
 * came from the server or from the cache.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/capture_state.h"
#include "capture/fetch/download.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/common/import_prog.h"
#include "capture/common/leaf_name.h"
#include "capture/common/page_guard.h"
#include "db/dblife.h"
#include "fetch_fixture.h"
#include "platform/dao/dao.h"

namespace fs = std::filesystem;
using namespace capture;
using fetchtest::ReadBytes;

namespace {

// The length is given because the bytes hold zeros; built from the bare literal, the string would
// end at the first one, after 7 of its 13 bytes.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

class FetchResource : public fetchtest::FetchProgram {
protected:
    void SetUp() override {
        FetchProgram::SetUp();
        gUrl = gUrlCheck = server->Url("/a/b/page.htm");
        gsDupes.clear();
        glFilesSaved = 0;
        FetchHooks() = {};
    }
    void TearDown() override {
        // Tests hang lambdas and pointers to their own local variables on the hooks; those locals
        // are gone by now, so nothing may call through them again.
        FetchHooks() = {};
        gsDupes.clear();
        FetchProgram::TearDown();
    }
    // Fetches a reference of the page; the local name, or "" when nothing.
    std::string Get(const std::string& ref, bool* refused = nullptr, const std::string& domain = "") {
        std::string local;
        bool r = false;
        bool ok = GetWebCache(ref, "7", domain, local, r);
        if (refused) *refused = r;
        // Holds for every fetch made through this helper: success comes with a local name, and
        // failure leaves the name empty.
        EXPECT_EQ(ok, !local.empty()) << ref;
        return local;
    }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder())) names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before a test compares
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FetchResource, RefusedReferencesFetchNothing) {
    for (const char* ref : {"img/counter", "js/button.js", "buttons.js", "\"+path+\"x.gif", "a' + b + '.js"}) {
        bool refused = false;
        EXPECT_EQ(Get(ref, &refused), "") << ref;
        EXPECT_TRUE(refused) << ref;
    }
    // The bare "buttons.js" was refused above, while the same leaf name under img/ is fetched: the
    // refusal looks at the whole reference, not just its last part.
    Site("a/b/img/buttons.js", "var b;");
    bool refused = true;
    EXPECT_EQ(Get("img/buttons.js", &refused), "buttons.js");
    EXPECT_FALSE(refused);
    // Counts the whole test: the five refused references sent nothing, and the one request is for
    // img/buttons.js.
    EXPECT_EQ(server->TotalRequests(), 1);
}

TEST_F(FetchResource, RelativeReferencesResolveAgainstThePage) {
    Site("a/img/x.gif", kGif);
    Site("a/b/pics/p.png", kPng);
    // The letter added to each picture makes its bytes unique, so a file fetched from the wrong
    // place would differ in content.
    Site("root.png", kPng + "r");
    Site("a/b/sp ace.png", kPng + "s");
    Site("a/b/q.png", kPng + "q");
    EXPECT_EQ(Get("../img/x.gif"), "x.gif");
    EXPECT_EQ(Get("pics/p.png"), "p.png");
    EXPECT_EQ(Get("/root.png"), "root.png");
    // The escape is decoded for the local name: %20 becomes a blank both on the site and in the
    // record folder.
    EXPECT_EQ(Get("sp%20ace.png"), "sp ace.png");
    EXPECT_EQ(Get("q.png?v=2"), "q.png");
    EXPECT_EQ(ReadBytes(Folder() + "x.gif"), kGif);
    EXPECT_EQ(ReadBytes(Folder() + "sp ace.png"), kPng + "s");
    // The query is dropped from the local name but still has to reach the server, which may answer
    // differently for it.
    EXPECT_EQ(server->Last("/a/b/q.png")->query, "v=2");
    EXPECT_EQ(glFilesSaved, 5);
}

TEST_F(FetchResource, OneNameInTwoFoldersStaysTwoFiles) {
    Site("one/logo.gif", kGif + "1");
    Site("two/logo.gif", kGif + "22");
    // Same bytes as the first logo, yet it gets a third file: files are told apart by address, not
    // by content.
    Site("three/logo.gif", kGif + "1");
    EXPECT_EQ(Get("/one/logo.gif"), "logo.gif");
    EXPECT_EQ(Get("/two/logo.gif"), "logo1.gif");
    EXPECT_EQ(Get("/three/logo.gif"), "logo2.gif");
    EXPECT_EQ(ReadBytes(Folder() + "logo.gif"), kGif + "1");
    EXPECT_EQ(ReadBytes(Folder() + "logo1.gif"), kGif + "22");
    // The same address again is the same file, and is not asked for again.
    EXPECT_EQ(Get(server->Url("/one/logo.gif")), "logo.gif");
    EXPECT_EQ(server->Requests("/one/logo.gif"), 1);
}

TEST_F(FetchResource, ACachedCopyIsTakenWithoutARequest) {
    ASSERT_TRUE(cache->Store(server->Url("/a/b/css/site.css"), "HTTP/1.1 200 OK\r\nContent-Type: text/css\r\n\r\n",
                             "body{color:red}"));
    // Stored without a Content-Type, so neither the header nor the name "counter" tells the kind;
    // only the GIF bytes can.
    ASSERT_TRUE(cache->Store(server->Url("/a/b/counter?id=5"), "HTTP/1.1 200 OK\r\n\r\n", kGif));
    EXPECT_EQ(Get("css/site.css"), "site.css");
    EXPECT_EQ(ReadBytes(Folder() + "site.css"), "body{color:red}");
    // A copy without an ending is typed by its content.
    std::string gif = Get("counter?id=5");
    EXPECT_EQ(gif, "counter.gif");
    EXPECT_EQ(ReadBytes(Folder() + gif), kGif);
    // The name is looked up by the reference as the page wrote it, query included, and must give
    // the final name with its ending, not the one held before typing.
    EXPECT_EQ(IsSavedName("counter?id=5"), gif);
    EXPECT_EQ(server->TotalRequests(), 0);
}

// A very large cache is reported once a run, while the settings ask for it,
// as the program's own cache that it keeps within its limit, with the
// folder it lies in.
TEST_F(FetchResource, AVeryLargeCacheIsReportedOnceWithItsFolder) {
    // The report depends on a setting, so a small settings table with Pref08 at 0 stands behind
    // rstPrefs while the fetches run.
    auto settings = dao::DBEngine.CreateDatabase((S().Root() / "settings.mdb").string());
    settings->ExecuteNative("CREATE TABLE UserSelections (Pref08 INTEGER)");
    settings->ExecuteNative("INSERT INTO UserSelections VALUES (0)");
    rstPrefs = settings->OpenRecordset("UserSelections");
    gbCacheWarned = false;
    // Marked as loaded with the count set by hand, so 6000 entries are reported without filling a
    // cache.
    gbCache3Loaded = true;
    glCacheCount3 = 6000;
    AnswerMsgBox(ui::vbOK, "very  large");
    server->Page("/a/b/one.css", "body{}", "text/css");
    // A second fetch under the same conditions; a report made per file instead of once would show
    // a second box here.
    server->Page("/a/b/two.css", "p{}", "text/css");
    Get("one.css");
    Get("two.css");
    // The global recordset is released before its database closes, and the two cache values are
    // put back below because the fixture does not reset them.
    rstPrefs = nullptr;
    settings->Close();
    gbCache3Loaded = false;
    glCacheCount3 = 0;
    int shown = 0;
    for (const auto& b : Boxes()) {
        // Other message boxes may have been shown too; only those with this wording count, and its
        // two blanks are part of the text matched.
        if (b.prompt.find("very  large") == std::string::npos) continue;
        ++shown;
        EXPECT_NE(b.prompt.find("6,000 files"), std::string::npos) << b.prompt;
        EXPECT_NE(b.prompt.find(cache->Folder().string()), std::string::npos) << b.prompt;
        EXPECT_EQ(b.prompt.find("Internet  Explorer"), std::string::npos) << b.prompt;
    }
    EXPECT_EQ(shown, 1);
}

// Two scripts of one name from two folders, both taken from the cache:
// the second is kept under a name of its own, the first is not overwritten.
TEST_F(FetchResource, CachedScriptsOfOneNameStayTwoFiles) {
    // One header serves both scripts, so only the address and the body tell them apart.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/javascript\r\n\r\n";
    ASSERT_TRUE(cache->Store(server->Url("/one/app.js"), head, "var one = 1;"));
    ASSERT_TRUE(cache->Store(server->Url("/two/app.js"), head, "var two = 22;"));
    std::string first, second;
    bool refused = false;
    // Calls the script fetcher directly, not through GetWebCache, so the choice of a free name is
    // checked on this path as well.
    EXPECT_TRUE(GetWebCacheJS("/one/app.js", "7", "", first, refused));
    EXPECT_TRUE(GetWebCacheJS("/two/app.js", "7", "", second, refused));
    EXPECT_EQ(first, "app.js");
    EXPECT_EQ(second, "app1.js");
    EXPECT_EQ(ReadBytes(Folder() + "app.js"), "var one = 1;");
    EXPECT_EQ(ReadBytes(Folder() + "app1.js"), "var two = 22;");
    EXPECT_EQ(server->TotalRequests(), 0);
}

// A cached copy that cannot be made (the record folder gone from under the
// capture) is no saved file: the page keeps the live address.
TEST_F(FetchResource, ACachedCopyThatCannotBeMadeIsNoSavedFile) {
    ASSERT_TRUE(cache->Store(server->Url("/a/b/css/site.css"), "HTTP/1.1 200 OK\r\nContent-Type: text/css\r\n\r\n",
                             "body{color:red}"));
    // The file is on the site too, so falling back from the cache to a download could find it; the
    // fetch must still fail, as there is no folder to write to.
    Site("a/b/css/site.css", "body{color:red}");
    fs::remove_all(Folder());
    EXPECT_EQ(Get("css/site.css"), "");
    // No name may be remembered either, or a later reference to the same sheet would be pointed at
    // a file that does not exist.
    EXPECT_EQ(IsSavedName("css/site.css"), "");
    EXPECT_EQ(glFilesSaved, 0);
}

// Five kinds of bad answer: an error status, a page where a picture was asked for, a redirect that
// leads back to itself, 16 bytes of an announced 5000, and a login page in place of a script. Each
// must give an empty name, and the folder must be empty at the end, so partial files are removed
// too.
TEST_F(FetchResource, BadAnswersLeaveNoFile) {
    server->Error("/a/b/missing.gif", 404, "<html>Not found</html>");
    server->Page("/a/b/page.gif", "<html>an error page</html>");
    server->RedirectChain("/a/b/loop.gif", 12, "/a/b/loop.gif");
    server->Truncated("/a/b/cut.png", kPng, 5000);
    server->Page("/a/b/s.js", "<html>login</html>", "text/html");
    for (const char* ref : {"missing.gif", "page.gif", "loop.gif", "cut.png", "s.js"}) EXPECT_EQ(Get(ref), "") << ref;
    EXPECT_TRUE(Files().empty());
}

// A missing file named by its whole address is shown as protected in the
// progress window; the same file named relatively shows no verdict.
TEST_F(FetchResource, AMissingFileNamedByItsWholeAddressIsShownAsProtected) {
    server->Error("/a/b/missing.gif", 404, "<html>Not found</html>");
    // The downloader that gives verdicts, as the program wires it.
    FetchHooks().DLFile_InetOpen = [](const std::string& url, const std::string& path, const std::string& ref) {
        return DLFile_InetOpen(url, path, ref);
    };
    frmImportProg->Show();
    for (const auto& [ref, verdict] : std::vector<std::pair<std::string, std::string>>{
             {"missing.gif", ""}, {server->Url("/a/b/missing.gif"), "Protected file"}}) {
        SCOPED_TRACE(ref);
        // Emptied before each fetch, so the caption read afterwards belongs to this reference and
        // not to the one before.
        frmImportProg->lblAnalyzing.Caption("");
        EXPECT_EQ(Get(ref), "");
        EXPECT_EQ(frmImportProg->lblAnalyzing.Caption(), verdict);
        // gbFullUrl must be down again after each fetch; left up, it would carry over to the next
        // reference, which may be a relative one.
        EXPECT_FALSE(gbFullUrl) << "the mark ends with its reference";
    }
    frmImportProg->Unload();
}

// Climbing paths, an absolute path, a zero byte within the name and escaped slashes are all tried,
// and whatever gets saved must lie directly in the record folder of document 7.
TEST_F(FetchResource, ReferencesThatReachOutsideStayInside) {
    Site("x.gif", kGif);
    Site("etc/passwd", "root:x:0:0");
    Site("a/b/a/../b.gif", kGif + "b");
    // From /a/b/ two steps up reach the site's root, so this is a valid address; the climb applies
    // to the address and must not carry over to the local path.
    EXPECT_EQ(Get("../../x.gif"), "x.gif");
    std::string pw = Get("/etc/passwd");
    // The length of 16 keeps the zero byte and the path after it, which a plain C string would
    // lose at "nul".
    EXPECT_EQ(Get(std::string("nul\0/../../x.gif", 16)), "");
    // Escaped separators are a name's own characters, never a way out.
    Site("a/b/a%2F..%2Fb.gif", kGif + "e");
    const std::string escaped = Get("a%2F..%2Fb.gif");
    EXPECT_EQ(escaped.find('/'), std::string::npos) << escaped;
    for (const std::string& f : Files()) {
        EXPECT_TRUE(InRecordFolder(Folder() + f, "7")) << f;
        EXPECT_EQ(f.find('/'), std::string::npos);
    }
    // These are the places that "../../x.gif" and "../x.gif" would reach if they were joined to
    // the record folder as they stand.
    EXPECT_FALSE(fs::exists(data + "/x.gif"));
    EXPECT_FALSE(fs::exists(data + "/Web/x.gif"));
    // Either outcome is accepted for this reference: nothing saved, or a file that lies in the
    // record folder.
    if (!pw.empty()) EXPECT_TRUE(fs::exists(Folder() + pw));
}

TEST_F(FetchResource, ScriptsAreParsedOnceAndTrackersMadeInert) {
    Site("a/b/app.js", "var i=new Image();i.src='img/a.gif';");
    Site("a/b/track.js", "document.cookie='x'; /* c */ var s = 'src';");
    int parsed = 0;
    // Stands in for the script parser: it checks the arguments passed and adds a mark, so the
    // saved file shows whether the parser's result was the text written.
    FetchHooks().ParseJS = [&](const std::string& text, const std::string& url, const std::string& docNum,
                               const std::string& marker, const std::string& name, bool) {
        ++parsed;
        // The script's own address, for the names it holds.
        EXPECT_EQ(url, server->Url(text.find("Image") != std::string::npos ? "/a/b/app.js" : "/a/b/track.js"));
        EXPECT_EQ(docNum, "7");
        EXPECT_EQ(marker, "<img");
        EXPECT_EQ(name, text.find("Image") != std::string::npos ? "app.js" : "track.js");
        return text + "//parsed";
    };
    EXPECT_EQ(Get("app.js"), "app.js");
    EXPECT_EQ(ReadBytes(Folder() + "app.js"), "var i=new Image();i.src='img/a.gif';//parsed");
    EXPECT_TRUE(gsDupes.Has("app.js"));
    // Listed as handled: the second fetch neither parses nor counts it.
    int saved = glFilesSaved;
    // The app.js entry in gsDupes makes this call return the known name without another parse; the
    // parse count stays at 1 and glFilesSaved does not move.
    EXPECT_EQ(Get("app.js"), "app.js");
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(glFilesSaved, saved);

    EXPECT_EQ(Get("track.js"), "track.js");
    EXPECT_EQ(ReadBytes(Folder() + "track.js"), "/* document.cookie='x';  c  var s = 'src';//parsed */");
}

TEST_F(FetchResource, AFramePageTakesItsPageNameBeforeItIsParsed) {
    Site("a/b/frame.asp", "<html><body><img src=f.gif></body></html>");
    std::string seen;
    // Records the name handed to the page parser; it must already be the final frame.htm, not the
    // frame.asp of the address.
    FetchHooks().HtmlParseQuick = [&](const std::string& html, const std::string&, const std::string& name) {
        seen = name;
        return html + "<!-- rewritten -->";
    };
    std::string name = Get("frame.asp");
    EXPECT_EQ(name, "frame.htm");
    EXPECT_EQ(seen, "frame.htm");
    // Written as parsed, with the guard of every saved page.
    EXPECT_EQ(ReadBytes(Folder() + name),
              capture::GuardSavedPage("<html><body><img src=f.gif></body></html><!-- rewritten -->"));
    // The list holds one name, so no frame.asp is left beside the renamed page.
    EXPECT_EQ(Files(), std::vector<std::string>{"frame.htm"});
}

TEST_F(FetchResource, CancelFetchesNothing) {
    Site("a/b/x.gif", kGif);
    // The picture exists on the site, so the empty result and the count of zero requests are due
    // to the flag alone.
    gbCancelImport = true;
    EXPECT_EQ(Get("x.gif"), "");
    EXPECT_EQ(server->TotalRequests(), 0);
}

// Each case writes content to a file "f" and expects GetFileType to rename it by what it holds.
// The tag flags matter for text: the same doctype page becomes f.js within a script tag, but with
// both flags set the iframe wins and gives f.htm. A single "<", as in "a < b", is enough for .htm,
// while compressed data, "x = 1" and a function behind 600 blanks keep the bare name.
TEST_F(FetchResource, ContentSniffingNamesFilesWithoutEndings) {
    struct Case {
        std::string content;
        bool script, iframe;
        std::string name;
    } cases[] = {
        {kGif, false, false, "f.gif"},
        {std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), false, false, "f.jpg"},
        {kPng, false, false, "f.png"},
        {std::string("\x1F\x8B\x08\0\0\0", 6), false, false, "f"},
        {"<!DOCTYPE html><p>x", false, false, "f.htm"},
        {"<!DOCTYPE html><p>x", true, false, "f.js"},
        {"<head></head>", true, true, "f.htm"},
        {"p { color: red }", false, false, "f.css"},
        {"x = 1", false, false, "f"},
        {"a < b", false, false, "f.htm"},
        {std::string(600, ' ') + "function f(){}", false, false, "f"},
    };
    bool scriptTag = false, iframeTag = false;
    // The hooks hold pointers to these locals, so changing the locals in the loop changes what
    // GetFileType sees without setting the hooks again.
    FetchHooks().InScriptTag = &scriptTag;
    FetchHooks().InIframeTag = &iframeTag;
    for (const Case& c : cases) {
        // Clears the result of the case before; a leftover f.gif or f.htm would push the next file
        // of that kind to a numbered name.
        for (const auto& e : fs::directory_iterator(Folder())) fs::remove(e.path());
        fetchtest::WriteBytes(Folder() + "f", c.content);
        scriptTag = c.script;
        iframeTag = c.iframe;
        EXPECT_EQ(GetFileType("f", "7"), c.name) << c.content;
        EXPECT_TRUE(fs::exists(Folder() + c.name)) << c.content;
    }
    // A name that has an ending is not read; a taken name gives way.
    EXPECT_EQ(GetFileType("pic.gif", "7"), "pic.gif");
    fetchtest::WriteBytes(Folder() + "pic", kGif);
    fetchtest::WriteBytes(Folder() + "pic.gif", "another picture");
    // The GIF content asks for pic.gif, which is taken by another picture, so the file becomes
    // pic1.gif and the other one keeps its bytes.
    EXPECT_EQ(GetFileType("pic", "7"), "pic1.gif");
    EXPECT_EQ(ReadBytes(Folder() + "pic.gif"), "another picture");
}

}  // namespace

namespace {

TEST_F(FetchResource, TheDownloadTriesTheReadingsOfARelativeReferenceInTurn) {
    Site("img/x.gif", kGif);
    Site("img/y.gif", kGif + "y");
    int spare = 0;
    bool refused = false;
    std::string name;
    // The page lies in /a/b/, so the first reading is /a/img/x.gif, which the site does not have;
    // the next one, /img/x.gif, succeeds. One request for each shows that both were tried and
    // neither was repeated.
    EXPECT_TRUE(BuildUrl_DL("../img/x.gif", "7", name, "", spare, refused, false));
    EXPECT_EQ(name, "x.gif");
    EXPECT_EQ(server->Requests("/a/img/x.gif"), 1);
    EXPECT_EQ(server->Requests("/img/x.gif"), 1);
    // The same order without a climb: /a/b/img/y.gif next to the page is tried first, then
    // /img/y.gif from the root.
    EXPECT_TRUE(BuildUrl_DL("img/y.gif", "7", name, "", spare, refused, false));
    EXPECT_EQ(name, "y.gif");
    EXPECT_EQ(server->Requests("/a/b/img/y.gif"), 1);
    EXPECT_EQ(server->Requests("/img/y.gif"), 1);

    // A name with "&" is named by the time and typed by its content.
    Site("a/b/pic.php", kGif);
    EXPECT_TRUE(BuildUrl_DL("pic.php?a=1&b=2", "7", name, "", spare, refused, false));
    EXPECT_NE(name.find(".gif"), std::string::npos) << name;
    // A name made from the time must not carry the colons of a clock, which Windows does not allow
    // in file names.
    EXPECT_EQ(name.find(':'), std::string::npos);
    EXPECT_EQ(ReadBytes(Folder() + name), kGif);
    // Two such files of no known kind in the same second are two files.
    Site("a/b/get.php", std::string("\x01\x02 first", 8));
    Site("a/b/other.php", std::string("\x01\x02 second", 9));
    std::string one, two;
    EXPECT_TRUE(BuildUrl_DL("get.php?a=1&b=2", "7", one, "", spare, refused, false));
    EXPECT_TRUE(BuildUrl_DL("other.php?a=1&b=2", "7", two, "", spare, refused, false));
    // Both names come from the clock and neither content gives an ending, so without a check for a
    // taken name the second file could overwrite the first.
    EXPECT_NE(one, two);
    EXPECT_EQ(ReadBytes(Folder() + one), std::string("\x01\x02 first", 8));
    EXPECT_EQ(ReadBytes(Folder() + two), std::string("\x01\x02 second", 9));

    // A style sheet that reads as compressed data is kept only when asked.
    Site("a/b/z.css", std::string("\x1F\x8B rest", 7));
    // The last argument decides: with false the sheet is dropped and its file removed, with true
    // the same answer is kept.
    EXPECT_FALSE(BuildUrl_DL("z.css", "7", name, "", spare, refused, false));
    EXPECT_FALSE(fs::exists(Folder() + "z.css"));
    EXPECT_TRUE(BuildUrl_DL("z.css", "7", name, "", spare, refused, true));

    // No page address: nothing is tried, and it is no refusal.
    gUrl.clear();
    // The counts are cleared so that the zero below covers this one call and not the downloads
    // made earlier in the test.
    server->ResetCounts();
    EXPECT_FALSE(BuildUrl_DL("img/x.gif", "7", name, "", spare, refused, false));
    EXPECT_FALSE(refused);
    EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(FetchResource, NestedScriptsAreBoundedByTheirCounter) {
    Site("a/b/n.js", "var s='src';");
    int parsed = 0;
    FetchHooks().ParseJS = [&](const std::string& text, const std::string&, const std::string&, const std::string&,
                               const std::string&, bool) {
        ++parsed;
        return text;
    };
    std::string local;
    bool refused = false;
    // Starts just under the limit instead of nesting a hundred scripts: from 98 the next call
    // still parses, and the one after it does not.
    miNestedJS = 98;
    EXPECT_TRUE(GetWebCacheJS("n.js", "7", "", local, refused));
    EXPECT_EQ(parsed, 1);
    // Without this the second call could skip the parser because n.js is already listed as
    // handled, and the test would not show the effect of the counter.
    gsDupes.clear();
    EXPECT_TRUE(GetWebCacheJS("n.js", "7", "", local, refused));  // the 100th: saved but not parsed
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(local, "n.js");
    // The page fetcher sets the counter back.
    gsDupes.clear();
    // The two direct calls left the counter at its limit; this fetch parses again and ends with
    // the counter at 0, so one deeply nested page does not stop parsing for later references.
    EXPECT_EQ(Get("n.js"), "n.js");
    EXPECT_EQ(miNestedJS, 0);
    EXPECT_EQ(parsed, 2);
}

}  // namespace
