// Keywords, titles, date formats, the combined notes-and-date copy, the
// tutorial record's guard and the record child's display.
#include <fstream>

#include "fixture.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace rectest {
using namespace records;

namespace {
std::vector<std::string> Keys(ui::ListBox& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.ListCount(); ++i) out.push_back(l.List(i));
    return out;
}
}  // namespace

TEST_F(RecordsTest, AddKeywordsCleansWhatItStores) {
    AddRows(3);
    main->txtRecNum.Text("3");
    struct Case {
        std::string in, stored;
    };
    for (const Case& c : std::vector<Case>{{"Bob's", "Bob"},
                                           {"ANN'S", "ANN"},
                                           {"it's Bob's", "it Bob"},
                                           {"'quoted'", "quoted"},
                                           {"\"dq\"", "dq"},
                                           {"a\r\nb", "a b"},
                                           {"t\tab", "tab"}}) {
        EXPECT_EQ(AddKeywords(c.in), "") << c.in;
        GoTo(3);
        ShowKeys();
        EXPECT_NE(main->lstKeys.FindStringExact(c.stored), -1) << c.in;
    }
    for (std::string refused : {"@x", "*x", "\r\n", "\"\"", "'"}) EXPECT_EQ(AddKeywords(refused), "") << refused;
    GoTo(3);
    ShowKeys();
    EXPECT_EQ(main->lstKeys.ListCount(), 7);  // nothing empty or refused was stored
    for (const auto& k : Keys(main->lstKeys)) EXPECT_FALSE(vb::Trim(k).empty());
}

// Callers list a keyword only when the answer is not "dupe": a refused one,
// repeated or too long, must say so.
TEST_F(RecordsTest, ASecondKeywordOrATooLongOneIsRefusedAsADupe) {
    AddRows(2);
    main->txtRecNum.Text("2");
    EXPECT_EQ(AddKeywords("news"), "");
    EXPECT_EQ(AddKeywords("news"), "dupe");
    EXPECT_EQ(AddKeywords(std::string(256, 'k')), "dupe");
    EXPECT_TRUE(Boxes().empty());
    GoTo(2);
    ShowKeys();
    EXPECT_EQ(Keys(main->lstKeys), (std::vector<std::string>{"news"}));
}

TEST_F(RecordsTest, ShowKeysListsSortedAndAddKeyToRecRefreshes) {
    AddRows(2);
    GoTo(2);
    ShowKeys();
    EXPECT_EQ(main->lstKeys.ListCount(), 0);
    AddKeyToRec("zeta");
    AddKeyToRec("Alpha");
    AddKeyToRec("");
    EXPECT_EQ(Keys(main->lstKeys), (std::vector<std::string>{"Alpha", "zeta"}));
    // A keyword holding a quote goes in as a bound value.
    AddKeyToRec("it's \"x\" ; DROP TABLE KeyWords");
    EXPECT_EQ(main->lstKeys.ListCount(), 3);
}

// A title another record has already: the record being titled takes its own
// number as a mark, the other record keeps the title its user gave it.
TEST_F(RecordsTest, ATakenTitleMarksTheRecordBeingTitledAndLeavesTheOtherAlone) {
    AddRows(57);
    Exec("UPDATE Imports SET Title = 'Weather' WHERE DocNum = 12");
    GoTo(57);
    main->txtRecNum.Text("57");
    ChangeDupeTitle("Weather");
    EXPECT_EQ(vb::CStr(Column(12, "Title")), "Weather");
    EXPECT_EQ(vb::CStr(Column(57, "Title")), "Weather  #57");
    EXPECT_EQ(main->txtTitle.Text(), "Weather  #57");
    EXPECT_TRUE(gfDupeTitleFixed);
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 57);
    // Checked again with its marked title, nothing is marked twice.
    ChangeDupeTitle(main->txtTitle.Text());
    EXPECT_EQ(vb::CStr(Column(57, "Title")), "Weather  #57");
    EXPECT_EQ(vb::CStr(Column(12, "Title")), "Weather");
}

TEST_F(RecordsTest, ChangeDupeTitleCases) {
    AddRows(57);
    GoTo(57);
    main->txtRecNum.Text("57");
    // A free title is stored as it is, cut to 245 characters: its start is
    // kept, counted in characters (every tenth takes two bytes).
    const std::string start = Distinct(245);
    ChangeDupeTitle(start + "TAIL!");
    EXPECT_EQ(vb::CStr(Column(57, "Title")), start);
    // A long title still ends different from the other one's: the mark
    // fits inside the 245 characters, after the title's first 240.
    const std::string longTitle = Distinct(245);
    Exec("UPDATE Imports SET Title = ? WHERE DocNum = 13", {vb::Variant(longTitle)});
    ChangeDupeTitle(longTitle);
    EXPECT_EQ(vb::CStr(Column(13, "Title")), longTitle);
    EXPECT_EQ(vb::CStr(Column(57, "Title")), Distinct(240) + "  #57");
    // Quotes and bars are cleaned before the titles are compared.
    Exec("UPDATE Imports SET Title = ? WHERE DocNum = 14", {vb::Variant("A 'B' C")});
    ChangeDupeTitle("A \"B\"|C");
    EXPECT_EQ(vb::CStr(Column(57, "Title")), "A 'B' C  #57");
    EXPECT_EQ(vb::CStr(Column(14, "Title")), "A 'B' C");
}

TEST_F(RecordsTest, ChangeDupeTitleDuringACaptureWritesTheNewRecord) {
    AddRows(5);
    GoTo(2);
    main->txtRecNum.Text("2");
    gfWebImport = true;
    ChangeDupeTitle("Captured");
    EXPECT_EQ(vb::CStr(Column(5, "Title")), "Captured");
    EXPECT_EQ(vb::CStr(Column(2, "Title")), "Title 2");
    // A second capture of the same title: the new record takes the mark, by
    // its own number.
    Exec("INSERT INTO Imports (DocNum, Title) VALUES (6, 'Record #6')");
    Rst()->Requery();
    ChangeDupeTitle("Captured");
    EXPECT_EQ(vb::CStr(Column(5, "Title")), "Captured");
    EXPECT_EQ(vb::CStr(Column(6, "Title")), "Captured  #6");
}

TEST_F(RecordsTest, CleanTitle) {
    AddRows(12);
    GoTo(12);
    main->txtTitle.Text("   ");
    EXPECT_TRUE(CleanTitle());
    EXPECT_EQ(main->txtTitle.Text(), "Record #12");
    EXPECT_FALSE(gfRecChanged);
    main->txtTitle.Text("  A|B \"x\" ");
    EXPECT_TRUE(CleanTitle());
    EXPECT_EQ(main->txtTitle.Text(), "A B 'x'");
}

// One order for every date shown or typed: the user's choice, else the
// desktop's; the desktop's separator; and each shown date reads back as
// the day it shows.
TEST_F(RecordsTest, DateFormatsFollowTheUsersChoiceElseTheDesktop) {
    const vb::Variant yes(true), no(false), none = vb::Variant::Null();
    struct Case {
        const char* desktop;
        vb::Variant pref13, pref12;
        std::string show, longDate, form, fileName;
    };
    for (const Case& c : std::vector<Case>{
             {"en_US", yes, no, "5/3/09", "5/3/2009", "m/d/yy", "5-3-09"},
             {"en_US", no, yes, "3/5/2009", "3/5/2009", "d/m/yy", "3-5-09"},
             {"en_US", yes, yes, "5/3/2009", "5/3/2009", "m/d/yy", "5-3-09"},
             {"en_US", none, no, "5/3/09", "5/3/2009", "m/d/yy", "5-3-09"},
             {"de_DE", none, yes, "3.5.2009", "3.5.2009", "d.m.yy", "3.5.09"},
             {"de_DE", yes, yes, "5.3.2009", "5.3.2009", "m.d.yy", "5.3.09"},
             {"ru_RU", none, no, "3.5.09", "3.5.2009", "d.m.yy", "3.5.09"},
             {"sv_SE", none, yes, "2009-05-03", "2009-05-03", "yy-mm-dd", "09-05-03"},
             {"sv_SE", no, yes, "3-5-2009", "3-5-2009", "d-m-yy", "3-5-09"},
         }) {
        vb::ScopedLocale desktop(vb::Locale::FromName(c.desktop));
        SetPref("Pref13", c.pref13);
        SetPref("Pref12", c.pref12);
        const std::string label = std::string(c.desktop) + " " + vb::ToText(c.pref13);
        EXPECT_EQ(FormatShowDate("May 3, 2009 14:22"), c.show) << label;
        EXPECT_EQ(FormatLongDate("May 3, 2009 14:22"), c.longDate) << label;
        EXPECT_EQ(ShownDateForm(false), c.form) << label;
        EXPECT_EQ(FileNameDate(vb::DateSerial(2009, 5, 3)), c.fileName) << label;
        for (const std::string& shown : {c.show, c.longDate}) {
            const auto read = ReadShownDate(shown);
            ASSERT_TRUE(read) << label << " " << shown;
            EXPECT_EQ(*read, vb::DateSerial(2009, 5, 3)) << label << " " << shown;
        }
    }
    EXPECT_EQ(FormatShowDate(""), "");
    EXPECT_EQ(FormatShowDate("word"), "");
}

TEST_F(RecordsTest, ShownDatesAreReadInTheOrderTheyWereWritten) {
    SetPref("Pref13", vb::Variant(false));  // day first, on a month-first system
    auto d = ReadShownDate("3/5/2009");
    ASSERT_TRUE(d);
    EXPECT_EQ(vb::FormatAsDate(*d, "yyyy-mm-dd"), "2009-05-03");
    EXPECT_FALSE(ReadShownDate("13/13/2009"));
}

class CheckFieldsTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        AddRows(3);
    }
    void Show(const vb::Variant& fileName, const std::string& notes = "notes") {
        Exec("UPDATE Imports SET FileName = ?, ForumName = ?, [File Date] = ? WHERE DocNum = 3",
             {fileName, vb::Variant(notes), vb::Variant(vb::DateSerial(2009, 5, 3))});
        GoTo(3);
        ShowFields();
    }
    const std::string sep = std::string(1, '\0');
};

TEST_F(CheckFieldsTest, AgreeingOrEmptyCopiesChangeNothing) {
    for (vb::Variant copy : {vb::Variant::Null(), vb::Variant(sep), vb::Variant("NOTES" + sep + "05/03/2009"),
                             vb::Variant(sep + "5/3/2009"), vb::Variant("notes" + sep + "not a date")}) {
        Show(copy);
        EXPECT_EQ(main->txtSource.Text(), "notes");
        EXPECT_EQ(main->txtDate.Text(), "5/3/2009");
        EXPECT_EQ(vb::CStr(Column(3, "ForumName")), "notes");
    }
}

TEST_F(CheckFieldsTest, ACopyWithoutSeparatorBecomesTheSeparatorAlone) {
    Show(vb::Variant("abc"));
    EXPECT_EQ(vb::CStr(Column(3, "FileName")), sep);
    EXPECT_EQ(main->txtSource.Text(), "notes");
}

TEST_F(CheckFieldsTest, DifferingCopiesTakeOver) {
    Show(vb::Variant("older notes" + sep + "6/7/2010"));
    EXPECT_EQ(main->txtSource.Text(), "older notes");
    EXPECT_EQ(vb::CStr(Column(3, "ForumName")), "older notes");
    EXPECT_EQ(main->txtDate.Text(), "6/7/2010");
    EXPECT_EQ(vb::FormatAsDate(vb::CDate(Column(3, "File Date")), "yyyy-mm-dd"), "2010-06-07");
}

TEST_F(CheckFieldsTest, NotesLongerThanTheCopyAreNotCut) {
    // The copy holds the notes' first 245 characters (some of two bytes):
    // it agrees with them, whichever end a wrong reading took.
    const std::string notes = Distinct(250);
    Show(vb::Variant(Distinct(245) + sep + "5/3/2009"), notes);
    EXPECT_EQ(main->txtSource.Text(), notes);
    EXPECT_EQ(vb::CStr(Column(3, "ForumName")), notes);
}

TEST_F(CheckFieldsTest, ADayFirstCopyIsNeverSwapped) {
    SetPref("Pref13", vb::Variant(false));
    Exec("UPDATE Imports SET FileName = ?, [File Date] = ? WHERE DocNum = 3",
         {vb::Variant("notes" + sep + "3/5/2009"), vb::Variant(vb::DateSerial(2009, 5, 3))});
    GoTo(3);
    ShowFields();
    EXPECT_EQ(main->txtDate.Text(), "3/5/2009");
    EXPECT_EQ(vb::FormatAsDate(vb::CDate(Column(3, "File Date")), "yyyy-mm-dd"), "2009-05-03");
}

// The copy was written while dates showed month first; the user (or the
// desktop) has turned to day first since: the copy still names the
// record's day, and nothing is swapped.
TEST_F(CheckFieldsTest, ACopyWrittenInAnEarlierOrderStillAgrees) {
    SetPref("Pref13", vb::Variant(false));
    Show(vb::Variant("notes" + sep + "5/3/2009"));
    EXPECT_EQ(main->txtDate.Text(), "3/5/2009");
    EXPECT_EQ(vb::FormatAsDate(vb::CDate(Column(3, "File Date")), "yyyy-mm-dd"), "2009-05-03");
}

TEST_F(RecordsTest, Record1NotesAndDateComeBackAfterACapture) {
    Exec("UPDATE Imports SET ForumName = 'tutorial notes', [File Date] = ? WHERE DocNum = 1",
         {vb::Variant(vb::DateSerial(2012, 6, 1))});
    AddRows(3);
    GoTo(3);
    GetRecNotes();
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 3);
    Exec("UPDATE Imports SET ForumName = 'overwritten', [File Date] = ? WHERE DocNum = 1",
         {vb::Variant(vb::DateSerial(2020, 1, 2))});
    RestoreRecNotes();
    EXPECT_EQ(vb::CStr(Column(1, "ForumName")), "tutorial notes");
    EXPECT_EQ(vb::FormatAsDate(vb::CDate(Column(1, "File Date")), "yyyy-mm-dd"), "2012-06-01");
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 3);
}

TEST_F(RecordsTest, Record1WithoutNotesBeforeKeepsTheCapturesNotes) {
    AddRows(2);
    GetRecNotes();
    Exec("UPDATE Imports SET ForumName = 'new notes' WHERE DocNum = 1");
    RestoreRecNotes();
    EXPECT_EQ(vb::CStr(Column(1, "ForumName")), "new notes");
}

TEST_F(RecordsTest, UnloadOtherFormsKeepsTheProgramsOwnWindows) {
    ui::Form dialog("frmSearch"), timers("Form1a");
    dialog.Show();
    timers.Load();
    auto& child = OpenChild(1);
    UnloadOtherForms();
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_TRUE(timers.Loaded());
    EXPECT_TRUE(child.Loaded());
    EXPECT_TRUE(main->Loaded());
    timers.Unload();
}

TEST(RecordKinds, ByTheMainFile) {
    EXPECT_EQ(RecordKind(vb::Variant("Report.PDF")), "pdf");
    EXPECT_EQ(RecordKind(vb::Variant("x.pdf.htm")), "pdf");
    EXPECT_EQ(RecordKind(vb::Variant("index.htm")), "web");
    for (vb::Variant none : {vb::Variant::Null(), vb::Variant(""), vb::Variant(" ")}) EXPECT_EQ(RecordKind(none), "rtb");
    EXPECT_EQ(SavedFileAddress("/data/Col", 12, "my%20page.htm"), "/data/Col/Web/12/my page.htm");
    EXPECT_EQ(SavedFileAddress("/data/Col", 12, "a%2520b.htm"), "/data/Col/Web/12/a b.htm");
}

TEST_F(RecordsTest, CheckWebRecordLoadsAWordProcessorRecordIntoItsChild) {
    AddRows(4);
    Exec("UPDATE Imports SET Text1 = NULL WHERE DocNum = 4");
    auto& c = OpenChild(2);
    Children().FindOpenRecordChild = [](bool& active) {
        active = true;
        return 1;
    };
    GoTo(4);
    CheckWebRecord();
    EXPECT_EQ(vb::CStr(Column(4, "Text1")), " ");
    EXPECT_EQ(vb::CStr(c.Text1.Tag()), "4");
    EXPECT_EQ(c.Caption(), "Title 4");
    EXPECT_EQ(slots[1].Icon, "rtb");
    EXPECT_TRUE(c.Text1.Visible());
    EXPECT_FALSE(c.WebBrowser1.Visible());
    EXPECT_EQ(vb::CLng(RstPrefs()->Value("LastCurrentRec")), 4);
}

TEST_F(RecordsTest, CheckWebRecordLaysTheChildOutAgainAndShowsTheTitleAndToolbar) {
    AddRows(4);
    auto& c = OpenChild(2);
    Children().FindOpenRecordChild = [](bool& active) {
        active = true;
        return 1;
    };
    c.resized = 0;
    const float width = c.Width();
    main->txtTitle.Visible(false);
    main->Toolbar1.Visible(false);
    // Left manual by a record node picked in the tree: folders are renamed
    // by a slow click again once a record is shown.
    main->TreeView1.LabelEdit(ui::tvwManual);
    GoTo(4);
    CheckWebRecord();
    EXPECT_GT(c.resized, 0);
    EXPECT_EQ(c.Width(), width);
    EXPECT_TRUE(main->txtTitle.Visible());
    EXPECT_TRUE(main->Toolbar1.Visible());
    EXPECT_EQ(main->TreeView1.LabelEdit(), ui::tvwAutomatic);

    // A maximised child is left as it is.
    c.WindowState(ui::vbMaximized);
    c.resized = 0;
    CheckWebRecord();
    EXPECT_EQ(c.resized, 0);
}

TEST_F(RecordsTest, CheckWebRecordWarnsOfAMissingSavedFile) {
    AddRows(4);
    Exec("UPDATE Imports SET WebRoot = 'gone.htm' WHERE DocNum = 4");
    OpenChild(2);
    GoTo(4);
    AnswerMsgBox(ui::vbOK, "Couldn't find gone.htm.");
    CheckWebRecord();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "     Error - Possibly  Corrupt  Record");
    EXPECT_EQ(main->txtSize.Text(), "0");
}

// A record's page that never displays is refreshed four times, then the
// user is asked; the check comes after the record is shown, so the move
// ends with the page's first wait. Each refresh waits only until its page
// has come to its end (a page of a few words here, at once).
TEST_F(RecordsTest, ThePageThatNeverDisplaysIsRefreshedFourTimesThenTheUserIsAsked) {
    AddRows(4);
    std::filesystem::create_directories(dataPath + "/Web/4");
    std::ofstream(dataPath + "/Web/4/index.htm") << "<html><body>x</body></html>";
    Exec("UPDATE Imports SET WebRoot = 'index.htm' WHERE DocNum = 4");
    auto& c = OpenChild(2);
    int loads = 0;
    c.WebBrowser1.DownloadBegin.Connect([&] { ++loads; });
    Children().FindOpenRecordChild = [](bool& active) { return 1; };
    Children().PageDisplays = [] { return false; };
    bool noticeShown = false;
    Others().ShowMessage = [&](const std::string& text, bool) { noticeShown = text.find("MAY be a problem") != std::string::npos; };
    GoTo(4);
    AnswerMsgBox(ui::vbNo, "display ");
    auto t0 = Loop().GetTickCount();
    CheckWebRecord();
    // The move gave the page its first wait and no more.
    EXPECT_GE(Loop().GetTickCount() - t0, 1500u);
    EXPECT_LT(Loop().GetTickCount() - t0, 3200u);
    EXPECT_FALSE(noticeShown);
    EXPECT_EQ(slots[1].Icon, "web");
    RunFor(20000);
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(loads, 5);  // the page and its four refreshes
    EXPECT_EQ(vb::CStr(RstPrefs()->Value("PrefText03")), "True");
    // Declined: the next time neither notice nor question.
    noticeShown = false;
    CheckWebRecord();
    RunFor(20000);
    EXPECT_FALSE(noticeShown);
    EXPECT_EQ(loads, 10);
}

TEST_F(RecordsTest, AddRecImageOnlyMakesADatedRecordWithOneBlank) {
    AddRows(3);
    GoTo(3);
    ShowFields();
    main->txtSource.Text("leftover notes");
    auto& c = OpenChild(0);
    AddRecImageOnly();
    EXPECT_EQ(vb::CStr(Column(4, "Title")), "Record #4");
    EXPECT_EQ(vb::CStr(Column(4, "Text1")), " ");
    EXPECT_EQ(vb::CStr(Column(4, "ForumName")), "");
    EXPECT_FALSE(Column(4, "File Date").IsNull());
    EXPECT_EQ(main->txtSize.Text(), "0");
    EXPECT_EQ(vb::CStr(c.Text1.Tag()), "4");
    EXPECT_FALSE(mbAddBlankRec);
}

TEST_F(RecordsTest, AddRecWBGivesUpAfterFourCallsWithoutABox) {
    AddRows(3);
    GoTo(3);
    childFactoryFails = true;
    gfLinksSave = true;
    AddRecWB();
    EXPECT_EQ(showNewChildCalls, 4);
    EXPECT_TRUE(gbCancelImport);
    EXPECT_TRUE(gfLinksAbort);
    EXPECT_FALSE(mbAddBlankRec);
    EXPECT_EQ(DocNums().size(), 3u);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace rectest
