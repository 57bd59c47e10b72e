// The permanent uninstall after a real first start: everything that start
// made for the user goes, the data folder and its parent with it; the
// program folder, which every account shares, keeps all its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/globals.h"
#include "app/startup.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "platform/os/settings.h"
#include "program_fixture.h"
#include "../support/child_process.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

// The uninstall ends the program for good, so the start and the uninstall
// run in a process of their own; this one then looks at what is left.
TEST_F(ProgramStart, UninstallRemovesWhatTheFirstStartMade) {
    std::vector<std::string> program;
    for (const auto& e : fs::recursive_directory_iterator(S().ProgramDir())) program.push_back(e.path().string());
    std::sort(program.begin(), program.end());
    const int rc = testproc::InChildProcess([this] {
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        if (!Main()) return 1;
        RunFor(3000);
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return 2;
        // What the first start laid down: the data folder with its
        // database, folders and window list, the settings' data path.
        if (!fs::is_regular_file(DataFolder() / "forms.txt") || !fs::is_directory(DataFolder() / "temp") ||
            !fs::is_directory(DataFolder() / "Web" / "1") || !fs::is_directory(S().ProgramDir() / "eNotra.chm"))
            return 3;
        if (os::GetSetting(gsAppDir, "DataPath", "Value").empty()) return 4;
        AnswerMsgBox(ui::vbOK, "CAUTION: Permanent Uninstall");
        AnswerMsgBox(ui::vbOK, "One Last Step");
        f->mnuHelpUninstall_Click();
        RunFor(500);
        if (!mainwin::ProgramEnded()) return 5;
        if (!os::GetSetting(gsAppDir, "DataPath", "Value").empty()) return 6;
        return 0;
    });
    ASSERT_EQ(rc, 0);
    std::vector<std::string> left;
    std::error_code ec;
    if (fs::exists(DataFolder()))
        for (const auto& e : fs::recursive_directory_iterator(DataFolder(), ec)) left.push_back(e.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(fs::exists(DataFolder()));
    EXPECT_FALSE(fs::exists(S().DocumentsDir() / "eNotra Scrivlet"));
    std::vector<std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(S().ProgramDir())) after.push_back(e.path().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, program);
    EXPECT_FALSE(fs::exists(os::SettingsFile(S().ProgramDir().filename().string())));
}

}  // namespace
}  // namespace programtest
