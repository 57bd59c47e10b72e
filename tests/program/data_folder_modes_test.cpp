// The user's records are the user's alone: the data folder and its parent
// are 0700 and the database 0600 after a first start under the loosest
// umask, and a folder an earlier version left open (755 folders, 644
// files) is closed to others at the next start, everything in it with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/globals.h"
#include "app/startup.h"
#include "file_modes.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

class DataFolderModes : public ProgramStart {
protected:
    LoosestUmask loosest_;
};

TEST_F(DataFolderModes, AFirstStartMakesTheCollectionTheUsersAlone) {
    StartFirstRun();
    EXPECT_EQ(ModeOf(DataFolder()), 0700u);
    EXPECT_EQ(ModeOf(DataFolder().parent_path()), 0700u);
    EXPECT_EQ(ModeOf(DatabaseFile()), 0600u);
    // The tutorial the start copied in, its folders, the folders made for
    // backups, pictures, reports and work, and every file.
    EXPECT_EQ(OpenToOthers(DataFolder()), std::vector<std::string>{});
    CloseProgram();
    EXPECT_EQ(ModeOf(DatabaseFile()), 0600u);
    // The exit's backup, which a new collection makes into its Backup
    // folder, is the user's alone too (that folder may be moved elsewhere).
    ASSERT_TRUE(fs::exists(DataFolder() / "Backup" / "eNotra.mdb"));
    EXPECT_EQ(ModeOf(DataFolder() / "Backup" / "eNotra.mdb"), 0600u);
}

TEST_F(DataFolderModes, AStartOnAFolderLeftOpenClosesItAndAllItHolds) {
    StartFirstRun();
    CloseProgram();
    // As an earlier version left it.
    for (const auto& e : fs::recursive_directory_iterator(DataFolder()))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(DataFolder(), fs::perms(0755));
    fs::permissions(DataFolder().parent_path(), fs::perms(0755));
    // A link in it to a file of the user's elsewhere is not followed.
    const fs::path elsewhere = S().Root() / "shared.txt";
    S().WriteFile(elsewhere, "the user's own, shared on purpose");
    fs::permissions(elsewhere, fs::perms(0644));
    fs::create_symlink(elsewhere, DataFolder() / "Web" / "1" / "shared.txt");

    NewRun();
    ASSERT_TRUE(Main());
    RunFor(2000);
    EXPECT_EQ(ModeOf(DataFolder()), 0700u);
    EXPECT_EQ(ModeOf(DataFolder().parent_path()), 0700u);
    EXPECT_EQ(ModeOf(DatabaseFile()), 0600u);
    EXPECT_EQ(ModeOf(DataFolder() / "Web" / "1" / "eNotra.htm"), 0600u);
    EXPECT_EQ(ModeOf(DataFolder() / "Web" / "1"), 0700u);
    EXPECT_EQ(OpenToOthers(DataFolder()), std::vector<std::string>{});
    EXPECT_EQ(ModeOf(elsewhere), 0644u);
    CloseProgram();
}

}  // namespace
}  // namespace programtest
