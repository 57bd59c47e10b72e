#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/errlog.h"
#include "db/compact.h"
#include "db/diskspace.h"
#include "fixture.h"
#include "support/child_process.h"

using dbtest::DbTest;
using dbtest::MakeDatabase;
namespace fs = std::filesystem;

namespace {

class MaintenanceTest : public DbTest {
protected:
    void TearDown() override {
        database::SetVolumeQuery({});
        DbTest::TearDown();
    }
    // A database of records 1..last with three favourites nodes, opened.
    void OpenWithRecords(int last) {
        MakeDatabase([&](dao::Database& d) {
            d.Execute("UPDATE UserSelections SET Pref16 = False");
            dbtest::AddRecords(d, last);
            recipe::AppendTable(d, recipe::Tv());
            recipe::AppendTable(d, recipe::TvDocNum());
            d.Execute("INSERT INTO tv (key, parent, text, image, selectedimage) VALUES "
                      "('k1', '0_', 'Folder', 1, 2), ('k2', 'k1', 'Record #2', 6, 5), ('k3', '0_', 'Other', 1, 2)");
        });
        ASSERT_TRUE(FirstOpenDB());
    }
    std::string Favourites() {
        return dbtest::SqlText(Data("eNotra.mdb"), "SELECT group_concat(key || '>' || parent || ':' || text, ',') FROM "
                                                  "(SELECT * FROM tv ORDER BY rowid)");
    }
    std::string Records() { return dbtest::SqlText(Data("eNotra.mdb"), "SELECT count(*) || '/' || sum(DocNum) FROM Imports"); }
    void FreeSpace(double bytes) {
        database::SetVolumeQuery([bytes](const std::string&, double& total, double& free) {
            total = 1e12;
            free = bytes;
            return true;
        });
    }
    double DbSize() { return static_cast<double>(fs::file_size(Data("eNotra.mdb"))); }
};

const char* kFavourites = "k1>0_:Folder,k2>k1:Record #2,k3>0_:Other";

}  // namespace

TEST_F(MaintenanceTest, CompactionKeepsEveryRecordAndFavouriteInAFolderWithAnApostrophe) {
    gsDataPath = (S().Root() / "O'Brien's data").string();
    fs::create_directories(gsDataPath);
    OpenWithRecords(40);
    const std::string before = Records();
    AnswerMsgBox(1, "Your database was compacted");
    CompactDB2();
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(Favourites(), kFavourites);
    EXPECT_FALSE(gfCompacting);
    EXPECT_FALSE(gfSkipExitBackup);
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
    EXPECT_FALSE(fs::exists(Data("eNotraCom.mdb")));
    EXPECT_TRUE(fs::exists(Data("fav.mdb")));
    EXPECT_EQ(dbtest::SqlText(Data("fav.mdb"), "SELECT count(*) FROM TVtemp"), "3");
    ASSERT_TRUE(rst != nullptr);  // opened again
    EXPECT_EQ(rst->RecordCount(), 40);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].prompt.find("Old database size: "), std::string::npos);
    EXPECT_FALSE(fs::exists(Data("eNotra.log")));
}

TEST_F(MaintenanceTest, RepairKeepsEveryRecordAndFavourite) {
    OpenWithRecords(25);
    const std::string before = Records();
    database::SetMainWindow(nullptr);  // before the main window exists
    AnswerMsgBox(1, "Your database was repaired");
    RepairDatabase();
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(Favourites(), kFavourites);
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
    EXPECT_TRUE(rst != nullptr);
}

TEST_F(MaintenanceTest, TheFreeSpaceGate) {
    OpenWithRecords(5);
    CloseDB();
    struct Case {
        double factor, delta;  // free space: factor times the database's size, plus delta
        bool compact;
        int answer;       // the box's answer, 0 for none expected
        const char* box;  // a piece of its text
        bool goesOn;
    };
    const Case cases[] = {
        {3, 0, true, 0, "", true},
        {3, -1, true, 1, "to do a compact.", false},
        {2, 0, false, 0, "", true},
        {2, -1, false, 1, "to do a repair.", false},
        {0, 0, true, 2, "Could not determine free disk space", false},
        {0, 0, true, 4, "Could not determine free disk space", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + (c.compact ? " compact" : " repair"));
        const std::string bytes = dbtest::ReadBytes(Data("eNotra.mdb"));
        FreeSpace(c.factor * DbSize() + c.delta);
        if (c.answer) AnswerMsgBox(c.answer, c.box);
        if (c.goesOn) AnswerMsgBox(1, c.compact ? "compacted" : "repaired");
        EXPECT_EQ(c.compact ? CompactDB() : RepairDB(), c.goesOn);
        if (!c.goesOn) {
            EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
        }
    }
}

TEST_F(MaintenanceTest, ADatabaseHeldElsewhereIsNotCompacted) {
    OpenWithRecords(5);
    CloseDB();
    const std::string bytes = dbtest::ReadBytes(Data("eNotra.mdb"));
    auto other = dao::DBEngine.OpenDatabase(Data("eNotra.mdb"));
    AnswerMsgBox(1, "Cannot open database exclusively.");
    EXPECT_FALSE(CompactDB());
    other->Close();
    EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
}

TEST_F(MaintenanceTest, CopiesThatFailHalfWayLeaveTheDatabaseAsItWas) {
    OpenWithRecords(300);
    db->Execute("UPDATE Imports SET Text1 = ?", 0, {vb::Variant(std::string(1000, 'x'))});
    CloseDB();
    const std::string bytes = dbtest::ReadBytes(Data("eNotra.mdb"));
    ASSERT_GT(bytes.size(), 100000u);
    // Every file this process writes stops at a third of the database, until
    // the test ends (later tests of this process write freely again).
    struct Limit {
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        ~Limit() {
            testproc::LimitFileSize(-1);
            signal(SIGXFSZ, oldHandler);
        }
    } limit;
    ASSERT_TRUE(testproc::LimitFileSize(static_cast<long long>(bytes.size() / 3)));
    AnswerMsgBox(1, "Do you want to do a repair now ?");
    AnswerMsgBox(1, "attempting to repair your database.");
    EXPECT_FALSE(CompactDB());
    EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
    EXPECT_FALSE(fs::exists(Data("eNotraCom.mdb")));
    for (const auto& e : fs::directory_iterator(gsDataPath))
        EXPECT_EQ(e.path().filename().string().find(".work-"), std::string::npos) << e.path();
    // Declining the repair changes nothing either; the repair's own chain
    // (a compaction that fails half way) leaves it too.
    AnswerMsgBox(2, "Do you want to do a repair now ?");
    AnswerMsgBox(1, "you repair your database soon!");
    EXPECT_FALSE(CompactDB());
    AnswerMsgBox(1, "Do you want to do a compact now ?");
    AnswerMsgBox(1, "attempting to compact your database.");
    EXPECT_FALSE(RepairDB());
    EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
    EXPECT_NE(Log().find("CompactDB"), std::string::npos);
}

// The safety copy is a second name of the database file. A compaction that
// stops after making it and before its copy took the file's place (here the
// compacted copy is gone when it should move in) leaves the database as it
// was and no second name of it: the database is written in place from then
// on, and such a name would be taken for a backup it no longer is.
TEST_F(MaintenanceTest, ACompactionThatStopsBeforeTheReplacementLeavesNoSecondNameOfTheDatabase) {
    OpenWithRecords(5);
    CloseDB();
    const std::string bytes = dbtest::ReadBytes(Data("eNotra.mdb"));
    bool linked = false;
    window.onProgress = [&](const std::string& call) {
        if (call != "CloseProgress" || !fs::exists(Data("eNotraCom.mdb"))) return;
        struct stat st {};
        linked = stat(Data("eNotra.mdb").c_str(), &st) == 0 && st.st_nlink == 2;
        fs::remove(Data("eNotraCom.mdb"));
    };
    EXPECT_FALSE(CompactDB());
    window.onProgress = nullptr;
    EXPECT_TRUE(linked) << "the run should have reached the replacement with the safety copy made";
    EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
    struct stat st {};
    ASSERT_EQ(stat(Data("eNotra.mdb").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    // The database opens and takes writes, and no backup name follows them.
    ASSERT_TRUE(FirstOpenDB());
    db->Execute("UPDATE Imports SET Title = 'after'");
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
}

// The compacted copy that is to take the database's place is checked where
// it lands: a copy that is no database there (here it is spoilt just
// before the move) is not taken for a success, and the safety copy goes
// back in its place.
TEST_F(MaintenanceTest, AReplacementThatIsNoDatabaseGivesTheOldDatabaseBack) {
    OpenWithRecords(5);
    CloseDB();
    const std::string bytes = dbtest::ReadBytes(Data("eNotra.mdb"));
    bool spoilt = false;
    window.onProgress = [&](const std::string& call) {
        if (call != "CloseProgress" || !fs::exists(Data("eNotraCom.mdb"))) return;
        std::ofstream(Data("eNotraCom.mdb"), std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
        spoilt = true;
    };
    EXPECT_FALSE(CompactDB());
    window.onProgress = nullptr;
    EXPECT_TRUE(spoilt) << "the run should have reached the replacement";
    EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
    EXPECT_FALSE(fs::exists(Data("eNotraCom.mdb")));
    for (const auto& box : Boxes()) EXPECT_EQ(box.prompt.find("compacted"), std::string::npos) << box.prompt;
    EXPECT_EQ(dbtest::SqlText(Data("eNotra.mdb"), "SELECT count(*) FROM Imports"), "5");
}

// What a compaction killed midway leaves goes at the next open; what only
// looks like it stays. The safety copy's name is one file: a folder of that
// name is never emptied for it.
TEST_F(MaintenanceTest, WorkFilesOfAKilledRunGoAndTheSafetyCopyIsOneFile) {
    MakeDatabase([](dao::Database& d) { dbtest::AddRecords(d, 3); });
    S().WriteFile(Data(".eNotraCom.mdb.work-Ab12Cd"), "half a copy");
    S().WriteFile(Data(".eNotra.mdb.work-Xy34Zw"), "half a repair");
    S().WriteFile(Data(".eNotra.mdb.notes"), "the user's");
    ASSERT_TRUE(FirstOpenDB());
    EXPECT_FALSE(fs::exists(Data(".eNotraCom.mdb.work-Ab12Cd")));
    EXPECT_FALSE(fs::exists(Data(".eNotra.mdb.work-Xy34Zw")));
    EXPECT_TRUE(fs::exists(Data(".eNotra.mdb.notes")));
    CloseDB();

    S().WriteFile(Data("eNotraBak.mdb/kept.txt"), "x");
    const std::string bytes = dbtest::ReadBytes(Data("eNotra.mdb"));
    AnswerMsgBox(1, "Error deleting backup file.");
    EXPECT_FALSE(CompactDB());
    EXPECT_EQ(dbtest::ReadBytes(Data("eNotraBak.mdb/kept.txt")), "x");
    EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
}

TEST_F(MaintenanceTest, FavouritesThatCannotBeSavedAsideAreLeftAloneAndTheExitBackupIsSkipped) {
    OpenWithRecords(5);
    fs::create_directory(Data("fav.mdb"));  // a folder in the copy's place
    S().WriteFile(Data("fav.mdb") + "/keep", "x");
    AnswerMsgBox(1, "Your database was compacted");
    CompactDB2();
    EXPECT_TRUE(gfSkipExitBackup);
    EXPECT_EQ(Favourites(), kFavourites);
}

TEST_F(MaintenanceTest, ADamagedDatabaseBeyondRepairIsReportedAndLeftAsItWas) {
    MakeDatabase([](dao::Database& d) {
        d.Execute("UPDATE UserSelections SET Pref16 = False");
        dbtest::AddRecords(d, 30);
    });
    fs::resize_file(Data("eNotra.mdb"), fs::file_size(Data("eNotra.mdb")) - 4096);
    const std::string bytes = dbtest::ReadBytes(Data("eNotra.mdb"));
    // The list of tables lay on the page cut off: nothing for a repair to
    // rebuild from, so none is offered.
    AnswerMsgBox(1, "is too badly damaged to be repaired");
    EXPECT_FALSE(FirstOpenDB());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(window.Called("CloseMainWindow"));
    EXPECT_TRUE(dbtest::ReadBytes(Data("eNotra.mdb")) == bytes);
    EXPECT_FALSE(fs::exists(Data("eNotraBak.mdb")));
}

TEST_F(MaintenanceTest, DiskSpaceOfTheDataFolder) {
    double total = 1, free = 1, used = 1;
    EXPECT_FALSE(Get_Disk_Space("   ", total, free, used));
    EXPECT_EQ(total + free + used, 0);
    ASSERT_TRUE(Get_Disk_Space(gsDataPath, total, free, used));
    EXPECT_GT(total, 0);
    EXPECT_EQ(used, total - free);
    EXPECT_EQ(GetFreeDiskSpace(gsDataPath + "/no such folder"), 0);
}
