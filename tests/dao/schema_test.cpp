/*
 * Checks how the dao layer keeps a database's structure: table and field definitions, tables made
 * or altered by SQL, copies between files, and stored queries. The fixture gives each test a
 * records database of its own in a temporary directory, and two helpers add the favourites tables
 * and fill them. Tests usually change the structure through one route and read it back through
 * another, such as SQL first and TableDefs after. Expected failures are compared as error numbers,
 * and several tests go on afterwards to show what the refused step left in place.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/dao/dao.h"

using namespace daotest;
using dao::DataType;

namespace {

// The favourites tables as the program creates them.
void CreateTableTV(dao::Database& db, int keySize = 30) {
    // keySize sets the width of both key and parent here, while the key of tvdocnum below stays at
    // 30 whatever is passed. Each definition gets its fields before it is appended to the
    // database.
    auto tv = db.CreateTableDef("tv");
    tv->Fields().Append(tv->CreateField("key", dao::dbText, keySize));
    tv->Fields().Append(tv->CreateField("parent", dao::dbText, keySize));
    tv->Fields().Append(tv->CreateField("text", dao::dbText, 255));
    tv->Fields().Append(tv->CreateField("image", dao::dbInteger));
    tv->Fields().Append(tv->CreateField("selectedimage", dao::dbInteger));
    db.TableDefs().Append(tv);
    auto link = db.CreateTableDef("tvdocnum");
    link->Fields().Append(link->CreateField("key", dao::dbText, 30));
    link->Fields().Append(link->CreateField("docnum", dao::dbLong));
    db.TableDefs().Append(link);
}

// Appends one node through an open recordset on tv. The text must not be empty, or Update raises;
// top-level nodes are passed "0_" as their parent.
void AddNode(dao::Recordset& rs, const std::string& key, const std::string& parent, const std::string& text) {
    rs.AddNew();
    rs.Fields("key") = key;
    rs.Fields("parent") = parent;
    rs.Fields("text") = text;
    rs.Fields("image") = 1;
    rs.Fields("selectedimage") = 2;
    rs.Update();
}

class SchemaTest : public ::testing::Test {
protected:
    // Declared before db because members are built in order and destroyed in reverse: the
    // directory exists when the database is made in it and outlives the fixture's pointer to it.
    TempDir dir;
    dao::DatabasePtr db = MakeRecordsDb(dir / "eNotra.mdb");
};

TEST_F(SchemaTest, TableDefinitionsKeepTypesAndSizesAndAreFoundInAnyCase) {
    EXPECT_FALSE(db->TableDefs().Exists("tv"));
    CreateTableTV(*db);
    EXPECT_TRUE(db->TableDefs().Exists("TV"));
    auto tv = db->TableDefs("TV");
    // Found as "TV", the table still reports the spelling it was created with.
    EXPECT_EQ(tv->Name(), "tv");
    EXPECT_EQ(tv->Fields().Count(), 5);
    EXPECT_EQ(tv->Fields("key").Size(), 30);
    EXPECT_EQ(tv->Fields("KEY").Type(), DataType::Text);
    EXPECT_EQ(tv->Fields("image").Type(), DataType::Integer);
    EXPECT_EQ(db->TableDefs("tvdocnum")->Fields("DocNum").Type(), DataType::Long);
    EXPECT_EQ(db->TableDefs("Imports")->Fields("File Date").Type(), DataType::Date);
    EXPECT_EQ(db->TableDefs("Imports")->Fields("Text1").Type(), DataType::Memo);
    EXPECT_EQ(db->TableDefs("UserSelections")->Fields("Pref03").Type(), DataType::Boolean);
    EXPECT_EQ(ErrorOf([&] { db->TableDefs("NoSuchTable"); }), vb::err::ItemNotFound);
    EXPECT_EQ(ErrorOf([&] { db->QueryDefs("tv"); }), vb::err::ItemNotFound) << "a table is no query";
    EXPECT_EQ(ErrorOf([&] { CreateTableTV(*db); }), vb::err::TableExists);
    // An old database's 20-character keys read as such.
    db->TableDefs().Delete("tv");
    EXPECT_EQ(ErrorOf([&] { db->TableDefs().Delete("tv"); }), vb::err::ItemNotFound);
    // CreateTableTV makes both tables, so this one must go as well before it can run again.
    db->TableDefs().Delete("tvdocnum");
    CreateTableTV(*db, 20);
    EXPECT_EQ(db->TableDefs("TV")->Fields("key").Size(), 20);
}

TEST_F(SchemaTest, NewTextFieldsRefuseEmptyTextsWithTheFieldNamed) {
    CreateTableTV(*db);
    auto tv = db->OpenRecordset("tv");
    EXPECT_EQ(tv->Type(), dao::dbOpenTable);
    AddNode(*tv, "k1", "0_", "Folder");
    tv->AddNew();
    tv->Fields("key") = "k2";
    tv->Fields("parent") = "k1";
    tv->Fields("text") = "";
    // Caught by hand because the description is checked as well as the number. Without the
    // ADD_FAILURE, an Update that succeeded would skip the handler and go unnoticed here.
    try {
        tv->Update();
        ADD_FAILURE() << "an empty text was stored";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), dao::err::ZeroLengthNotAllowed);
        EXPECT_NE(e.Description().find("tv.text"), std::string::npos) << e.Description();
    }
    // The add is still open: a replacement text saves it.
    tv->Fields("text") = "(no title)";
    tv->Update();
    EXPECT_EQ(tv->RecordCount(), 2);
    // A key too long for the field is refused when assigned, and a cut key fits.
    auto link = db->OpenRecordset("tvdocnum", dao::dbOpenDynaset);
    link->AddNew();
    // One character past the width of 30. The refusal leaves the add open, so the 20-character key
    // below goes into the same new row.
    EXPECT_EQ(ErrorOf([&] { link->Fields("Key") = std::string(31, 'k'); }), vb::err::FieldTooSmall);
    link->Fields("Key") = std::string(20, 'k');
    link->Fields("DocNum") = 3;
    link->Update();
    link->FindFirst("key = '" + std::string(20, 'k') + "'");
    EXPECT_FALSE(link->NoMatch());
    // A field added through the definition of a stored table joins it.
    auto def = db->TableDefs("tvdocnum");
    def->Fields().Append(def->CreateField("note", dao::dbMemo));
    // Looked up afresh instead of through def, so the count of key, docnum and note comes from the
    // database's own definitions.
    EXPECT_EQ(db->TableDefs("tvdocnum")->Fields().Count(), 3);
}

TEST_F(SchemaTest, FavouritesCopyGoesOutToAFileAndBackInStoredOrder) {
    CreateTableTV(*db);
    {
        auto tv = db->OpenRecordset("tv");
        // Pre-order: keys deliberately not in sorted order.
        AddNode(*tv, "z9", "0_", "Root B");
        // Sorted by key the rows would come out a1, m5, z9, so only stored order can satisfy the
        // check at the end.
        AddNode(*tv, "a1", "z9", "Child");
        AddNode(*tv, "m5", "0_", "Root A");
    }
    const std::string fav = dir / "fav.mdb";
    // The target file has to exist before SELECT INTO can write to it; as the missing.mdb case
    // below shows, the statement does not create one.
    dao::DBEngine.CreateDatabase(fav, ";LANGID=0x0409;CP=1252;COUNTRY=0")->Close();
    db->Execute("SELECT * INTO [TVtemp] IN '" + fav + "' FROM [TV];");
    EXPECT_EQ(db->RecordsAffected(), 3);
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT * INTO [TVtemp] IN '" + fav + "' FROM [TV];"); }),
              vb::err::TableExists)
        << "the make-table fails while the target exists";
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT * INTO [X] IN '" + (dir / "missing.mdb") + "' FROM [TV];"); }),
              vb::err::DbFileNotFound);
    EXPECT_FALSE(fs::exists(dir / "missing.mdb"));

    // Compaction path: drop the table, then bring it back from the copy.
    db->Execute("DROP TABLE TV;");
    db->Close();
    auto copy = dao::DBEngine.OpenDatabase(fav);
    EXPECT_EQ(copy->TableDefs("TVtemp")->Fields("key").Size(), 30);
    // The same statement in the other direction, run from the copy with the main file as its
    // target. TV had to be dropped first, since an existing target table makes it fail.
    copy->Execute("SELECT * INTO [TV] IN '" + (dir / "eNotra.mdb") + "' FROM [TVtemp];");
    copy->Close();
    // The earlier connection was closed before the copy wrote to this file, so the checks need a
    // new one.
    db = dao::DBEngine.OpenDatabase(dir / "eNotra.mdb");
    auto tv = db->OpenRecordset("tv");
    std::vector<std::string> keys;
    for (; !tv->EOF_(); tv->MoveNext()) keys.push_back(vb::CStr(tv->Fields("Key").Value()));
    EXPECT_EQ(keys, (std::vector<std::string>{"z9", "a1", "m5"}));
    EXPECT_EQ(db->TableDefs("tv")->Fields("text").Size(), 255);
    EXPECT_FALSE(db->TableDefs("tv")->Fields("text").AllowZeroLength()) << "the copy keeps the rule";
}

TEST_F(SchemaTest, TableDdlInTheQueryLanguageRecordsFieldTypes) {
    // The constraint covers the two columns together: DocNum 1 may repeat with another path, but
    // not with the same one.
    db->Execute("CREATE TABLE [Images] (DocNum LONG, ImagePath TEXT, Notes MEMO, Shown YESNO, Taken DATETIME, "
                "Pos SHORT, Id COUNTER, CONSTRAINT pair UNIQUE (DocNum, ImagePath))");
    db->Execute("ALTER TABLE Images ADD COLUMN Caption TEXT(40)");
    auto def = db->TableDefs("images");
    const std::pair<const char*, DataType> types[] = {
        {"DocNum", DataType::Long},   {"ImagePath", DataType::Text}, {"Notes", DataType::Memo},
        {"Shown", DataType::Boolean}, {"Taken", DataType::Date},     {"Pos", DataType::Integer},
        {"Id", DataType::Long},       {"Caption", DataType::Text}};
    for (auto [name, type] : types) EXPECT_EQ(def->Fields(name).Type(), type) << name;
    EXPECT_EQ(def->Fields("ImagePath").Size(), 255) << "a text without a width is 255 wide";
    EXPECT_EQ(def->Fields("Caption").Size(), 40);
    auto rs = db->OpenRecordset("Images");
    rs->AddNew();
    rs->Fields("DocNum") = 1;
    rs->Fields("ImagePath") = "C:/Pics/A.jpg";
    rs->Fields("Notes") = "1e5";  // a memo keeps a text that looks like a number
    rs->Update();
    rs->AddNew();
    rs->Fields("DocNum") = 1;
    // Differs from the first path in case alone, with the same DocNum, so the pair counts as a
    // duplicate.
    rs->Fields("ImagePath") = "c:/pics/a.JPG";
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), vb::err::DuplicateKey) << "the pair ignores case";
    rs->CancelUpdate();
    rs->MoveFirst();
    EXPECT_EQ(vb::CStr(rs->Fields("Notes").Value()), "1e5");
    // Id was never assigned, so the 1 can only come from the counter.
    EXPECT_EQ(vb::CLng(rs->Fields("Id").Value()), 1) << "a counter numbers the rows";
}

TEST_F(SchemaTest, StoredQueriesAreFoundByName) {
    // The literal is read month first, as 3 January 2024, and the bound itself is included, which
    // leaves three of the five records.
    db->CreateQueryDef("Recent", "SELECT DocNum, Title FROM Imports WHERE [File Date] >= #1/3/2024#");
    EXPECT_TRUE(db->QueryDefs().Exists("recent"));
    EXPECT_FALSE(db->TableDefs().Exists("Recent"));
    EXPECT_EQ(db->QueryDefs("RECENT")->Name(), "Recent");
    EXPECT_EQ(db->OpenRecordset("Recent")->RecordCount(), 3);
    // A stored query opens by name like a table, but not as a table recordset. An unknown name
    // raises TableNotFound here, whereas a TableDefs lookup raises ItemNotFound.
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset("Recent", dao::dbOpenTable); }), dao::err::InvalidOperation);
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset("Nothing"); }), vb::err::TableNotFound);
}

}  // namespace
