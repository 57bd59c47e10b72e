// Which bytes of a page the capture may change: pages written the way
// sites write them, each piece asked for by its own words.
#include "capture/common/markup_spans.h"

#include <gtest/gtest.h>

namespace {

using capture::ChangeMarkup;
using capture::MarkupSpans;
using capture::ReplaceInMarkup;
using capture::SpanKind;

const char* Name(SpanKind k) {
    switch (k) {
    case SpanKind::Text: return "text";
    case SpanKind::Tag: return "tag";
    case SpanKind::Script: return "script";
    case SpanKind::Style: return "style";
    case SpanKind::Comment: return "comment";
    case SpanKind::Link: return "link";
    }
    return "?";
}

// Each piece of a page (its first occurrence after the one before) and what
// it must be, every byte of it.
struct Piece {
    const char* bytes;
    SpanKind kind;
};
struct Case {
    const char* page;
    std::vector<Piece> pieces;
};

// Every byte of each piece is of the piece's kind.
void ExpectPieces(const Case& c) {
    const std::string page = c.page;
    const MarkupSpans spans(page);
    std::size_t from = 0;
    for (const Piece& p : c.pieces) {
        const std::size_t at = page.find(p.bytes, from);
        ASSERT_NE(at, std::string::npos) << p.bytes;
        for (std::size_t i = at; i < at + std::string_view(p.bytes).size(); ++i)
            EXPECT_EQ(Name(spans.KindAt(i)), std::string(Name(p.kind)))
                << "byte " << i - at << " of \"" << p.bytes << "\" in " << page;
        from = at + 1;
    }
}

TEST(MarkupSpans, TagsScriptsAndStylesAreMarkupAndEverythingShownIsText) {
    using K = SpanKind;
    const Case cases[] = {
        {"<p class=lead>Built on Node.js and socket.io.</p>",
         {{"<p class=lead>", K::Tag}, {"Built on Node.js and socket.io.", K::Text}, {"</p>", K::Tag}}},
        // A tutorial's code, escaped or raw where the element holds text only.
        {"<pre><code>&lt;script src=\"vendor/chai.js\"&gt;&lt;/script&gt;</code></pre>",
         {{"&lt;script src=\"vendor/chai.js\"&gt;&lt;/script&gt;", K::Text}}},
        {"<textarea rows=3><script src=\"a.js\"></script></textarea><title><img src=t.png></title>",
         {{"<textarea rows=3>", K::Tag}, {"<script src=\"a.js\"></script>", K::Text}, {"</textarea>", K::Tag},
          {"<img src=t.png>", K::Text}}},
        {"<xmp><link rel=stylesheet href=x.css></xmp><plaintext><img src=z.png>",
         {{"<link rel=stylesheet href=x.css>", K::Text}, {"<img src=z.png>", K::Text}}},
        // A script's text runs to its own end tag, whatever it holds; an
        // end tag it writes inside a comment that opened a script does not
        // end it.
        {"<script>var s = \"</div><img src=a.png>\"; load('b.js')</script><p>after</p>",
         {{"var s = \"</div><img src=a.png>\"; load('b.js')", K::Script}, {"after", K::Text}}},
        {"<script><!--\ndocument.write('<script src=c.js></script>'); d.js\n--></script><p>words</p>",
         {{"document.write('<script src=c.js></script>'); d.js", K::Script}, {"words", K::Text}}},
        {"<STYLE media=screen>p{background:url(a.png)} @import 'b.css';</STYLE>text",
         {{"p{background:url(a.png)} @import 'b.css';", K::Style}, {"text", K::Text}}},
        // Attribute values are markup, quoted ">" included, but for those a
        // reader sees as words.
        {"<a title='a > b' href=x.htm>words</a>",
         {{"a > b", K::Text}, {"' href=", K::Tag}, {"x.htm", K::Link}, {">", K::Tag}, {"words", K::Text}}},
        {"<img alt=\"The Node.js logo\" src=\"n.png\" style=\"background:url(s.png)\">",
         {{"The Node.js logo", K::Text}, {"\" src=\"n.png\" style=\"background:url(s.png)\">", K::Tag}}},
        {"<input placeholder=\"e.g. app.js\" value=\"jquery.min.js\"><param name=movie value=\"m.swf\">",
         {{"e.g. app.js", K::Text}, {"jquery.min.js", K::Text}, {"m.swf", K::Tag}}},
        {"<!-- <img src=c.png> --><!--[if IE]><script src=ie.js></script><![endif]--><!DOCTYPE html>",
         {{"<!-- <img src=c.png> -->", K::Comment}, {"<script src=ie.js></script>", K::Comment}, {"<!DOCTYPE html>", K::Comment}}},
        // What a page shows without scripts is markup and words as anywhere.
        {"<noscript><img src=\"p.gif\">Please enable scripts to see document.cookie.</noscript>",
         {{"<img src=\"p.gif\">", K::Tag}, {"Please enable scripts to see document.cookie.", K::Text}}},
        // A drawing's own style and script are code; one that closes itself
        // holds nothing.
        {"<svg><style>.a{fill:url(#g)}</style><script href=\"s.js\"/><text>Label</text></svg><p>tail words</p>",
         {{".a{fill:url(#g)}", K::Style}, {"<script href=\"s.js\"/>", K::Tag}, {"Label", K::Text}, {"tail words", K::Text}}},
        {"a < b, c > d; x <= y", {{"a < b, c > d; x <= y", K::Text}}},
        // A frame's fallback is no markup the browser reads.
        {"<iframe src=f.htm><img src=q.png></iframe>", {{"<iframe src=f.htm>", K::Tag}, {"<img src=q.png>", K::Text}}},
    };
    for (const Case& c : cases) {
        ExpectPieces(c);
        const std::string page = c.page;
        const MarkupSpans spans(page);
        // The spans cover the page, in order.
        std::size_t end = 0;
        for (const auto& s : spans.All()) {
            EXPECT_EQ(s.begin, end) << page;
            end = s.end;
        }
        EXPECT_EQ(end, page.size()) << page;
    }
}

// Where a page leads, it loads nothing from: a news site's tag pages, a
// wiki's article, a form's target, a quotation's source, the page's
// canonical address and translations. What loads with the page (scripts,
// sheets, preloads, icons, a link whose address is a script) stays markup.
TEST(MarkupSpans, AddressesThePageLeadsToStandApartFromWhatItLoads) {
    using K = SpanKind;
    const Case cases[] = {
        {"<nav><a class=\"tag\" href=\"/tags/node.js\">Node.js</a> <a href=/wiki/Socket.io>Socket.io</a></nav>",
         {{"<a class=\"tag\" href=\"", K::Tag}, {"/tags/node.js", K::Link}, {"\">", K::Tag}, {"Node.js", K::Text},
          {"/wiki/Socket.io", K::Link}, {">", K::Tag}}},
        {"<map><AREA shape=rect coords=\"0,0,9,9\" HREF='/maps/eu.js' ping=\"/hit.js\" alt=\"Europe\"></map>",
         {{"coords=\"0,0,9,9\"", K::Tag}, {"/maps/eu.js", K::Link}, {"/hit.js", K::Link}, {"Europe", K::Text}}},
        {"<form action=\"/newsletter/signup.js\" method=post><button formaction=\"/drafts/save.js\">Save</button>"
         "<input type=submit formaction=/drafts/send.js></form>",
         {{"/newsletter/signup.js", K::Link}, {"\" method=post>", K::Tag}, {"/drafts/save.js", K::Link},
          {"/drafts/send.js", K::Link}}},
        {"<blockquote cite=\"https://wiki.example/wiki/Node.js\"><q cite=\"/quotes/vue.js\">x</q></blockquote>",
         {{"https://wiki.example/wiki/Node.js", K::Link}, {"/quotes/vue.js", K::Link}}},
        // A <link>'s rel says which it is, in any case and order.
        {"<link rel=\"canonical\" href=\"https://news.example/tags/node.js\">"
         "<link hreflang=de href=\"/de/tags/node.js\" rel=\"Alternate\">"
         "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/tags/node.js/feed.xml\">"
         "<link rel=\"alternate stylesheet\" href=\"dark.css\"><link rel=stylesheet href=site.css>"
         "<link rel=modulepreload href=\"/js/app.js\"><link rel=\"preload\" as=\"script\" href=\"/js/x.js\">"
         "<link rel=\"shortcut icon\" href=\"/favicon.ico\"><link type=\"text/css\" href=\"old.css\">",
         {{"https://news.example/tags/node.js", K::Link}, {"/de/tags/node.js", K::Link}, {"/tags/node.js/feed.xml", K::Link},
          {"dark.css", K::Tag}, {"site.css", K::Tag}, {"/js/app.js", K::Tag}, {"/js/x.js", K::Tag},
          {"/favicon.ico", K::Tag}, {"old.css", K::Tag}}},
        // An address that is a script runs in the page, as a handler does.
        {"<a href=\"javascript:load('gallery.js')\" onclick=\"load('more.js')\">a</a>"
         "<a href=\" JavaScript:void(0)\">b</a><a onclick=\"go('c.js')\" href=\"/c.htm\">c</a>",
         {{"javascript:load('gallery.js')", K::Tag}, {"load('more.js')", K::Tag}, {" JavaScript:void(0)", K::Tag},
          {"go('c.js')", K::Tag}, {"/c.htm", K::Link}}},
        {"<svg><a xlink:href=\"/tags/d3.js\"><text>D3 charts</text></a></svg><script src=\"/tags/node.js\"></script>",
         {{"/tags/d3.js", K::Link}, {"D3 charts", K::Text}, {"/tags/node.js", K::Tag}}},
    };
    for (const Case& c : cases) ExpectPieces(c);
    // The whole-page steps leave them too: a share link stays a link.
    const std::string page = "<a href=\"https://www.facebook.com/devweekly\">Follow</a>"
                             "<script src=\"https://connect.facebook.net/sdk.js\"></script>";
    EXPECT_EQ(ReplaceInMarkup(page, "facebook.", "Xfacebook."),
              "<a href=\"https://www.facebook.com/devweekly\">Follow</a>"
              "<script src=\"https://connect.Xfacebook.net/sdk.js\"></script>");
    EXPECT_EQ(ChangeMarkup(page,
                           [](std::string m) {
                               for (std::size_t at = m.find("facebook."); at != std::string::npos;
                                    at = m.find("facebook.", at + 2))
                                   m.insert(at, "X");
                               return m;
                           }),
              ReplaceInMarkup(page, "facebook.", "Xfacebook."));
}

TEST(MarkupSpans, AttributesAreReadAsABrowserReadsThem) {
    const std::string page = "<iframe title=\"x > y\" SRCDOC='<p>a</p>' sandbox data-x=1 src = f.htm>";
    const MarkupSpans spans(page);
    const auto frames = spans.StartTags("iframe");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].end, page.size());
    const auto srcdoc = MarkupSpans::AttributeOf(page, frames[0], "srcdoc");
    ASSERT_TRUE(srcdoc.has_value());
    EXPECT_EQ(page.substr(srcdoc->valueBegin, srcdoc->valueEnd - srcdoc->valueBegin), "<p>a</p>");
    EXPECT_EQ(srcdoc->quote, '\'');
    const auto sandbox = MarkupSpans::AttributeOf(page, frames[0], "sandbox");
    ASSERT_TRUE(sandbox.has_value());
    EXPECT_FALSE(sandbox->hasValue);
    const auto src = MarkupSpans::AttributeOf(page, frames[0], "src");
    ASSERT_TRUE(src.has_value());
    EXPECT_EQ(page.substr(src->valueBegin, src->valueEnd - src->valueBegin), "f.htm");
}

// A change made across the whole page reaches its markup alone, and the
// page's words and comments come back byte for byte, whatever bytes they
// hold (the marks that stand for them while the change runs included).
TEST(MarkupSpans, ChangesAcrossThePageReachItsMarkupAlone) {
    const std::string page =
        "<script>if (document.cookie) x.moveTo(0,0);</script>"
        "<p>Read document.cookie, then call moveTo(x, y). \x01" "0\x02 stays.</p>"
        "<!-- moveTo( in a comment --><a onclick=\"moveTo(1,1)\" title=\"moveTo(\">moveTo(</a>";
    EXPECT_EQ(ReplaceInMarkup(page, ".cookie", ".Xcookie"),
              "<script>if (document.Xcookie) x.moveTo(0,0);</script>"
              "<p>Read document.cookie, then call moveTo(x, y). \x01" "0\x02 stays.</p>"
              "<!-- moveTo( in a comment --><a onclick=\"moveTo(1,1)\" title=\"moveTo(\">moveTo(</a>");
    EXPECT_EQ(ChangeMarkup(page,
                           [](std::string m) {
                               for (std::size_t at = m.find("moveTo("); at != std::string::npos;
                                    at = m.find("moveTo(", at + 8))
                                   m.insert(at, "x");
                               return m;
                           }),
              "<script>if (document.cookie) x.xmoveTo(0,0);</script>"
              "<p>Read document.cookie, then call moveTo(x, y). \x01" "0\x02 stays.</p>"
              "<!-- moveTo( in a comment --><a onclick=\"xmoveTo(1,1)\" title=\"moveTo(\">moveTo(</a>");
    // Markup's own marks are its own.
    EXPECT_EQ(ChangeMarkup("<a href='\x01" "1\x02'>t</a>", [](std::string m) { return m; }), "<a href='\x01" "1\x02'>t</a>");
}

// Whether a page is a frame set or holds an inline frame is read from its
// tags: the same names in a comment left from an old layout, a tutorial's
// example, a title or a script that writes frames are words or code, and
// the page is taken as the single page it is.
TEST(MarkupSpans, FramesAreKnownByTheirTagsNotByTheirNames) {
    struct FrameCase {
        const char* what;
        std::string page;
        bool frames, frameSet, inlineFrame;
    };
    const std::string longHead = "<html><head><!--" + std::string(6000, ' ') + "--></head>";
    const FrameCase cases[] = {
        {"a frame set", "<html><head><title>Docs</title></head><FRAMESET cols=\"20%,*\"><frame src=\"toc.html\">"
                        "<frame src=\"intro.html\"></FRAMESET></html>", true, true, false},
        {"an old layout in a comment", "<html><head><!-- was <frameset cols=\"20%,*\"> until 2009 --></head>"
                                       "<body><p>Now one page.</p></body></html>", false, false, false},
        {"a tutorial's example", "<body><h1>Frames</h1><xmp><frameset rows=\"50%,50%\"><frame src=\"a.html\">"
                                 "</frameset></xmp><textarea><iframe src=x></textarea></body>", false, false, false},
        {"a script that writes frames", "<head><script>if (top == self) document.write('<frameset cols=\"*\">"
                                        "<frame src=\"' + location + '\"><iframe>');</script></head><body>x</body>",
         false, false, false},
        {"a title naming them", "<title>Why <iframe> and <frameset> are slow</title><p>Text.</p>", false, false, false},
        {"an inline frame", "<body><p>Ad:</p><IFRAME src=\"ad.html\" width=300></IFRAME></body>", false, false, true},
        {"a frame set after a long head", longHead + "<frameset cols=\"*\"><frame src=a.html></frameset>", true,
         false, false},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(capture::HoldsFrames(c.page), c.frames);
        // A frame set counts where the page begins, as the import reads it.
        EXPECT_EQ(capture::HasStartTag(c.page, "frameset", 5000), c.frameSet);
        EXPECT_EQ(capture::HasStartTag(c.page, "iframe"), c.inlineFrame);
    }
}

}  // namespace
