/*
 * Checks the elapsed time text and the flow log, with a headless clock that moves only when a test
 * advances it. Log writes to a daily file under Web, or to Flow.log in the current record's folder
 * while gfWebImport is set. The record number comes from the row that SetUp installs, and the
 * import globals supply the header and summary written at the end of an import. These globals and
 * the clock are shared by the whole process, so the fixture clears what it sets and the tests
 * measure differences in time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/capture_state.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "fixture.h"
#include "platform/ui/loop.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/locale.h"

namespace fs = std::filesystem;
using apptest::ReadBytes;

namespace {

ui::HeadlessLoop& Clock() { return ui::DefaultHeadlessLoop(); }

class FlowLogTest : public apptest::AppEnv {
protected:
    // The base goes first because it creates the data folder. The row then makes 42 the current
    // record, so a capture trace belongs in Web/42.
    void SetUp() override {
        AppEnv::SetUp();
        vb::SetLocale(vb::Locale::UsEnglish());
        app::SetRecords(&row);
        row.docNum = vb::Variant(42);
    }
    void TearDown() override {
        // row is a member of the fixture and goes with it, so the services must let go of it here.
        // The import flags and texts would otherwise steer the next test's entries to another
        // file.
        app::SetRecords(nullptr);
        gfWebImport = false;
        gbCancelImport = false;
        gsImportStart.clear();
        gsImportSummary.clear();
        gsImportInfo.clear();
        gUrl.clear();
        vb::ResetLocale();
        AppEnv::TearDown();
    }
    // Path of the log used outside a capture. It is built from gsDataPath at each call, so that
    // global has to be set when this is called.
    std::string Daily() { return gsDataPath + "/Web/" + vb::FormatAsDate(app::Now(), "yyyy-mm-dd") + "_Flow.Log"; }
    apptest::OneRow row;
};

}  // namespace

TEST(GetTimeTest, SecondsSinceTheStartTick) {
    vb::SetLocale(vb::Locale::UsEnglish());
    std::uint32_t start = ui::GetTickCount();
    EXPECT_EQ(GetTime(start), "0");
    Clock().Advance(250);
    EXPECT_EQ(GetTime(start), "0.25");
    Clock().Advance(1750);
    // 250 + 1750 = 2000 ms. A whole number of seconds keeps its decimal separator, while zero time
    // above is a plain "0".
    EXPECT_EQ(GetTime(start), "2.");
    Clock().Advance(1234500 - 2000);
    EXPECT_EQ(GetTime(start), "1,234.5");
    Clock().Advance(1);
    EXPECT_EQ(GetTime(start), "1,234.501");
    // Across the wrap of the 32-bit count.
    Clock().SetTickCount(0xFFFFFFF0u);
    // The start is read 16 ticks before the wrap. After 0x20 + 1000 = 1032 ms the counter stands
    // at 1016, and the unsigned difference is still 1032, hence "1.032".
    std::uint32_t late = ui::GetTickCount();
    Clock().Advance(0x20 + 1000);
    EXPECT_EQ(GetTime(late), "1.032");
    vb::ResetLocale();
}

TEST(GetTimeTest, LocaleSeparators) {
    vb::Locale l = vb::Locale::DayFirst();
    // The separators are exchanged, so 1234500 ms must come out as "1.234,5"; fixed separators in
    // the code would show at once.
    l.decimalSeparator = ",";
    l.thousandsSeparator = ".";
    vb::SetLocale(l);
    std::uint32_t start = ui::GetTickCount();
    Clock().Advance(1234500);
    EXPECT_EQ(GetTime(start), "1.234,5");
    vb::ResetLocale();
}

TEST_F(FlowLogTest, EntryFormats) {
    // The second argument picks the form of the entry: s for Start, e for End, empty for Mid, x
    // for an error with its number and line. Letter case does not matter, as "S" here and "s"
    // further down give the same word.
    Log("GetWebData", "S", "Begin", 0, 0, "gUrl = x");
    Log("GetWebData", "", "", 0, 0, "");
    Log("GetWebData", "e", "Done", 0, 0, "");
    Log("HtmlParse3", "x", "parse failed", 53, 120, "");
    std::string text = ReadBytes(Daily());
    // The first entry's seconds are left open because they count from an entry of some earlier
    // test. The clock stands still between the others, so theirs must be 0. regex_match covers the
    // whole text, blanks and line breaks included.
    std::regex lines(
        "\r\nGetWebData - Start  Begin gUrl = x  \\d{1,2}:\\d\\d:\\d\\d \\[[0-9.,]+\\]\r\n"
        "\r\nGetWebData - Mid     \\d{1,2}:\\d\\d:\\d\\d \\[0\\]\r\n"
        "\r\nGetWebData - End  Done   \\d{1,2}:\\d\\d:\\d\\d \\[0\\]\r\n"
        "\r\nHtmlParse3 --parse failed ERROR 53  Line 120    \\d{1,2}:\\d\\d:\\d\\d \\[0\\]\r\n");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

TEST_F(FlowLogTest, SecondsSinceThePreviousEntryOfAnyFile) {
    Log("A", "s", "one", 0, 0, "");
    Clock().Advance(250);
    gfWebImport = true;
    fs::create_directories(gsDataPath + "/Web/42");
    // This entry goes to another file than the one before, yet shows 0.25, so the time of the last
    // entry is shared between the files.
    Log("B", "s", "two", 0, 0, "");
    std::string capture = ReadBytes(gsDataPath + "/Web/42/Flow.log");
    EXPECT_NE(capture.find("B - Start  two   "), std::string::npos);
    EXPECT_NE(capture.find(" [0.25]\r\n"), std::string::npos) << capture;
}

TEST_F(FlowLogTest, NothingWithoutDataFolderOrRecordset) {
    app::SetRecords(nullptr);
    Log("A", "s", "End of Import", 0, 0, "");
    EXPECT_FALSE(fs::exists(Daily()));
    app::SetRecords(&row);
    std::string data = gsDataPath;
    gsDataPath.clear();
    Log("A", "s", "x", 0, 0, "");
    // Put back before the check, because Daily() builds its path from it.
    gsDataPath = data;
    EXPECT_FALSE(fs::exists(Daily()));
}

TEST_F(FlowLogTest, CaptureTraceIsLostWithoutItsFolderUnlessDebugging) {
    gfWebImport = true;
    // Web/42 does not exist. The entry is dropped and the folder is not created for it.
    Log("A", "s", "x", 0, 0, "");
    EXPECT_FALSE(fs::exists(gsDataPath + "/Web/42"));
    giDebug = 1;
    // With giDebug set the entry is kept in Web instead, in a file named "Flow" plus the last
    // argument.
    Log("A", "s", "kept", 0, 0, "", "Main start");
    // TearDown does not reset giDebug, so it is cleared here, before the check.
    giDebug = 0;
    EXPECT_NE(ReadBytes(gsDataPath + "/Web/FlowMain start.log").find("A - Start  kept"), std::string::npos);
}

TEST_F(FlowLogTest, EndOfImportRewritesWithSummary) {
    gfWebImport = true;
    fs::create_directories(gsDataPath + "/Web/42");
    gUrl = "http://example.com/page";
    gsImportInfo = "(2 frames)";
    gsImportSummary = "Files saved: 3\r\nFiles missed: 1\r\n";
    gsImportStart = vb::FormatGeneralDate(app::Now());
    Log("GetWebData", "s", "first step", 0, 0, "");
    // The words END of IMPORT in the message make Log rewrite the file with the header and summary
    // in front of the entries already there.
    Log("GetWebData", "e", "  ==================== END of IMPORT ===================== ", 0, 0, "");
    std::string text = ReadBytes(gsDataPath + "/Web/42/Flow.log");
    std::string head = "        START of IMPORT: ";
    // With start position 0, rfind can match only at the very beginning, so this is a prefix test.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_NE(text.find("    Record #42\r\n" + std::string(63, '=') + " \r\n\r\n"
                        "GetWebData  - START    gUrl:http://example.com/page   (2 frames)\r\n"
                        "Files saved: 3\r\nFiles missed: 1\r\n\r\nGetWebData - Start  first step"),
              std::string::npos)
        << text;
    // [\s\S]* is used because a dot does not match line breaks in this regex grammar. The $ also
    // demands that no line break follows the last field.
    std::regex tail("[\\s\\S]*END of IMPORT[^\r\n]*\r\n   [^\r\n]+   Import Time: \\d+ sec   giDebug: 0$");
    EXPECT_TRUE(std::regex_match(text, tail)) << text;
    EXPECT_TRUE(gsImportStart.empty());
    EXPECT_TRUE(gsImportSummary.empty());
}

TEST_F(FlowLogTest, CancelledImportKeepsItsTraceButClearsTheSummary) {
    gsImportStart = vb::FormatGeneralDate(app::Now());
    gsImportSummary = "Files saved: 3\r\n";
    // With the cancel flag set, the closing entry is written like an ordinary one and gets no
    // header, but the start time and summary are still cleared, so the next import does not
    // inherit them.
    gbCancelImport = true;
    Log("GetWebData", "e", "End of Import", 0, 0, "");
    std::string text = ReadBytes(Daily());
    EXPECT_EQ(text.find("START of IMPORT"), std::string::npos);
    EXPECT_NE(text.find("GetWebData - End  End of Import"), std::string::npos);
    EXPECT_TRUE(gsImportStart.empty());
    EXPECT_TRUE(gsImportSummary.empty());
}
