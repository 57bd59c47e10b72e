// Bringing lost favourites back from the copies: which copy each restore
// takes, the integrity check's dialogue, and the emergency restore.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/globals.h"
#include "app/program_state.h"
#include "db/compact.h"
#include "db/dblife.h"
#include "favorites/store.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace favtest {
namespace {

class RestoreTest : public FavoritesTest {
protected:
    // A copy holding a tree of `n` root folders named prefix0 .. prefix(n-1).
    void MakeCopy(const std::string& name, const std::string& prefix, int n) {
        T().Nodes().Clear();
        glTVNodeCount = 0;
        for (int i = 0; i < n; ++i) Folder(prefix + std::to_string(i));
        const std::string rotating = favorites::NextRotatingCopy();
        favorites::BackupFW(false);
        fs::create_directories(fs::path(Data(name)).parent_path());
        if (Data(rotating) != Data(name)) fs::copy_file(Data(rotating), Data(name), fs::copy_options::overwrite_existing);
    }
    void ClearCopies() {
        for (const char* n : {"fav01.mdb", "fav02.mdb", "Backup/fav03.mdb"}) fs::remove(Data(n));
    }
    std::string FirstText() {
        const std::vector<std::string> t = Texts();
        return t.empty() ? std::string() : t.front();
    }
};

TEST_F(RestoreTest, EachRestoreTakesTheCopyItsRulesChoose) {
    Start();
    MakeCopy("fav01.mdb", "many", 20);  // more ":" (each key holds two)
    MakeCopy("fav02.mdb", "few", 19);
    MakeCopy("Backup/fav03.mdb", "exit", 2);
    EXPECT_EQ(favorites::ChooseCopyOnError(false, false), Data("fav01.mdb").string());
    EXPECT_EQ(favorites::ChooseCopyOnError(true, false), Data("fav02.mdb").string());
    EXPECT_EQ(favorites::ChooseCopyOnError(false, true), Data("Backup/fav03.mdb").string());
    // Equal counts choose none: the table is left alone.
    fs::copy_file(Data("fav01.mdb"), Data("fav02.mdb"), fs::copy_options::overwrite_existing);
    EXPECT_FALSE(favorites::ChooseCopyOnError(false, false));
    const std::string before = FirstText();
    favorites::RestoreFavoritesOnError(false, false);
    EXPECT_EQ(FirstText(), before);
    // A lone fav02.mdb is a copy like any other.
    fs::remove(Data("fav01.mdb"));
    EXPECT_EQ(favorites::ChooseCopyOnError(false, false), Data("fav02.mdb").string());
    // A copy without TVtemp (made of an empty tree) is none.
    fs::remove(Data("fav02.mdb"));
    dao::DBEngine.CreateDatabase(Data("fav02.mdb").string())->Close();
    EXPECT_FALSE(favorites::ChooseCopyOnError(false, false));
}

TEST_F(RestoreTest, TheExitCopyIsKeptFourTimesAndNeverOverwritten) {
    Start();
    MakeCopy("Backup/fav03.mdb", "exit", 3);
    T().Nodes().Clear();
    glTVNodeCount = 0;
    Folder("now");
    for (int i = 0; i < 5; ++i) {
        favorites::RestoreFavoritesOnError(false, true);
        if (i == 0) {
            EXPECT_EQ(FirstText(), "exit0");
            fs::last_write_time(Data("Backup/fav04.mdb"), fs::file_time_type::clock::now() - std::chrono::hours(5));
        }
    }
    for (const char* n : {"fav04.mdb", "fav05.mdb", "fav06.mdb", "fav07.mdb"}) EXPECT_TRUE(fs::exists(Data(std::string("Backup/") + n)));
    EXPECT_LT(fs::last_write_time(Data("Backup/fav04.mdb")), fs::file_time_type::clock::now() - std::chrono::hours(4));
    EXPECT_FALSE(fs::exists(Data("Backup/fav08.mdb")));
}

TEST_F(RestoreTest, TheEmergencyRestoreTakesTheNewerCopyOrDoesNothing) {
    Start();
    MakeCopy("fav01.mdb", "one", 2);
    MakeCopy("fav02.mdb", "two", 2);
    using namespace std::chrono;
    const auto minute = time_point_cast<minutes>(fs::file_time_type::clock::now() - hours(1));
    fs::last_write_time(Data("fav01.mdb"), minute);
    fs::last_write_time(Data("fav02.mdb"), minute + seconds(30));  // the same minute
    EXPECT_EQ(favorites::ChooseCopyForRestoreFavs(), Data("fav01.mdb").string());
    fs::last_write_time(Data("fav02.mdb"), minute + seconds(60));
    EXPECT_EQ(favorites::ChooseCopyForRestoreFavs(), Data("fav02.mdb").string());

    // No copy: the table is not touched and the program goes on.
    ClearCopies();
    T().Nodes().Clear();
    glTVNodeCount = 0;
    Folder("kept");
    ClearCopies();
    favorites::RestoreFavs();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(mainwin::Form1.IsLoaded());

    // A copy: the user is told, tv replaced, the program closes.
    MakeCopy("fav01.mdb", "saved", 1);
    fs::remove(Data("fav02.mdb"));
    AnswerMsgBox(ui::vbOK, "Favorites  will now be restored ");
    AnswerMsgBox(ui::vbOK, "were  logged  in");
    favorites::RestoreFavs();
    RunFor(500);
    EXPECT_FALSE(mainwin::Form1.IsLoaded());
    auto main = dao::DBEngine.OpenDatabase(Data("eNotra.mdb").string(), false, true);
    auto rs = main->OpenRecordset("tv", dao::dbOpenTable);
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(vb::CStr(rs->Fields("text").Value()), "saved0");
    rs->Close();
    main->Close();
}

TEST_F(RestoreTest, TheIntegrityCheckOffersTheCopiesInTurn) {
    Start();
    // At start with nothing to restore from, nothing is asked.
    ClearCopies();
    favorites::FavsIntegrityCheck("startup");
    EXPECT_FALSE(Shown("Did you recently have any"));

    MakeCopy("fav01.mdb", "many", 4);
    MakeCopy("fav02.mdb", "few", 3);
    MakeCopy("Backup/fav03.mdb", "exit", 2);
    T().Nodes().Clear();
    glTVNodeCount = 0;
    // "startup": answered No, nothing happens, no closing box.
    AnswerMsgBox(ui::vbNo, "Did you recently have any");
    favorites::FavsIntegrityCheck("startup");
    EXPECT_EQ(glTVNodeCount, 0);

    // "startup": the exit copy first, then the rotating copy with fewer ":",
    // then the one the second did not take; all reported unsuccessful.
    AnswerMsgBox(ui::vbYes, "Did you recently have any");
    AnswerMsgBox(ui::vbYes, "your last session ?");
    AnswerMsgBox(ui::vbNo, "Was the restore operation");
    AnswerMsgBox(ui::vbYes, "another recent backup ? ");
    AnswerMsgBox(ui::vbNo, "Was the restore operation");
    AnswerMsgBox(ui::vbYes, "the last eNotra session ?");
    AnswerMsgBox(ui::vbNo, "Was the restore operation");
    AnswerMsgBox(ui::vbOK, "now  MAY  be the  time");
    favorites::FavsIntegrityCheck("startup");
    EXPECT_EQ(FirstText(), "many0");
    EXPECT_TRUE(gfSkipExitBackup);
    EXPECT_FALSE(Shown("You will have to redo what"));
    EXPECT_EQ(glTVNodeCount, 4);

    // A number: the first restore accepted ends it with the closing box.
    gfSkipExitBackup = false;
    AnswerMsgBox(ui::vbYes, "About  5  Favorites ");
    AnswerMsgBox(ui::vbYes, "Was the restore operation");
    AnswerMsgBox(ui::vbOK, "You will have to redo what");
    favorites::FavsIntegrityCheck("5");
    EXPECT_EQ(FirstText(), "many0");
    EXPECT_FALSE(gfSkipExitBackup);
}

// A data folder whose name has an apostrophe (a user called O'Neil): the
// copies are written there and a restore brings them back.
TEST_F(RestoreTest, CopiesAreWrittenAndRestoredInAFolderWithAnApostrophe) {
    Start();
    const std::string home = gsDataPath;
    const fs::path odd = fs::path(home) / "O'Neil's data";
    fs::create_directories(odd / "Backup");
    T().Nodes().Clear();
    glTVNodeCount = 0;
    Folder("saved0");
    Folder("saved1");
    gsDataPath = odd.string();
    const bool written = favorites::BackupFW(true);
    gsDataPath = home;
    ASSERT_TRUE(written);
    for (const char* name : {"fav01.mdb", "Backup/fav03.mdb"}) {
        ASSERT_TRUE(fs::exists(odd / name)) << name;
        auto copy = dao::DBEngine.OpenDatabase((odd / name).string(), false, true);
        EXPECT_TRUE(copy->TableDefs().Exists("TVtemp")) << name;
        copy->Close();
    }
    T().Nodes().Clear();
    glTVNodeCount = 0;
    Folder("now");
    EXPECT_TRUE(favorites::ReplaceTvFrom((odd / "fav01.mdb").string()));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"saved0", "saved1"}));
}

// A copy whose rows cannot be read: the restore fails and the live table
// is still there with every row.
TEST_F(RestoreTest, ACopyThatCannotBeReadLeavesTheLiveTableWhole) {
    Start();
    T().Nodes().Clear();
    glTVNodeCount = 0;
    Folder("kept0");
    Folder("kept1");
    const fs::path bad = Data("bad.mdb");
    {
        auto copy = dao::DBEngine.CreateDatabase(bad.string(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
        copy->Execute("CREATE TABLE TVtemp ([key] TEXT, parent TEXT, [text] TEXT, image INTEGER, selectedimage INTEGER)");
        for (int i = 0; i < 400; ++i)
            copy->Execute("INSERT INTO TVtemp VALUES (?, '0_', ?, 1, 2)", 0,
                          {vb::Variant("k" + std::to_string(i)), vb::Variant(std::string(900, 'x'))});
        copy->Close();
    }
    // The table's own pages are spoiled; its definition on the first page stays readable.
    {
        const auto size = fs::file_size(bad);
        std::fstream f(bad, std::ios::in | std::ios::out | std::ios::binary);
        for (std::uintmax_t at = 8192; at + 4096 <= size; at += 4096) {
            f.seekp(static_cast<std::streamoff>(at));
            const std::string junk(4096, '\xA5');
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
    }
    bool replaced = true;
    try {
        replaced = favorites::ReplaceTvFrom(bad.string());
    } catch (...) {
        replaced = false;
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"kept0", "kept1"}));
    Folder("kept2");  // the store still takes edits
    EXPECT_EQ(Texts(), (std::vector<std::string>{"kept0", "kept1", "kept2"}));
}

}  // namespace
}  // namespace favtest
