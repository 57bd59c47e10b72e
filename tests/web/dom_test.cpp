// The document object model as the program reads it: serialisation, rendered
// text, element properties, collections, the selection and events.
#include <gtest/gtest.h>

#include "platform/vb/error.h"
#include "platform/web/html_parser.h"

using namespace web;

namespace {

// The given address is the base for relative links, so tests that pass none get results under the
// default page's folder: next.htm comes out as /dir/next.htm on the same host.
DocumentPtr Parse(std::string_view html, std::string url = "http://example.com/dir/page.html") {
    return ParseHtml(html, std::move(url));
}

// Returns the first match in document order, or null when the tag does not occur. The callers use
// the result without a check, so their markup has to contain the tag.
ElementPtr First(const DocumentPtr& doc, std::string_view tag) {
    auto list = doc->getElementsByTagName(tag);
    return list.empty() ? nullptr : list.front();
}

}  // namespace

// Each source is wrapped in a page and read back through the body's innerHTML, so the expected
// string covers just the fragment and not the tags the wrapper adds.
TEST(Serialize, OuterHtmlAsABrowserWritesIt) {
    struct Case {
        const char* source;
        const char* bodyInner;
    } cases[] = {
        // Attributes keep source order; quoting becomes double quotes.
        {"<a href=x.htm class='c' id=i>t</a>", R"(<a href="x.htm" class="c" id="i">t</a>)"},
        {"<input checked type=checkbox>", R"(<input checked="" type="checkbox">)"},
        {R"(<p title='say "hi"' data-x="a&amp;b">x</p>)",
         R"(<p title="say &quot;hi&quot;" data-x="a&amp;b">x</p>)"},
        // Void elements have no end tag; missing end tags are supplied.
        {"<img src=a.gif><br><p>one<p>two", R"(<img src="a.gif"><br><p>one</p><p>two</p>)"},
        // Text is escaped, script text is not; comments are kept.
        {"<p>a &lt; b &amp; c&nbsp;d</p><script>if (a<b && c) x();</script><!-- note -->",
         "<p>a &lt; b &amp; c&nbsp;d</p><script>if (a<b && c) x();</script><!-- note -->"},
        // Upper-case source tags and attribute names come out lower case.
        {"<DIV ID=Top><B>x</B></DIV>", R"(<div id="Top"><b>x</b></div>)"},
        {"<unknown-tag foo=1>y</unknown-tag>", R"(<unknown-tag foo="1">y</unknown-tag>)"},
    };
    // Every row gets a new document, so no state passes between rows. The source is printed on
    // failure because all rows share the same assertion line.
    for (const Case& c : cases) {
        auto doc = Parse(std::string("<html><body>") + c.source + "</body></html>");
        EXPECT_EQ(doc->body()->innerHTML(), c.bodyInner) << c.source;
    }
}

// The markup has no html, head or body tags and leaves the paragraph open. The parser supplies
// them, sorting the title into the head and the paragraph into the body. The doctype stands beside
// the root element, so it is not part of its outerHTML.
TEST(Serialize, DocumentElementOuterHtmlHoldsHeadAndBody) {
    auto doc = Parse("<!DOCTYPE html><title>T</title><p>x");
    EXPECT_EQ(doc->documentElement()->outerHTML(),
              "<html><head><title>T</title></head><body><p>x</p></body></html>");
    // The lookup ignores the case of the tag name: the upper-case name finds the element that is
    // written out in lower case.
    EXPECT_EQ(doc->getElementsByTagName("HTML").at(0)->outerHTML(), doc->documentElement()->outerHTML());
    EXPECT_EQ(doc->body()->outerHTML(), "<body><p>x</p></body>");
}

// Outside pre, runs of blanks and line ends shrink to one blank, even across element borders: the
// blank before the i element and the one inside it give a single blank. Line ends come out as CR
// LF. Two paragraphs are separated by an empty line, while div, li and h1 give just one break;
// cells are joined by a tab and rows by a line break.
TEST(InnerText, BrowserRules) {
    struct Case {
        const char* body;
        const char* text;
    } cases[] = {
        {"  Hello   \n  world  ", "Hello world"},
        {"<p>One</p><p>Two</p>", "One\r\n\r\nTwo"},
        {"<div>a</div><div>b</div>", "a\r\nb"},
        {"line1<br>line2<br/>line3", "line1\r\nline2\r\nline3"},
        {"a <b>bold</b> <i> it </i> z", "a bold it z"},
        {"<script>var x = 1;</script><style>p{}</style>shown", "shown"},
        {"<pre>  keep\n   this</pre>", "  keep\r\n   this"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>", "a\tb\r\nc\td"},
        {"<ul><li>one</li><li>two</li></ul>", "one\r\ntwo"},
        {"<div hidden>no</div><span style='display: none'>no</span>yes", "yes"},
        {"<h1>Title</h1>text", "Title\r\ntext"},
        // A host shows its declarative shadow root, its own children only
        // through the root's slots (by name, the rest in the slot without
        // one, a slot given nothing showing its own words); a plain
        // template shows nothing.
        {"<x-card><template shadowrootmode=\"open\"><b>Card</b> <slot name=\"t\"></slot> | <slot></slot> | "
         "<slot name=\"none\">fallback</slot></template>light <i slot=\"t\">titled</i> rest</x-card>",
         "Card titled | light rest | fallback"},
        {"<x-a><template shadowroot=\"open\">outer <x-b><template shadowrootmode=\"open\">inner <slot></slot>"
         "</template><slot></slot></x-b></template>deep</x-a>",
         "outer inner deep"},
        {"<div><template><p>never</p></template>shown</div>", "shown"},
    };
    // The wrapper leaves body and html unclosed, which the parser must accept, and puts a title in
    // the head that must not show up in the body's text.
    for (const Case& c : cases) {
        auto doc = Parse(std::string("<html><head><title>ignored</title></head><body>") + c.body);
        EXPECT_EQ(doc->body()->innerText(), c.text) << c.body;
    }
}

// Contrasts the properties, which give resolved addresses, with getAttribute, which gives the
// words of the source.
TEST(Element, PropertiesAndResolvedAddresses) {
    auto doc = Parse(R"html(<body><a id=l1 class="big red" title=Tip href="../other page.htm#x">Go</a>
        <img src="/img/a.gif" alt=A><a href="mailto:me@example.com">m</a><a name=top>anchor</a>
        <a href="javascript:void(0)">js</a><map><area href="http://elsewhere.org/"></map>)html");
    auto a = doc->getElementById("l1");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->tagName(), "A");
    EXPECT_EQ(a->className(), "big red");
    EXPECT_EQ(a->title(), "Tip");
    // The page lies in /dir/, so the two dots lead to the root; the blank becomes %20 and the part
    // after # is kept.
    EXPECT_EQ(a->href(), "http://example.com/other%20page.htm#x");
    // The attribute name is matched without regard to case, and the value comes back as written,
    // neither resolved nor escaped.
    EXPECT_EQ(vb::CStr(a->getAttribute("HREF")), "../other page.htm#x");
    // An absent attribute reads as Null rather than as an empty string, so callers can tell the
    // two apart.
    EXPECT_TRUE(vb::IsNull(a->getAttribute("target")));
    EXPECT_EQ(First(doc, "img")->src(), "http://example.com/img/a.gif");
    EXPECT_EQ(a->parentElement()->tagName(), "BODY");
    // This compares pointers, so the tree has to hand out the same object for the same element on
    // each path to it.
    EXPECT_EQ(doc->body()->children().front(), a);

    auto links = doc->links();
    ASSERT_EQ(links.size(), 4u);  // anchors without href are not links; areas are
    // The collection follows document order. Addresses with a scheme of their own, such as mailto,
    // are left as they are and not joined to the page's address.
    EXPECT_EQ(links[1]->href(), "mailto:me@example.com");
    EXPECT_EQ(links[2]->href(), "javascript:void(0)");
    EXPECT_EQ(links[3]->tagName(), "AREA");
    // Here a name is what counts: the one element with a name and no href is in anchors and not in
    // links.
    ASSERT_EQ(doc->anchors().size(), 1u);
    EXPECT_EQ(doc->anchors()[0]->name(), "top");
    EXPECT_EQ(doc->images().size(), 1u);
}

// A base element takes the place of the page's own address when links are resolved, so p.htm lands
// in the site folder of the base and not in the page's folder.
TEST(Element, BaseHrefAndFileAddresses) {
    auto doc = Parse(R"(<head><base href="http://cdn.example.net/site/"></head><body><a href="p.htm">p</a>)");
    EXPECT_EQ(doc->links()[0]->href(), "http://cdn.example.net/site/p.htm");
    // For a page on disk the folder of the page is the base, and blanks are escaped in href and
    // src alike.
    auto local = Parse(R"(<body><a href="sub/my page.htm">x</a><img src="pic 1.jpg">)",
                       "file:///home/me/Web/12/index.html");
    EXPECT_EQ(local->links()[0]->href(), "file:///home/me/Web/12/sub/my%20page.htm");
    EXPECT_EQ(local->images()[0]->src(), "file:///home/me/Web/12/pic%201.jpg");
}

TEST(Document, TitleCollectionsAndAll) {
    auto doc = Parse(R"(<html><head><title>  My
        Page </title><script src=a.js></script></head><body><form><embed src=x.swf></form>
        <script>1</script></body></html>)");
    // The line break and the blanks around it shrink to one blank, and the blanks at both ends are
    // dropped.
    EXPECT_EQ(doc->title(), "My Page");
    // Counts the script in the head as well as the one in the body.
    EXPECT_EQ(doc->scripts().size(), 2u);
    EXPECT_EQ(doc->forms().size(), 1u);
    EXPECT_EQ(doc->embeds().size(), 1u);
    EXPECT_EQ(doc->all().front()->tagName(), "HTML");
    EXPECT_EQ(doc->getElementsByTagName("*").size(), doc->all().size());
    // With nothing focused the body is the active element, not null. A click on a link changes
    // this, as the first events test shows.
    EXPECT_EQ(doc->activeElement(), doc->body());
    EXPECT_EQ(std::string(Document::TypeName()), "HTMLDocument");
}

// The selection object is fetched once and read after each change, so it must reflect the
// document's current selection and not a copy from the time of the call.
TEST(Selection, TextAndHtmlOfARange) {
    auto doc = Parse("<body><p>First <b>bold words</b> here</p><p>Second para</p>");
    auto sel = doc->selection();
    EXPECT_EQ(sel->type(), "None");
    // With nothing selected there is still a range to read, and its text is empty.
    EXPECT_EQ(sel->createRange()->text(), "");

    ASSERT_TRUE(doc->SelectText("bold"));
    EXPECT_EQ(sel->type(), "Text");
    EXPECT_EQ(sel->createRange()->text(), "bold");
    // Inside an element of inline look: that element is written around it.
    EXPECT_EQ(sel->createRange()->htmlText(), "<b>bold</b>");

    // Across elements: the partly selected elements are written around it.
    ASSERT_TRUE(doc->SelectText("words here"));
    EXPECT_EQ(sel->createRange()->htmlText(), "<b>words</b> here");
    // The search runs over the text and not the markup, so a string with a tag in it is not found.
    EXPECT_FALSE(doc->SelectText("here</p>"));
    EXPECT_EQ(sel->createRange()->text(), "words here");  // a failed search leaves the selection
    // The text nodes in order are "First ", "bold words", " here" and "Second para". Offset 1 in
    // the third skips its leading blank, and offset 6 in the fourth ends after "Second", the end
    // offset being exclusive.
    doc->Select(Range{doc->TextNodes()[2], 1, doc->TextNodes()[3], 6});
    EXPECT_EQ(sel->createRange()->text(), "here\r\n\r\nSecond");
    // Both paragraphs are only partly selected, yet each is written with its start and end tag, so
    // the fragment is balanced.
    EXPECT_EQ(sel->createRange()->htmlText(), "<p>here</p><p>Second</p>");

    sel->empty();
    EXPECT_EQ(sel->type(), "None");
    EXPECT_EQ(sel->createRange()->htmlText(), "");
}

// A text range over the body reads its text without selecting it, which is why Copy is still
// disabled on the next line. SelectAll makes a real selection and thereby enables it.
TEST(Selection, SelectAllAndBodyTextRange) {
    auto doc = Parse("<body><div>a</div><div>b</div>");
    EXPECT_EQ(doc->body()->createTextRange()->text(), "a\r\nb");
    EXPECT_FALSE(doc->queryCommandEnabled("Copy"));
    EXPECT_TRUE(doc->execCommand("SelectAll"));
    EXPECT_TRUE(doc->queryCommandEnabled("Copy"));
    // Cut stays disabled even though the selection is enough for Copy.
    EXPECT_FALSE(doc->queryCommandEnabled("Cut"));
    EXPECT_EQ(doc->selection()->createRange()->text(), "a\r\nb");
    doc->execCommand("Unselect");
    EXPECT_EQ(doc->selection()->type(), "None");
}

// The result is UTF-8 whatever the input. A charset in the content type or in a meta element
// decides how the bytes are read; without one, valid UTF-8 is kept and anything else is taken as
// code page 1252.
TEST(Charset, DeclaredAndSniffed) {
    EXPECT_EQ(DecodeToUtf8("caf\xE9"), "caf\xC3\xA9");                  // not UTF-8: code page 1252
    // Bytes 93 and 94 are the curly double quotes in this code page, and each takes three bytes in
    // UTF-8.
    EXPECT_EQ(DecodeToUtf8("\x93q\x94", "text/html; charset=windows-1252"), "\xE2\x80\x9Cq\xE2\x80\x9D");
    EXPECT_EQ(DecodeToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");              // valid UTF-8 stays
    // The declaration wins over sniffing: C3 A9 would be valid UTF-8 for one letter, but read as
    // Latin-1 it is two characters, each of which becomes two bytes.
    EXPECT_EQ(DecodeToUtf8("<meta charset=\"iso-8859-1\">\xC3\xA9"), "<meta charset=\"iso-8859-1\">\xC3\x83\xC2\xA9");
    // The byte order mark settles the encoding and is not part of the result.
    EXPECT_EQ(DecodeToUtf8("\xEF\xBB\xBFx"), "x");
    // The length is given because the text holds zero bytes; built from the bare literal, the
    // string would end after the h. The first two bytes mark little-endian UTF-16.
    EXPECT_EQ(DecodeToUtf8(std::string("\xFF\xFEh\0i\0", 6)), "hi");
}

namespace {

// Logs each event together with what the handler can see at that moment, and answers as the flags
// say. The handlers read the event and the selection through doc, which the test must set before
// raising events and change by hand when the hook moves to another document.
struct Recorder : DocumentEvents {
    std::vector<std::string> log;
    bool allowClick = true;
    bool cancelMouseDown = false;
    // When set, onclick moves this hook to rebindTo while the click is still being delivered.
    DocumentHook* rebind = nullptr;
    DocumentPtr rebindTo;
    DocumentPtr doc;

    // Falls back to "?" when doc has no current event or the event has no source, so a handler can
    // log in either case.
    std::string Src() {
        auto ev = doc->currentEvent();
        return ev && ev->srcElement ? ev->srcElement->tagName() : "?";
    }
    bool onclick() override {
        log.push_back("click " + Src());
        if (rebind) rebind->Set(rebindTo);
        return allowClick;
    }
    bool ondblclick() override {
        log.push_back("dblclick " + doc->selection()->createRange()->text());
        return true;
    }
    bool oncontextmenu() override {
        log.push_back("contextmenu " + std::to_string(doc->currentEvent()->button));
        return false;
    }
    bool onkeypress() override {
        log.push_back("keypress " + std::to_string(doc->currentEvent()->keyCode));
        return true;
    }
    bool ondragstart() override {
        log.push_back("dragstart");
        return true;
    }
    // A handler without a result answers through the event object. With Ctrl held, the zero
    // returnValue cancels the key, and the keypress that would follow is not raised.
    void onkeydown() override {
        auto ev = doc->currentEvent();
        log.push_back("keydown " + std::to_string(ev->keyCode) + (ev->ctrlKey ? " ctrl" : ""));
        if (ev->ctrlKey) {
            ev->returnValue = vb::Variant(0);
            ev->cancelBubble = true;
        }
    }
    void onkeyup() override { log.push_back("keyup"); }
    // Logs the selection as it is when the button goes down, which shows that the handler runs
    // before the press clears it.
    void onmousedown() override {
        log.push_back("mousedown " + std::to_string(doc->currentEvent()->button) + " sel=" +
                      doc->selection()->createRange()->text());
        // A false returnValue cancels the press, so the selection is kept.
        if (cancelMouseDown) doc->currentEvent()->returnValue = vb::Variant(false);
    }
    void onmouseup() override { log.push_back("mouseup"); }
    void onmouseover() override { log.push_back("mouseover"); }
};

// Stands in for the browser and records the resolved address of each link followed or hovered.
// HoverLink may be given no link, which is recorded as an empty address.
struct LinkSink : DefaultActions {
    std::vector<std::string> followed, hovered;
    void FollowLink(const DocumentPtr&, const ElementPtr& link) override { followed.push_back(link->href()); }
    void HoverLink(const DocumentPtr&, const ElementPtr& link) override { hovered.push_back(link ? link->href() : ""); }
};

}  // namespace

TEST(Events, HookReceivesMouseAndKeyEventsInOrder) {
    auto doc = Parse("<body><p>Some <a href='next.htm'><b>link</b></a> text</p>");
    LinkSink sink;
    // The document gets a plain pointer, so the sink has to stay alive while the test raises
    // events.
    doc->SetDefaultActions(&sink);
    Recorder rec;
    rec.doc = doc;
    DocumentHook hook(rec);
    hook.Set(doc);
    auto b = First(doc, "b");

    // Something is selected first, so that the mousedown entry can show it and the press has
    // something to clear.
    ASSERT_TRUE(doc->SelectText("text"));
    EXPECT_TRUE(UserClick(b).defaultAction);
    // The source of the click is the b element that was hit. The link around it is found from
    // there, and it is the link that is followed and becomes active.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"mouseover", "mousedown 1 sel=text", "mouseup", "click B"}));
    EXPECT_EQ(sink.followed, std::vector<std::string>{"http://example.com/dir/next.htm"});
    EXPECT_EQ(sink.hovered, std::vector<std::string>{"http://example.com/dir/next.htm"});
    EXPECT_EQ(doc->selection()->type(), "None");  // the press cleared the selection
    EXPECT_EQ(doc->activeElement()->tagName(), "A");

    // The hook cancels the click: the link is not followed.
    rec.log.clear();
    rec.allowClick = false;
    EXPECT_FALSE(UserClick(b).defaultAction);
    // Still the one entry from the first click.
    EXPECT_EQ(sink.followed.size(), 1u);

    rec.log.clear();
    // With Ctrl the handler cancels the keydown, so no keypress comes between it and keyup. The
    // plain key gives 67 in keydown, the code of the key, but 99 in keypress, the character "c",
    // as Shift is not held.
    UserKey(b, 'C', {.ctrl = true});
    UserKey(b, 'C');
    EXPECT_EQ(rec.log, (std::vector<std::string>{"keydown 67 ctrl", "keyup", "keydown 67", "keypress 99", "keyup"}));

    rec.log.clear();
    EXPECT_FALSE(UserRightClick(First(doc, "p")).defaultAction);
    EXPECT_EQ(rec.log.back(), "contextmenu 2");
    EXPECT_TRUE(UserDragStart(b).defaultAction);
    EXPECT_EQ(rec.log.back(), "dragstart");
    // The event object exists only while an event is being delivered.
    EXPECT_EQ(doc->currentEvent(), nullptr);
}

// The word is selected before ondblclick runs, so the handler can already read it. The range's
// text leaves out the blank that its HTML keeps.
TEST(Events, DoubleClickSelectsTheWord) {
    auto doc = Parse("<body><p>Keyword rest</p>");
    Recorder rec;
    rec.doc = doc;
    DocumentHook hook(rec);
    hook.Set(doc);
    UserDoubleClick(First(doc, "p"));
    EXPECT_EQ(rec.log.back(), "dblclick Keyword");
    // The word is selected with the blank after it, as a browser does.
    EXPECT_EQ(doc->selection()->createRange()->htmlText(), "Keyword ");
}

TEST(Events, MouseDownCancelKeepsSelectionAndElementListenersBubble) {
    auto doc = Parse("<body><div id=d><span id=s>x</span></div>");
    Recorder rec;
    rec.doc = doc;
    rec.cancelMouseDown = true;
    DocumentHook hook(rec);
    hook.Set(doc);
    // The listeners hold this by reference, so it has to outlive the clicks below.
    std::vector<std::string> bubbled;
    doc->getElementById("s")->attachEvent("onclick", [&](EventObject& ev) { bubbled.push_back("span"); });
    doc->getElementById("d")->attachEvent("onclick", [&](EventObject& ev) {
        bubbled.push_back("div");
        ev.cancelBubble = true;
    });
    doc->SelectText("x");
    UserClick(doc->getElementById("s"));
    EXPECT_EQ(doc->selection()->type(), "Text");
    EXPECT_EQ(bubbled, (std::vector<std::string>{"span", "div"}));
    // cancelBubble at the div kept the click from the document's hook.
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "click SPAN"), 0);
}

// Moves the hook from inside the handler it is calling. The hook has to survive losing its
// document in mid-delivery, and the old document must stop reaching the handler afterwards.
TEST(Events, HookMayRebindInsideItsOwnEventAndEmptyHookRaises91) {
    auto doc1 = Parse("<body><p>one</p>");
    auto doc2 = Parse("<body><p>two</p>");
    Recorder rec;
    rec.doc = doc1;
    DocumentHook hook(rec);
    EXPECT_TRUE(hook.IsNothing());
    // 91 is Visual Basic's error for an object variable that is not set; using an empty hook
    // raises it instead of following a null pointer.
    try {
        (void)hook->body();
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 91);
    }
    hook.Set(doc1);
    rec.rebind = &hook;
    rec.rebindTo = doc2;
    First(doc1, "p")->click();  // body.click() style: runs the handler synchronously
    EXPECT_EQ(hook.get(), doc2);
    rec.rebind = nullptr;
    rec.log.clear();
    First(doc1, "p")->click();
    EXPECT_TRUE(rec.log.empty());  // the old document no longer reaches the handler
    // The recorder looks up the event in its own doc. Left at the old document, it would find no
    // current event and log "click ?".
    rec.doc = doc2;
    First(doc2, "p")->click();
    EXPECT_EQ(rec.log, std::vector<std::string>{"click P"});
}
