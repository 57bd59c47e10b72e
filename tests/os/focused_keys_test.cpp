// Synthetic keys typed into the program's own focused control, and the
// folder picker through the dialog service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/folder_picker.h"
#include "platform/os/keys.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "support/harness/harness.h"

namespace {

constexpr std::uint32_t Ext = os::KeyEventExtendedKey, Up = os::KeyEventKeyUp;

struct TwoBoxes : ui::Form {
    ui::TextBox txtTitle{this, "txtTitle"};
    ui::TextBox txtKeys{this, "txtKeys"};
    std::vector<std::string> log;
    TwoBoxes() : Form("frmKeys") {
        txtTitle.TabIndex(0);
        txtKeys.TabIndex(1);
        txtTitle.KeyDown = [this](int& k, int s) { log.push_back("down " + std::to_string(k) + "/" + std::to_string(s)); };
        txtTitle.KeyPress = [this](int& a) {
            log.push_back("press " + std::to_string(a));
            if (a == '!') txtKeys.SetFocus();  // the rest of the batch follows the focus
        };
    }
};

using FocusedKeys = harness::ProgramTest;

TEST_F(FocusedKeys, TypedIntoTheFocusedTextBox) {
    TwoBoxes f;
    f.Show();
    f.txtTitle.SetFocus();
    // "+hi" then "{ESC}": Shift around h only.
    os::SendInput({{16, 0}, {72, 0}, {72, Up}, {16, Up}, {73, 0}, {73, Up}, {27, 0}, {27, Up}});
    EXPECT_EQ(f.txtTitle.Text(), "Hi");
    EXPECT_EQ(f.txtKeys.Text(), "");
    EXPECT_EQ(f.log, (std::vector<std::string>{"down 72/1", "press 72", "down 73/0", "press 105", "down 27/0",
                                               "press 27"}));

    // "^+{RIGHT}" reaches the box as one key with Ctrl and Shift held.
    f.log.clear();
    os::SendInput({{17, 0}, {16, 0}, {39, Ext}, {39, Up}, {16, Up}, {17, Up}});
    EXPECT_EQ(f.log, (std::vector<std::string>{"down 39/3"}));

    // "^a" selects all; typing replaces it.
    os::SendInput({{17, 0}, {65, 0}, {65, Up}, {17, Up}, {88, 0}, {88, Up}});
    EXPECT_EQ(f.txtTitle.Text(), "x");
}

TEST_F(FocusedKeys, EachKeyGoesWhereTheFocusIsAtItsTurn) {
    TwoBoxes f;
    f.Show();
    f.txtTitle.SetFocus();
    // "a+1b": the "!" moves the focus, so "b" lands in the other box.
    os::SendInput({{65, 0}, {65, Up}, {16, 0}, {49, 0}, {49, Up}, {16, Up}, {66, 0}, {66, Up}});
    EXPECT_EQ(f.txtTitle.Text(), "a!");
    EXPECT_EQ(f.txtKeys.Text(), "b");
}

TEST_F(FocusedKeys, FolderPickerGivesExistingFoldersOnly) {
    std::filesystem::path docs = S().DocumentsDir();
    Services().AnswerFolderDialog((docs / "..").string() + "/" + docs.filename().string());
    EXPECT_EQ(os::BrowseForFolder("Select the data folder"), std::filesystem::canonical(docs).string());

    Services().AnswerFolderDialog(std::nullopt);  // cancelled
    EXPECT_EQ(os::BrowseForFolder("Select the data folder"), "");

    Services().AnswerFolderDialog((S().Root() / "no such folder").string());
    EXPECT_EQ(os::BrowseForFolder("Select the data folder"), "");

    std::string file = S().WriteFile(S().Root() / "a file.txt", "x").string();
    Services().AnswerFolderDialog(file);
    EXPECT_EQ(os::BrowseForFolder("Select the data folder"), "");
}

}  // namespace
