// The permanent uninstall after a real first start: everything that start
// made for the user goes, the data folder and its parent with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/globals.h"
#include "app/startup.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "platform/os/settings.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

TEST_F(ProgramStart, UninstallRemovesWhatTheFirstStartMade) {
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    RunFor(3000);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    // What the first start laid down: the data folder with its database,
    // folders and window list, the settings' data path.
    ASSERT_TRUE(fs::is_regular_file(DataFolder() / "forms.txt"));
    ASSERT_TRUE(fs::is_directory(DataFolder() / "temp"));
    ASSERT_TRUE(fs::is_directory(DataFolder() / "Web" / "1"));
    ASSERT_FALSE(os::GetSetting(gsAppDir, "DataPath", "Value").empty());
    ASSERT_TRUE(fs::is_directory(S().ProgramDir() / "eNotra.chm"));

    AnswerMsgBox(ui::vbOK, "CAUTION: Permanent Uninstall");
    AnswerMsgBox(ui::vbOK, "One Last Step");
    f->mnuHelpUninstall_Click();
    RunFor(500);
    EXPECT_TRUE(mainwin::ProgramEnded());
    std::vector<std::string> left;
    std::error_code ec;
    if (fs::exists(DataFolder()))
        for (const auto& e : fs::recursive_directory_iterator(DataFolder(), ec)) left.push_back(e.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(fs::exists(DataFolder()));
    EXPECT_FALSE(fs::exists(S().DocumentsDir() / "eNotra Scrivlet"));
    EXPECT_FALSE(fs::exists(S().ProgramDir() / "eNotra.chm"));
    EXPECT_EQ(os::GetSetting(gsAppDir, "DataPath", "Value"), "");
}

}  // namespace
}  // namespace programtest
