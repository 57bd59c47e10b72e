// The text utilities of the page import: titles, first lines, keywords, body
// text, entities, and the binary tests.
#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "capture/common/page_text.h"
#include "db/recstore.h"
#include "mainwin/form1a.h"
#include "support/harness/harness.h"

namespace {

using namespace capture;

class PageText : public harness::ProgramTest {
protected:
    void SetUp() override {
        harness::ProgramTest::SetUp();
        records::gsPageTitle.clear();
        gUrl.clear();
    }
    void Html(const std::string& html) { SetHtmlBox(html); }
};

TEST_F(PageText, FixHtmlDecodesEntitiesInTableOrder) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a &amp; b", "a & b"},
        {"&amp;lt;", "<"},
        {"it&#039;s", "it's"},
        {"&#0174;", "\u00AE"},
        {"x &#38; y", "x - y"},
        {"a&#171;b", "ab"},  // row 35 makes the quote, row 37 removes it
        {"&quot;q&quot;", "'q'"},
        {"a &foo; b", "a   b"},  // an unknown entity before a blank becomes one blank
        {"end &foo;", "end &foo;"},  // ... but not at the very end
        {"a & b", "a & b"},  // an "&" without ";" anywhere: nothing of the first table
        {"don\u00E2\u20AC\u2122t", "don't"},
        {"x\u00C2\u00A0y", "x y"},  // the garbled no-break space
        {"p\u00E2te", "p\u00E2te"},  // a word that is written with the letter keeps it
    };
    for (const Case& c : cases) EXPECT_EQ(FixHtml(c.in), c.out) << c.in;
}

TEST_F(PageText, TitleFromTheHtmlBox) {
    Html("<html><head><TITLE> A &amp; B </title></head></html>");
    GetHtmlTitle();
    EXPECT_EQ(records::gsPageTitle, " A & B ");

    // A title with attributes is not seen: the caller's title stays.
    records::gsPageTitle = "kept";
    Html("<title id=t>T</title>");
    GetHtmlTitle();
    EXPECT_EQ(records::gsPageTitle, "kept");

    // ... or the address stands in when there was none.
    records::gsPageTitle.clear();
    gUrl = "http://h/page.htm";
    GetHtmlTitle();
    EXPECT_EQ(records::gsPageTitle, "http://h/page.htm");

    // An error page's title gives the address, a PDF's file name.
    gUrl = "http://h/d/doc.pdf";
    Html("<title>403 Forbidden</title>");
    GetHtmlTitle();
    EXPECT_EQ(records::gsPageTitle, "doc.pdf");

    // Line breaks and rich-text codes go.
    Html("<title>One\r\nTwo\\par</title>");
    GetHtmlTitle();
    EXPECT_EQ(records::gsPageTitle, "OneTwo");
}

TEST_F(PageText, KeywordsOfTheLastKeywordsTag) {
    Html("<META name=\"keywords\" content=\"first\"><meta NAME=\"keywords\" content=\"alpha, beta\">"
         "<META\tname=keywords content=tabbed>");
    EXPECT_EQ(GetHtmlKeywords(), "alpha, beta");
    Html("<p>none</p>");
    EXPECT_EQ(GetHtmlKeywords(), "");
}

TEST_F(PageText, BinaryTests) {
    std::string gif = "GIF89a";
    gif += '\0';
    gif += "xyz";
    EXPECT_TRUE(IsBinary(gif));
    EXPECT_FALSE(IsBinary("GIF89a letters only"));
    EXPECT_TRUE(IsBinary(std::string("ab\x01\x01\x01", 5)));
    EXPECT_FALSE(IsBinary(std::string(100, 'a') + std::string(5, '\0')));
    EXPECT_FALSE(IsBinary("   "));

    EXPECT_FALSE(IsBinaryStrict("text\twith\ttabs\r\nand\ffeeds"));
    EXPECT_TRUE(IsBinaryStrict("text\twith\ttabs\r\nand\ffeeds\x1b"));
    EXPECT_FALSE(IsBinaryStrict(""));
}

TEST_F(PageText, FirstLineOfThePageText) {
    EXPECT_EQ(GetLineFromHtml("\r\n\r\n  First  \r\nx"), "First  ");
    EXPECT_EQ(GetLineFromHtml("  only line  "), "only line");
    EXPECT_EQ(GetLineFromHtml("FRAME 1\r\n=======\r\nx"), "=======");
    EXPECT_EQ(GetLineFromHtml("Tom &amp; Jerry\r\nmore"), "Tom & Jerry");
    EXPECT_EQ(GetLineFromHtml("  "), "");
}

TEST_F(PageText, BodyTextWithEveryTagABreak) {
    EXPECT_EQ(GetOuterText2("<html><body><p>w</p></body></html>"), "\r\n\r\nw\r\n");
    // A ">" before the first "<": nothing is stripped.
    EXPECT_EQ(GetOuterText2("a > b <i>c</i>"), "a > b <i>c</i>");
}

TEST_F(PageText, ScriptWrittenHtml) {
    EXPECT_FALSE(IsScriptWrittenHtml("<html><body>x</body></html>"));
    EXPECT_FALSE(IsScriptWrittenHtml("0123456789abcdef<html>"));
    EXPECT_TRUE(IsScriptWrittenHtml("<script>document.write('<html><body>x')</script>"));
}

TEST_F(PageText, TextOfHtmlRunsNothing) {
    // The text comes from a parse of the markup: the script's output is not
    // there, its source is not either.
    const std::string text =
        GetOuterText3("<html><body><p>Hello</p><script>document.write('injected')</script></body></html>");
    EXPECT_NE(text.find("Hello"), std::string::npos);
    EXPECT_EQ(text.find("injected"), std::string::npos);
}

}  // namespace
