/*
 * Checks the readers of registry values and of file version data. Tests first put values in the
 * os::registry store, or install a version source made of a lambda, and then read them back
 * through the program's own functions. Failed reads are expected to give empty text, so callers of
 * QueryValue cannot tell a missing value from an empty one.
 */
#include <gtest/gtest.h>

#include "app/registry.h"
#include "platform/os/registry.h"

namespace {

// The registry store and the version source are shared by the whole process. TearDown resets both,
// or one test's keys and files would show up in the next.
class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        os::registry::Clear();
        CFileVer::SetSource(nullptr);
    }
};

const char* kKey = "Software\\Test";

}  // namespace

TEST_F(RegistryTest, ValueTypes) {
    os::registry::SetDword(os::HkeyCurrentUser, kKey, "One", 1);
    os::registry::SetDword(os::HkeyCurrentUser, kKey, "All", 4294967295u);
    os::registry::SetString(os::HkeyCurrentUser, kKey, "Text", "hello");
    // Six characters and the NUL make 7, so the terminator is part of the stored bytes.
    os::registry::SetValue(os::HkeyCurrentUser, kKey, "Expand", os::reg::ExpandString, std::string("%PATH%\0", 7));
    os::registry::SetValue(os::HkeyCurrentUser, kKey, "Nul", os::reg::String, std::string(1, '\0'));
    EXPECT_EQ(QueryValue(kKey, "One"), "1");
    // A DWORD is shown as a signed 32-bit number: 4294967295 has all bits set and reads as -1.
    EXPECT_EQ(QueryValue(kKey, "All"), "-1");
    EXPECT_EQ(QueryValue(kKey, "Text"), "hello");
    EXPECT_EQ(QueryValue(kKey, "Expand"), "");
    EXPECT_EQ(QueryValue(kKey, "Nul"), "");
    EXPECT_EQ(QueryValue(kKey, "Missing"), "");
    EXPECT_EQ(QueryValue("Software\\NoSuchKey", "One"), "");
    // The machine-wide hive is another store.
    EXPECT_EQ(QueryValue_HKLM(kKey, "One"), "");

    os::RegKey key = 0;
    ASSERT_EQ(os::RegOpenKeyExA(os::HkeyCurrentUser, kKey, 0, os::reg::QueryValue, &key), 0);
    // The old content shows that a failed read empties the output instead of leaving it alone.
    std::string value = "stale";
    // The value exists but its type is not one that is read, so the result is -1 and not NotFound.
    EXPECT_EQ(ReadKeyValue(key, "Expand", value), -1);
    EXPECT_EQ(value, "");
    EXPECT_EQ(ReadKeyValue(key, "Missing", value), os::reg::NotFound);
    EXPECT_EQ(ReadKeyValue(key, "One", value), 0);
    EXPECT_EQ(value, "1");
    os::RegCloseKey(key);
}

TEST_F(RegistryTest, StartPage) {
    EXPECT_EQ(GetIEStartPage(), "");
    os::registry::SetString(os::HkeyCurrentUser, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page",
                            "https://example.com/");
    EXPECT_EQ(GetIEStartPage(), "https://example.com/");
}

TEST_F(RegistryTest, FileVersionFormats) {
    // The upper and lower halves of the second number are joined without a dot, and the joined
    // part has at least four digits: 2900 and 5512 give 29005512, 3 and 4 give 0304.
    EXPECT_EQ(CFileVer::FormatVersion((6u << 16) | 0, (2900u << 16) | 5512), "6.00.29005512");
    EXPECT_EQ(CFileVer::FormatVersion(4u << 16, 950), "4.00.0950");
    EXPECT_EQ(CFileVer::FormatVersion((1u << 16) | 2, (3u << 16) | 4), "1.02.0304");
}

TEST_F(RegistryTest, FileVersionResource) {
    CFileVer::SetSource([](const std::string& path) -> std::optional<CFileVer::Resource> {
        CFileVer::Resource r;
        // Flag bits 1 and 2 together, which is why FileFlags gives two words.
        r.flags = 3;
        r.os = 0x40004;
        r.type = 3;
        r.subType = 9;
        r.fileMS = (6u << 16);
        r.fileLS = (2900u << 16) | 5512;
        if (path.ends_with("/neutral.dll")) {
            // Its own block has no company; the 0409 block of the same code
            // page supplies every value.
            r.hasTranslation = true;
            r.language = 0x0407;
            r.strings["\\StringFileInfo\\040704E4\\FileVersion"] = "own";
            r.strings["\\StringFileInfo\\040904E4\\CompanyName"] = "Maker";
            // Text after the embedded NUL must not reach the caller: FileVersion is "6.0", without
            // "pad".
            r.strings["\\StringFileInfo\\040904E4\\FileVersion"] = std::string("6.0\0pad", 7);
            return r;
        }
        // The numeric fields are still filled, so VerFile works while the string values and the
        // language stay empty.
        if (path.ends_with("/plain.dll")) return r;  // no translation table
        return std::nullopt;
    });
    CFileVer fv;
    fv.FullPathName("/lib/neutral.dll");
    ASSERT_TRUE(fv.Available());
    EXPECT_EQ(fv.FullPathName(), "/lib/neutral.dll");
    EXPECT_EQ(fv.FileFlags(), "Debug PreRel");
    EXPECT_EQ(fv.FileOS(), "NT-Win32");
    EXPECT_EQ(fv.FileType(), "Driver");
    EXPECT_EQ(fv.FileSubType(), "Sound drv");
    EXPECT_EQ(fv.VerFile(), "6.00.29005512");
    EXPECT_EQ(fv.CompanyName(), "Maker");
    EXPECT_EQ(fv.FileVersion(), "6.0");
    // The language comes from the translation entry 0x0407, although the strings were taken from
    // the 0409 block.
    EXPECT_EQ(fv.Language(), "German (Germany)");
    EXPECT_EQ(fv.PredefinedName(2), "Company Name");
    EXPECT_EQ(fv.PredefinedValue(4), "6.0");
    // Indexes outside the table, 15 and -1 here, give empty text rather than an error.
    EXPECT_EQ(fv.PredefinedName(15), "");
    EXPECT_EQ(fv.PredefinedValue(-1), "");

    CFileVer plain;
    plain.FullPathName("/lib/plain.dll");
    EXPECT_TRUE(plain.Available());
    EXPECT_EQ(plain.VerFile(), "6.00.29005512");
    EXPECT_EQ(plain.FileVersion(), "");
    EXPECT_EQ(plain.Language(), "");

    CFileVer none;
    none.FullPathName("/lib/none.so");
    // The path is kept even when the file has no version data.
    EXPECT_EQ(none.FullPathName(), "/lib/none.so");
    EXPECT_FALSE(none.Available());
    EXPECT_EQ(none.VerFile(), "");
}

TEST_F(RegistryTest, BrowserVersionNeverLooksLikeTheOldBrowser) {
    // Callers take an old-browser path when the version begins with "6.".
    EXPECT_NE(GetIEVer().substr(0, 2), "6.");
}
