/*
 * Runs FirstOpenDB, OpenDB and CloseDB on database files in the fixture's data folder and checks
 * what they leave behind: the global recordsets and flags, the settings rows, the files on disk
 * and the calls the fixture's window recorded. A test either starts from an empty folder, which
 * leads to the first start, or builds a database with MakeDatabase and alters it by SQL before the
 * open. Answers to message boxes are set up before the call that shows them. The recordsets and
 * flags are globals, so a test that opens twice closes in between.
 */
#include <sqlite3.h>

#include <filesystem>

#include "app/program_state.h"
#include "fixture.h"
#include "support/bytes_read.h"
#include "platform/ui/screen.h"
#include "platform/vb/locale.h"

using dbtest::DbTest;
using dbtest::MakeDatabase;
namespace fs = std::filesystem;

namespace {
// Gives null a text of its own, so that a setting left null can be told from an empty one when
// compared as a string.
std::string Text(const vb::Variant& v) { return v.IsNull() ? "<null>" : vb::CStr(v); }
}  // namespace

TEST_F(DbTest, FirstOpenOfAnEmptyDataFolderCopiesTheTemplateAndRunsTheFirstStart) {
    // Day first in the locale: the tutorial's date must still be 1 June 2012.
    vb::ScopedLocale day(vb::Locale::DayFirst());
    // The width decides Pref20: 1024 gives True here, while the next test sets 1280 and expects
    // False.
    ui::Screen().SetSize(1024, 768);
    ASSERT_TRUE(FirstOpenDB());
    EXPECT_TRUE(gfFirstStartup);
    EXPECT_TRUE(gfStartup);
    EXPECT_EQ(vb::CLng(rst->Value("DocNum")), 1);
    EXPECT_EQ(vb::CDate(rst->Value("File Date")).value, vb::DateSerial(2012, 6, 1).value);
    EXPECT_EQ(vb::CStr(rst->Value("ForumName")), " ");
    EXPECT_FALSE(vb::CBool(rstPrefs->Value("Pref16")));
    EXPECT_EQ(vb::CLng(rstPrefs->Value("PrefLong01")), 5);
    EXPECT_EQ(vb::CStr(rstPrefs->Value("PrefText10")), "-2147483633");
    EXPECT_EQ(vb::CStr(rstPrefs->Value("PrefText11")), "-2147483636");
    EXPECT_TRUE(vb::CBool(rstPrefs->Value("Pref20")));  // a screen of 1024 pixels
    EXPECT_FALSE(vb::CBool(rstPrefs->Value("Pref08")));
    EXPECT_TRUE(vb::CBool(rstPrefs2->Value("Pref31")));
    for (const char* sub : {"Backup", "Images", "temp", "Reports"}) EXPECT_TRUE(fs::is_directory(Data(sub))) << sub;
    // Compared as bytes, so the CR LF line ends and the one after the last name count too.
    EXPECT_EQ(dbtest::ReadBytes(Data("forms.txt")), "eWiz\r\nfrmPrefs\r\nfrmNewNode\r\nfrmImportProg\r\nForm3\r\n");
    EXPECT_TRUE(window.Called("SetPaneColor -2147483633"));
    EXPECT_TRUE(window.Called("SaveGeometry"));
    EXPECT_TRUE(rstTV && rstTVDocNum);
    EXPECT_FALSE(fs::exists(Data("eNotra.log")));
}

TEST_F(DbTest, AfterTheFirstStartTheFileIsSoundAndHoldsEveryTableWithItsDeclaredTypes) {
    ui::Screen().SetSize(1280, 1024);
    ASSERT_TRUE(FirstOpenDB());
    EXPECT_FALSE(vb::CBool(rstPrefs->Value("Pref20")));
    // The program's own connection is closed first, so the checks below read the file as it was
    // left on disk.
    CloseDB();
    EXPECT_EQ(dbtest::SqlText(Data("eNotra.mdb"), "PRAGMA integrity_check"), "ok");
    // Opened shared and read-only: looking at the tables cannot change the file. The inserts
    // further down need a second, writable connection.
    auto check = dao::DBEngine.OpenDatabase(Data("eNotra.mdb"), false, true);
    for (const auto& table : recipe::AllTables()) {
        SCOPED_TRACE(table.name);
        auto def = check->TableDefs(table.name);
        // An ASSERT, because the loop below indexes the fields by the recipe's positions; a
        // missing or an extra column ends the test here.
        ASSERT_EQ(def->Fields().Count(), static_cast<int>(table.columns.size()));
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const auto f = def->Fields().Item(static_cast<int>(i));
            EXPECT_EQ(f.Name(), table.columns[i].name);
            EXPECT_EQ(f.Type(), table.columns[i].type) << f.Name();
            // Only text columns have their declared size compared.
            if (f.Type() == dao::DataType::Text) {
                EXPECT_EQ(f.Size(), table.columns[i].size) << f.Name();
            }
        }
    }
    // The keyword pair is unique; the same keyword may go to another record.
    check->Close();
    auto rw = dao::DBEngine.OpenDatabase(Data("eNotra.mdb"));
    rw->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('web', 1)");
    // RaisedError gives the number of the error the call raised, or 0 when it raised none, as the
    // insert for record 2 expects.
    EXPECT_EQ(harness::RaisedError([&] { rw->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('web', 1)"); }),
              vb::err::DuplicateKey);
    EXPECT_EQ(harness::RaisedError([&] { rw->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('web', 2)"); }), 0);
    // Record 1 was made by the first start, so a second row with DocNum 1 must be refused.
    EXPECT_EQ(harness::RaisedError([&] { rw->Execute("INSERT INTO Imports (DocNum) VALUES (1)"); }), vb::err::DuplicateKey);
    rw->Close();
}

// A new collection's: its first start also marks the set-up's first
// question as still to be asked.
TEST_F(DbTest, UserSelections2IsCreatedWithItsSeventeenColumnsAndOneRow) {
    ASSERT_TRUE(FirstOpenDB());
    const char* expected[] = {"Pref31", "Pref32", "Pref33", "Pref34", "Pref35", "Pref36", "Pref37", "Pref38", "Pref39",
                              "Pref40", "PrefText17", "PrefText19", "PrefText21", "PrefText22", "PrefText23",
                              "PrefText24", "PrefText25"};
    ASSERT_EQ(rstPrefs2->FieldCount(), 17);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(rstPrefs2->Fields(i).Name(), expected[i]);
        // The first ten names, Pref31 to Pref40, are Boolean; the seven from index 10 on are Text.
        EXPECT_EQ(rstPrefs2->Fields(i).Type(), i < 10 ? dao::DataType::Boolean : dao::DataType::Text);
        // Index 0 is Pref31 and index 6 is Pref37, the two columns the new row fills; the rest
        // must stay null.
        if (i > 0 && i != 6) {
            EXPECT_TRUE(rstPrefs2->Fields(i).Value().IsNull()) << expected[i];
        }
    }
    EXPECT_EQ(rstPrefs2->RecordCount(), 1);
    EXPECT_TRUE(vb::CBool(rstPrefs2->Value("Pref31")));
    // Checked before the conversion, so that a stored False is told from a value never set.
    ASSERT_FALSE(rstPrefs2->Value("Pref37").IsNull());
    EXPECT_FALSE(vb::CBool(rstPrefs2->Value("Pref37")));
}

TEST_F(DbTest, TheBackupBecomesTheMissingDatabaseWhateverTheFavouritesCopySays) {
    MakeDatabase([](dao::Database& d) {
        // The first start leaves Pref16 False, so this makes the file look like a collection
        // already in use and gfFirstStartup stays False.
        d.Execute("UPDATE UserSelections SET Pref16 = False");
        dbtest::AddRecords(d, 4);
    });
    // Leaves the four records only under the backup's name. The open must bring them back by
    // copying, since the backup is still expected afterwards.
    fs::rename(Data("eNotra.mdb"), Data("eNotraBak.mdb"));
    S().WriteFile(Data("fav01.mdb"), "favourites");
    ASSERT_TRUE(FirstOpenDB());
    EXPECT_EQ(rst->RecordCount(), 4);
    EXPECT_FALSE(gfFirstStartup);
    EXPECT_TRUE(fs::exists(Data("eNotraBak.mdb")));
}

TEST_F(DbTest, OnlyAFavouritesCopyMeansTheDatabaseIsMissing) {
    S().WriteFile(Data("fav01.mdb"), "favourites");
    AnswerMsgBox(1, "Couldn't find your database file,");
    EXPECT_FALSE(FirstOpenDB());
    // An ASSERT, since the next line reads the first box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "            Missing Database");
    EXPECT_TRUE(window.Called("CloseMainWindow"));
    // Nothing was opened: the window is told to take its short exit.
    EXPECT_TRUE(window.Called("SetLoadFailed"));
    EXPECT_FALSE(fs::exists(Data("eNotra.mdb")));
    EXPECT_NE(Log().find("frmMain Load"), std::string::npos);
}

TEST_F(DbTest, ALastCurrentRecordThatIsGoneGivesTheLastRecordAndIsStored) {
    MakeDatabase([](dao::Database& d) {
        dbtest::AddRecords(d, 7);
        // Record 5 is named as current and then deleted. The open must fall back to record 7, the
        // last one left, and write 7 into the settings row.
        d.Execute("UPDATE UserSelections SET Pref16 = False, LastCurrentRec = 5");
        d.Execute("DELETE FROM Imports WHERE DocNum = 5");
    });
    ASSERT_TRUE(FirstOpenDB());
    EXPECT_EQ(vb::CLng(rst->Value("DocNum")), 7);
    EXPECT_EQ(vb::CLng(rstPrefs->Value("LastCurrentRec")), 7);
    CloseDB();
    // The opposite case: record 3 still exists, so the open goes to it and not to the last.
    MakeDatabase([](dao::Database& d) {
        dbtest::AddRecords(d, 7);
        d.Execute("UPDATE UserSelections SET Pref16 = False, LastCurrentRec = 3");
    });
    ASSERT_TRUE(FirstOpenDB());
    EXPECT_EQ(vb::CLng(rst->Value("DocNum")), 3);
}

TEST_F(DbTest, FirstOpenRepairsTheSettingsRow) {
    struct Case {
        const char* set;  // the settings row before the open
        const char* column;
        std::string after;
        const char* call;  // a window call the check made, or ""
    };
    // Usable values are kept and others replaced: PrefLong02 turns from 0 to 30 but stays 500, and
    // PrefText03 keeps 'true' in lower case but turns 'yes' into False. A null PrefText10 is the
    // exception: the window gets a default colour while the row stays null.
    const Case cases[] = {
        {"PrefText11 = NULL", "PrefText11", "-2147483636", "SetWorkspaceColor -2147483636"},
        {"PrefText11 = ' '", "PrefText11", "-2147483636", "SetWorkspaceColor -2147483636"},
        {"PrefText11 = '255'", "PrefText11", "255", "SetWorkspaceColor 255"},
        {"PrefText10 = NULL", "PrefText10", "<null>", "SetPaneColor 13619151"},
        {"PrefText10 = '65280'", "PrefText10", "65280", "SetPaneColor 65280"},
        {"PrefLong02 = NULL", "PrefLong02", "30", ""},
        {"PrefLong02 = 0", "PrefLong02", "30", ""},
        {"PrefLong02 = 500", "PrefLong02", "500", ""},
        {"PrefText03 = NULL", "PrefText03", "False", ""},
        {"PrefText03 = 'true'", "PrefText03", "true", ""},
        {"PrefText03 = 'yes'", "PrefText03", "False", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        MakeDatabase([&](dao::Database& d) { d.Execute(std::string("UPDATE UserSelections SET Pref16 = False, ") + c.set); });
        // Several cases expect the same call, so one recorded by an earlier case would otherwise
        // satisfy a later one.
        window.calls.clear();
        ASSERT_TRUE(FirstOpenDB());
        EXPECT_EQ(Text(rstPrefs->Value(c.column)), c.after);
        if (*c.call) {
            EXPECT_TRUE(window.Called(c.call));
        }
        CloseDB();
    }
}

TEST_F(DbTest, ADatabaseHeldExclusivelyElsewhereKeepsItsLiveLockFile) {
    MakeDatabase([](dao::Database& d) { d.Execute("UPDATE UserSelections SET Pref16 = False"); });
    // The second argument asks for exclusive use. While this connection lives the lock file is in
    // use, so the failed open must not remove it.
    auto other = dao::DBEngine.OpenDatabase(Data("eNotra.mdb"), true);
    AnswerMsgBox(1, "should have been deleted");
    EXPECT_FALSE(FirstOpenDB());
    EXPECT_TRUE(fs::exists(Data("eNotra.ldb")));
    EXPECT_TRUE(window.Called("SetLoadFailed"));
    other->Close();
}

TEST_F(DbTest, ALockFileLeftByACrashDoesNotStopTheOpen) {
    MakeDatabase([](dao::Database& d) { d.Execute("UPDATE UserSelections SET Pref16 = False"); });
    // A lock file with no connection behind it, unlike the one in the test above.
    S().WriteFile(Data("eNotra.ldb"), "");
    ASSERT_TRUE(FirstOpenDB());
    EXPECT_TRUE(rst != nullptr);
}

TEST_F(DbTest, TheReopenLeavesTheStartUpFlagAsItFoundIt) {
    ASSERT_TRUE(FirstOpenDB());
    // The first open set this flag; clearing it shows that OpenDB does not set it again.
    // gfRecChanged is raised below for the opposite reason: OpenDB must reset it.
    gfStartup = false;  // the first-page check cleared it
    CloseDB();
    gfRecChanged = true;
    ASSERT_TRUE(OpenDB());
    EXPECT_FALSE(gfStartup);
    EXPECT_FALSE(gfRecChanged);
    EXPECT_TRUE(window.Called("LoadFromTableTV"));
    EXPECT_TRUE(rstImages != nullptr);
}

TEST_F(DbTest, AReopenWithoutTheSecondSettingsTableClosesTheProgram) {
    MakeDatabase([](dao::Database& d) { d.Execute("UPDATE UserSelections SET Pref16 = False"); });
    // Two boxes are expected: the error with its line number, then the message that loading
    // failed.
    AnswerMsgBox(1, "at Line number 8083.");
    AnswerMsgBox(1, "An  error  occurred trying to load your ");
    EXPECT_FALSE(OpenDB());
    EXPECT_TRUE(window.Called("SetLoadFailed"));
    EXPECT_TRUE(window.Called("CloseMainWindow"));
}

TEST_F(DbTest, AReopenWithADisabledTitleBoxWarnsAndHidesTheBrowserControls) {
    ASSERT_TRUE(FirstOpenDB());
    CloseDB();
    window.titleEnabled = false;
    AnswerMsgBox(1, "The current record may");
    // The disabled title box brings a warning only; the open still succeeds.
    EXPECT_TRUE(OpenDB());
    EXPECT_TRUE(window.Called("HideBrowserControls"));
}

TEST_F(DbTest, TableExistsOnlyWhenTheLookupFoundIt) {
    EXPECT_FALSE(TableExists("Imports"));  // no database open
    ASSERT_TRUE(FirstOpenDB());
    // The table was created as Imports, so the lookup must ignore case.
    EXPECT_TRUE(TableExists("imports"));
    EXPECT_TRUE(TableExists("tv"));
    EXPECT_FALSE(TableExists("nothing"));
}

TEST_F(DbTest, CloseSavesAndUnloadsOtherChildrenUnlessTheProgramIsClosing) {
    ASSERT_TRUE(FirstOpenDB());
    gfRecChanged = true;
    EXPECT_TRUE(CloseDB());
    EXPECT_TRUE(window.Called("SaveChanges"));
    EXPECT_TRUE(window.Called("UnloadOtherChildren"));
    EXPECT_FALSE(rst || rstPrefs || rstPrefs2 || rstTV || rstTVDocNum || db);
    ASSERT_TRUE(FirstOpenDB());
    // The first close recorded the very calls that the second must not make.
    window.calls.clear();
    gfUnloading = true;
    EXPECT_TRUE(CloseDB());
    EXPECT_FALSE(window.Called("SaveChanges"));
    EXPECT_FALSE(window.Called("UnloadOtherChildren"));
    EXPECT_FALSE(fs::exists(Data("eNotra.ldb")));
}

#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace {
struct TimerForm : ui::Form {
    TimerForm() : ui::Form("Form1a") {}
    ui::Timer Timer5{this, "Timer5", 500, true};
    ui::Timer Timer6{this, "Timer6", 15000, true};
};
}  // namespace

TEST_F(DbTest, StopAllTimersDisablesEveryRegisteredTimer) {
    TimerForm f;
    f.Load();
    database::RegisterStopTimer(&f.Timer5);
    database::RegisterStopTimer(&f.Timer6);
    int fired = 0;
    f.Timer5.Tick.Connect([&] { ++fired; });
    StopAllTimers();
    // Timer5 would tick several times in 2000 ms if still running. Timer6, at 15000 ms, could not
    // tick in that time, so only its Enabled state shows that it was stopped.
    RunFor(2000);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(f.Timer5.Enabled() || f.Timer6.Enabled());
    // The registry was given pointers to members of a local form, so they are taken out before the
    // form is destroyed.
    database::UnregisterStopTimer(&f.Timer5);
    database::UnregisterStopTimer(&f.Timer6);
}

namespace {

using testsupport::BytesRead;

// Records 2..last added as another program adds them: one transaction of
// plain inserts beside the program's own connection.
void AddRecordsElsewhere(const std::string& file, int last) {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &c), SQLITE_OK);
    // One transaction for the whole run; otherwise SQLite would commit each of up to 149,999
    // inserts by itself.
    sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    // The parameter ?1 stands in three places, so one bind fills the number and both texts: 2
    // gives 'Record #2' and 'Notes of record 2'.
    sqlite3_prepare_v2(c, "INSERT INTO Imports (DocNum, Title, Text1) VALUES (?1, 'Record #' || ?1, 'Notes of record ' || ?1)",
                       -1, &ins, nullptr);
    for (int doc = 2; doc <= last; ++doc) {
        sqlite3_bind_int(ins, 1, doc);
        sqlite3_step(ins);
        // SQLite refuses a new bind on a stepped statement until it is reset.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    ASSERT_EQ(sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(c);
}

}  // namespace

// The open at every start reads the records' keys once (their number index,
// in the order the records list shows them) and otherwise no more of a
// large collection than of a small one: a check that read the whole of an
// index besides made the start grow with the records.
TEST_F(DbTest, TheOpenReadsTheRecordsNumbersOnceAtAnySize) {
    // Two sizes, so that the difference between them drops the bytes any open reads whatever the
    // number of records.
    const int sizes[] = {5000, 150000};
    std::vector<double> open, numbers;
    for (int n : sizes) {
        MakeDatabase([](dao::Database&) {});
        AddRecordsElsewhere(Data("eNotra.mdb"), n);
        // The first open after another program's records makes the index.
        ASSERT_TRUE(FirstOpenDB());
        CloseDB();
        // BytesRead is a running count, so each measurement is the difference between two
        // readings.
        long long before = BytesRead();
        ASSERT_TRUE(FirstOpenDB());
        open.push_back(static_cast<double>(BytesRead() - before));
        EXPECT_EQ(rst->RecordCount(), n);
        CloseDB();
        // The number index read alone, on a fresh connection.
        before = BytesRead();
        EXPECT_EQ(dbtest::SqlText(Data("eNotra.mdb"), "SELECT count(*) FROM (SELECT _rowid_ FROM Imports ORDER BY DocNum)"),
                  std::to_string(n));
        numbers.push_back(static_cast<double>(BytesRead() - before));
    }
    // Growth is compared with growth. If the index grows by 2 MB, the open may grow by less than 3
    // MB: one pass over the index fits, a second would make 4 MB and fail.
    const double grew = open[1] - open[0], index = numbers[1] - numbers[0];
    EXPECT_LT(grew, index * 1.5) << "the open read " << open[0] << " and " << open[1] << " bytes, the number index "
                                 << numbers[0] << " and " << numbers[1];
}
