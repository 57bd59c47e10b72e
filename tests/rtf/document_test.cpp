// Reading and writing RTF through rtf::Document: what a reader of a record
// sees (its text and formats) and what the writer gives back.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtf/document.h"
#include "platform/rtf/qt_access.h"

namespace {

std::string Wrap(const std::string& body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" +
           body + "}";
}

// The format of the character at position p.
QTextCharFormat CharAt(rtf::Document& d, int p) {
    QTextCursor c(rtf::QtDocument(d));
    c.setPosition(p + 1);
    return c.charFormat();
}

QTextBlock BlockAt(rtf::Document& d, int p) { return rtf::QtDocument(d)->findBlock(p); }

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Write, read, write: the second writing gives the same bytes as the first.
void ExpectStableRoundTrip(rtf::Document& d) {
    const std::string once = d.Rtf();
    rtf::Document again;
    again.SetRtf(once);
    EXPECT_EQ(again.Rtf(), once);
    EXPECT_EQ(again.Text(), d.Text());
}

struct TextCase {
    const char* name;
    std::string rtf;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ReadText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadText, GivesTheTextAndWritesItBackStably) {
    rtf::Document d;
    d.SetRtf(GetParam().rtf);
    EXPECT_EQ(d.Text(), GetParam().text);
    // The text alone, read without a document, is the same.
    EXPECT_EQ(rtf::PlainTextOf(GetParam().rtf), GetParam().text);
    ExpectStableRoundTrip(d);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ReadText,
    ::testing::Values(
        TextCase{"Empty", Wrap(""), ""},
        TextCase{"OneParagraph", Wrap("\\pard Hello world\\par"), "Hello world"},
        TextCase{"FinalParagraphWithoutMark", Wrap("\\pard One\\par Two"), "One\r\nTwo"},
        TextCase{"EmptyLastParagraphKept", Wrap("\\pard One\\par\\par"), "One\r\n"},
        TextCase{"LineAndTab", Wrap("a\\line b\\tab c"), "a\r\nb\tc"},
        TextCase{"EscapedSpecials", Wrap("\\{x\\}\\\\ \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~"),
                 Utf8(u8"{x}\\ \u2014\u2013\u2018\u2019\u201c\u201d\u2022\u00a0")},
        TextCase{"Hex1252", Wrap("caf\\'e9 \\'80 \\'93q\\'94"), Utf8(u8"café € “q”")},
        // Raw bytes are not proper RTF; text a program pasted in is UTF-8.
        TextCase{"RawUtf8Bytes", Wrap("Gr\xC3\xBC\xC3\x9F" "e"), Utf8(u8"Grüße")},
        TextCase{"RawAnsiByte", Wrap("caf\xE9!"), Utf8(u8"café!")},
        TextCase{"Cyrillic1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
                 Utf8(u8"Привет")},
        TextCase{"FontCharsetWins", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset161 Greek;}}"
                                    "\\f1\\'ea\\'e1\\f0\\'e9}",
                 Utf8(u8"καé")},
        TextCase{"UnicodeWithFallback", Wrap("\\u1055?\\u1088?\\uc2\\u26085\\'3f\\'3f\\uc0\\u26412 x"),
                 Utf8(u8"Пр日本x")},
        TextCase{"NegativeUnicodeAndSurrogates", Wrap("\\u-4064?\\u-10179?\\u-8690?"),
                 Utf8(u8"\uf020\U0001F60E")},
        TextCase{"SkippedDestinations",
                 Wrap("{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator W;}"
                      "{\\header head}{\\footer foot}{\\pict\\wmetafile8 0102ff}{\\object{\\*\\objdata 00}}"
                      "{\\*\\unknownthing junk}Body"),
                 "Body"},
        TextCase{"HiddenText", Wrap("shown{\\v hidden} \\v more\\v0 again"), "shown again"},
        TextCase{"UnicodeTwinOfAnsiGroup",
                 Wrap("a{\\upr{\\f0 ansi ?}{\\*\\ud{\\f0 uni \\u1046?}}}b"), Utf8(u8"auni Жb")},
        TextCase{"BinaryDataIsNotText", Wrap("{\\pict\\bin6 {}\\\\ab}ok"), "ok"},
        TextCase{"FieldResultOnly", Wrap("{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} end"),
                 "link end"},
        TextCase{"BulletMarkersAreNotText",
                 Wrap("{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'B7}}\\fi-360\\li360 one\\par"
                      "{\\listtext\\'95\\tab}\\ls1 two\\par"),
                 "one\r\ntwo"},
        TextCase{"TableRowsAsTabbedCells",
                 Wrap("\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a1\\cell b1\\cell\\cell\\row"
                      "\\trowd\\cellx1000\\pard\\intbl a2\\cell\\cell c2\\cell\\row\\pard After\\par"),
                 "a1\tb1\r\na2\t\tc2\r\nAfter"},
        TextCase{"RawLineEndsIgnored", Wrap("ab\r\ncd\n\\par\r\nef"), "abcd\r\nef"},
        TextCase{"BackslashNewlineIsParagraph", Wrap("ab\\\ncd"), "ab\r\ncd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFormats, CharacterAttributes) {
    rtf::Document d;
    d.SetRtf(Wrap("\\pard n{\\b b}{\\i i}{\\ul u\\ulnone n}{\\strike s}{\\f1\\fs36 t}{\\cf1 r}{\\highlight2 h}"
                  "\\b B\\plain p"));
    ASSERT_EQ(d.Text(), "nbiunstrhBp");
    auto at = [&](int p) { return CharAt(d, p); };
    EXPECT_LT(at(0).fontWeight(), QFont::DemiBold);
    EXPECT_GE(at(1).fontWeight(), QFont::Bold);
    EXPECT_TRUE(at(2).fontItalic());
    EXPECT_FALSE(at(2).fontUnderline());
    EXPECT_TRUE(at(3).fontUnderline());
    EXPECT_FALSE(at(4).fontUnderline());
    EXPECT_TRUE(at(5).fontStrikeOut());
    EXPECT_EQ(at(6).fontFamilies().toStringList().value(0), "Times New Roman");
    EXPECT_EQ(at(6).fontPointSize(), 18.0);
    EXPECT_EQ(at(0).fontFamilies().toStringList().value(0), "Arial");
    EXPECT_EQ(at(0).fontPointSize(), 12.0);
    EXPECT_EQ(at(7).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(at(0).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(at(8).background().color(), QColor(0, 0, 255));
    EXPECT_GE(at(9).fontWeight(), QFont::Bold);  // \b outside a group lasts
    EXPECT_LT(at(10).fontWeight(), QFont::DemiBold);  // until \plain
    ExpectStableRoundTrip(d);
}

TEST(ReadFormats, ParagraphAlignmentAndIndents) {
    rtf::Document d;
    d.SetRtf(Wrap("\\pard\\qc c\\par\\pard\\qr r\\par\\qj j\\par\\pard\\li720\\ri360\\fi-360 i\\par\\pard l"));
    ASSERT_EQ(d.Text(), "c\r\nr\r\nj\r\ni\r\nl");
    EXPECT_EQ(BlockAt(d, 0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(BlockAt(d, 2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(BlockAt(d, 4).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    const QTextBlockFormat ind = BlockAt(d, 6).blockFormat();
    EXPECT_DOUBLE_EQ(ind.leftMargin() * 15, 720);
    EXPECT_DOUBLE_EQ(ind.rightMargin() * 15, 360);
    EXPECT_DOUBLE_EQ(ind.textIndent() * 15, -360);
    EXPECT_EQ(BlockAt(d, 8).blockFormat().leftMargin(), 0);  // \pard resets
    ExpectStableRoundTrip(d);
}

TEST(ReadFormats, BulletsAndNumberingAsWordProcessorsWriteThem) {
    rtf::Document d;
    d.SetRtf(Wrap(
        // old-style bullets
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li360 b1\\par"
        "{\\pntext\\f1\\'B7\\tab}b2\\par"
        // old-style numbering
        "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li360 n1\\par"
        "{\\pntext 2.\\tab}n2\\par"
        // list-table style, marker text only
        "\\pard{\\listtext\\pard\\plain 1.\\tab}\\ilvl0\\ls2 \\li709\\fi-283 m1\\par"
        "\\pard{\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ilvl0\\ls1 \\li709\\fi-283 m2\\par"
        "\\pard plain"));
    ASSERT_EQ(d.Text(), "b1\r\nb2\r\nn1\r\nn2\r\nm1\r\nm2\r\nplain");
    auto style = [&](int block) {
        QTextBlock b = rtf::QtDocument(d)->findBlockByNumber(block);
        return b.textList() ? b.textList()->format().style() : QTextListFormat::ListStyleUndefined;
    };
    EXPECT_EQ(style(0), QTextListFormat::ListDisc);
    EXPECT_EQ(style(1), QTextListFormat::ListDisc);
    EXPECT_EQ(style(2), QTextListFormat::ListDecimal);
    EXPECT_EQ(style(3), QTextListFormat::ListDecimal);
    EXPECT_EQ(style(4), QTextListFormat::ListDecimal);
    EXPECT_EQ(style(5), QTextListFormat::ListDisc);
    EXPECT_EQ(style(6), QTextListFormat::ListStyleUndefined);
    // Consecutive items share one list, so the numbering goes on.
    QTextDocument* q = rtf::QtDocument(d);
    EXPECT_EQ(q->findBlockByNumber(0).textList(), q->findBlockByNumber(1).textList());
    EXPECT_EQ(q->findBlockByNumber(3).textList()->itemNumber(q->findBlockByNumber(3)), 1);
    ExpectStableRoundTrip(d);
}

// A paste into the middle of a numbered item leaves the items after it in
// their list, numbered on past the pasted paragraphs; saved and read again
// they keep those numbers instead of counting from 1 anew.
TEST(ReadFormats, ANumberedListAPasteSplitKeepsItsNumbersThroughASave) {
    rtf::Document d;
    d.SetRtf(Wrap("\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li360 one\\par"
                  "{\\pntext 2.\\tab}two\\par{\\pntext 3.\\tab}three\\par\\pard after"));
    d.ReplaceRtf(5, 0, Wrap("\\pard pasted\\par more\\par "));
    auto numberOf = [](rtf::Document& doc, const QString& start) {
        for (QTextBlock b = rtf::QtDocument(doc)->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(start)) return b.textList() ? b.textList()->itemNumber(b) + 1 : 0;
        return -1;
    };
    const int before = numberOf(d, "three");
    ASSERT_GT(before, 1);
    rtf::Document again;
    again.SetRtf(d.Rtf());
    EXPECT_EQ(numberOf(again, "three"), before);
    EXPECT_EQ(numberOf(again, "one"), 1);
    ExpectStableRoundTrip(d);
}

TEST(Write, HeaderTablesAndEscapes) {
    rtf::Document d;
    d.SetRtf(Wrap(Utf8(u8"\\pard\\b x\\b0 {\\cf2 y}\\u1046?\\u-10179?\\u-8690? caf\\'e9\\tab\\{\\}\\\\")));
    const std::string out = d.Rtf();
    EXPECT_EQ(out.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}", 0), 0u) << out;
    EXPECT_NE(out.find("{\\colortbl ;\\red0\\green0\\blue255;}"), std::string::npos) << out;
    // Beyond 1252: a signed UTF-16 unit and a fallback; within: a hex byte.
    EXPECT_NE(out.find("\\u1046?\\u-10179?\\u-8690?"), std::string::npos) << out;
    EXPECT_NE(out.find("caf\\'e9\\tab"), std::string::npos) << out;
    EXPECT_NE(out.find("\\{\\}\\\\"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 3), "}\r\n");
    EXPECT_EQ(d.Text(), Utf8(u8"xyЖ\U0001F60E café\t{}\\"));
    EXPECT_EQ(d.Rtf(), out);  // asking twice gives the same bytes
}

TEST(Write, PlainTextDocumentRoundTrips) {
    rtf::Document d;
    d.SetText(Utf8(u8"first line\r\nsecond\ttabbed\nthird\rfourth ñ € ∑"));
    EXPECT_EQ(d.Text(), Utf8(u8"first line\r\nsecond\ttabbed\r\nthird\r\nfourth ñ € ∑"));
    EXPECT_EQ(d.Length(), 43);
    ExpectStableRoundTrip(d);
}

// The whole text and RTF are kept between reads of a document that did not
// change: every read after a change gives it, however it was made.
TEST(Readings, EachReadAfterAChangeGivesTheChange) {
    rtf::Document d;
    d.SetText("one two");
    EXPECT_EQ(d.Text(), "one two");
    EXPECT_EQ(d.Text(), "one two");
    // Typed into the document itself, as the editor types.
    QTextDocument* q = rtf::QtDocument(d);
    QTextCursor c(q);
    c.movePosition(QTextCursor::End);
    c.insertText(" three");
    EXPECT_EQ(d.Text(), "one two three");
    const std::string plain = d.Rtf();
    EXPECT_EQ(d.Rtf(), plain);
    // A format applied changes the RTF and not the text; undone, the RTF is
    // as it was.
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    EXPECT_EQ(d.Text(), "one two three");
    EXPECT_NE(d.Rtf(), plain);
    EXPECT_GE(CharAt(d, 0).fontWeight(), QFont::Bold);
    q->undo();
    EXPECT_EQ(d.Rtf(), plain);
    q->undo();
    EXPECT_EQ(d.Text(), "one two");
    // The default font is written into the RTF.
    d.SetDefaultFont("Courier New", 12);
    EXPECT_NE(d.Rtf().find("Courier New"), std::string::npos) << d.Rtf();
    // New contents, and a part replaced.
    d.SetRtf(Wrap("\\pard new words"));
    EXPECT_EQ(d.Text(), "new words");
    EXPECT_EQ(d.ReplaceText(0, 3, "old"), 3);
    EXPECT_EQ(d.Text(), "old words");
    d.SetText("");
    EXPECT_EQ(d.Text(), "");
}

TEST(SetRtf, TextThatIsNotRtfIsPlainText) {
    rtf::Document d;
    d.SetRtf("just \\b words {not rtf}\r\nline 2");
    EXPECT_EQ(d.Text(), "just \\b words {not rtf}\r\nline 2");
    d.SetRtf("  \r\n{\\rtf1 yes}");
    EXPECT_EQ(d.Text(), "yes");
    EXPECT_FALSE(rtf::IsRtf("{\\rt"));
    EXPECT_FALSE(rtf::IsRtf("x{\\rtf1}"));
}

TEST(Ranges, RangeRtfInsertsWithItsFormatting) {
    rtf::Document src;
    src.SetRtf(Wrap("\\pard plain {\\b bold} tail\\par second"));
    // "bold" is at 6..10; with the paragraph mark: 6..17 ("bold tail" + mark).
    const std::string piece = src.RangeRtf(6, 4);
    rtf::Document dst;
    dst.SetText("[]");
    EXPECT_EQ(dst.ReplaceRtf(1, 0, piece), 4);
    EXPECT_EQ(dst.Text(), "[bold]");
    EXPECT_GE(CharAt(dst, 1).fontWeight(), QFont::Bold);
    EXPECT_LT(CharAt(dst, 5).fontWeight(), QFont::DemiBold);
    // A range across a paragraph mark keeps the break when inserted.
    const std::string two = src.RangeRtf(11, 8);
    EXPECT_EQ(src.RangeText(11, 8), "tail\r\nsec");
    EXPECT_EQ(dst.ReplaceRtf(0, 1, two), 8);
    EXPECT_EQ(dst.Text(), "tail\r\nsecbold]");
    // Plain text given as RTF is inserted as text.
    dst.ReplaceRtf(0, 100, "not rtf");
    EXPECT_EQ(dst.Text(), "not rtf");
}

// Bad input never crashes, never loops, and keeps what could be read.
TEST(Tolerance, TruncatedUnbalancedAndDeepInput) {
    struct Case {
        std::string rtf, text;
    };
    const Case cases[] = {
        {"{\\rtf1 Hello {\\b wor", "Hello wor"},
        {"{\\rtf1 a}}}} b", "a"},
        {"{\\rtf1 a\\", "a"},
        {"{\\rtf1 a\\'", "a"},
        {"{\\rtf1 a\\'4\\'00\\u1?b", "ab"},
        {"{\\rtf1 x\\u", "x"},
        {"{\\rtf1 x\\bin999999999 abc}", "x"},
        {"{\\rtf1 x\\fs-99999999999999999999 y}", "xy"},
        {"{\\rtf1{\\fonttbl{\\f0 Unterminated", ""},
        {"{\\rtf1{\\colortbl;\\red300\\green-5;}{\\cf1 c}{\\cf99 d}}", "cd"},
        {"{\\rtf1\\ansicpg99999 \\'e9}", Utf8(u8"é")},
        {"{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " after}", "deep after"},
    };
    for (const Case& c : cases) {
        rtf::Document d;
        d.SetRtf(c.rtf);
        EXPECT_EQ(d.Text(), c.text) << c.rtf.substr(0, 60);
        ExpectStableRoundTrip(d);
    }
}

}  // namespace

namespace {

// A browser's copied links keep their addresses: a hyperlink field in the
// RTF, read back as a link on the same text.
TEST(RtfLinks, ALinkOfCopiedHtmlKeepsItsAddressThroughWritingAndReading) {
    const std::string rtf =
        rtf::RtfFromHtml("<p>See <a href=\"http://example.com/a?b=1\">the <b>next</b> page</a> now.</p>");
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/a?b=1\"}}{\\fldrslt{"), std::string::npos)
        << rtf;
    rtf::Document d;
    d.SetRtf(rtf);
    EXPECT_EQ(d.Text(), "See the next page now.");
    for (int p : {4, 8, 13}) {
        SCOPED_TRACE(p);
        const QTextCharFormat f = CharAt(d, p);
        EXPECT_TRUE(f.isAnchor());
        EXPECT_EQ(f.anchorHref().toStdString(), "http://example.com/a?b=1");
    }
    EXPECT_TRUE(CharAt(d, 8).fontWeight() >= QFont::Bold);
    EXPECT_FALSE(CharAt(d, 2).isAnchor());
    EXPECT_FALSE(CharAt(d, 19).isAnchor()) << "the text after the link is no link";
    ExpectStableRoundTrip(d);
    // Another field keeps its shown text only.
    rtf::Document other;
    other.SetRtf(Wrap("{\\field{\\*\\fldinst{PAGE}}{\\fldrslt{7}}} pages"));
    EXPECT_EQ(other.Text(), "7 pages");
    EXPECT_FALSE(CharAt(other, 0).isAnchor());
}

// A page's pictures among its copied text leave no placeholder characters
// in the text kept: the RTF holds no pictures.
TEST(RtfLinks, PicturesOfCopiedHtmlLeaveNoCharacterInTheText) {
    const std::string rtf = rtf::RtfFromHtml(
        "<p>Kept with the page.</p><img src=\"a.png\"><img src=\"b.png\"> <a href=\"index.html\">home</a>");
    EXPECT_EQ(rtf.find("\\u-4?"), std::string::npos) << rtf;
    rtf::Document d;
    d.SetRtf(rtf);
    EXPECT_EQ(d.Text().find("\xEF\xBF\xBC"), std::string::npos) << d.Text();
    EXPECT_NE(d.Text().find("Kept with the page."), std::string::npos) << d.Text();
    EXPECT_NE(d.Text().find("home"), std::string::npos) << d.Text();
    EXPECT_EQ(rtf::PlainTextOf(rtf).find("\xEF\xBF\xBC"), std::string::npos);
}

// The text read alone is the document's text for every sample file and for
// the characters the document turns into breaks of its own.
TEST(PlainTextOf, ReadsWhatTheDocumentShows) {
    std::vector<std::string> samples = {
        Wrap("one\\u8233?two\\u8232?three"), Wrap("a\\u-560?b\\u-559?c"),
        Wrap("{\\b bold} and {\\i\\ul mixed {\\v hid}} runs\\par\\pard\\qc centred\\par"),
        Wrap("\\trowd\\cellx100\\intbl x\\cell\\row\\par\\par\\par"), "{\\rtf1 unclosed {\\b group",
        "not rtf at all\r\nsecond line"};
    const std::filesystem::path dir = std::filesystem::path(ENOTRA_SOURCE_DIR) / "tests/rtf/fixtures";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        samples.push_back(all.str());
    }
    for (const std::string& rtf : samples) {
        rtf::Document d;
        d.SetRtf(rtf);
        EXPECT_EQ(rtf::PlainTextOf(rtf), d.Text()) << rtf.substr(0, 80);
    }
}


// Long runs of plain characters are taken many bytes at a time: whatever
// ends one (a control word, a group, a byte outside ASCII, a control
// character) is read as such at every distance from the run's start.
TEST(PlainTextOf, ALongRunEndsWhereItsFirstOtherByteStands) {
    const struct {
        const char* name;
        std::string in, out;
    } ends[] = {
        {"hex byte", "\\'e9", Utf8(u8"\u00e9")},
        {"group", "{\\b x}", "x"},
        {"group end", "}{", ""},
        {"raw UTF-8", "\xC3\xA9", Utf8(u8"\u00e9")},
        {"tab", "\t", "\t"},
        {"line end", "\n", ""},
        {"control character", "\x01", ""},
    };
    for (const auto& e : ends)
        for (int k = 0; k <= 40; ++k) {
            std::string run;
            for (int i = 0; i < k; ++i) run += static_cast<char>('a' + i % 26);
            // A blank and DEL are plain characters; 0x1F is not.
            const std::string in = Wrap("{" + run + e.in + " ~\x7F}z");
            EXPECT_EQ(rtf::PlainTextOf(in), run + e.out + " ~\x7Fz") << e.name << " after " << k;
        }
}

}  // namespace
