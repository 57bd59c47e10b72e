// RTF as a real word processor writes it: the text we read equals the text
// the word processor itself extracts, and the formats survive.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtf/document.h"
#include "platform/rtf/qt_access.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"
#include "platform/vb/variant.h"

namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(ENOTRA_SOURCE_DIR) + "/tests/rtf/fixtures/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(std::string text, const std::string& eol) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t e = text.find(eol, start);
        out.push_back(text.substr(start, e == std::string::npos ? std::string::npos : e - start));
        if (e == std::string::npos) break;
        start = e + eol.size();
    }
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// The word processor's text export writes a list item's marker before it
// ("    • ", "    1. "); the box's text carries no markers.
std::string WithoutMarker(const std::string& line) {
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos || i == 0) return line;
    std::size_t j = i;
    if (line.compare(i, 3, "\xE2\x80\xA2") == 0) {
        j = i + 3;
    } else {
        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
        if (j == i || j >= line.size() || line[j] != '.') return line;
        ++j;
    }
    return j < line.size() && line[j] == ' ' ? line.substr(j + 1) : line;
}

class WordProcessorFile : public ::testing::TestWithParam<const char*> {};

TEST_P(WordProcessorFile, TextEqualsTheWordProcessorsOwn) {
    const std::string name = GetParam();
    rtf::Document d;
    d.SetRtf(ReadFixture(name + ".rtf"));
    // Our table rows are tab-separated cells; its export puts a cell per line.
    std::vector<std::string> ours;
    for (const std::string& line : Lines(d.Text(), "\r\n")) {
        const bool tableRow = name == "table" && line.find('\t') != std::string::npos;
        if (tableRow) {
            for (const std::string& cell : Lines(line + "\t", "\t")) ours.push_back(cell);
        } else {
            ours.push_back(line);
        }
    }
    std::vector<std::string> theirs;
    for (const std::string& line : Lines(ReadFixture(name + ".expected.txt"), "\n"))
        theirs.push_back(WithoutMarker(line));
    EXPECT_EQ(ours, theirs);

    const std::string once = d.Rtf();
    rtf::Document again;
    again.SetRtf(once);
    EXPECT_EQ(again.Rtf(), once);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WordProcessorFile, ::testing::Values("letter", "formats", "table"));

TEST(WordProcessorFile, FormatsOfTheFormattedFile) {
    rtf::Document d;
    d.SetRtf(ReadFixture("formats.rtf"));
    QTextDocument* q = rtf::QtDocument(d);
    auto at = [&](const char* word) {
        QTextCursor c = q->find(QString::fromUtf8(word));
        EXPECT_FALSE(c.isNull()) << word;
        return c.charFormat();
    };
    EXPECT_GE(at("bold").fontWeight(), QFont::Bold);
    EXPECT_LT(at("Plain").fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(at("italic").fontItalic());
    EXPECT_TRUE(at("underlined").fontUnderline());
    EXPECT_TRUE(at("struck").fontStrikeOut());
    EXPECT_EQ(at("red").foreground().color(), QColor(0xcc, 0, 0));
    EXPECT_EQ(at("Courier").fontFamilies().toStringList().value(0), "Courier New");
    auto block = [&](const char* text) { return q->find(QString::fromUtf8(text)).block(); };
    EXPECT_EQ(block("A centred").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(block("A right").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    ASSERT_NE(block("First point").textList(), nullptr);
    EXPECT_EQ(block("First point").textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(block("Third").textList(), block("First point").textList());
    ASSERT_NE(block("Step two").textList(), nullptr);
    EXPECT_EQ(block("Step two").textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(block("Step two").textList()->itemNumber(block("Step two")), 1);
    EXPECT_EQ(block("Last line").textList(), nullptr);
    EXPECT_GT(block("Indented").blockFormat().leftMargin(), 0);
}

}  // namespace

// Inputs the fuzzer once broke the reader with: each reads, and what it
// reads writes and reads back to the same bytes.
TEST(FuzzFinds, ReadAndRoundTripStably) {
    const std::filesystem::path dir = std::filesystem::path(ENOTRA_SOURCE_DIR) / "tests/rtf/fixtures";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("crash-", 0) != 0) continue;
        ++seen;
        rtf::Document d;
        d.SetRtf(ReadFixture(name));
        const std::string once = d.Rtf();
        rtf::Document again;
        again.SetRtf(once);
        EXPECT_EQ(again.Rtf(), once) << name;
        rtf::Document host;
        host.SetText("ab\r\ncd");
        host.ReplaceRtf(1, 2, ReadFixture(name));
        EXPECT_EQ(host.Text().substr(0, 1), "a") << name;
    }
    EXPECT_GT(seen, 0);
}

// Stored record texts the fuzzer found the record window storing otherwise
// after an edit: loaded into the window's box (and once more as stored), a
// selection made bold and typed over and the text pasted into the middle (at
// the places the fuzzer took from the text's first bytes), stored, and
// loaded again, the text is stored the same.
TEST(FuzzFinds, StoredRecordTextsStoreTheSameAfterAnEditAndALoad) {
    struct RecordWindow : ui::Form {
        rtf::RichTextBox Text1{this, "Text1"};
        RecordWindow() : Form("frmChild") {}
    } window;
    rtf::RichTextBox& box = window.Text1;
    const std::filesystem::path dir = std::filesystem::path(ENOTRA_SOURCE_DIR) / "tests/rtf/fixtures";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("record-text-", 0) != 0) continue;
        ++seen;
        const std::string stored = ReadFixture(name);
        ASSERT_GE(stored.size(), 2u) << name;
        box.TextRTF(stored);
        const int length = static_cast<int>(box.Text().size());
        box.TextRTF(box.TextRTF());
        const int at = static_cast<unsigned char>(stored[0]) % (length + 1);
        box.SelStart(at);
        box.SelLength(static_cast<unsigned char>(stored[1]) % (length - at + 1));
        box.SelBold(vb::Variant(true));
        box.SelText("typed");
        box.SelStart(box.SelStart() / 2);
        box.SelRTF(stored);
        const std::string edited = box.TextRTF();
        box.TextRTF(edited);
        EXPECT_EQ(box.TextRTF(), edited) << name;
    }
    EXPECT_GT(seen, 0);
}
