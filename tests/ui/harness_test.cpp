// The headless program harness itself: its folders and environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/harness/harness.h"

namespace {

namespace fs = std::filesystem;

TEST(HarnessSessionTest, GivesEachRunItsOwnFoldersAndPutsEverythingBackAfter) {
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied because a later change to the environment may invalidate the pointer from getenv.
    // Unset is kept as empty text, as in the final check.
    std::string saved = before ? before : "";
    fs::path root;
    {
        harness::Session s;
        root = s.Root();
        EXPECT_TRUE(fs::is_directory(s.Home()));
        EXPECT_TRUE(fs::is_directory(s.DocumentsDir()));
        EXPECT_TRUE(fs::is_directory(s.CacheDir()));
        // Compares only the last six characters, the length of eNotra. A shorter folder name would
        // make the subtraction wrap and substr throw.
        EXPECT_EQ(s.ProgramDir().filename().string().substr(s.ProgramDir().filename().string().size() - 6),
                  "eNotra");
        EXPECT_EQ(std::string(std::getenv("HOME")), s.Home().string());
        EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), s.ConfigDir().string());
        EXPECT_EQ(std::string(std::getenv("XDG_DOCUMENTS_DIR")), s.DocumentsDir().string());
        EXPECT_TRUE(fs::exists(s.ConfigDir() / "user-dirs.dirs"));
        auto f = s.WriteFile(s.ProgramDir() / "sub" / "tips.htm", "<p>tip</p>");
        // Ten characters in, ten bytes on disk: nothing is appended, neither a line end nor a
        // terminator.
        EXPECT_EQ(fs::file_size(f), 10u);
        s.InstallProgramFile(f, "Tips.htm");
        EXPECT_TRUE(fs::exists(s.ProgramDir() / "Tips.htm"));
    }
    EXPECT_FALSE(fs::exists(root));
    const char* after = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(after ? std::string(after) : std::string(), saved);
}

TEST(HarnessSessionTest, ReportsBoxesWithoutAnswersAndAnswersNeverUsed) {
    harness::Session s;
    // This answer waits for a box mentioning never shown, so the box below finds none and throws.
    // Both leave a problem, the failed box first.
    s.Services().AnswerMsgBox(ui::vbYes, "never shown");
    EXPECT_THROW(ui::MsgBox("unexpected"), ui::Unscripted);
    auto problems = s.Problems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("unexpected"), std::string::npos);
    EXPECT_NE(problems[1].find("never shown"), std::string::npos);
}

}  // namespace
