// A capture's record: dropped texts and files, and the saves of a record
// whose columns are narrower than the program writes.
#include "fixture.h"
#include "app/startup.h"
#include "db/template/recipe.h"
#include "platform/vb/strings.h"

namespace rectest {
using namespace records;

TEST_F(RecordsTest, DroppedTextsBecomeTheNewRecordsText) {
    AddRows(2);
    gfRtbDropPadDrop = true;
    gfNoRichText = true;
    struct Case {
        std::string text, file, storedText, source;
    };
    for (const Case& c : std::vector<Case>{{"", "", " ", ""},
                                           {"plain words", "/home/u/notes.txt", "plain words", "/home/u/notes.txt"},
                                           {"{\\rtf1 bold\\par}", "", "bold", ""}}) {
        gsLocalFile = c.file;
        GoTo(2);
        AddRec(c.text);
        ASSERT_FALSE(gbCancelImport);
        std::int32_t n = vb::CLng(Rst()->Value("DocNum"));
        EXPECT_EQ(vb::Trim(detail::Str(Column(n, "Text1"))), vb::Trim(c.storedText)) << c.text;
        EXPECT_EQ(detail::Str(Column(n, "SectionName")), c.source) << c.text;
        EXPECT_EQ(main->txtURL.Text(), c.file) << c.text;
    }
}

TEST_F(RecordsTest, AWordProcessorDropGetsNoSourceAddress) {
    AddRows(2);
    GoTo(2);
    gfSaveAllText = true;
    gsTask = "External word processor text drop";
    gUrlWB = "http://example.com/page";
    AddRec("");
    EXPECT_TRUE(Column(3, "SectionName").IsNull());
    gsTask.clear();
    GoTo(3);
    AddRec("");
    EXPECT_EQ(detail::Str(Column(4, "SectionName")), "http://example.com/page");
}

// An error while the source is looked for leaves no record without it: the
// address is asked for once more. A page saved from Firefox is asked of its
// window only once otherwise, so a first failed question lost its address.
TEST_F(RecordsTest, ASourceLookupThatFailsIsAskedOnceMore) {
    AddRows(2);
    GoTo(2);
    gfExternalSave = true;
    LastApp = "Firefox";
    int asked = 0;
    Others().GetUrl = [&] {
        if (++asked == 1) vb::Raise(5);
        gUrl = "https://example.com/found";
    };
    AddRec("");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(gUrl, "https://example.com/found");
    EXPECT_EQ(detail::Str(Column(3, "SectionName")), "https://example.com/found");
    Others().GetUrl = nullptr;
}

TEST_F(RecordsTest, TheNewestRecordsDateIsProposedUnlessItIsOf1899Or1900) {
    AddRows(3);
    gfSaveAllText = true;
    gsLastRecDate = "kept";
    AddRec("");  // the newest record has no date: the proposal stays
    EXPECT_EQ(gsLastRecDate, "kept");
    Exec("UPDATE Imports SET [File Date] = ? WHERE DocNum = 4", {vb::Variant(vb::DateSerial(2009, 5, 3))});
    Rst()->Requery();
    AddRec("");
    EXPECT_EQ(gsLastRecDate, "5/3/2009");
    EXPECT_FALSE(gfNewRecord);  // Save All Text leaves the title check alone
    Exec("UPDATE Imports SET [File Date] = ? WHERE DocNum = 5", {vb::Variant(vb::DateSerial(1900, 1, 2))});
    Rst()->Requery();
    AddRec("");
    EXPECT_EQ(gsLastRecDate, "");
}

TEST_F(RecordsTest, ANarrowTitleColumnTakes120CharactersAndLosesNothingElse) {
    Exec("DROP TABLE Imports");
    // The records table as the program makes it, but for its title width.
    recipe::Table narrow = recipe::Imports();
    for (recipe::Column& c : narrow.columns)
        if (std::string(c.name) == "Title") c.size = 130;
    recipe::AppendTable(*Db(), narrow);
    Exec("INSERT INTO Imports (DocNum, Title) VALUES (1, 'tutorial')");
    Exec("INSERT INTO Imports (DocNum, Title) VALUES (2, 'two')");
    Rst() = Db()->OpenRecordset("SELECT * FROM Imports");
    OpenChild(2);
    GoTo(2);
    ShowFields();
    main->txtTitle.Text(Distinct(200));
    main->txtSource.Text("the notes");
    main->txtURL.Text("http://x.org/");
    gfRecChanged = true;
    *Slots().giChangedMDI = 1;
    SaveChanges();
    // The column keeps the title's first 120 characters, and the box shows
    // what the record keeps.
    EXPECT_EQ(vb::CStr(Column(2, "Title")), Distinct(120));
    EXPECT_EQ(main->txtTitle.Text(), Distinct(120));
    EXPECT_EQ(vb::CStr(Column(2, "ForumName")), "the notes");
    EXPECT_EQ(vb::CStr(Column(2, "SectionName")), "http://x.org/");
}

}  // namespace rectest

namespace rectest {

TEST_F(RecordsTest, HeaderBoxesAreEnabledThroughTheStartTableAndClearedForACapture) {
    records::Register();
    records::DisableFields();
    EXPECT_FALSE(main->txtTitle.Enabled());
    EXPECT_FALSE(main->lstKeys.Enabled());
    app::Startup().EnableFields();
    EXPECT_TRUE(main->txtTitle.Enabled());
    EXPECT_TRUE(main->txtSize.Enabled());
    main->txtTitle.Text("kept");
    main->txtRecNum.Text("9");
    main->txtSource.Text("notes");
    main->txtDate.Text("1/2/2003");
    main->lstKeys.AddItem("k");
    records::ClearHeaderFields();
    EXPECT_EQ(main->txtTitle.Text(), "kept");
    EXPECT_EQ(main->txtRecNum.Text(), "9");
    EXPECT_EQ(main->txtSource.Text(), "");
    EXPECT_EQ(main->txtDate.Text(), "");
    EXPECT_EQ(main->lstKeys.ListCount(), 0);
}

}  // namespace rectest
