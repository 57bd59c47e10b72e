/*
 * Checks the version record a file can carry. The running program's own executable answers with
 * the numbers it was built with, while a file in a scratch folder has no record until one is set
 * for its path, and loses it again when `nullopt` is set. The last test covers the helpers: block
 * names, language names and the path normalising that turns relative and dotted paths into full
 * ones.
 */
#include "platform/os/filever.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/os/app.h"
#include "temp_folder.h"

namespace {

TEST(FileVersion, OwnExecutableCarriesTheBuildVersion) {
    auto info = os::GetFileVersionInfo(os::App.Path() + "/" + os::App.EXEName());
    ASSERT_TRUE(info.has_value());
    ASSERT_TRUE(info->fixed.has_value());
    const unsigned major = os::App.Major(), minor = os::App.Minor(), rev = os::App.Revision();
    EXPECT_EQ(info->fixed->signature, 0xFEEF04BDu);
    EXPECT_EQ(info->fixed->fileVersionMS >> 16, major);
    EXPECT_EQ(info->fixed->fileVersionMS & 0xFFFF, minor);
    EXPECT_EQ(info->fixed->fileVersionLS & 0xFFFF, rev);
    EXPECT_EQ(info->fixed->productVersionMS, info->fixed->fileVersionMS);
    EXPECT_EQ(info->fixed->fileType, 1u);  // an application

    ASSERT_EQ(info->translations.size(), 1u);
    EXPECT_EQ(info->translations[0].first, 0x0409);
    EXPECT_EQ(info->translations[0].second, 0x04B0);
    // The table's key is the translation pair checked above, written as eight hex digits: 0x0409
    // and 0x04B0 give "040904B0".
    const auto& table = info->strings.at("040904B0");
    char version[32];
    // The minor number is padded to two digits and the revision to four, so 1, 2 and 3 would read
    // "1.02.0003".
    std::snprintf(version, sizeof version, "%u.%02u.%04u", major, minor, rev);
    EXPECT_EQ(table.at("FileVersion"), version);
    EXPECT_EQ(table.at("ProductName"), "eNotra");
    EXPECT_EQ(table.at("OriginalFilename"), "test_os");
    EXPECT_FALSE(table.at("CompanyName").empty());

    // The same file by another name.
    EXPECT_TRUE(os::GetFileVersionInfo("/proc/self/exe").has_value());
}

TEST(FileVersion, OtherFilesHaveNoneUnlessGivenOne) {
    TempFolder tmp;
    std::string file = tmp.Write("iexplore.exe", "MZ");
    EXPECT_FALSE(os::GetFileVersionInfo(file).has_value());
    EXPECT_FALSE(os::GetFileVersionInfo(tmp / "missing.exe").has_value());
    EXPECT_FALSE(os::GetFileVersionInfo("").has_value());

    os::FileVersionInfo given;
    given.fixed = os::FixedFileInfo{};
    given.fixed->fileVersionMS = 6 << 16;
    given.fixed->fileVersionLS = (2900u << 16) | 5512;
    // Folder `x` is not created here, so `x/..` has to cancel out as text for the lookup by `file`
    // below to find this record.
    os::SetFileVersionInfo(tmp / "x/../iexplore.exe", given);
    auto got = os::GetFileVersionInfo(file);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->fixed->fileVersionLS, (2900u << 16) | 5512);
    os::SetFileVersionInfo(file, std::nullopt);
    EXPECT_FALSE(os::GetFileVersionInfo(file).has_value());
}

TEST(FileVersion, NamesAndPaths) {
    EXPECT_EQ(os::VersionBlockName(0x0409, 0x04B0), "040904B0");
    EXPECT_EQ(os::VersionBlockName(0x0C0A, 0x04E4), "0C0A04E4");
    EXPECT_EQ(os::VerLanguageName(0x0409), "English (United States)");
    EXPECT_EQ(os::VerLanguageName(0x0407), "German (Germany)");
    EXPECT_EQ(os::VerLanguageName(0x7777), "");

    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // With "/" as the working folder, the expected "/name.exe" would otherwise come out as
    // "//name.exe".
    std::string here = std::string(cwd) == "/" ? "" : cwd;
    struct Case {
        std::string in, out;
    } cases[] = {
        {"/a/./b//c/../d", "/a/b/d"},
        {"/a/b/", "/a/b/"},
        {"/..", "/"},
        {"/", "/"},
        {"name.exe", here + "/name.exe"},
        {"sub/../other", here + "/other"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(os::GetFullPathName(c.in), c.out) << c.in;
}

}  // namespace
