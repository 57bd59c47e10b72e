#include <gtest/gtest.h>
#include <sqlite3.h>

#include "fixture.h"
#include "platform/dao/dao.h"

using namespace daotest;
using dao::dbOpenDynaset;
using dao::dbOpenSnapshot;
using dao::dbOpenTable;

namespace {

class RecordsetTest : public ::testing::Test {
protected:
    TempDir dir;
    dao::DatabasePtr db = MakeRecordsDb(dir / "eNotra.mdb");
    dao::RecordsetPtr rst = db->OpenRecordset("SELECT * FROM Imports");

    long Doc() { return vb::CLng(rst->Fields("DocNum").Value()); }
};

TEST_F(RecordsetTest, MovesSetBofAndEofAtTheEndsAndRaise3021Beyond) {
    EXPECT_EQ(rst->Type(), dbOpenDynaset);
    EXPECT_FALSE(rst->BOF());
    EXPECT_FALSE(rst->EOF_());
    EXPECT_EQ(Doc(), 1);
    rst->MovePrevious();
    EXPECT_TRUE(rst->BOF());
    EXPECT_FALSE(rst->EOF_());
    EXPECT_EQ(ErrorOf([&] { rst->Fields("Title").Value(); }), vb::err::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rst->MovePrevious(); }), vb::err::NoCurrentRecord);
    rst->MoveLast();
    EXPECT_EQ(Doc(), 5);
    EXPECT_EQ(rst->AbsolutePosition(), rst->RecordCount() - 1);
    rst->MoveNext();
    EXPECT_TRUE(rst->EOF_());
    EXPECT_EQ(rst->AbsolutePosition(), -1);
    EXPECT_EQ(ErrorOf([&] { rst->MoveNext(); }), vb::err::NoCurrentRecord);
    rst->MoveFirst();
    rst->Move(3);
    EXPECT_EQ(Doc(), 4);
    rst->Move(-2);
    EXPECT_EQ(Doc(), 2);
    rst->Move(10);
    EXPECT_TRUE(rst->EOF_());
    rst->SetAbsolutePosition(2);
    EXPECT_EQ(Doc(), 3);
}

TEST_F(RecordsetTest, EmptyRecordsetIsBofAndEofAndMoveLastRaises) {
    auto none = db->OpenRecordset("SELECT * FROM Imports WHERE DocNum > ?", dbOpenDynaset, {100});
    EXPECT_TRUE(none->BOF());
    EXPECT_TRUE(none->EOF_());
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_EQ(ErrorOf([&] { none->MoveLast(); }), vb::err::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { none->MoveFirst(); }), vb::err::NoCurrentRecord);
}

TEST_F(RecordsetTest, DeletedRowStaysCurrentUntilAMove) {
    rst->Move(2);  // record 3
    rst->Delete();
    EXPECT_EQ(ErrorOf([&] { rst->Fields("Title").Value(); }), dao::err::RecordIsDeleted);
    EXPECT_EQ(rst->RecordCount(), 4);
    EXPECT_FALSE(rst->EOF_());
    rst->MoveNext();
    EXPECT_EQ(Doc(), 4);
    rst->Delete();
    rst->MovePrevious();
    EXPECT_EQ(Doc(), 2);
    // Deleting the last row and moving on reaches EOF.
    rst->MoveLast();
    rst->Delete();
    rst->MoveNext();
    EXPECT_TRUE(rst->EOF_());
    auto count = db->OpenRecordset("SELECT DocNum FROM Imports", dbOpenSnapshot);
    EXPECT_EQ(count->RecordCount(), 2);
}

TEST_F(RecordsetTest, AddNewAppendsAndLastModifiedFindsTheNewRow) {
    rst->MoveLast();
    const long n = Doc() + 1;
    rst->AddNew();
    rst->Fields("DocNum") = vb::Variant(static_cast<int>(n));
    rst->Update();
    EXPECT_EQ(Doc(), 5) << "the current row stays where it was";
    EXPECT_EQ(rst->RecordCount(), 6);
    rst->SetBookmark(rst->LastModified());
    EXPECT_EQ(Doc(), n);
    EXPECT_TRUE(rst->Fields("Title").Value().IsNull());
    rst->Edit();
    rst->Fields("Title") = "Record #6";
    rst->Update();
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "Record #6");
    // A new record number moves the row's key with it.
    rst->Edit();
    rst->Fields("DocNum") = 60;
    rst->Update();
    EXPECT_EQ(Doc(), 60);
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "Record #6");
    rst->Edit();
    rst->Fields("DocNum") = 6;
    rst->Update();
    // The row reached the table.
    auto check = db->OpenRecordset("SELECT Title FROM Imports WHERE DocNum = ?", dbOpenSnapshot, {6});
    EXPECT_EQ(vb::CStr(check->Fields("Title").Value()), "Record #6");
}

TEST_F(RecordsetTest, WritingWithoutEditRaises3020AndCancelUpdateDropsChanges) {
    EXPECT_EQ(ErrorOf([&] { rst->Fields("Title") = "x"; }), vb::err::UpdateWithoutEdit);
    EXPECT_EQ(ErrorOf([&] { rst->Update(); }), vb::err::UpdateWithoutEdit);
    rst->Edit();
    rst->Fields("Title") = "changed";
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "changed");
    rst->CancelUpdate();
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "Record #1");
    // A move drops a pending edit too.
    rst->Edit();
    rst->Fields("Title") = "lost";
    rst->MoveNext();
    rst->MovePrevious();
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "Record #1");
}

TEST_F(RecordsetTest, FindFormsTheProgramWritesAndBoundValues) {
    struct Case {
        const char* criteria;
        dao::Params params;
        long doc;
    };
    const Case cases[] = {
        {"[DocNum] = 3", {}, 3},
        {"DocNum = 4", {}, 4},
        {"Title = \"record #2\"", {}, 2},  // texts compare without case
        {"Title = 'Record #5' And DocNum = 5", {}, 5},
        {"[File Date] = #1/3/2024#", {}, 3},
        {"[DocNum] = ?", {2}, 2},
        {"Title = ?", {"Record \"#4\"' OR 1=1 --"}, -1},  // a bound value is only ever a value
        {"Title = ?", {"RECORD #4"}, 4},
    };
    for (const auto& c : cases) {
        rst->MoveFirst();
        rst->FindFirst(c.criteria, c.params);
        if (c.doc < 0) {
            EXPECT_TRUE(rst->NoMatch()) << c.criteria;
            EXPECT_EQ(Doc(), 1) << "no match leaves the row where it was";
        } else {
            EXPECT_FALSE(rst->NoMatch()) << c.criteria;
            EXPECT_EQ(Doc(), c.doc) << c.criteria;
        }
    }
    EXPECT_EQ(ErrorOf([&] { rst->FindFirst(""); }), dao::err::InvalidArgument);
    EXPECT_EQ(ErrorOf([&] { rst->FindFirst("NoSuchField = 1"); }), dao::err::UnknownFieldInExpression);
}

TEST_F(RecordsetTest, FindNextPreviousAndLastWalkTheMatches) {
    rst->FindFirst("DocNum > 1 And DocNum < 5");
    EXPECT_EQ(Doc(), 2);
    rst->FindNext("DocNum > 1 And DocNum < 5");
    EXPECT_EQ(Doc(), 3);
    rst->FindLast("DocNum > 1 And DocNum < 5");
    EXPECT_EQ(Doc(), 4);
    rst->FindPrevious("DocNum > 1 And DocNum < 5");
    EXPECT_EQ(Doc(), 3);
    // After a delete, FindNext goes on after the deleted row.
    rst->Delete();
    rst->FindNext("DocNum > 1");
    EXPECT_EQ(Doc(), 4);
    rst->FindNext("DocNum = 2");
    EXPECT_TRUE(rst->NoMatch());
    EXPECT_EQ(Doc(), 4);
}

TEST_F(RecordsetTest, RequeryShowsNewRowsAndABookmarkFindsTheRowAgain) {
    rst->Move(3);
    const dao::Bookmark bm = rst->GetBookmark();
    db->Execute("INSERT INTO Imports (DocNum, Title) VALUES (9, 'late')");
    EXPECT_EQ(rst->RecordCount(), 5) << "a dynaset keeps the rows it opened with";
    rst->Requery();
    EXPECT_EQ(rst->RecordCount(), 6);
    EXPECT_EQ(Doc(), 1);
    rst->SetBookmark(bm);
    EXPECT_EQ(Doc(), 4);
    db->Execute("DELETE FROM Imports WHERE DocNum = 4");
    rst->Requery();
    EXPECT_EQ(ErrorOf([&] { rst->SetBookmark(bm); }), dao::err::NotAValidBookmark);
}

// A requery keeps the keys it has while nobody wrote to the file, so each
// way of writing must still show at the next one.
TEST_F(RecordsetTest, RequeryShowsWhatAnyConnectionWroteSinceTheKeysWereRead) {
    auto other = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb");
    rst->MoveLast();
    rst->Requery();
    EXPECT_EQ(rst->RecordCount(), 5);
    EXPECT_EQ(Doc(), 1) << "the first row is current after every requery";
    other->Execute("INSERT INTO Imports (DocNum, Title) VALUES (7, 'from elsewhere')");
    rst->Requery();
    EXPECT_EQ(rst->RecordCount(), 6);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "eNotra.mdb").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM Imports WHERE DocNum = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    rst->Requery();
    EXPECT_EQ(rst->RecordCount(), 5);
    db->BeginTrans();
    db->Execute("DELETE FROM Imports WHERE DocNum = 3");
    rst->Requery();
    EXPECT_EQ(rst->RecordCount(), 4) << "inside the transaction that removed it";
    db->Rollback();
    rst->Requery();
    EXPECT_EQ(rst->RecordCount(), 5) << "after the rollback";
    other->Close();
}

TEST_F(RecordsetTest, DynasetReadsRowsWhenCurrentSnapshotKeepsTheOpeningState) {
    auto snap = db->OpenRecordset("Imports", dbOpenSnapshot);
    db->Execute("UPDATE Imports SET Title = 'renamed' WHERE DocNum = 1");
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "renamed");
    EXPECT_EQ(vb::CStr(snap->Fields("Title").Value()), "Record #1");
    EXPECT_EQ(ErrorOf([&] { snap->Edit(); }), dao::err::ReadOnly);
    // A row removed behind the dynaset's back reads as deleted.
    rst->MoveNext();
    db->Execute("DELETE FROM Imports WHERE DocNum = 3");
    rst->MoveNext();
    EXPECT_EQ(ErrorOf([&] { rst->Fields("Title").Value(); }), dao::err::RecordIsDeleted);
}

TEST_F(RecordsetTest, EditRefusedWhenAnotherChangedTheRowMeanwhile) {
    auto other = db->OpenRecordset("Imports", dbOpenTable);
    rst->Edit();
    rst->Fields("Title") = "mine";
    other->Edit();
    other->Fields("Title") = "theirs";
    other->Update();
    EXPECT_EQ(ErrorOf([&] { rst->Update(); }), vb::err::ChangedByAnother);
    rst->CancelUpdate();
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "theirs");
}

TEST_F(RecordsetTest, FieldNamesWithBlanksAnyCaseAndQualifiedSelectLists) {
    EXPECT_TRUE(rst->Fields("File Date").Value().IsDate());
    EXPECT_EQ(vb::CDate(rst->Fields("file date").Value()).value, 45292.0);
    EXPECT_EQ(ErrorOf([&] { rst->Fields("Nope"); }), vb::err::ItemNotFound);
    auto list = db->OpenRecordset("select Title, DocNum from Imports order by Imports.Docnum DESC");
    EXPECT_EQ(list->FieldCount(), 2);
    EXPECT_EQ(vb::CLng(list->Fields("docnum").Value()), 5);
    EXPECT_TRUE(list->Updatable());
    list->FindFirst("[DocNum] = 2");
    EXPECT_EQ(list->AbsolutePosition(), 3);
}

TEST_F(RecordsetTest, TextWidthsCountCharactersAndRaise3163OnAssignment) {
    rst->Edit();
    const std::string wide(245, 'a');
    rst->Fields("Title") = wide;
    std::string umlauts;
    for (int i = 0; i < 245; ++i) umlauts += "\xC3\xA4";  // 245 characters, 490 bytes
    rst->Fields("Title") = umlauts;
    EXPECT_EQ(ErrorOf([&] { rst->Fields("Title") = wide + "b"; }), vb::err::FieldTooSmall);
    // The edit is still open and keeps the last accepted value.
    rst->Update();
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), umlauts);
    // A memo takes any length; an embedded NUL survives.
    rst->Edit();
    const std::string big = std::string(100000, 'x') + std::string(1, '\0') + "tail";
    rst->Fields("Text1") = big;
    rst->Update();
    EXPECT_EQ(vb::CStr(rst->Fields("Text1").Value()), big);
}

TEST_F(RecordsetTest, DuplicateKeywordPairRaises3022AndIsNotStored) {
    auto keys = db->OpenRecordset("SELECT * FROM Keywords WHERE DocNum = ?", dbOpenDynaset, {1});
    keys->AddNew();
    keys->Fields("KeyWord") = "apple";
    keys->Fields("DocNum") = 1;
    keys->Update();
    keys->AddNew();
    keys->Fields("KeyWord") = "APPLE";  // the index ignores case
    keys->Fields("DocNum") = 1;
    EXPECT_EQ(ErrorOf([&] { keys->Update(); }), vb::err::DuplicateKey);
    keys->CancelUpdate();
    // A row with another record's number is still appended through this recordset.
    keys->AddNew();
    keys->Fields("KeyWord") = "apple";
    keys->Fields("DocNum") = "2";
    keys->Update();
    EXPECT_EQ(keys->RecordCount(), 2);
    EXPECT_EQ(db->TableDefs("KeyWords")->RecordCount(), 2);
}

TEST_F(RecordsetTest, YesNoIsNullUntilWrittenAndDatesRoundTrip) {
    auto prefs = db->OpenRecordset("UserSelections");
    EXPECT_EQ(prefs->Type(), dbOpenTable);
    const vb::Variant never = prefs->Fields("Pref03").Value();
    EXPECT_TRUE(never.IsNull());
    EXPECT_FALSE(vb::Equals(never, true));
    EXPECT_FALSE(vb::Equals(never, false));
    prefs->Edit();
    prefs->Fields("Pref03") = true;
    prefs->Fields("Pref11") = 0;  // a check box's 0 is False
    prefs->Fields("date1") = vb::DateTime(45000.75);
    prefs->Fields("LastCurrentRec") = "42";
    prefs->Update();
    EXPECT_EQ(vb::CStr(prefs->Fields("Pref03").Value()), "True");
    EXPECT_TRUE(vb::Equals(prefs->Fields("Pref11").Value(), false));
    EXPECT_EQ(prefs->Fields("date1").Value().Type(), vb::VarType::Date);
    EXPECT_EQ(vb::CDate(prefs->Fields("date1").Value()).value, 45000.75);
    EXPECT_EQ(prefs->Fields("LastCurrentRec").Value().Type(), vb::VarType::Long);
    EXPECT_EQ(vb::CLng(prefs->Fields("LastCurrentRec").Value()), 42);
    // Stored Yes/No values answer queries with True and False; Null answers neither.
    auto yes = db->OpenRecordset("SELECT * FROM UserSelections WHERE Pref03 = True", dbOpenSnapshot);
    EXPECT_EQ(yes->RecordCount(), 1);
    db->Execute("UPDATE UserSelections SET Pref03 = Null");
    EXPECT_EQ(db->OpenRecordset("SELECT * FROM UserSelections WHERE Pref03 = True Or Pref03 = False",
                                dbOpenSnapshot)->RecordCount(), 0);
    // A date field refuses what is no date.
    prefs->Edit();
    EXPECT_EQ(ErrorOf([&] { prefs->Fields("date1") = "no date"; }), dao::err::ConversionError);
    EXPECT_EQ(ErrorOf([&] { prefs->Fields("LastCurrentRec") = 1e12; }), vb::err::Overflow);
}

TEST(RecordsetLocks, ChangesWhileAnotherHoldsTheFileLockedAreRefused) {
    TempDir dir;
    dao::DBEngine.SetLockWait(50);
    auto db = MakeRecordsDb(dir / "eNotra.mdb");
    auto rst = db->OpenRecordset("SELECT * FROM Imports");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "eNotra.mdb").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    rst->Edit();
    rst->Fields("Title") = "blocked";
    EXPECT_EQ(ErrorOf([&] { rst->Update(); }), vb::err::RecordLocked);
    rst->CancelUpdate();
    rst->MoveNext();
    EXPECT_EQ(ErrorOf([&] { rst->Delete(); }), vb::err::LockedByAnother);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is gone the same change goes through.
    rst->Delete();
    EXPECT_EQ(rst->RecordCount(), 4);
    dao::DBEngine.SetLockWait(2000);
}

TEST_F(RecordsetTest, ClosedDatabaseInvalidatesItsRecordsets) {
    db->Close();
    EXPECT_EQ(ErrorOf([&] { rst->MoveNext(); }), dao::err::ObjectInvalid);
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset("Imports"); }), dao::err::ObjectInvalid);
}

}  // namespace

namespace {

std::vector<long> DocsOf(const dao::RecordsetPtr& rs) {
    std::vector<long> out;
    if (rs->RecordCount() == 0) return out;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) out.push_back(vb::CLng(rs->Fields("DocNum").Value()));
    return out;
}

}  // namespace

// Recordsets of one file take each other's keys while nobody wrote to it
// (the program's records in stored order and its list in number order, each
// of a million keys): whatever the order, the spelling of the query, the
// connection or a write between, each shows what the file holds.
TEST(SharedKeys, RecordsetsShowWhatTheFileHoldsWhicheverReadTheKeys) {
    TempDir dir;
    const std::string file = dir / "keys.mdb";
    {
        auto make = dao::DBEngine.CreateDatabase(file, ";LANGID=0x0409;CP=1252;COUNTRY=0");
        make->Execute("CREATE TABLE T (DocNum INTEGER, Title TEXT(255) COLLATE NOCASE)");
        make->Execute("CREATE UNIQUE INDEX PrimaryKey ON T (DocNum)");
        // Stored in another order than their numbers.
        for (int doc : {3, 1, 2}) make->Execute("INSERT INTO T (DocNum, Title) VALUES (?, 'x')", 0, {doc});
        make->Close();
    }
    auto one = dao::DBEngine.OpenDatabase(file), two = dao::DBEngine.OpenDatabase(file);
    auto stored = one->OpenRecordset("SELECT * FROM T");
    auto byNumber = two->OpenRecordset("select Title, DocNum from T order by T.Docnum");
    auto byNumberToo = one->OpenRecordset("SELECT DocNum FROM T ORDER BY [DocNum]");
    EXPECT_EQ(DocsOf(stored), (std::vector<long>{3, 1, 2}));
    EXPECT_EQ(DocsOf(byNumber), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(DocsOf(byNumberToo), (std::vector<long>{1, 2, 3}));

    // A row added through one shows in it at once, in those of the other
    // connection at their next move, and in every recordset opened
    // afterwards.
    byNumber->AddNew();
    byNumber->Fields("DocNum") = vb::Variant(4);
    byNumber->Update();
    EXPECT_EQ(DocsOf(byNumber), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(DocsOf(byNumberToo), (std::vector<long>{1, 2, 3, 4}));
    byNumberToo->Requery();
    EXPECT_EQ(DocsOf(byNumberToo), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(DocsOf(one->OpenRecordset("SELECT * FROM T")), (std::vector<long>{3, 1, 2, 4}));

    // A row added inside a transaction that is rolled back shows nowhere
    // after, though the keys it joined were the file's a moment before.
    byNumberToo->Close();
    byNumber->Requery();
    two->BeginTrans();
    byNumber->AddNew();
    byNumber->Fields("DocNum") = vb::Variant(5);
    byNumber->Update();
    EXPECT_EQ(DocsOf(one->OpenRecordset("SELECT DocNum FROM T ORDER BY DocNum")),
              (std::vector<long>{1, 2, 3, 4}))
        << "another connection does not see it";
    two->Rollback();
    EXPECT_EQ(DocsOf(two->OpenRecordset("select Title, DocNum from T order by T.Docnum")),
              (std::vector<long>{1, 2, 3, 4}));

    // A row deleted through one is gone from those opened afterwards.
    stored->Requery();
    stored->MoveFirst();
    stored->Delete();
    EXPECT_EQ(DocsOf(stored), (std::vector<long>{1, 2, 4}));
    EXPECT_EQ(DocsOf(two->OpenRecordset("SELECT DocNum FROM T ORDER BY DocNum")), (std::vector<long>{1, 2, 4}));
    EXPECT_EQ(DocsOf(one->OpenRecordset("SELECT * FROM T")), (std::vector<long>{1, 2, 4}));
    one->Close();
    two->Close();
}

namespace {

// The columns handed over are those of the rows in the recordset's order,
// Null kept, for a snapshot and for a table recordset alike; the recordset
// is closed afterwards.
TEST_F(RecordsetTest, TakeColumnsHandsOverTheNamedColumnsInOrderAndCloses) {
    db->Execute("UPDATE Imports SET Text1 = Null WHERE DocNum = 2");
    for (int type : {dbOpenSnapshot, dbOpenTable}) {
        dao::RecordsetPtr rs = db->OpenRecordset("Imports", type);
        const auto c = rs->TakeColumns({"Title", "DocNum", "Text1"});
        ASSERT_EQ(c.size(), 3u) << type;
        ASSERT_EQ(c[0].size(), 5u) << type;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(vb::CStr(c[0][static_cast<std::size_t>(i)]), "Record #" + std::to_string(i + 1)) << type;
            EXPECT_EQ(vb::CLng(c[1][static_cast<std::size_t>(i)]), i + 1) << type;
        }
        EXPECT_TRUE(c[2][1].IsNull()) << type;
        EXPECT_EQ(vb::CStr(c[2][4]), "text of 5") << type;
        EXPECT_FALSE(rs->IsOpen()) << type;
    }
}

// A table read row by row gives what a snapshot of it gives: the same rows
// in the same order, each value of the same kind, Null kept; an unknown
// table or field raises as a recordset does.
TEST_F(RecordsetTest, ReadRowsGivesTheNamedFieldsOfEveryRowAsASnapshotDoes) {
    db->Execute("UPDATE Imports SET Text1 = Null WHERE DocNum = 2");
    std::vector<std::vector<vb::Variant>> read;
    db->ReadRows("imports", {"Title", "DocNum", "Text1"}, [&](std::vector<vb::Variant>& v) { read.push_back(v); });
    dao::RecordsetPtr snap = db->OpenRecordset("Imports", dbOpenSnapshot);
    std::size_t i = 0;
    for (; !snap->EOF_(); snap->MoveNext(), ++i) {
        ASSERT_LT(i, read.size());
        ASSERT_EQ(read[i].size(), 3u);
        for (const auto& [at, name] : {std::pair{0, "Title"}, {1, "DocNum"}, {2, "Text1"}}) {
            const vb::Variant expected = snap->Value(name);
            const vb::Variant& got = read[i][static_cast<std::size_t>(at)];
            EXPECT_EQ(got.TypeName(), expected.TypeName()) << name << " of row " << i;
            EXPECT_EQ(vb::ToText(got), vb::ToText(expected)) << name << " of row " << i;
        }
    }
    EXPECT_EQ(i, read.size());
    EXPECT_EQ(i, 5u);
    EXPECT_TRUE(read[1][2].IsNull());
    EXPECT_EQ(ErrorOf([&] { db->ReadRows("NoSuchTable", {"Title"}, [](std::vector<vb::Variant>&) {}); }),
              vb::err::TableNotFound);
    EXPECT_EQ(ErrorOf([&] { db->ReadRows("Imports", {"NoSuchField"}, [](std::vector<vb::Variant>&) {}); }),
              vb::err::ItemNotFound);
}

}  // namespace

namespace {

// The records as the program's file keeps them: the number a column of its
// own with a unique index, beside another program's connection to the file.
class OtherWriter : public ::testing::Test {
protected:
    void SetUp() override {
        db = dao::DBEngine.CreateDatabase(dir / "eNotra.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0");
        db->Execute("CREATE TABLE Imports (DocNum INTEGER, Title TEXT(255) COLLATE NOCASE)");
        db->Execute("CREATE UNIQUE INDEX PrimaryKey ON Imports (DocNum)");
        for (int doc = 1; doc <= 4; ++doc)
            db->Execute("INSERT INTO Imports (DocNum, Title) VALUES (?, ?)", 0, {doc, "Record #" + std::to_string(doc)});
        rst = db->OpenRecordset("SELECT * FROM Imports");
        ASSERT_EQ(sqlite3_open((dir / "eNotra.mdb").c_str(), &other), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(other); }
    void Other(const std::string& sql) { ASSERT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    std::string OthersTitle(int doc) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(other, "SELECT Title FROM Imports WHERE DocNum = ?", -1, &s, nullptr);
        sqlite3_bind_int(s, 1, doc);
        std::string t = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        return t;
    }
    long Doc() { return vb::CLng(rst->Fields("DocNum").Value()); }

    TempDir dir;
    dao::DatabasePtr db;
    dao::RecordsetPtr rst;
    sqlite3* other = nullptr;
};

// The number a new row takes is the table's as it is stored, not the
// recordset's last row: a row another program added meanwhile keeps its
// number and its text.
TEST_F(OtherWriter, ANewRowIsNumberedFromTheTableAsItIsStored) {
    rst->MoveLast();
    Other("INSERT INTO Imports (DocNum, Title) VALUES (5, 'from the shell')");
    rst->AddNew();
    rst->NumberOnUpdate("DocNum");
    rst->Fields("Title") = "mine";
    rst->Update();
    rst->SetBookmark(rst->LastModified());
    EXPECT_EQ(Doc(), 6);
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "mine");
    EXPECT_EQ(OthersTitle(5), "from the shell");
    EXPECT_EQ(OthersTitle(6), "mine");

    // The first row of an empty table is 1; a number past the field's range
    // stores no row at all.
    Other("DELETE FROM Imports");
    rst->AddNew();
    rst->NumberOnUpdate("DocNum");
    rst->Update();
    rst->SetBookmark(rst->LastModified());
    EXPECT_EQ(Doc(), 1);
    auto typed = db->OpenRecordset("SELECT * FROM Imports");
    db->Execute("CREATE TABLE Numbered (DocNum LONG, Title TEXT(255))");
    db->Execute("INSERT INTO Numbered (DocNum) VALUES (2147483647)");
    auto numbered = db->OpenRecordset("Numbered", dbOpenTable);
    numbered->AddNew();
    numbered->NumberOnUpdate("DocNum");
    EXPECT_EQ(ErrorOf([&] { numbered->Update(); }), vb::err::Overflow);
    numbered->CancelUpdate();
    numbered->Requery();
    EXPECT_EQ(numbered->RecordCount(), 1);
    EXPECT_EQ(ErrorOf([&] { rst->NumberOnUpdate("DocNum"); }), vb::err::UpdateWithoutEdit);
}

// Rows another program added or removed are there for the next search or
// move of a recordset over the whole table; the row current when another
// program removed it stands between its neighbours for the next move.
TEST_F(OtherWriter, RowsAnotherProgramWroteAreFoundAndMovedTo) {
    rst->FindFirst("[DocNum] = 2");
    Other("INSERT INTO Imports (DocNum, Title) VALUES (5, 'from the shell'); DELETE FROM Imports WHERE DocNum = 3");
    rst->FindFirst("[DocNum] = ?", {5});
    ASSERT_FALSE(rst->NoMatch());
    EXPECT_EQ(vb::CStr(rst->Fields("Title").Value()), "from the shell");
    rst->FindFirst("[DocNum] = 2");
    rst->MoveNext();
    EXPECT_EQ(Doc(), 4);
    Other("DELETE FROM Imports WHERE DocNum = 4");
    rst->MoveNext();
    EXPECT_EQ(Doc(), 5);
    Other("DELETE FROM Imports WHERE DocNum = 5; INSERT INTO Imports (DocNum, Title) VALUES (9, 'later')");
    rst->MovePrevious();
    EXPECT_EQ(Doc(), 2);
    rst->MoveLast();
    EXPECT_EQ(Doc(), 9);
    EXPECT_EQ(rst->RecordCount(), 3);

    // A recordset of some rows keeps what its query gave until it runs again.
    auto some = db->OpenRecordset("SELECT * FROM Imports WHERE DocNum < 5");
    Other("INSERT INTO Imports (DocNum, Title) VALUES (4, 'another')");
    some->MoveLast();
    EXPECT_EQ(vb::CLng(some->Fields("DocNum").Value()), 2);
    some->Requery();
    some->MoveLast();
    EXPECT_EQ(vb::CLng(some->Fields("DocNum").Value()), 4);
}

}  // namespace

namespace {

// The listener hears of each change the file or another program refused,
// once each, and of none that the table's own rules refused.
TEST(WriteRefused, TheListenerHearsOfRefusedChangesOnceEachAndNotOfTheTablesRules) {
    TempDir dir;
    std::vector<int> told;
    dao::SetWriteRefusedListener([&](const vb::Error& e) { told.push_back(e.Number()); });
    dao::DBEngine.SetLockWait(50);
    auto db = MakeRecordsDb(dir / "eNotra.mdb");
    auto rst = db->OpenRecordset("SELECT * FROM Imports");
    EXPECT_EQ(ErrorOf([&] { db->Execute("INSERT INTO Imports (DocNum) VALUES (1)"); }), vb::err::DuplicateKey);
    rst->Edit();
    EXPECT_EQ(ErrorOf([&] { rst->Fields("Title") = std::string(300, 'x'); }), vb::err::FieldTooSmall);
    rst->CancelUpdate();
    EXPECT_EQ(told, std::vector<int>{});

    // Another program changed the row meanwhile; another holds the file.
    rst->Edit();
    rst->Fields("Title") = "mine";
    db->Execute("UPDATE Imports SET Title = 'theirs' WHERE DocNum = 1");
    EXPECT_EQ(ErrorOf([&] { rst->Update(); }), vb::err::ChangedByAnother);
    rst->CancelUpdate();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "eNotra.mdb").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    db->BeginTrans();
    EXPECT_NE(ErrorOf([&] { db->Execute("DELETE FROM Imports WHERE DocNum = 2"); }), 0);
    db->Rollback();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(told, (std::vector<int>{vb::err::ChangedByAnother, vb::err::LockedByAnother}));

    // A database that can only be read, and one closed.
    told.clear();
    db->Close();
    EXPECT_EQ(ErrorOf([&] { db->Execute("DELETE FROM Imports"); }), dao::err::ObjectInvalid);
    auto readOnly = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb", false, true);
    auto rows = readOnly->OpenRecordset("SELECT * FROM Imports");
    EXPECT_EQ(ErrorOf([&] { rows->Edit(); }), dao::err::ReadOnly);
    EXPECT_EQ(told, (std::vector<int>{dao::err::ObjectInvalid, dao::err::ReadOnly}));
    readOnly->Close();
    dao::SetWriteRefusedListener(nullptr);
    dao::DBEngine.SetLockWait(2000);
}

}  // namespace
