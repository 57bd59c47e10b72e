#include "platform/os/settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/os/files.h"
#include "temp_folder.h"

namespace {

class SettingsStore : public ::testing::Test {
protected:
    TempFolder tmp;
    void SetUp() override { os::SetSettingsFolder(tmp / "config/eNotra"); }
    void TearDown() override { os::SetSettingsFolder({}); }
    std::string FileText(const std::string& app) { return os::ReadWholeFile(os::SettingsFile(app)).value_or("<none>"); }
};

TEST_F(SettingsStore, DefaultFolderFollowsXdgConfigHome) {
    os::SetSettingsFolder({});
    ::setenv("XDG_CONFIG_HOME", tmp.path().c_str(), 1);
    EXPECT_EQ(os::SettingsFile("Email - eNotra"), tmp / "eNotra/Email - eNotra.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", tmp.path().c_str(), 1);
    EXPECT_EQ(os::SettingsFolder(), tmp / ".config/eNotra");
}

TEST_F(SettingsStore, RoundTripAndDefaults) {
    EXPECT_EQ(os::GetSetting("eNotra", "DataPath", "Value"), "");
    EXPECT_EQ(os::GetSetting("eNotra", "Options", "Show Tips at Startup", "1"), "1");

    ASSERT_TRUE(os::SaveSetting("eNotra", "DataPath", "Value", "/home/me/Documents/eNotra Scrivlet/eNotra"));
    ASSERT_TRUE(os::SaveSetting("eNotra", "Form1", "Height", "7200"));
    ASSERT_TRUE(os::SaveSetting("eNotra", "Form1", "Height", "9000"));  // replaces
    EXPECT_EQ(os::GetSetting("eNotra", "DataPath", "Value"), "/home/me/Documents/eNotra Scrivlet/eNotra");
    EXPECT_EQ(os::GetSetting("eNotra", "form1", "HEIGHT", "x"), "9000");  // names ignore case
    EXPECT_EQ(FileText("eNotra"), "[DataPath]\nValue=/home/me/Documents/eNotra Scrivlet/eNotra\n\n"
                                  "[Form1]\nHeight=9000\n");

    // Another application name is another file.
    EXPECT_EQ(os::GetSetting("Email - eNotra", "Form1", "Height", "none"), "none");
}

TEST_F(SettingsStore, SeveralKeysGoInOneRewriteAndAStoredValueWritesNothing) {
    ASSERT_TRUE(os::SaveSetting("eNotra", "Other", "Kept", "1"));
    ASSERT_TRUE(os::SaveSettings("eNotra", "HistoryList", {{"ComboCount", "1"}, {"Combo0", "b"}, {"Combo1", "a"}}));
    EXPECT_EQ(FileText("eNotra"), "[Other]\nKept=1\n\n[HistoryList]\nComboCount=1\nCombo0=b\nCombo1=a\n");
    // The file is replaced by a new one on each write: its identity tells
    // whether a write happened.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(os::SettingsFile("eNotra").c_str(), &before), 0);
    ASSERT_TRUE(os::SaveSettings("eNotra", "historylist", {{"comboCount", "1"}, {"Combo0", "b"}}));
    ASSERT_TRUE(os::SaveSetting("eNotra", "Other", "Kept", "1"));
    ASSERT_EQ(::stat(os::SettingsFile("eNotra").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    // One new value among stored ones writes them all, and a bad key none.
    ASSERT_TRUE(os::SaveSettings("eNotra", "HistoryList", {{"Combo0", "c"}, {"Combo1", "a"}}));
    EXPECT_EQ(os::GetSetting("eNotra", "HistoryList", "Combo0"), "c");
    EXPECT_FALSE(os::SaveSettings("eNotra", "HistoryList", {{"Combo0", "d"}, {"", "x"}}));
    EXPECT_EQ(os::GetSetting("eNotra", "HistoryList", "Combo0"), "c");
}

TEST_F(SettingsStore, OddNamesAndValuesRoundTrip) {
    struct Case {
        std::string section, key, value;
    } cases[] = {
        {"a]b", "k=v", "x=y"},
        {"[x]", "[y]", "[z]"},
        {"; not a comment", "#no", ";still a value"},
        {" padded ", " key ", "  two blanks  "},
        {"lines", "CR LF", "one\r\ntwo\nthree"},
        {"pct", "100%", "%41 stays %41"},
        {"nul", "zero", std::string("a\0b", 3)},
        {"unicode", "Schlüssel", "Grüße – 日本"},
        {"empty", "value", ""},
    };
    for (const auto& c : cases) ASSERT_TRUE(os::SaveSetting("eNotra", c.section, c.key, c.value)) << c.section;
    for (const auto& c : cases) EXPECT_EQ(os::GetSetting("eNotra", c.section, c.key, "absent"), c.value) << c.section;
    // Nine sections of one key each: a header and a key line per section and
    // a blank line between sections; no value spills onto a line of its own.
    auto text = FileText("eNotra");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9 + 9 + 8);
}

TEST_F(SettingsStore, DeleteKeySectionAndApplication) {
    os::SaveSetting("eNotra", "HistoryList", "ComboCount", "1");
    os::SaveSetting("eNotra", "HistoryList", "Combo0", "http://a/");
    os::SaveSetting("eNotra", "HistoryList", "Combo1", "http://b/");
    os::SaveSetting("eNotra", "FindText", "Text 0", "needle");

    EXPECT_TRUE(os::DeleteSetting("eNotra", "HistoryList", "combo1"));
    EXPECT_EQ(os::GetAllSettings("eNotra", "historylist"),
              (std::vector<std::pair<std::string, std::string>>{{"ComboCount", "1"}, {"Combo0", "http://a/"}}));

    EXPECT_TRUE(os::DeleteSetting("eNotra", "HISTORYLIST"));
    EXPECT_TRUE(os::GetAllSettings("eNotra", "HistoryList").empty());
    EXPECT_EQ(os::GetSetting("eNotra", "FindText", "Text 0"), "needle");

    // Deleting what is not there is no failure.
    EXPECT_TRUE(os::DeleteSetting("eNotra", "NoSuchSection"));
    EXPECT_TRUE(os::DeleteSetting("eNotra", "FindText", "Text 9"));
    EXPECT_TRUE(os::DeleteSetting("Never Saved", "Form1"));

    EXPECT_TRUE(os::DeleteSetting("eNotra"));
    EXPECT_FALSE(os::FileExists(os::SettingsFile("eNotra")));
    EXPECT_EQ(os::GetSetting("eNotra", "FindText", "Text 0", "gone"), "gone");
    EXPECT_TRUE(os::DeleteSetting("eNotra"));
}

TEST_F(SettingsStore, MalformedFileReadsAsFarAsItGoes) {
    os::MakeFolders(os::SettingsFolder());
    static const char kText[] = "orphan=before any section\n"
                          "[Form1]\r\n"
                          "Height=7200\r\n"
                          "garbage without equals\n"
                          "=no key\n"
                          "[broken header\n"
                          "Lost=1\n"
                          "[Form1]\n"
                          "Width = 9600 \n"
                          "Bad%Escape=%zz%4\n"
                          "\0\xff\xfe binary\n"
                          "[Tail]\n"
                          "Cut=off in the midd";
    tmp.Write("config/eNotra/eNotra.ini", std::string(kText, sizeof kText - 1));
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height"), "7200");
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Width"), "9600");
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Bad%Escape"), "%zz%4");
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Lost", "-"), "-");
    EXPECT_EQ(os::GetSetting("eNotra", "Tail", "Cut"), "off in the midd");
    // Saving over it keeps what was readable.
    ASSERT_TRUE(os::SaveSetting("eNotra", "Form1", "Top", "0"));
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height"), "7200");
    EXPECT_EQ(os::GetSetting("eNotra", "Tail", "Cut"), "off in the midd");
}

// A file a text editor saved with a byte-order mark: its first section is
// read, and a save keeps it.
TEST_F(SettingsStore, AByteOrderMarkKeepsTheFirstSectionThroughASave) {
    os::MakeFolders(os::SettingsFolder());
    tmp.Write("config/eNotra/eNotra.ini", "\xEF\xBB\xBF[DataPath]\r\nValue=/home/u/Notes\r\n\r\n[Form1]\r\nTop=0\r\n");
    EXPECT_EQ(os::GetSetting("eNotra", "DataPath", "Value"), "/home/u/Notes");
    ASSERT_TRUE(os::SaveSetting("eNotra", "Form1", "Left", "15"));
    EXPECT_EQ(os::GetSetting("eNotra", "DataPath", "Value"), "/home/u/Notes");
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Top"), "0");
}

// Settings are asked for far more often than written, and a file read once
// is not read again while it stays the same; whoever changes it, in place
// or by putting another file in its place, is seen at the next read.
TEST_F(SettingsStore, AFileChangedByAnyWriterIsReadAgain) {
    ASSERT_TRUE(os::SaveSetting("eNotra", "Form1", "Height", "1"));
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height"), "1");
    const std::string file = os::SettingsFile("eNotra");
    struct stat first {};
    ASSERT_EQ(::stat(file.c_str(), &first), 0);
    // In place, with as many bytes: told apart by its modification time
    // alone (a nanosecond later).
    tmp.Write("config/eNotra/eNotra.ini", "[Form1]\nHeight=2\n");
    timespec times[2] = {first.st_atim, first.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height"), "2");
    // In place with another length, the file's times put back as they were.
    tmp.Write("config/eNotra/eNotra.ini", "[Form1]\nHeight=333\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height"), "333");
    // Another file of the same length and times put in its place.
    tmp.Write("config/eNotra/other.ini", "[Form1]\nHeight=444\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "config/eNotra/other.ini").c_str(), times, 0), 0);
    std::filesystem::rename(tmp / "config/eNotra/other.ini", file);
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height"), "444");
    EXPECT_EQ(os::GetAllSettings("eNotra", "Form1").size(), 1u);
    std::filesystem::remove(file);
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height", "gone"), "gone");
}

TEST_F(SettingsStore, UnreadableFileCountsAsEmpty) {
    os::SaveSetting("eNotra", "Form1", "Height", "1");
    // A folder in the file's place cannot be read as a file, by root either.
    std::filesystem::remove(os::SettingsFile("eNotra"));
    std::filesystem::create_directory(os::SettingsFile("eNotra"));
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height", "dflt"), "dflt");
}

TEST_F(SettingsStore, WriteFailureIsReportedAndLeavesTheStoreUnchanged) {
    os::SaveSetting("eNotra", "Form1", "Height", "1");
    // A folder in the place of the settings folder's parent makes every
    // write impossible, for root as well.
    os::SetSettingsFolder(os::SettingsFile("eNotra") + "/sub");
    EXPECT_FALSE(os::SaveSetting("eNotra", "Form1", "Height", "2"));
    os::SetSettingsFolder(tmp / "config/eNotra");
    EXPECT_EQ(os::GetSetting("eNotra", "Form1", "Height"), "1");
    // Nothing half-written is left beside the file.
    for (auto& e : std::filesystem::directory_iterator(os::SettingsFolder()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(SettingsStore, InvalidNamesAreRefused) {
    EXPECT_FALSE(os::SaveSetting("", "Form1", "Height", "1"));
    EXPECT_FALSE(os::SaveSetting("eNotra", "", "Height", "1"));
    EXPECT_FALSE(os::SaveSetting("eNotra", "Form1", "", "1"));
    EXPECT_EQ(os::GetSetting("", "Form1", "Height", "d"), "d");
    // An application name never escapes the settings folder.
    ASSERT_TRUE(os::SaveSetting("../evil", "S", "K", "V"));
    ASSERT_TRUE(os::SaveSetting(".hidden", "S", "K", "V"));
    for (auto& e : std::filesystem::directory_iterator(os::SettingsFolder())) {
        std::string name = e.path().filename().string();
        if (name != ".lock") {
            EXPECT_NE(name[0], '.') << name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "config/evil.ini"));
    EXPECT_EQ(os::GetSetting("../evil", "S", "K"), "V");
}

}  // namespace
