// The script, script-reference, style-sheet, frame-page and playlist
// scanners over the memory seam, and the limits that end what a hostile
// page could make the program fetch.
#include <gtest/gtest.h>

#include "parse_fixture.h"
#include "platform/vb/strings.h"

namespace {

using parsetest::ParseTest;
using capture::scan::Has;

std::string Js(const std::string& text, bool* notScript = nullptr) {
    bool flag = false;
    std::string out = capture::ParseJS(text, gUrl, "7", "<img", "s.js", flag);
    if (notScript) *notScript = flag;
    return out;
}

TEST_F(ParseTest, ScriptsThatAreNoScriptsOrCarryTrackers) {
    bool notScript = false;
    const std::string page = "<HTML><body>x</body></HTML>";
    EXPECT_EQ(Js(page, &notScript), page);
    EXPECT_TRUE(notScript);
    EXPECT_EQ(Js(std::string(150, ' ') + "x = 'text/html';", &notScript), std::string(150, ' ') + "x = 'text/html';");
    Serve("dir/pic.gif");
    const std::string cookies = "img.src = 'pic.gif'; document.cookie = 'a';";
    notScript = false;
    EXPECT_EQ(Js(cookies, &notScript), cookies);
    EXPECT_FALSE(notScript);
    EXPECT_TRUE(seam.fetches.empty());
    gbCancelImport = true;
    EXPECT_EQ(Js("img.src = 'pic.gif';"), "");
}

TEST_F(ParseTest, ScriptSrcAssignments) {
    Serve("dir/pic.gif");
    Serve("dir/a.gif");
    Serve("dir/images/pic2.gif");
    EXPECT_EQ(Js("img.src = 'pic.gif';"), "img.src = 'pic.gif';");
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/pic.gif"));
    seam.fetches.clear();
    EXPECT_EQ(Js("x.imgsrc='a.gif'; y.data-src='a.gif'; z.SRC='a.gif';"), "x.imgsrc='a.gif'; y.data-src='a.gif'; z.SRC='a.gif';");
    EXPECT_EQ(seam.fetches.size(), 1u);
    // A variable's value: the script keeps a valid statement and its
    // declaration.
    seam.fetches.clear();
    EXPECT_EQ(Js("var pic='images/pic2.gif'\r\nimg.src=pic;\r\nq();"), "var pic='pic2.gif'\r\nimg.src='pic2.gif';\r\nq();");
    // A second script naming the same picture through its variable, the
    // picture saved already: the variable still gives way to a quoted name,
    // so the script stays valid.
    EXPECT_EQ(Js("var pic='images/pic2.gif'\r\nimg.src=pic;\r\nq();"), "var pic='pic2.gif'\r\nimg.src='pic2.gif';\r\nq();");
    // A script that holds the words the old rewrite used as its marker
    // keeps them: only the reference changes.
    seam.fetches.clear();
    const std::string script = "var pic='images/pic2.gif'\r\nimg.src=pic;\r\n";
    const std::string marked = Js(script + "var ReplaceTemp123 = 1;");
    const std::string plain = Js(script + "var ReplaceWord123 = 1;");
    EXPECT_TRUE(Has(marked, "var ReplaceTemp123 = 1;")) << marked;
    EXPECT_EQ(marked, vb::Replace(plain, "ReplaceWord123", "ReplaceTemp123"));
    // Expressions are no references; a regular expression ends the pass.
    seam.fetches.clear();
    Js("a.src=a.b;\r\nb.src=x+y;\r\n");
    EXPECT_TRUE(seam.fetches.empty());
}

// A script of another folder that joins its names to a path of its own:
// what the page's folder lacks is taken from beside the script, what the
// page's folder has from there, as the browser would; a name neither has
// becomes one the copy asks nothing for.
TEST_F(ParseTest, NamesAScriptHoldsAreLookedForBesideTheScriptWhenThePageHasNone) {
    Serve("lib/search.js", "var found = 1;");
    Serve("dir/pic.gif");
    Serve("lib/pic.gif");
    bool flag = false;
    const std::string out = capture::ParseJS(
        "load(root + 'search.js'); img.src = 'pic.gif'; load(root + 'gone.js');", "http://h.test/lib/s.js", "7",
        "<img", "s.js", flag);
    EXPECT_EQ(out, "load(root + 'search.js'); img.src = 'pic.gif'; load(root + 'data:');");
    EXPECT_TRUE(seam.Fetched("http://h.test/lib/search.js"));
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/pic.gif"));
    EXPECT_FALSE(seam.Fetched("http://h.test/lib/pic.gif"));
}

TEST_F(ParseTest, ScriptEndingsAndSheets) {
    for (const char* p : {"dir/pic.gif", "dir/img/bg.png", "dir/p2.gif", "dir/b3.gif", "dir/a.css", "dir/s.css",
                          "dir/x.css"})
        Serve(p, "a{}");
    const std::string out = Js(
        "var a='pic.gif'; s.background='url(img/bg.png)'; y=\"pic.gif?v=2\"; z='path%2Fp2.gif '; w='<b>b3.gif</b>';\r\n"
        "n='*.gif a.gifs x.jsp x.json';\r\n"
        "document.write('<link rel=\"stylesheet\" href=\"a.css\">');\r\n"
        "document.write('<link href=\"s.css?v=2\">');\r\n"
        "document.write('<style>@import url(\\'x.css\\');</style>');");
    EXPECT_TRUE(Has(out, "var a='pic.gif'")) << out;
    EXPECT_TRUE(Has(out, "url(bg.png)")) << out;
    EXPECT_TRUE(Has(out, "\"pic.gif?v=2\"")) << out;
    EXPECT_TRUE(Has(out, "<b>b3.gif</b>")) << out;
    EXPECT_TRUE(Has(out, "href=\"s.css?v=2\"")) << out;
    EXPECT_TRUE(Has(out, "@import url(\"x.css\");")) << out;
    EXPECT_TRUE(Has(out, "path%2Fp2.gif ")) << out;
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/a.gifs"));
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/x.jsp"));
    ASSERT_TRUE(gcolCssFiles.has_value() == false);  // no page under way: not collected
    // Within a page, the sheets a script names join the page's sheets.
    gcolCssFiles.emplace();
    gsDupes.clear();
    Js("document.write('<link href=\"a.css\">');");
    EXPECT_EQ(*gcolCssFiles, std::vector<std::string>{"a.css"});
}

// Flash movies a script names, in each of the ways scripts quote them, are
// saved and the script names the saved copies; a movie saved before is
// named by its saved copy without a second fetch.
TEST_F(ParseTest, FlashMoviesAScriptNamesAreSavedInEveryQuoting) {
    for (const char* p : {"dir/movies/intro.swf", "dir/clip.swf", "dir/player.swf", "dir/known.swf"}) Serve(p, "FWS");
    seam.web["http://h.test:8080/media/tv.swf"] = "FWS";
    gsDupes.Add("known.swf");
    seam.Put("known.swf", "FWS");
    const std::string out = Js("swfobject.embedSWF(\"movies/intro.swf\", \"box\");\r\n"
                               "document.write(\"<param value=\\\"clip.swf\\\">\");\r\n"
                               "var flashvars = { m: player.swf };\r\n"
                               "var again = 'known.swf';\r\n"
                               "var none = 'javascript:x.swf';\r\n"
                               "so.addVariable(\"file=http://h.test:8080/media/tv.swf&auto=1\");\r\n");
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/movies/intro.swf"));
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/clip.swf"));
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/player.swf"));
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/known.swf")) << "saved before";
    // A movie of the site's media server, named by its whole address among
    // a player's settings: the script pass for movies takes it.
    EXPECT_TRUE(seam.Fetched("http://h.test:8080/media/tv.swf"));
    EXPECT_TRUE(Has(out, "file=tv.swf&auto=1")) << out;
    EXPECT_TRUE(Has(out, "embedSWF(\"intro.swf\", \"box\")")) << out;
    EXPECT_TRUE(Has(out, "value=\\\"clip.swf\\\"")) << out;
    EXPECT_TRUE(Has(out, "m: player.swf }")) << out;
    EXPECT_TRUE(Has(out, "'known.swf'")) << out;
    EXPECT_TRUE(Has(out, "'javascript:x.swf'")) << out;
    EXPECT_TRUE(seam.Has("intro.swf"));
}

TEST_F(ParseTest, ScriptReferenceFinder) {
    for (const char* p : {"dir/a.js", "dir/x/b.js", "dir/c.js"}) Serve(p, "var q=1;");
    const std::string page = "<script src=\"a.js\"></script><script src=c.js></script>"
                             "<script>document.write(\"<script src=\\\"x/b.js\\\"></scr\"+\"ipt>\");</script>"
                             "a.json a.jsp a.js_ <script src=\"http://h:81/p.js\"></script><script src=\"login.js\">";
    const std::string out = capture::GetJS(page, page, "7");
    EXPECT_TRUE(Has(out, "src=\"a.js\""));
    EXPECT_TRUE(Has(out, "src=c.js>"));
    EXPECT_TRUE(Has(out, "src=\\\"b.js\\\""));
    EXPECT_EQ(seam.Addresses(),
              (std::vector<std::string>{"http://h.test/dir/a.js", "http://h.test/dir/c.js", "http://h.test/dir/x/b.js"}));
    EXPECT_TRUE(gsDupes.Has("login.js"));
    EXPECT_EQ(capture::GetJS("var x = 1;", "", "7"), "var x = 1;");
}

TEST_F(ParseTest, SheetScanner) {
    seam.Put("s.css", "b{background:url(img/bg.gif)} i{background:url(\"img/a.png\")}\r\n"
                      "@import \"b.css\";\r\n@import url(c.css) screen;\r\n.u{background:url(a.gif_x)}");
    Serve("dir/img/bg.gif");
    Serve("dir/img/a.png");
    Serve("dir/b.css", ".b{background:url(b.png)}");
    Serve("dir/b.png");
    capture::ParseCss("s.css", "7");
    EXPECT_EQ(seam.File("s.css"), "b{background:url(bg.gif)} i{background:url(\"a.png\")}\r\n"
                                  "@import url(\"b.css\");\r\n@import url(data:) screen;\r\n"
                                  ".u{background:url(data:)}");
    EXPECT_EQ(seam.File("b.css"), ".b{background:url(b.png)}");
    // A sheet is parsed once per capture.
    const auto fetched = seam.fetches.size();
    seam.Put("s.css", "b{background:url(new.gif)}");
    capture::ParseCss("s.css", "7");
    EXPECT_EQ(seam.fetches.size(), fetched);
}

TEST_F(ParseTest, FramePageScanner) {
    Serve("dir/pics/a.gif");
    Serve("dir/a.js", "var z=1;");
    Serve("dir/css/f.css", ".f{background:url(../img/f.png)}");
    Serve("dir/img/f.png");
    const std::string out = capture::HtmlParseQuick(
        "<img src=\"pics/a.gif\"><script src=\"a.js?v=2\"></script><a href=\"page.jsp\">p</a>"
        "<img src=\"x.JPG\"><img src=\"frame.gif\"><link rel=stylesheet href=\"css/f.css\">"
        "<script src=\"button.js\"></script>",
        "7", "frame.gif");
    EXPECT_EQ(out, "<img src=\"a.gif\"><script src=\"a.js?v=2\"></script><a href=\"page.jsp\">p</a>"
                   "<img src=\"data:\"><img src=\"frame.gif\"><link rel=stylesheet href=\"f.css\">"
                   "<script src=\"Xbutton.js\"></script>");
    EXPECT_EQ(seam.File("f.css"), ".f{background:url(f.png)}");
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/img/f.png"));
    EXPECT_FALSE(gsDupes.Has("css/f.css"));  // sheets are never listed here
    EXPECT_EQ(capture::HtmlParseQuick("", "7", "f.htm"), "");
}

TEST_F(ParseTest, Playlists) {
    Serve("dir/playlist.xml", "<list><file>movie.swf</file><file>clip.flv</file></list>");
    Serve("dir/movie.swf");
    Serve("dir/clip.flv");
    const std::string out = Page("<embed flashvars=\"file=playlist.xml\"><a href=\"feed.xml\">feed</a>");
    EXPECT_TRUE(Has(out, "file=playlist.xml\"")) << out;
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/feed.xml"));
    EXPECT_EQ(seam.File("playlist.xml"), "<list><file>movie.swf</file><file>clip.flv</file></list>");
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/movie.swf"));
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/clip.flv"));
}

TEST_F(ParseTest, LoopsOfFilesEndWithinTheLimits) {
    // A frame framing itself, sheets importing each other, a script naming
    // itself: each is fetched once and the capture ends.
    Serve("dir/f.htm", "<iframe src=\"f.htm\"></iframe><img src=\"i.png\">");
    Serve("dir/i.png");
    Serve("dir/a.css", "@import url(b.css);");
    Serve("dir/b.css", "@import url(a.css);");
    Serve("dir/s.js", "var me = 's.js'; x.src='s.js';");
    const std::string out = Page("<iframe src=\"f.htm\"></iframe><link href=\"a.css\"><script src=\"s.js\"></script>");
    EXPECT_EQ(out, "<iframe src=\"f.htm\"></iframe><link href=\"a.css\"><script src=\"s.js\"></script>");
    for (const char* a : {"http://h.test/dir/f.htm", "http://h.test/dir/a.css", "http://h.test/dir/b.css",
                          "http://h.test/dir/s.js"}) {
        int n = 0;
        for (const auto& f : seam.fetches) n += f.address == a;
        EXPECT_EQ(n, 1) << a;
    }
    // Scripts in scripts beyond the nesting limit stay as fetched.
    for (int i = 0; i < 12; ++i)
        Serve("dir/n" + std::to_string(i) + ".js", "x.src='n" + std::to_string(i + 1) + ".js';");
    Page("<script src=\"n0.js\"></script>");
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/n8.js"));
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/n10.js"));
}

TEST_F(ParseTest, TheFileLimitLeavesTheRestOut) {
    capture::Capture().files = capture::kMaxFiles - 1;
    Serve("dir/a.gif");
    Serve("dir/b.gif");
    gsImportSummary.clear();
    EXPECT_EQ(Page("<img src=\"a.gif\"><img src=\"b/b.gif\">"), "<img src=\"a.gif\"><img src=\"data:\">");
    EXPECT_EQ(seam.fetches.size(), 1u);
    EXPECT_TRUE(Has(gsImportSummary, "left out")) << gsImportSummary;
}

}  // namespace

namespace {

// Fetchers that download in batches: each scan is run dry first and what it
// will fetch is handed over at once; the real scan then gives what it gives
// without a batch, and nothing of the dry run stays behind.
struct BatchSeam : parsetest::MemorySeam {
    std::vector<std::vector<std::string>> batches;
    bool Prefetches() const override { return true; }
    void Prefetch(const std::vector<std::string>& a, const std::string&) override { batches.push_back(a); }
};

TEST_F(ParseTest, WhatAScanWillFetchIsHandedOverFirst) {
    const std::string page = "<img src=\"img/a.gif\"><link href=\"css/s.css\"><script src=\"s.js\"></script>";
    auto serve = [](parsetest::MemorySeam& m) {
        m.web["http://h.test/dir/img/a.gif"] = "A";
        m.web["http://h.test/dir/css/s.css"] = "b{background:url(../img/b.png)}";
        m.web["http://h.test/dir/img/b.png"] = "B";
        m.web["http://h.test/dir/s.js"] = "x.src='j.gif';";
        m.web["http://h.test/dir/j.gif"] = "J";
    };
    serve(seam);
    const std::string plain = Page(page);
    const std::string plainDupes = gsDupes.str();
    const auto plainFetches = seam.Addresses();

    capture::ResetParserState();
    gsDupes.clear();
    BatchSeam batch;
    serve(batch);
    capture::SetSeam(&batch);
    EXPECT_EQ(Page(page), plain);
    EXPECT_EQ(gsDupes.str(), plainDupes);
    EXPECT_EQ(batch.Addresses(), plainFetches);  // each fetched once, by the real scan
    ASSERT_GE(batch.batches.size(), 3u);
    EXPECT_EQ(batch.batches[0], (std::vector<std::string>{"http://h.test/dir/img/a.gif", "http://h.test/dir/s.js",
                                                           "http://h.test/dir/css/s.css"}));
    // The script's and the sheet's own references came in batches of their own.
    bool script = false, sheet = false;
    for (const auto& b : batch.batches) {
        script |= b == std::vector<std::string>{"http://h.test/dir/j.gif"};
        sheet |= b == std::vector<std::string>{"http://h.test/dir/img/b.png"};
    }
    EXPECT_TRUE(script);
    EXPECT_TRUE(sheet);
    capture::SetSeam(&seam);
}

}  // namespace

// A sheet imports in every form a sheet may write after its @charset: a
// comment inside the rule, capitals, blanks inside url(), the rule over
// several lines, media lists and queries.
TEST_F(ParseTest, ASheetsImportsInEveryForm) {
    seam.Put("site.css", "@charset \"utf-8\";\n/* the parts */\n@import /* the base */ url(base.css);\n"
                         "@IMPORT \"upper.css\" screen;\n@import url(  'spaced.css'  ) print, screen;\n"
                         "@import\n  url(newline.css)\n  (min-width: 1px);\n"
                         "@import url(media.css) all and (orientation: landscape), all and (orientation: portrait);\n"
                         "/* @import url(never.css); */\n.box{}");
    for (const char* s : {"base", "upper", "spaced", "newline", "media"}) {
        Serve(std::string("dir/") + s + ".css", std::string(".") + s + "{background:url(" + s + ".png)}");
        Serve(std::string("dir/") + s + ".png");
    }
    capture::ParseCss("site.css", "7");
    const std::string sheet = seam.File("site.css");
    for (const char* s : {"base", "upper", "spaced", "newline", "media"}) {
        EXPECT_TRUE(seam.Fetched(std::string("http://h.test/dir/") + s + ".png")) << s << "\n" << sheet;
        EXPECT_TRUE(Has(sheet, std::string("@import url(\"") + s + ".css\")")) << s << "\n" << sheet;
    }
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/never.css"));
    EXPECT_TRUE(Has(sheet, "@charset \"utf-8\";")) << sheet;
}

// A frame page's own frames, objects and drawings are saved with it, and
// its pictures of today's kinds: frames that frame each other in a ring are
// each fetched once and name each other; a frame of itself stays one.
TEST_F(ParseTest, AFramePagesFramesAndPicturesAreSavedWithIt) {
    Serve("dir/ring1.htm", "<iframe src=\"./ring2.htm\"></iframe><img src=\"p1.jpeg\">");
    Serve("dir/ring2.htm", "<iframe src=\"/dir/ring3.htm\"></iframe><img srcset=\"p2.webp 1x, p2b.avif 2x\">");
    Serve("dir/ring3.htm", "<iframe src=\"ring1.htm\"></iframe><object data=\"card.php?id=3\" type=\"text/html\"></object>"
                           "<embed src=\"chart.svg\"><iframe src=\"ring3.htm\"></iframe>");
    Serve("dir/card.php", "<p>card</p>");
    Serve("dir/chart.svg", "<svg><image href=\"bars.png\"/></svg>");
    for (const char* p : {"dir/p1.jpeg", "dir/p2.webp", "dir/p2b.avif"}) Serve(p);
    const std::string out = Page("<iframe src=\"ring1.htm\"></iframe>");
    EXPECT_EQ(out, "<iframe src=\"ring1.htm\"></iframe>");
    for (const char* a : {"ring1.htm", "ring2.htm", "ring3.htm", "card.php?id=3", "chart.svg", "p1.jpeg", "p2.webp",
                          "p2b.avif"}) {
        int n = 0;
        for (const auto& f : seam.fetches) n += f.address == std::string("http://h.test/dir/") + a;
        EXPECT_EQ(n, 1) << a;
    }
    EXPECT_TRUE(Has(seam.File("ring1.htm"), "src=\"ring2.htm\"")) << seam.File("ring1.htm");
    EXPECT_TRUE(Has(seam.File("ring2.htm"), "src=\"ring3.htm\"")) << seam.File("ring2.htm");
    EXPECT_TRUE(Has(seam.File("ring3.htm"), "<iframe src=\"ring1.htm\"></iframe>")) << seam.File("ring3.htm");
    EXPECT_TRUE(Has(seam.File("ring3.htm"), "<iframe src=\"ring3.htm\"></iframe>")) << seam.File("ring3.htm");
    EXPECT_TRUE(Has(seam.File("ring2.htm"), "srcset=\"p2.webp 1x, p2b.avif 2x\"")) << seam.File("ring2.htm");
}

