// New records, the header display, saving edits and removing a failed
// capture's record.
#include <fstream>

#include "fixture.h"
#include "platform/inet/file_address.h"
#include "platform/vb/strings.h"

namespace rectest {
using namespace records;

TEST_F(RecordsTest, NumbersFollowTheLastRowAndNeverFillAGap) {
    AddRows(10);
    Exec("DELETE FROM Imports WHERE DocNum = 5");
    Rst()->Requery();
    EXPECT_EQ(AppendRecordRow(), 11);
    Exec("DELETE FROM Imports WHERE DocNum = 11");
    Rst()->Requery();
    EXPECT_EQ(AppendRecordRow(), 11);
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 11);  // the new row is current
    EXPECT_TRUE(Column(5, "DocNum").IsEmpty());
}

TEST_F(RecordsTest, AddRecTitlesTheRecordAndCutsALongSourceTo254) {
    AddRows(3);
    GoTo(2);
    gfWebImport = true;
    std::string url = "http://example.com/" + std::string(281, 'a');  // 300 characters
    gUrlWB = url;
    AddRec("");
    ASSERT_FALSE(gbCancelImport);
    EXPECT_EQ(vb::CStr(Column(4, "Title")), "Record #4");
    EXPECT_EQ(main->txtTitle.Text(), "Record #4");
    EXPECT_EQ(main->ActiveForm()->Caption(), "Record #4");
    EXPECT_EQ(vb::CStr(Column(4, "SectionName")), url.substr(0, 254));
    EXPECT_EQ(main->txtURL.Text(), url);
    EXPECT_TRUE(gfNewRecord);
    EXPECT_TRUE(gfNewRecChild);
    EXPECT_FALSE(SaveEnabled());
}

// The address of the page before, the only source at hand: cut to what
// the column holds, not dropped.
TEST_F(RecordsTest, AddRecWBCutsALongPreviousAddressTo254) {
    AddRows(3);
    GoTo(2);
    gUrl.clear();
    gUrlWB.clear();
    const std::string url = "http://example.com/before/" + std::string(274, 'b');  // 300 characters
    gPreUrl = url;
    AddRecWB();
    gPreUrl.clear();
    EXPECT_EQ(vb::CStr(Column(4, "SectionName")), url.substr(0, 254));
}

TEST_F(RecordsTest, AddRecGivesUpAfterFiveAttemptsAndRemovesOnlyItsRow) {
    AddRows(3);
    GoTo(3);
    childFactoryFails = true;
    gfDropPadDrop = true;
    AnswerMsgBox(ui::vbOK, "failed  to  create");
    AddRec("some text");
    EXPECT_EQ(showNewChildCalls, 5);
    EXPECT_TRUE(gbCancelImport);
    EXPECT_EQ(DocNums(), (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().title, "An Error Occurred.  Aborting ...");
    EXPECT_FALSE(gfRecDeleted);
}

TEST_F(RecordsTest, AddDroppedPdfStopsWhenAddRecGaveUp) {
    AddRows(3);
    GoTo(3);
    std::filesystem::create_directories(dataPath + "/Web/3");
    std::ofstream(dataPath + "/Web/3/old.pdf") << "x";
    childFactoryFails = true;
    AnswerMsgBox(ui::vbOK, "failed  to  create");
    AddDroppedPdf("/tmp/whatever/report.pdf");
    EXPECT_TRUE(std::filesystem::exists(dataPath + "/Web/3/old.pdf"));
    EXPECT_TRUE(Column(3, "WebRoot").IsNull());
}

// The new row itself cannot be stored (here another writer took its number
// first, so the table refuses it): the last record the store knows, current
// and numbered as an earlier capture's own row, keeps its files and fields,
// and the user is told.
TEST_F(RecordsTest, AddDroppedPdfStopsWhenItsRowCannotBeAppended) {
    AddRows(3);
    GoTo(3);
    glAppendedDocNum = 3;
    std::filesystem::create_directories(dataPath + "/Web/3");
    std::ofstream(dataPath + "/Web/3/old.pdf") << "x";
    std::ofstream(dataPath + "/Web/3/Flow.log") << "x";
    // The last number a record can have is taken: no number is left.
    Exec("INSERT INTO Imports (DocNum, Title) VALUES (2147483647, 'Taken')");
    AnswerMsgBox(ui::vbOK, "could not add a new record");
    AddDroppedPdf("/tmp/whatever/report.pdf");
    EXPECT_EQ(DocNums(), (std::vector<std::int32_t>{1, 2, 3, 2147483647}));
    EXPECT_EQ(vb::CStr(Column(2147483647, "Title")), "Taken");
    EXPECT_TRUE(Column(2147483647, "WebRoot").IsNull());
    EXPECT_TRUE(std::filesystem::exists(dataPath + "/Web/3/old.pdf"));
    EXPECT_TRUE(std::filesystem::exists(dataPath + "/Web/3/Flow.log"));
    EXPECT_TRUE(Column(3, "WebRoot").IsNull());
    EXPECT_TRUE(Column(3, "ForumName").IsNull());
    EXPECT_TRUE(Column(3, "SectionName").IsNull());
    EXPECT_EQ(vb::CStr(Column(3, "Title")), "Title 3");
    EXPECT_EQ(glAppendedDocNum, 0);
    EXPECT_TRUE(gbCancelImport);
}

TEST_F(RecordsTest, AddDroppedPdfCopiesTheFileUnderItsLastPathComponent) {
    AddRows(2);
    GoTo(2);
    std::filesystem::create_directories(dataPath + "/Web/3");
    std::ofstream(dataPath + "/Web/3/stale.pdf") << "x";
    std::ofstream(dataPath + "/Web/3/Flow.log") << "x";
    std::ofstream(dataPath + "/Web/3/keep.htm") << "x";
    std::string src = (S().Root() / "in" / "report.pdf").string();
    std::filesystem::create_directories(S().Root() / "in");
    std::ofstream(src) << std::string(1234, 'p');
    gfDropPadDrop = true;
    AddDroppedPdf("\"" + src + "\"");
    EXPECT_EQ(vb::CStr(Column(3, "WebRoot")), "report.pdf");
    EXPECT_EQ(vb::CStr(Column(3, "SectionName")), src);
    EXPECT_EQ(vb::CStr(Column(3, "ForumName")),
              "Can't search for text in PDF files. Be sure to use keywords or eNotra Favorites.");
    EXPECT_EQ(main->txtSize.Text(), "1,234");
    EXPECT_TRUE(std::filesystem::exists(dataPath + "/Web/3/report.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dataPath + "/Web/3/stale.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dataPath + "/Web/3/Flow.log"));
    EXPECT_TRUE(std::filesystem::exists(dataPath + "/Web/3/keep.htm"));
}

TEST_F(RecordsTest, ShowFieldsFillsTheHeaderWithoutCountingItAsAnEdit) {
    AddRows(12);
    Exec("UPDATE Imports SET Title = NULL, SectionName = 'Feed:x', ForumName = NULL WHERE DocNum = 12");
    main->txtDate.Text("1/1/2001");
    GoTo(12);
    gfRecChanged = true;
    main->txtTitle.Change.Connect([] { gfRecChanged = true; });
    ShowFields();
    EXPECT_EQ(main->txtTitle.Text(), "Record #12");
    EXPECT_TRUE(Column(12, "Title").IsNull());
    EXPECT_EQ(main->txtRecNum.Text(), "12");
    EXPECT_EQ(main->txtSource.Text(), "");
    EXPECT_EQ(main->txtDate.Text(), "");  // no date of its own: the previous one is not kept
    EXPECT_TRUE(main->txtURL.FontUnderline());
    EXPECT_FALSE(gfRecChanged);
    EXPECT_FALSE(SaveEnabled());
}

TEST_F(RecordsTest, SourceUnderlinedOnlyForWebAddresses) {
    AddRows(2);
    GoTo(2);
    for (auto [source, underlined] : std::vector<std::pair<std::string, bool>>{
             {"HTTP://x", true}, {"ftp:x", true}, {"Feed:x", true}, {"c:\\notes.txt", false}, {"/home/a.txt", false}}) {
        Exec("UPDATE Imports SET SectionName = ? WHERE DocNum = 2", {vb::Variant(source)});
        GoTo(1);
        GoTo(2);
        ShowFields();
        EXPECT_EQ(main->txtURL.FontUnderline(), underlined) << source;
    }
}

// The tutorial's text follows its page: only the page of its own folder,
// never another the active window shows.
TEST_F(RecordsTest, TutorialTextFollowsItsOwnPageOnly) {
    auto& child = OpenChild(1);
    Exec("UPDATE Imports SET Text1 = 'tutorial text' WHERE DocNum = 1");
    const std::filesystem::path own = std::filesystem::path(gsDataPath) / "Web" / "1" / "eNotra.htm";
    const std::filesystem::path other = std::filesystem::path(gsDataPath) / "Web" / "12" / "index.htm";
    for (const auto& page : {own, other}) {
        std::filesystem::create_directories(page.parent_path());
        std::ofstream(page) << "<html><body><p>page text</p></body></html>";
    }
    GoTo(1);
    child.WebBrowser1.Navigate(inet::PathToFileAddress(own.string()));
    RunFor(500);
    ASSERT_NE(child.WebBrowser1.LocationURL().find("/Web/1/"), std::string::npos) << child.WebBrowser1.LocationURL();
    ShowFields();  // no page text hook
    EXPECT_EQ(vb::CStr(Column(1, "Text1")), "tutorial text");
    Children().ActivePageText = [] { return std::string("page text"); };
    child.WebBrowser1.Navigate(inet::PathToFileAddress(other.string()));
    RunFor(500);
    ShowFields();
    EXPECT_EQ(vb::CStr(Column(1, "Text1")), "tutorial text") << "another record's page";
    child.WebBrowser1.Navigate(inet::PathToFileAddress(own.string()));
    RunFor(500);
    ShowFields();
    EXPECT_EQ(vb::CStr(Column(1, "Text1")), "page text");
}

TEST_F(RecordsTest, FillTxtSizeByRecordKind) {
    AddRows(3);
    auto& child = OpenChild(2);
    GoTo(2);
    child.Text1.Text(std::string(1234, 'a'));
    FillTxtSize();
    EXPECT_EQ(main->txtSize.Text(), "1,234");
    child.Text1.Text("a");
    FillTxtSize();
    EXPECT_EQ(main->txtSize.Text(), "0");
    Exec("UPDATE Imports SET WebRoot = 'index.htm' WHERE DocNum = 3");
    GoTo(3);
    child.Text1.Text(std::string(12, 'b'));
    FillTxtSize();
    EXPECT_EQ(main->txtSize.Text(), "12");
    child.Hide();
    child.Text1.Tag(vb::Variant("online"));
    gsClosedChildSize = "77";
    GoTo(2);
    main->ActivateChild(nullptr);
    FillTxtSize();
    EXPECT_EQ(main->txtSize.Text(), "77");
    FillTxtSize();
    EXPECT_EQ(main->txtSize.Text(), "0");
}

class SaveTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        AddRows(12);
        child = &OpenChild(7);
        GoTo(7);
        ShowFields();
    }
    void Edit() {
        gfRecChanged = true;
        *Slots().giChangedMDI = 1;
    }
    TestChild* child = nullptr;
};

TEST_F(SaveTest, HeaderColumnsAreCutToTheirLimits) {
    Edit();
    // Each box's text tells every character's place, so a cut shows which
    // end it kept and whether it counted characters (some take two bytes).
    main->txtTitle.Text(Distinct(246) + "\"");
    main->txtSource.Text(Distinct(255));
    main->txtURL.Text(Distinct(300));
    main->txtDate.Text("no date");
    SaveChanges();
    EXPECT_EQ(vb::CStr(Column(7, "Title")), Distinct(245));
    EXPECT_EQ(vb::CStr(Column(7, "ForumName")), Distinct(255));
    EXPECT_EQ(vb::CStr(Column(7, "FileName")), Distinct(245) + std::string(1, '\0') + "no date");
    EXPECT_EQ(vb::CStr(Column(7, "SectionName")), Distinct(255));
    EXPECT_EQ(main->txtTitle.Text(), Distinct(246) + "'");
    EXPECT_FALSE(gfRecChanged);
    EXPECT_FALSE(mbTextChange);
    EXPECT_EQ(*Slots().giChangedMDI, 0);
}

TEST_F(SaveTest, ATitleOfLettersBeyondAsciiIsCutAtWholeCharacters) {
    // Two-, three- and four-byte letters each count as one character.
    for (const std::string letter : {"\xC3\xA4", "\xE6\x96\x87", "\xF0\x9F\x8C\xBF"}) {
        std::string typed;
        for (int i = 0; i < 250; ++i) typed += letter;
        Edit();
        main->txtTitle.Text("x" + typed);
        SaveChanges();
        EXPECT_EQ(vb::CStr(Column(7, "Title")), "x" + typed.substr(0, 244 * letter.size())) << letter;
    }
}

TEST_F(SaveTest, EmptyNotesAndDateGiveTheSeparatorAlone) {
    Edit();
    main->txtSource.Text("");
    main->txtDate.Text("");
    SaveChanges();
    EXPECT_EQ(vb::CStr(Column(7, "FileName")), std::string(1, '\0'));
}

TEST_F(SaveTest, AChangedChildOfAnotherRecordWritesOnlyItsText) {
    auto& other = OpenChild(12);
    other.Text1.Text("new text of twelve");
    *Slots().giMDI = 1;
    GoTo(7);
    main->txtTitle.Text("Header of seven");
    gfRecChanged = true;
    *Slots().giChangedMDI = 2;
    gfNoRichText = true;
    std::string caption = other.Caption();
    auto t0 = Loop().GetTickCount();
    SaveChanges();
    // The save does not wait for its notice: the child's title shows it for
    // 800 ms while the program goes on, then its caption again.
    EXPECT_EQ(Loop().GetTickCount() - t0, 0u);
    EXPECT_EQ(other.ShownCaption(), "   Saving Record #12");
    EXPECT_EQ(vb::CStr(Column(12, "Text1")), "new text of twelve");
    EXPECT_EQ(vb::CStr(Column(12, "Title")), "Title 12");
    EXPECT_EQ(vb::CStr(Column(7, "Title")), "Title 7");
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 7);
    EXPECT_EQ(other.Caption(), caption);
    Loop().RunFor(799);
    EXPECT_EQ(other.ShownCaption(), "   Saving Record #12");
    Loop().RunFor(1);
    EXPECT_EQ(other.ShownCaption(), caption);
}

// The header was filled for record 7 and edited there, and record 9 became
// current before the save (its window holds an edit of its own): the
// boxes go into record 7 alone, record 9 gets its window's text and keeps
// its own header columns, and record 9 stays current.
TEST_F(SaveTest, TheHeaderIsStoredIntoTheRecordItWasFilledForOnly) {
    auto& nine = OpenChild(9);
    nine.Text1.Text("new text of nine");
    gfNoRichText = true;
    main->txtTitle.Text("Header of seven");
    main->txtSource.Text("notes of seven");
    main->txtURL.Text("https://example.org/seven");
    GoTo(9);
    gfRecChanged = true;
    *Slots().giChangedMDI = 2;
    SaveChanges();
    EXPECT_EQ(vb::CStr(Column(7, "Title")), "Header of seven");
    EXPECT_EQ(vb::CStr(Column(7, "ForumName")), "notes of seven");
    EXPECT_EQ(vb::CStr(Column(7, "SectionName")), "https://example.org/seven");
    EXPECT_EQ(vb::CStr(Column(9, "Text1")), "new text of nine");
    EXPECT_EQ(vb::CStr(Column(9, "Title")), "Title 9");
    EXPECT_TRUE(Column(9, "ForumName").IsNull() || vb::CStr(Column(9, "ForumName")) != "notes of seven");
    EXPECT_TRUE(Column(9, "SectionName").IsNull() ||
                vb::CStr(Column(9, "SectionName")) != "https://example.org/seven");
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 9);
}

// The write into another record's row fails after the save moved there:
// the current row is again the one the header shows, so the next save
// cannot put this header into that other record.
TEST_F(SaveTest, AFailedWriteIntoAnotherRecordLeavesTheHeadersRecordCurrent) {
    records::Db()->ExecuteNative("CREATE TRIGGER refuse_twelve BEFORE UPDATE ON Imports WHEN OLD.DocNum = 12 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto& other = OpenChild(12);
    other.Text1.Text("new text of twelve");
    *Slots().giMDI = 1;
    GoTo(7);
    gfRecChanged = true;
    *Slots().giChangedMDI = 2;
    gfNoRichText = true;
    SaveChanges();
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 7);
    EXPECT_EQ(Rst()->EditMode(), 0);
    EXPECT_EQ(vb::CStr(Column(12, "Text1")), "text 12");
    ForgetProblems();
}

TEST_F(SaveTest, ASavedPageOrAMissingRecordOfTheChangedChildWritesNothing) {
    Exec("UPDATE Imports SET WebRoot = 'x.htm' WHERE DocNum = 12");
    for (std::int32_t shown : {12, 99}) {
        auto& other = OpenChild(shown);
        other.Text1.Text("changed");
        GoTo(7);
        gfRecChanged = true;
        *Slots().giChangedMDI = static_cast<std::int16_t>(slots.size() - 1);
        SaveChanges();
        EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 7) << shown;
        EXPECT_EQ(*Slots().giChangedMDI, 0);
        EXPECT_FALSE(gfRecChanged);
    }
    EXPECT_EQ(vb::CStr(Column(12, "Text1")), "text 12");
}

TEST_F(SaveTest, WhenTheChangedWindowIsGoneTheActiveWindowsTextIsKeptInItsOwnRecordOnly) {
    gfNoRichText = true;
    auto editInAGoneWindow = [&] {
        slots.emplace_back();  // the window that took the edit was closed unsaved
        gfRecChanged = true;
        mbTextChange = true;
        *Slots().giChangedMDI = static_cast<std::int16_t>(slots.size() - 1);
        SaveChanges();
        EXPECT_FALSE(mbTextChange);
    };
    child->Text1.Text("typed into seven");
    editInAGoneWindow();
    EXPECT_EQ(vb::CStr(Column(7, "Text1")), "typed into seven");
    EXPECT_EQ(slots[1].Size, static_cast<std::int32_t>(vb::Len(child->Text1.TextRTF())));
    EXPECT_EQ(main->txtSize.Text(), "16");

    // The active window shows another record than the current row: its text
    // goes into neither row.
    auto& other = OpenChild(12);
    other.Text1.Text("typed into twelve");
    GoTo(7);
    child->Text1.Text("not saved");
    editInAGoneWindow();
    EXPECT_EQ(vb::CStr(Column(7, "Text1")), "typed into seven");
    EXPECT_EQ(vb::CStr(Column(12, "Text1")), "text 12");
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 7);

    // A saved page's row keeps its text.
    Exec("UPDATE Imports SET WebRoot = 'x.htm' WHERE DocNum = 12");
    GoTo(12);
    editInAGoneWindow();
    EXPECT_EQ(vb::CStr(Column(12, "Text1")), "text 12");
    ForgetProblems();
}

TEST_F(SaveTest, TheLiveBrowserIsNeverSaved) {
    child->Text1.Tag(vb::Variant("online"));
    Edit();
    mbTextChange = true;
    main->txtTitle.Text("changed");
    SaveChanges();
    EXPECT_EQ(vb::CStr(Column(7, "Title")), "Title 7");
    EXPECT_FALSE(gfRecChanged);
    EXPECT_FALSE(mbTextChange);
}

TEST_F(SaveTest, NothingChangedTouchesNothing) {
    main->txtTitle.Text("not saved");
    SaveChanges();
    EXPECT_EQ(vb::CStr(Column(7, "Title")), "Title 7");
}

TEST_F(RecordsTest, SaveText1WritesOnlyFromTheTextBoxUnlessForced) {
    AddRows(7);
    auto& c = OpenChild(7);
    GoTo(7);
    ShowFields();
    c.Text1.Text("typed");
    gfRecChanged = true;
    gfNoRichText = true;
    gsLastFocus = "txtTitle";
    SaveText1();
    EXPECT_EQ(vb::CStr(Column(7, "Text1")), "text 7");
    EXPECT_TRUE(gfRecChanged);
    gsLastFocus = "Text1";
    SaveText1();
    EXPECT_EQ(vb::CStr(Column(7, "Text1")), "typed");
    EXPECT_FALSE(gfRecChanged);
}

TEST_F(RecordsTest, SaveText1WritesAShortenedHeaderBoxAndKeepsTheCopyInStep) {
    AddRows(7);
    OpenChild(7);
    GoTo(7);
    Exec("UPDATE Imports SET ForumName = 'long notes here' WHERE DocNum = 7");
    GoTo(7);
    ShowFields();
    main->txtSource.Text("short");
    main->txtTitle.Text("T");
    gfRecChanged = true;
    gsLastFocus = "Text1";
    *Slots().giChangedMDI = 1;
    SaveText1();
    EXPECT_EQ(vb::CStr(Column(7, "ForumName")), "short");
    EXPECT_EQ(vb::CStr(Column(7, "Title")), "T");
    GoTo(7);
    ShowFields();  // the older copy agrees: the notes are not put back
    EXPECT_EQ(main->txtSource.Text(), "short");
}

// The changed window shows record 12 while the header shows record 7, with
// record 7 or (in the middle of a move) record 12 current: the window's
// text goes into record 12, and nothing of the header's boxes does.
TEST_F(RecordsTest, SaveText1KeepsTheHeaderOfAnotherRecordOutOfTheWindowsRecord) {
    AddRows(12);
    OpenChild(7);
    GoTo(7);
    ShowFields();
    auto& twelve = OpenChild(12);
    gfNoRichText = true;
    for (std::int32_t current : {7, 12}) {
        SCOPED_TRACE(current);
        main->txtTitle.Text("Header of seven");
        main->txtSource.Text("notes of seven");
        twelve.Text1.Text("twelve's text " + std::to_string(current));
        GoTo(current);
        gfRecChanged = true;
        gsLastFocus = "Text1";
        *Slots().giChangedMDI = 2;
        SaveText1();
        EXPECT_EQ(vb::CStr(Column(12, "Text1")), "twelve's text " + std::to_string(current));
        EXPECT_EQ(vb::CStr(Column(12, "Title")), "Title 12");
        EXPECT_NE(vb::ToText(Column(12, "ForumName")), "notes of seven");
    }
}

TEST_F(RecordsTest, SaveText1OfAnActiveChildGoesIntoItsOwnRecord) {
    AddRows(12);
    auto& c = OpenChild(12);
    GoTo(7);
    c.Text1.Text("twelve's text");
    gfRecChanged = true;
    gfNoRichText = true;
    gsLastFocus = "Text1";
    SaveText1();
    EXPECT_EQ(vb::CStr(Column(12, "Text1")), "twelve's text");
    EXPECT_EQ(vb::CStr(Column(7, "Text1")), "text 7");
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 7);
}

// What the store writes while a WritesTogether lives reaches the file in
// one commit at its end: another connection (the record list's) sees none
// of it before and all of it after; one made inside another joins it.
TEST_F(RecordsTest, WritesTogetherReachTheFileTogetherAtTheEnd) {
    AddRows(2);
    auto other = dao::DBEngine.OpenDatabase(Db()->Name());
    auto count = [&] {
        auto rs = other->OpenRecordset("SELECT count(*) FROM Imports WHERE Title = 'Record #3' OR Title = 'Kept'",
                                       dao::dbOpenSnapshot);
        return vb::CLng(rs->Fields(0).Value());
    };
    {
        WritesTogether outer;
        AppendRecordRow(true);
        {
            WritesTogether inner;
            Exec("UPDATE Imports SET Title = 'Kept' WHERE DocNum = 1");
        }
        EXPECT_EQ(count(), 0) << "the inner end commits nothing";
        EXPECT_TRUE(Db()->InTransaction());
    }
    EXPECT_FALSE(Db()->InTransaction());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(vb::CStr(Column(3, "Title")), "Record #3");
    // A write that fails inside is undone alone, as it would be outside;
    // the rest is kept.
    {
        WritesTogether together;
        Exec("UPDATE Imports SET Title = 'Then' WHERE DocNum = 2");
        EXPECT_THROW(Exec("INSERT INTO Imports (DocNum) VALUES (1)"), vb::Error);
    }
    EXPECT_EQ(vb::CStr(Column(2, "Title")), "Then");
    EXPECT_EQ(DocNums(), (std::vector<std::int32_t>{1, 2, 3}));
    other->Close();
}

class DelRecTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        AddRows(5);
    }
};

TEST_F(DelRecTest, RemovesTheAppendedRowAndReturnsToTheRecordBefore) {
    SetPref("LastCurrentRec", vb::Variant(3));
    AppendRecordRow();
    DelRec(true);
    EXPECT_EQ(DocNums(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 3);
    EXPECT_EQ(main->txtTitle.Text(), "Title 3");
    EXPECT_FALSE(gfRecDeleted);
    EXPECT_FALSE(mbAddBlankRec);
}

TEST_F(DelRecTest, NeverDeletesAnOlderRecord) {
    // No row was appended: the last row is a record of its own.
    GoTo(5);
    DelRec(true);
    EXPECT_EQ(DocNums(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    // A moved current row: only the appended one goes.
    AppendRecordRow();
    GoTo(4);
    DelRec(true);
    EXPECT_EQ(DocNums(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(DelRecTest, GuardsKeepRecordOneAndTheCapturesKeptNumbers) {
    AppendRecordRow();
    GoTo(1);
    DelRec(true);
    glLastCurRec = 6;
    GoTo(6);
    DelRec(true);
    EXPECT_EQ(DocNums().size(), 6u);
}

TEST_F(DelRecTest, SaveAllTextKeepsARecordWithARealTitleButRunsTheRest) {
    SetPref("LastCurrentRec", vb::Variant(2));
    AppendRecordRow();
    gfSaveAllText = true;
    main->txtTitle.Text("A real title");
    mbAddBlankRec = true;
    DelRec(true);
    EXPECT_EQ(DocNums().size(), 6u);
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 2);
    EXPECT_FALSE(mbAddBlankRec);
}

TEST_F(DelRecTest, HidesTheNewChildUnlessThereIsNone) {
    AppendRecordRow();
    auto& c = OpenChild(6);
    DelRec(false);
    EXPECT_TRUE(slots[1].Closed);
    EXPECT_FALSE(c.Visible());
    EXPECT_EQ(DocNums().size(), 5u);
}

// The record returned to is shown in a window when none shows it: the
// header never names it beside windows that show others, or none.
TEST_F(DelRecTest, TheRecordReturnedToIsShownInAWindowWhenNoneShowsIt) {
    SetPref("LastCurrentRec", vb::Variant(3));
    AppendRecordRow();
    OpenChild(6);
    DelRec(false);
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 3);
    EXPECT_EQ(main->txtTitle.Text(), "Title 3");
    int showing = 0;
    for (auto& s : slots)
        if (s.form && !s.Closed && s.form->Visible()) {
            EXPECT_EQ(vb::CStr(s.form->Text1.Tag()), "3");
            EXPECT_EQ(s.form->Text1.Text(), "text 3");
            ++showing;
        }
    EXPECT_EQ(showing, 1);
}

TEST_F(DelRecTest, LastRecordAndRequeryKeepTheCurrentRow) {
    GoTo(3);
    EXPECT_EQ(GetLastDBRecord(), 5);
    EXPECT_TRUE(RequeryX(*Rst()));
    EXPECT_EQ(vb::CLng(Rst()->Value("DocNum")), 3);
    Exec("DELETE FROM Imports");
    Rst()->Requery();
    EXPECT_EQ(GetLastDBRecord(), 0);
}

}  // namespace rectest
