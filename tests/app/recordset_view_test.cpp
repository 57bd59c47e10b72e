/*
 * Checks the link between the shared services and real database recordsets. A test creates a
 * database in the scratch data folder, registers its recordsets as the current records or as the
 * settings, and then reads and writes through the service interfaces. Writes are checked by
 * opening a new recordset on the same table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/recordset_view.h"
#include "fixture.h"
#include "platform/dao/dao.h"

namespace {
class RecordsetViewTest : public apptest::AppEnv {
protected:
    void TearDown() override {
        // The recordset is released before its database is closed, and the records view is cleared
        // last. db is empty if the test stopped before creating it.
        rst.reset();
        if (db) db->Close();
        app::SetRecords(nullptr);
        AppEnv::TearDown();
    }
    std::shared_ptr<dao::Recordset> rst;
    dao::DatabasePtr db;
};
}  // namespace

TEST_F(RecordsetViewTest, ServicesReadTheCurrentRowOfTheDatabasesRecordset) {
    db = dao::DBEngine.CreateDatabase(gsDataPath + "/eNotra.mdb");
    db->Execute("CREATE TABLE Imports (DocNum LONG, Title TEXT(255))");
    db->Execute("INSERT INTO Imports (DocNum, Title) VALUES (1, 'Welcome'), (9, NULL)");
    // rst is still empty here. The view follows the variable itself, so the recordset assigned
    // later is seen without registering again.
    app::ViewRecordset(rst);
    EXPECT_EQ(app::Records(), nullptr);  // no recordset object yet
    // With no recordset the log entry says "Database is closed" in place of a record number,
    // although db itself is open.
    LogErr("P", 1, "x", 0, "");
    rst = db->OpenRecordset("SELECT * FROM Imports");
    // Moves to the row with DocNum 9, whose Title is Null until SetField fills it below.
    rst->MoveLast();
    ASSERT_NE(app::Records(), nullptr);
    EXPECT_EQ(app::CurrentDocNumText(), "9");
    LogErr("P", 2, "y", 0, "");
    std::string log = apptest::ReadBytes(gsDataPath + "/eNotra.log");
    EXPECT_NE(log.find("Record Number: Database is closed"), std::string::npos);
    EXPECT_NE(log.find("Record Number: 9"), std::string::npos);
    app::Records()->SetField("Title", vb::Variant("Record #9"));
    EXPECT_EQ(vb::CStr(db->OpenRecordset("SELECT Title FROM Imports WHERE DocNum = 9")->Value("Title")), "Record #9");
    rst.reset();
    EXPECT_EQ(app::Records(), nullptr);
}

#include "app/startup.h"

TEST_F(RecordsetViewTest, SettingsComeFromWhicheverTableHasTheColumn) {
    db = dao::DBEngine.CreateDatabase(gsDataPath + "/eNotra.mdb");
    db->Execute("CREATE TABLE UserSelections (Pref15 YESNO, Pref19 YESNO)");
    db->Execute("CREATE TABLE UserSelections2 (Pref36 YESNO, Pref38 YESNO)");
    db->Execute("INSERT INTO UserSelections (Pref15, Pref19) VALUES (True, False)");
    db->Execute("INSERT INTO UserSelections2 (Pref36, Pref38) VALUES (True, NULL)");
    auto prefs = db->OpenRecordset("UserSelections");
    auto prefs2 = db->OpenRecordset("UserSelections2");
    // Pref15 exists only in the first table and Pref36 only in the second, so a lookup has to try
    // both.
    app::ViewSettingsRecordsets(prefs, prefs2);
    auto& r = app::Startup();
    EXPECT_TRUE(app::PrefIsTrue(r.Pref("Pref15")));
    EXPECT_TRUE(app::PrefIsFalse(r.Pref("Pref19")));
    EXPECT_TRUE(app::PrefIsTrue(r.Pref("Pref36")));
    // A Null flag is neither set nor clear.
    EXPECT_FALSE(app::PrefIsTrue(r.Pref("Pref38")));
    EXPECT_FALSE(app::PrefIsFalse(r.Pref("Pref38")));
    // A column found in neither table gives an Empty value and raises no error.
    EXPECT_TRUE(r.Pref("Pref99").IsEmpty());
    // The write must reach the table that has the column, here the second one.
    r.SetPref("Pref38", vb::Variant(true));
    EXPECT_TRUE(app::PrefIsTrue(db->OpenRecordset("UserSelections2")->Value("Pref38")));
    // Startup() hands out one object shared by the process, so the links to this test's recordsets
    // are dropped before the database closes.
    app::Startup() = {};
}
