#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/records_view.h"
#include "fixture.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"

namespace fs = std::filesystem;
using apptest::ReadBytes;

namespace {

class ErrLogTest : public apptest::AppEnv {
protected:
    void SetUp() override {
        AppEnv::SetUp();
        app::SetRecords(&row);
    }
    void TearDown() override {
        app::SetRecords(nullptr);
        AppEnv::TearDown();
    }
    std::string LogText() { return ReadBytes(gsDataPath + "/eNotra.log"); }
    int Blocks() {
        std::string t = LogText();
        int n = 0;
        for (size_t p = 0; (p = t.find("Procedure    : ", p)) != std::string::npos; ++p) ++n;
        return n;
    }
    apptest::OneRow row;
    ui::HeadlessServices& boxes = ui::DefaultHeadlessServices();
};

class MainWindow : public ui::Form {
public:
    MainWindow() : ui::Form("Form1") {}
};

}  // namespace

TEST_F(ErrLogTest, BlockFormat) {
    gsTask = "Internal Web page import";
    gUrlCheck = "https://joe:secret@example.com/page?session=42";
    gLastAppFullCap = "Private letter - Word processor";
    LogErr("SaveChanges", 94, "Invalid use of Null", 12, "sKey = k3");
    std::string log = LogText();
    std::string rule(45, '=');
    std::regex block(
        "\r\neNotra Error/Event Log  [^\r\n]+\r\n" + rule +
        "\r\n"
        "eNotra Ver   : \\d+\\.\\d+\\.\\d+\r\n"
        "Procedure    : SaveChanges\r\n"
        "Task         : Internal Web page import\r\n"
        "Error Number : 94\r\n"
        "Error String : Invalid use of Null\r\n"
        "Line Number  : 12\r\n"
        "Record Number: 7\r\n"
        "URL          : https://example.com/page\r\n"
        "Last Program : \r\n"
        "CPU Usage    : \\d+%\r\n"
        "Other Info   : sKey = k3\r\n"
        "Programs and \r\n"
        "   Processes :\r\n" +
        rule + "\r\n\r\n");
    EXPECT_TRUE(std::regex_match(log, block)) << log;
    EXPECT_TRUE(gfErrorLogged);
    EXPECT_EQ(giErrCount, 1);
    // Nothing personal leaves the machine in the log.
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("session"), std::string::npos);
    EXPECT_EQ(log.find("Private letter"), std::string::npos);
    gsTask.clear();
    gUrlCheck.clear();
    gLastAppFullCap.clear();
}

// Addresses the callers hand over (the capture's own among them) lose their
// user, password, query and fragment in every line of the block.
TEST_F(ErrLogTest, AddressesInTheErrorTextAndOtherInfoLoseWhatIsPersonal) {
    LogErr("AddRec", 3027, "Cannot open ftp://joe:pw@files.example/in?ticket=9", 4,
           "gUrl = https://ann:secret@site.example/p?token=abc#inbox\r\ngUrlWB = file:///home/ann/a.htm?q=mine");
    const std::string log = LogText();
    EXPECT_NE(log.find("Error String : Cannot open ftp://files.example/in\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Other Info   : gUrl = https://site.example/p\r\ngUrlWB = file:///home/ann/a.htm\r\n"),
              std::string::npos)
        << log;
    for (const char* personal : {"joe", "pw@", "ticket", "secret", "token", "inbox", "mine"})
        EXPECT_EQ(log.find(personal), std::string::npos) << personal;
}

TEST_F(ErrLogTest, RecordNumberWhenTheDatabaseIsClosed) {
    row.docNum = vb::Variant::Null();
    LogErr("A", 1, "x", 0, "");
    app::SetRecords(nullptr);
    LogErr("B", 2, "y", 0, "");
    std::string log = LogText();
    EXPECT_EQ(Blocks(), 2);
    size_t first = log.find("Record Number: Database is closed");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Record Number: Database is closed", first + 1), std::string::npos);
}

TEST_F(ErrLogTest, OldSystemsReportNoProcessorUse) {
    for (const char* os : {"Windows NT 4.0", "Windows Me", "Windows 98", "Windows 2000", "Mint"}) {
        fs::remove(gsDataPath + "/eNotra.log");
        gOS = os;
        LogErr("P", 5, "x", 0, "");
        EXPECT_NE(LogText().find("CPU Usage    : 0%\r\n"), std::string::npos) << os;
    }
    gOS = "Windows Me";
    LogErr("P", 5, "x", 0, "");
    EXPECT_NE(LogText().find("Sys Resources: 0% free\r\n"), std::string::npos);
    gOS.clear();
}

TEST_F(ErrLogTest, OwnWindowsAreListedByNameOnly) {
    MainWindow w;
    w.Caption("eNotra - My secret record title");
    w.Load();
    LogErr("P", 5, "x", 0, "");
    EXPECT_NE(LogText().find("   Processes :\r\n               1. Form1\r\n"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("secret"), std::string::npos);
    w.Unload();
}

TEST_F(ErrLogTest, NothingWithoutADataFolderOrAfterTheStopSwitch) {
    std::string data = gsDataPath;
    gsDataPath = root + "/nowhere";
    LogErr("P", 5, "x", 0, "");
    EXPECT_EQ(giErrCount, 0);
    gsDataPath = data;
    gfStopLogging = true;
    LogErr("P", 5, "x", 0, "");
    EXPECT_FALSE(fs::exists(gsDataPath + "/eNotra.log"));
    gfStopLogging = false;
}

TEST_F(ErrLogTest, LimitOutsideStartUpEndsTheProgram) {
    MainWindow w;
    w.Load();
    giErrCount = 199;
    LogErr("P", 5, "two hundredth", 0, "");
    EXPECT_EQ(Blocks(), 1);
    EXPECT_TRUE(w.Loaded());
    row.title = vb::Variant::Null();
    boxes.AnswerMsgBox(ui::vbOK, "out of sync");
    LogErr("P", 5, "two hundred and first", 0, "");
    EXPECT_TRUE(gfStopLogging);
    EXPECT_TRUE(gfDBSuspect);
    EXPECT_FALSE(w.Loaded());
    // The row without a title is named after its number.
    EXPECT_EQ(vb::CStr(row.title), "Record #7");
    ASSERT_FALSE(boxes.Records().empty());
    const auto& box = boxes.Records().back();
    EXPECT_EQ(box.title, "eNotra");
    EXPECT_EQ(box.flags & 0x70, ui::vbExclamation);
    EXPECT_NE(box.prompt.find("eNotra will now exit since your database\rappears to be out of sync.\r"),
              std::string::npos);
    EXPECT_NE(box.prompt.find(gsDataPath + "/eNotra.log\rto support@enotra.invalid   \r"), std::string::npos);
    int blocks = Blocks();
    LogErr("P", 5, "after the limit", 0, "");
    EXPECT_EQ(Blocks(), blocks);
    gfStopLogging = false;
}

TEST_F(ErrLogTest, LimitAlwaysShowsItsBoxEvenWithoutARow) {
    // No recordset at all, and a recordset whose current row cannot be read
    // (3021).
    apptest::OneRow unreadable;
    unreadable.docNum = vb::Variant::Null();
    for (app::RecordsView* rows : {static_cast<app::RecordsView*>(nullptr), static_cast<app::RecordsView*>(&unreadable)}) {
        SCOPED_TRACE(rows ? "unreadable row" : "no recordset");
        MainWindow w;
        w.Load();
        app::SetRecords(rows);
        giErrCount = 200;
        boxes.AnswerMsgBox(ui::vbOK, "out of sync");
        LogErr("P", 5, "x", 0, "");
        EXPECT_EQ(boxes.PendingAnswers(), 0u);
        EXPECT_FALSE(w.Loaded());
        EXPECT_TRUE(gfStopLogging);
        gfStopLogging = false;
        app::SetRecords(nullptr);
    }
}

TEST_F(ErrLogTest, LimitDuringStartUpAndShutDown) {
    gfStartup = true;
    giErrCount = 200;
    boxes.AnswerMsgBox(ui::vbOK, "out of sync");
    LogErr("P", 5, "201", 0, "");
    EXPECT_FALSE(gfStopLogging);
    EXPECT_FALSE(fs::exists(gsDataPath + "/eNotra.log"));
    giErrCount = 500;
    boxes.AnswerMsgBox(ui::vbOK, "out of sync");
    LogErr("P", 5, "501", 0, "");
    EXPECT_TRUE(gfStopLogging);
    EXPECT_FALSE(fs::exists(gsDataPath + "/eNotra.log"));
    gfStopLogging = false;
    gfStartup = false;

    gfUnloading = true;
    giErrCount = 500;
    LogErr("P", 5, "written quietly", 0, "");
    EXPECT_EQ(Blocks(), 1);
    gfUnloading = false;
}

TEST_F(ErrLogTest, CounterNeverOverflows) {
    giErrCount = 32767;
    gfUnloading = true;
    LogErr("P", 5, "x", 0, "");
    EXPECT_EQ(giErrCount, 32767);
    EXPECT_FALSE(fs::exists(gsDataPath + "/eNotra.log"));
    gfUnloading = false;
}

TEST_F(ErrLogTest, HeaderBlock) {
    WriteLogHeader();
    std::string log = LogText();
    std::string rule(45, '=');
    std::regex header("\r\neNotra Error/Event Log  [^\r\n]+\r\n" + rule +
                      "\r\n"
                      "eNotra Ver   : \\d+\\.\\d+\\.\\d+\r\n"
                      "System       : [^\r\n]*\r\n"
                      "Version/Build: \\d+\\.\\d+\\.\\d+\r\n"
                      "Total Memory : \\d+ MB\r\n"
                      "Hard Drive   : [\\d,]* bytes free\r\n"
                      "Screen Res   : \\d+x\\d+\r\n"
                      "Web Browser  : [^\r\n]+\r\n"
                      "Programs/Processes :\r\n" +
                      rule + "\r\n\r\n");
    EXPECT_TRUE(std::regex_match(log, header)) << log;
}

#include "platform/os/sound.h"

TEST_F(ErrLogTest, DebugLevelBoxesAndCue) {
    auto player = std::make_shared<os::RecordingSoundPlayer>();
    os::SetSoundPlayer(player);
    giDebug = 1;
    std::string data = gsDataPath;
    gsDataPath = root + "/gone";
    boxes.AnswerMsgBox(ui::vbOK, "gsDataPath doesn't exist");
    LogErr("ShowFields", 91, "Object variable not set", 3, "");
    EXPECT_EQ(boxes.Records().back().title, "LogErr");
    EXPECT_EQ(boxes.Records().back().prompt,
              "Exiting LogErr - gsDataPath doesn't exist.\rgsDataPath: " + gsDataPath +
                  "\rProcedure:  ShowFields\rErr: 91\rErr string: Object variable not set\rLine 3");
    gsDataPath = data;
    LogErr("SaveWebPage", 7, "Out of memory", 0, "");  // no box from the page saver
    boxes.AnswerMsgBox(ui::vbOK, "not enough memory");
    LogErr("GetWebData", 7, "Out of memory", 0, "");
    EXPECT_EQ(boxes.PendingAnswers(), 0u);
    EXPECT_EQ(Blocks(), 2);
    ASSERT_FALSE(player->played.empty());
    EXPECT_EQ(player->played.back().file, gsAppPath + "/ringin.wav");
    giDebug = 0;
    os::SetSoundPlayer(nullptr);
}

TEST_F(ErrLogTest, ABlockLoggedWhileAnotherIsComposedDoesNotSplitIt) {
    // The processor sample lets waiting events run; one of them fails and logs.
    ui::Post([] { LogErr("Inner", 5, "inside", 1, ""); });
    LogErr("Outer", 6, "outside", 2, "");
    std::string log = LogText();
    size_t inner = log.find("Procedure    : Inner");
    size_t outer = log.find("Procedure    : Outer");
    ASSERT_NE(inner, std::string::npos);
    ASSERT_NE(outer, std::string::npos);
    // Each block runs whole from its heading to its closing rule.
    std::string rule(45, '=');
    for (size_t at : {inner, outer}) {
        size_t start = log.rfind("eNotra Error/Event Log", at);
        size_t end = log.find("\r\n" + rule + "\r\n\r\n", at);
        ASSERT_NE(end, std::string::npos);
        std::string block = log.substr(start, end - start);
        EXPECT_EQ(block.find("Procedure", block.find("Procedure") + 1), std::string::npos) << block;
    }
}
