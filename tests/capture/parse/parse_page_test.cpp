// The page resource collector over the memory seam: what is fetched, what
// the saved page then says, and what the capture's lists hold.
#include <gtest/gtest.h>

#include "capture/common/markup_spans.h"
#include "capture/parse/parse_filters.h"
#include "parse_fixture.h"

namespace {

using parsetest::ParseTest;
using capture::scan::Has;

TEST_F(ParseTest, SrcValuesInEveryQuotingAndSrcsetCandidates) {
    for (const char* p : {"dir/img/a.gif", "dir/img/b.gif", "dir/img/c.gif", "dir/d.gif", "dir/e.gif"}) Serve(p);
    const std::string out =
        Page("<img src=\"img/a.gif\"><img src='img/b.gif'><img src = img/c.gif><img srcset=\"d.gif, e.gif 2x\">");
    EXPECT_EQ(out, "<img src=\"a.gif\"><img src='b.gif'><img src = c.gif><img srcset=\"d.gif, e.gif 2x\">");
    EXPECT_EQ(seam.Addresses(),
              (std::vector<std::string>{"http://h.test/dir/img/a.gif", "http://h.test/dir/img/b.gif",
                                        "http://h.test/dir/img/c.gif", "http://h.test/dir/d.gif",
                                        "http://h.test/dir/e.gif"}));
    EXPECT_TRUE(gsDupes.Has("img/a.gif"));
    EXPECT_TRUE(gsDupes.Has("img/c.gif"));
    EXPECT_EQ(seam.File("original.htm").substr(0, 10), "<img src=\"");
    // A second page into the same folder keeps the first original.
    Page("<p>other</p>");
    EXPECT_EQ(seam.File("original.htm").substr(0, 10), "<img src=\"");
}

TEST_F(ParseTest, OnlyTheExaminedOccurrencesChange) {
    Serve("dir/img/a.gif", "one");
    seam.web["http://cdn.test/img/a.gif"] = "two";
    const std::string out =
        Page("<img src=\"img/a.gif\"><a href=\"http://cdn.test/img/a.gif\">x</a> bigimg/a.gif img/a.gif");
    EXPECT_EQ(out, "<img src=\"a.gif\"><a href=\"http://cdn.test/img/a.gif\">x</a> bigimg/a.gif img/a.gif");
}

TEST_F(ParseTest, ABareNameSavedUnderAnotherNameIsRewritten) {
    seam.Put("photo.jpg", "someone else's");
    Serve("dir/photo.jpg", "mine");
    EXPECT_EQ(Page("<img src=\"photo.jpg\">"), "<img src=\"photo1.jpg\">");
}

// The same reference twice is fetched once and rewritten both times; the
// same letters in another case are another file of the web, saved as its own
// (under a free name: this stand-in's folder tells no case apart).
TEST_F(ParseTest, TheSameReferenceTwiceIsFetchedOnceAndRewrittenBoth) {
    Serve("dir/img/a.gif", "small a");
    Serve("dir/IMG/A.GIF", "capital A");
    EXPECT_EQ(Page("<img src=\"img/a.gif\"><img src=\"IMG/A.GIF\"><img src='img/a.gif'>"),
              "<img src=\"a.gif\"><img src=\"A1.GIF\"><img src='a.gif'>");
    EXPECT_EQ(seam.fetches.size(), 2u);
}

// A script that writes a picture's tag with its brackets escaped is read as
// if it held them; the same bytes as the page's words are words.
TEST_F(ParseTest, NormalisationIsForTheSearchOnly) {
    Serve("dir/x/y.gif");
    const std::string out = Page("<script>w('%3Cimg src=x/y.gif%3E'); document.cookie</script>"
                                 "<a href=\"q?s=%3Cscript%3E\">q</a> %3Cimg src=x/y.gif%3E document.cookie");
    EXPECT_EQ(out, "<script>w('%3Cimg src=y.gif%3E'); document.Xcookie</script>"
                   "<a href=\"q?s=%3Cscript%3E\">q</a> %3Cimg src=x/y.gif%3E document.cookie");
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/x/y.gif"));

    seam.fetches.clear();
    seam.web["http://h.com/a.js"] = "var b=1;";
    // The address a script builds from the page's protocol is found whole.
    EXPECT_EQ(Page("<script>x='\"+window.location.protocol+\"//h.com/a.js';</script>"), "<script>x='a.js';</script>");
    EXPECT_TRUE(seam.Fetched("http://h.com/a.js"));
    Serve("dir/m.swf");
    EXPECT_EQ(Page("<!--<object data='m.swf'></object>-->"),
              "<object data='m.swf'><param name=\"movie\" value=\"m.swf\"></object>");
    EXPECT_EQ(Page(""), "");
}

TEST_F(ParseTest, SkipListAndXList) {
    Serve("dir/a.gif");
    const std::string out = Page("<img src=\"http://host:8080/a.gif\"><script src=\"button.js\"></script>"
                                 "<img src=\"http://www.facebook.com/p.gif\"><img src=\"http://fb.me/p.gif\">"
                                 "<img src=\"http://s7.addthis.com/p.gif\"><img src=\"fbook.gif\">");
    EXPECT_TRUE(seam.Addresses() == std::vector<std::string>{"http://h.test/dir/fbook.gif"});
    EXPECT_TRUE(Has(out, "Xbutton.js"));
    // The pictures passed over are not asked for by the copy either.
    EXPECT_EQ(out.find("http:"), std::string::npos) << out;

    // With the social switch on, the share widget is fetched; the network
    // itself still is not.
    seam.fetches.clear();
    gbAllowFacebook = true;
    Page("<img src=\"http://s7.addthis.com/q.gif\"><img src=\"http://www.facebook.com/q.gif\">");
    EXPECT_TRUE(seam.Addresses() == std::vector<std::string>{"http://s7.addthis.com/q.gif"});

    // The search company's scripts on its own pages, whatever the switch.
    seam.fetches.clear();
    gbAllowFacebook = false;
    gbSkipGoog = true;
    Page("<img src=\"http://www.google.com/g.gif\">");
    EXPECT_TRUE(seam.fetches.empty());
    gUrl = "http://www.google.com/search";
    Page("<img src=\"http://www.google.com/h.gif\">");
    EXPECT_EQ(seam.fetches.size(), 1u);
}

TEST_F(ParseTest, KnownReferences) {
    gsDupes.Add("img/a.gif");
    seam.Put("a.gif", "x");
    gsDupes.Add("img/b.gif");
    const std::string out = Page("<img src=\"img/a.gif\"><img src=\"img/b.gif\">");
    // One that was never saved names nothing the copy would ask the web for.
    EXPECT_EQ(out, "<img src=\"a.gif\"><img src=\"data:\">");
    EXPECT_TRUE(seam.fetches.empty());
}

// A value of the markup is the address with its character references made
// characters; a quote or angle bracket it holds is sent escaped, as the
// browser sends it, and the picture is saved under a name of its own.
TEST_F(ParseTest, AttributeValuesAreReadAsTheBrowserReadsThem) {
    Serve("dir/x%22y.gif");
    Serve("dir/%3Ca%3E.gif");
    Serve("dir/p.gif");
    const std::string out = Page("<img src='x\"y.gif'><img src=\"&lt;a&gt;.gif\"><img src=\"p.gif?a=1&amp;b=2\">");
    EXPECT_EQ(seam.Addresses(), (std::vector<std::string>{"http://h.test/dir/x%22y.gif", "http://h.test/dir/%3Ca%3E.gif",
                                                     "http://h.test/dir/p.gif?a=1&b=2"}));
    EXPECT_EQ(out, "<img src='x_y.gif'><img src=\"_a_.gif\"><img src=\"p.gif\">");
}

TEST_F(ParseTest, UnfetchableAddressesStayAsTheyAre) {
    const std::string page = "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"><img src=\"javascript:x()\">"
                             "<div style=\"background:url(data:image/png;base64,AAA)\"></div>";
    EXPECT_EQ(Page(page), page);
    EXPECT_TRUE(seam.fetches.empty());
}

TEST_F(ParseTest, RollOvers) {
    Serve("dir/img/out.gif");
    const std::string out = Page(
        "<script>var imgOut = 'img/out.gif';</script>"
        "<body onload=\"MM_preloadImages('a.gif','b.jpg')\">"
        "<img onmouseover=\"swap('x+y.gif')\" src=\"n.png\">"
        "<img onmouseover=\"go()\"><img onmouseover=\"this.src='img/out.gif'\">"
        "<img onmouseout=\"this.src=imgOut;\">");
    // The preload call: a.gif stays, b.jpg (not saved) names nothing.
    EXPECT_TRUE(Has(out, "MM_preloadImages('a.gif','data:')")) << out;
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/x+y.gif"));
    // A handler that names no picture does not end the phase.
    EXPECT_TRUE(Has(out, "onmouseover=\"this.src='out.gif'\""));
    EXPECT_TRUE(Has(out, "onmouseout=\"this.src='out.gif';\""));

    // A preload named twice points at its saved copy both times; one that
    // could not be saved is never pointed at a file that is not there.
    Serve("dir/img/pre.gif");
    const std::string pre = Page(
        "<body onload=\"MSFPpreload('img/pre.gif');MSFPpreload('img/pre.gif');"
        "MSFPpreload('img/gone.gif');MSFPpreload('img/gone.gif')\">");
    EXPECT_TRUE(Has(pre, "MSFPpreload('pre.gif');MSFPpreload('pre.gif');")) << pre;
    EXPECT_FALSE(Has(pre, "MSFPpreload('gone.gif')")) << pre;
}

TEST_F(ParseTest, UrlAndBackgroundImages) {
    Serve("dir/img/bg.gif");
    Serve("dir/img/bg.jpg");
    const std::string out = Page(
        "<div style=\"background:url(img/bg.gif)\"></div><div style=\"background:url('img/bg.gif')\"></div>"
        "<script>myurl(x.gif)</script><style>.a{background:url(site.css)}</style>"
        "<table background=#FFFFFF><td background =img/bg.jpg></td>"
        "<td background=\"img/x.gif\" onclick=\"this.style.background='y'\"></td>");
    EXPECT_TRUE(Has(out, "background:url(bg.gif)\"></div><div style=\"background:url(bg.gif)\""));
    EXPECT_TRUE(Has(out, "myurl(x.gif)"));
    EXPECT_TRUE(Has(out, "url(site.css)"));
    EXPECT_TRUE(Has(out, "background=#FFFFFF"));
    EXPECT_TRUE(Has(out, "background =bg.jpg>"));
    EXPECT_FALSE(seam.Fetched("http://h.test/dir/img/x.gif"));
}

// The kinds of reference a page of today uses, each saved and pointed at its
// local copy: a video's poster, SVG pictures by href and xlink:href, an
// image button, a lazy picture, a picture element's sources, and in a sheet
// pictures of every modern format.
TEST_F(ParseTest, ModernReferencesAreSavedAndPointedAtTheirCopies) {
    for (const char* p : {"dir/img/poster.jpg", "dir/img/shape.png", "dir/img/old.png", "dir/img/go.gif",
                          "dir/img/lazy.jpg", "dir/img/w1.webp", "dir/img/w2.webp", "dir/css/a.webp",
                          "dir/css/b.avif", "dir/css/c.svg"})
        Serve(p);
    Serve("dir/css/k.css", ".a{background:url(a.webp)} .b{background:url(\"b.avif\")} .c{background:url('c.svg')}");
    const std::string out = Page(
        "<video poster=\"img/poster.jpg\"></video><svg><image href=\"img/shape.png\"/>"
        "<image xlink:href=\"img/old.png\"/></svg><input type=\"image\" src=\"img/go.gif\">"
        "<img data-src=\"img/lazy.jpg\"><picture><source srcset=\"img/w1.webp 1x, img/w2.webp 2x\"></picture>"
        "<link rel=\"stylesheet\" href=\"css/k.css\">");
    EXPECT_EQ(out,
              "<video poster=\"poster.jpg\"></video><svg><image href=\"shape.png\"/>"
              "<image xlink:href=\"old.png\"/></svg><input type=\"image\" src=\"go.gif\">"
              "<img data-src=\"lazy.jpg\"><picture><source srcset=\"w1.webp 1x, w2.webp 2x\"></picture>"
              "<link rel=\"stylesheet\" href=\"k.css\">");
    for (const char* p : {"dir/img/poster.jpg", "dir/img/shape.png", "dir/img/old.png", "dir/img/go.gif",
                          "dir/img/lazy.jpg", "dir/img/w1.webp", "dir/img/w2.webp", "dir/css/a.webp",
                          "dir/css/b.avif", "dir/css/c.svg"})
        EXPECT_TRUE(seam.Fetched(std::string("http://h.test/") + p)) << p;
    EXPECT_EQ(seam.File("k.css"), ".a{background:url(a.webp)} .b{background:url(\"b.avif\")} .c{background:url('c.svg')}");
}

TEST_F(ParseTest, LinkedSheetsAndImports) {
    Serve("dir/css/site.css", "body{}");
    Serve("dir/css/imp.css", "p{}");
    Serve("dir/a.css", "q{}");
    const std::string out =
        Page("<link rel=stylesheet href=\"css/site.css?v=2\"><link href=\"css/site.css\">"
             "<style>@import url('css/imp.css'); @import url(a.css) screen;</style>");
    EXPECT_TRUE(Has(out, "href=\"site.css?v=2\"><link href=\"site.css\">"));
    EXPECT_TRUE(Has(out, "@import url(\"imp.css\"); @import url(\"a.css\") screen;"));
    EXPECT_EQ(seam.fetches.size(), 3u);
}

TEST_F(ParseTest, SheetsAreScannedAgainstTheirOwnAddresses) {
    // The page lies below the site root, its sheet in another folder.
    gUrl = "http://h.test/a/b/page.htm";
    seam.web["http://h.test/static/css/site.css"] =
        "body{background:url(../img/logo.gif)} .x{background:url(x.gif?v=3)} i{background:url(icon.jpeg)}\n"
        "@font-face{font-family:F;src:url(\"../fonts/f.woff2\") format(\"woff2\")}\n"
        "@import url(\"more.css\") print;";
    seam.web["http://h.test/static/img/logo.gif"] = "L";
    seam.web["http://h.test/static/css/x.gif"] = "X";
    seam.web["http://h.test/static/css/icon.jpeg"] = "I";
    seam.web["http://h.test/static/fonts/f.woff2"] = "F";
    seam.web["http://h.test/static/css/more.css"] = ".m{background:url('m.png')}";
    seam.web["http://h.test/static/css/m.png"] = "M";
    const std::string out = Page("<link rel=\"stylesheet\" href=\"/static/css/site.css\">");
    EXPECT_EQ(out, "<link rel=\"stylesheet\" href=\"site.css\">");
    EXPECT_EQ(seam.File("site.css"),
              "body{background:url(logo.gif)} .x{background:url(x.gif?v=3)} i{background:url(icon.jpeg)}\n"
              "@font-face{font-family:F;src:url(\"f.woff2\") format(\"woff2\")}\n"
              "@import url(\"more.css\") print;");
    EXPECT_EQ(seam.File("more.css"), ".m{background:url('m.png')}");
    EXPECT_TRUE(seam.Fetched("http://h.test/static/css/m.png"));
    EXPECT_FALSE(seam.Fetched("http://h.test/a/b/img/logo.gif"));
}

// A sheet that names further sheets in link tags (as some generated sheets
// do): each is fetched against the sheet's own address and the tag points
// at the saved copy; a name in a comment is left alone.
TEST_F(ParseTest, LinkTagsInsideASheetFetchTheirSheets) {
    gUrl = "http://h.test/a/page.htm";
    seam.web["http://h.test/css/outer.css"] =
        "<link rel=stylesheet href=\"inner.css\">\n/* <link href=\"old.css\"> */\nbody{}";
    seam.web["http://h.test/css/inner.css"] = "p{}";
    seam.web["http://h.test/css/old.css"] = "q{}";
    const std::string out = Page("<link rel=stylesheet href=\"/css/outer.css\">");
    EXPECT_EQ(out, "<link rel=stylesheet href=\"outer.css\">");
    EXPECT_TRUE(seam.Fetched("http://h.test/css/inner.css"));
    EXPECT_FALSE(seam.Fetched("http://h.test/css/old.css"));
    EXPECT_EQ(seam.File("inner.css"), "p{}");
    EXPECT_EQ(seam.File("outer.css"), "<link rel=stylesheet href=\"inner.css\">\n/* <link href=\"old.css\"> */\nbody{}");
}

// A link tag whose sheet cannot be had lists nothing as parsed: neither its
// own name nor the name of the sheet fetched before it.
TEST_F(ParseTest, ASheetLinkedFromASheetThatCannotBeHadIsNotListedAsParsed) {
    gUrl = "http://h.test/a/page.htm";
    seam.web["http://h.test/css/outer.css"] = "<link rel=stylesheet href=\"inner.css\">\n<link href=\"gone.css\">\nbody{}";
    seam.web["http://h.test/css/inner.css"] = "p{}";
    Page("<link rel=stylesheet href=\"/css/outer.css\">");
    EXPECT_TRUE(seam.Fetched("http://h.test/css/inner.css"));
    const std::string parsed = ::gsCssParsed;
    EXPECT_EQ(parsed.find("gone.css"), std::string::npos) << parsed;
    const std::size_t first = parsed.find(" inner.css ");
    ASSERT_NE(first, std::string::npos) << parsed;
    EXPECT_EQ(parsed.find(" inner.css ", first + 1), std::string::npos) << parsed;
}

TEST_F(ParseTest, SheetsLinkedAsTextCss) {
    Serve("style.php", "a{}");
    const std::string out = Page("<link rel=stylesheet type=text/css href=/style.php?v=2>");
    EXPECT_EQ(out, "<link rel=stylesheet type=text/css href=style.php>");
    EXPECT_TRUE(seam.Fetched("http://h.test/style.php?v=2"));
}

TEST_F(ParseTest, EverySheetOfAFamilyIsParsed) {
    for (const char* n : {"theme.css", "theme1.css", "theme2.css"}) {
        Serve(std::string("dir/") + n, "b{background:url(" + std::string(n) + ".png)}");
        Serve(std::string("dir/") + n + ".png");
    }
    Page("<link href=\"theme.css\"><link href=\"theme1.css\"><link href=\"theme2.css\">");
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/theme2.css.png"));
}

TEST_F(ParseTest, FlashMovies) {
    Serve("dir/intro.swf");
    EXPECT_EQ(Page("<object data='intro.swf'></object>"),
              "<object data='intro.swf'><param name=\"movie\" value=\"intro.swf\"></object>");
    seam.fetches.clear();
    gsDupes.clear();
    Serve("dir/m/intro2.swf");
    EXPECT_EQ(Page("<object><param name=movie value=\"m/intro2.swf\"><embed src='m/intro2.swf?autoplay=1'></object>"),
              "<object><param name=movie value=\"intro2.swf\"><embed src='intro2.swf?autoplay=1'></object>");
    EXPECT_EQ(seam.fetches.size(), 1u);
    // ".swf" twice is logged and passed over; one in the first five bytes is not found.
    seam.fetches.clear();
    Page(".swf <embed src=\"a.swf.swf\">");
    EXPECT_TRUE(seam.fetches.empty());
}

TEST_F(ParseTest, TrackerScriptsBecomeOneComment) {
    seam.Put("t.js", "document.cookie = 'a'; /* x */ f();");
    seam.Put("jquery.min.js", "jQuery=function(){};");
    seam.Put("blank.js", "  \r\n ");
    Page("<p>x</p>");
    EXPECT_EQ(seam.File("t.js"), "/* document.cookie = 'a';  x  f(); */");
    EXPECT_EQ(seam.File("jquery.min.js"), "jQuery=function(){};");  // a library the page needs offline
    EXPECT_EQ(seam.File("blank.js"), "  \r\n ");
}

TEST_F(ParseTest, CancelKeepsWhatWasRewrittenSkipLinkGivesNothing) {
    const std::string page = "<img src=\"a/a.gif\"><img src=\"b/b.gif\">";
    Serve("dir/a/a.gif");
    Serve("dir/b/b.gif");
    // Cancel is pressed while the first picture is fetched.
    struct Flag : parsetest::MemorySeam {
        capture::FetchResult Fetch(const capture::FetchRequest& r) override {
            auto out = MemorySeam::Fetch(r);
            gbCancelImport = true;
            return out;
        }
    } flag;
    flag.web = seam.web;
    capture::SetSeam(&flag);
    EXPECT_EQ(Page(page), "<img src=\"a.gif\"><img src=\"b/b.gif\">");
    capture::SetSeam(&seam);
    gbCancelImport = false;
    gbSkipLink = true;
    EXPECT_EQ(Page(page), "");
}

}  // namespace

namespace {

// The words of a page, every byte that is no markup, in order.
std::string Words(const std::string& page) { return capture::MarkupSpans(page).Words(page); }

}  // namespace

// An article and a tutorial written the way sites write them name scripts,
// pictures, sheets, trackers and cookies in their words: in paragraphs, in a
// <pre>, escaped, in a title, a picture's alternative text and a field.
// Every scanner passes over them (nothing they name is fetched) and every
// whole-page step leaves them as they came, while the page's own markup
// is still collected and made inert.
TEST_F(ParseTest, ThePagesWordsAreNeitherRewrittenNorFetched) {
    Serve("dir/js/app.js", "document.cookie='a=1'; load('later.js');");
    Serve("dir/img/hero.png");
    Serve("dir/css/site.css", "body{background:url(../img/bg.png)}");
    Serve("dir/img/bg.png");
    const std::string article =
        "<!DOCTYPE html><html><head><title>Why Node.js, socket.io and jquery.min.js still matter</title>"
        "<link rel=stylesheet href=\"css/site.css\"><script src=\"js/app.js\"></script>"
        "<script>if (document.cookie) window.moveTo(0,0);</script></head><body>"
        "<h1>Node.js in 2026</h1><p>We moved from jquery.min.js to Node.js, read document.cookie less and "
        "left connect.facebook.net, addthis and google-analytics.com\"; behind. See button.js and main.js.</p>"
        "<img src=\"img/hero.png\" alt=\"Node.js and socket.io.js logos\" title=\"url(logo.png)\">"
        "<p>Install with <code>npm i socket.io</code>; the client is /socket.io/socket.io.js.</p>"
        "<form><input name=q placeholder=\"search app.js\" value=\"vendor/chai.js\"></form></body></html>";
    const std::string tutorial =
        "<html><head><style>pre{background:url(img/bg.png)}</style></head><body>"
        "<h2>Loading scripts</h2><pre>&lt;script src=\"vendor/chai.js\"&gt;&lt;/script&gt;\n"
        "&lt;img src=\"img/cat.gif\" srcset=\"cat@2x.gif 2x\"&gt;\n"
        "&lt;link rel=\"stylesheet\" href=\"print.css\"&gt;\n"
        "&lt;style&gt;@import url(theme.css); .x{background:url('img/tile.png')}&lt;/style&gt;</pre>"
        "<p>Write <code>url(</code> or <code>@import \"rule.css\";</code> in a sheet, "
        "<code>&lt;base href=\"/\"&gt;</code> in the head, <code>%3Cimg src=x.gif%3E</code> in a script.</p>"
        "<textarea><script src=\"try.js\"></script><iframe src=\"x.htm\"></iframe></textarea>"
        "<!-- <img src=\"img/old.png\"> --></body></html>";
    for (const std::string& page : {tutorial, article}) {
        seam.fetches.clear();
        const std::string out = Page(page);
        EXPECT_EQ(Words(out), Words(page)) << out;
        for (const std::string& a : seam.Addresses())
            for (const char* named : {"chai", "socket", "jquery", "Node", "cat", "print", "theme", "tile", "try",
                                      "x.htm", "x.gif", "rule", "old.png", "logo"})
                EXPECT_EQ(a.find(named), std::string::npos) << a << " was fetched for the page's words";
    }
    // The article's own markup is still collected and made inert.
    EXPECT_TRUE(seam.Fetched("http://h.test/dir/img/hero.png"));
    const std::string out = Page(article);
    EXPECT_TRUE(Has(out, "src=\"app.js\"")) << out;
    EXPECT_TRUE(Has(out, "<script>if (document.Xcookie)")) << out;
    EXPECT_TRUE(Has(out, "href=\"site.css\"")) << out;
}

// A reference a scanner reads out of an attribute's value is rewritten
// inside that value, and so that the value is read as before: one that
// seemed to run on over the value's closing quote, or whose rewrite would
// have begun an unquoted value with a quote, leaves the tag as it was, and
// a movie's parameter goes in after its object's tag only where that tag
// is one (all found by the fuzzer: the page's words after the tag were
// read as part of it).
TEST_F(ParseTest, ARewriteStaysInsideTheAttributeValueItStandsIn) {
    Serve("dir/img/c.gif");
    const std::string handler = "<link onmouseout=\"this.src=imgOut('a.gif','b.jpg')\">\n<p>words</p>";
    std::string out = Page(handler);
    EXPECT_TRUE(Has(out, "onmouseout=\"this.src=imgOut(")) << out;
    EXPECT_TRUE(Has(out, "')\">\n<p>words</p>")) << out;
    EXPECT_EQ(Words(out), Words(handler)) << out;
    const std::string unquoted = "<img src=img/',c.gif><img alt=\"x\">\n<p>more words</p><img src='b.gif'>";
    out = Page(unquoted);
    EXPECT_EQ(Words(out), Words(unquoted)) << out;
    Serve("dir/m.swf");
    const std::string held = "<div data-html=\"<object data='m.swf'></object>\">\n<p>last words</p></div>";
    out = Page(held);
    EXPECT_EQ(Words(out), Words(held)) << out;
    EXPECT_FALSE(Has(out, "<param")) << out;
    // The quote an attribute closes with is no part of the address after
    // it, and an address joined from the page's protocol in a handler keeps
    // the handler's quotes, while the rest of the page is made inert.
    for (const std::string& page : {std::string("<link c='x\"><style>.b{background:url('img/b.png')}</style>\n<p>w1</p>"),
                                    std::string("<body onload=\"x='\"+window.location.protocol+\"//h.com/a.js';\">"
                                                "\n<p>w2</p><script>document.cookie</script></body>")}) {
        out = Page(page);
        EXPECT_EQ(Words(out), Words(page)) << out;
    }
    EXPECT_TRUE(Has(out, "<script>document.Xcookie</script>")) << out;
}

namespace {

// The addresses of a page that lead elsewhere (its links, its forms'
// targets, its citations), in order.
std::vector<std::string> LinkTargets(const std::string& page) {
    std::vector<std::string> out;
    for (const auto& s : capture::MarkupSpans(page).All())
        if (s.kind == capture::SpanKind::Link) out.push_back(page.substr(s.begin, s.end - s.begin));
    return out;
}

// A tech news front page names its tag pages, a wiki's articles and a
// package registry's pages with names that end as files do ("node.js",
// "jquery.min.js", a gallery's "launch.png"); its forms post to addresses of
// the same shape. Each is served here as what its name says, so a scanner
// that took one for a file would get it: no scanner asks for any, and every
// one leads in the copy where it led live. The scripts the page does load
// (by tag, by preload, from a handler, from a link whose address is a
// script, from a script) are all saved.
TEST_F(ParseTest, WhereThePageLeadsIsNeitherFetchedNorRewritten) {
    const char* leads[] = {"tags/node.js", "wiki/Socket.io", "topics/vue.js", "package/jquery.min.js",
                           "tags/next.js", "r/three.js", "gallery/launch.png", "photos/full/keynote.jpg",
                           "maps/europe.js", "newsletter/signup.js", "drafts/save.js", "wiki/Node.js",
                           "de/tags/node.js", "tags/d3.js", "themes/stars.png", "archive/intro.swf",
                           "feeds/node.js.xml", "hit.js"};
    for (const char* p : leads) Serve(std::string("dir/") + p, "var lead = 1;");
    for (const char* p : leads) Serve(p, "var lead = 1;");
    for (const char* p : {"dir/js/app.js", "dir/js/mod.js", "dir/js/more.js", "dir/js/gallery.js", "dir/js/late.js"})
        Serve(p, "var ok = 1;");
    Serve("dir/img/keynote-thumb.png");
    const std::string page =
        "<!DOCTYPE html><html><head><title>Dev Weekly</title>"
        "<link rel=\"canonical\" href=\"https://h.test/tags/node.js\">"
        "<link rel=\"alternate\" hreflang=\"de\" href=\"/de/tags/node.js\">"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"feeds/node.js.xml\">"
        "<link rel=\"modulepreload\" href=\"js/mod.js\"><script src=\"js/app.js\"></script></head><body>"
        "<nav><a href=\"tags/node.js\">Node.js</a> <a href='wiki/Socket.io'>Socket.io</a> "
        "<a href=topics/vue.js>Vue.js</a> <a class=\"pkg\" href=\"/package/jquery.min.js\">jquery</a> "
        "<a href=\"tags/next.js\" ping=\"/hit.js\">Next.js</a> <a href=\"//h.test/r/three.js?sort=top\">three</a></nav>"
        "<a onmouseover=\"this.className='hot'\" href=\"gallery/launch.png\">Launch gallery</a>"
        "<a href=\"photos/full/keynote.jpg\"><img src=\"img/keynote-thumb.png\" alt=\"Keynote\"></a>"
        "<a href=\"themes/preview?background=stars.png\">Stars theme</a> <a href=\"archive/intro.swf\">1998 intro</a>"
        "<map name=m><area shape=rect coords=\"0,0,9,9\" href=\"maps/europe.js\" alt=\"Europe\"></map>"
        "<form action=\"newsletter/signup.js\" method=\"post\"><button formaction=\"drafts/save.js\">Save</button></form>"
        "<blockquote cite=\"https://h.test/wiki/Node.js\">Node.js is a runtime.</blockquote>"
        "<svg width=10 height=10><a xlink:href=\"tags/d3.js\"><text>d3</text></a></svg>"
        "<a href=\"#top\" onclick=\"load('js/more.js')\">More</a> <a href=\"javascript:open('js/gallery.js')\">Open</a>"
        "<script>setTimeout(function () { load('js/late.js'); }, 10);</script></body></html>";
    for (const bool framePage : {false, true}) {
        SCOPED_TRACE(framePage ? "as a frame page" : "as the page");
        seam.fetches.clear();
        capture::ResetParserState();
        gsDupes.clear();
        const std::string out = framePage ? capture::HtmlParseQuick(page, "7", "front.htm") : Page(page);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(LinkTargets(out), LinkTargets(page)) << out;
        EXPECT_EQ(LinkTargets(page).size(), 20u);
        for (const std::string& a : seam.Addresses())
            for (const char* p : leads)
                EXPECT_EQ(a.find(p), std::string::npos) << a << " was fetched for a link";
        if (framePage) continue;
        for (const char* p : {"dir/js/app.js", "dir/js/mod.js", "dir/js/more.js", "dir/js/gallery.js", "dir/js/late.js",
                              "dir/img/keynote-thumb.png"})
            EXPECT_TRUE(seam.Fetched(std::string("http://h.test/") + p)) << p;
        for (const char* kept : {"src=\"app.js\"", "href=\"mod.js\"", "load('more.js')", "open('gallery.js')",
                                 "load('late.js')", "src=\"keynote-thumb.png\""})
            EXPECT_TRUE(Has(out, kept)) << kept << " in\n" << out;
    }
}

}  // namespace
