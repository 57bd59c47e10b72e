#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/version.h"
#include "platform/os/registry.h"

namespace {

const char* kKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

class VersionTest : public ::testing::Test {
protected:
    void TearDown() override {
        app::SetVersionRecordForTesting(nullptr);
        os::registry::Clear();
        gOS.clear();
        gfWin7SP1 = false;
    }
    // What the start routine does: the product name first, the version
    // records only when it has no "7".
    std::string Detect(const app::OsVersionRecord& rec, const std::string& product, const std::string& csd) {
        os::registry::Clear();
        if (!product.empty()) os::registry::SetString(os::HkeyLocalMachine, kKey, "ProductName", product);
        if (!csd.empty()) os::registry::SetString(os::HkeyLocalMachine, kKey, "CSDVersion", csd);
        app::SetVersionRecordForTesting(&rec);
        gOS.clear();
        gfWin7SP1 = false;
        GetOsEx();
        if (gOS.find('7') == std::string::npos) GetOS();
        return gOS;
    }
};

app::OsVersionRecord Nt(int major, int minor) {
    app::OsVersionRecord r;
    r.platformId = 2;
    r.major = major;
    r.minor = minor;
    r.build = 1000;
    return r;
}

}  // namespace

TEST_F(VersionTest, WindowsNameTable) {
    struct Case {
        app::OsVersionRecord rec;
        std::string product;
        std::string expected;
    } cases[] = {
        {Nt(6, 1), "Windows 7 Professional", "Windows 7 Professional"},
        {Nt(5, 1), "", "Windows XP"},
        {Nt(5, 1), "Microsoft Windows XP", "Windows XP"},
        {Nt(6, 0), "", "Windows Vista"},
        {Nt(6, 1), "", "Windows 7"},
        {Nt(5, 0), "", "Windows 2000"},
        {Nt(5, 2), "", "Windows 2000"},
        {Nt(6, 2), "", "Windows 2000"},
        {Nt(4, 0), "", "Windows NT 4.0"},
        {{1, 4, 0, 950, "", 0, 0, 0, 0}, "", "Windows 95"},
        {{1, 4, 0, 1111, "", 0, 0, 0, 0}, "", "Windows 95 OSR 2"},
        {{1, 4, 10, 1998, "", 0, 0, 0, 0}, "", "Windows 98"},
        {{1, 4, 10, 2222, "", 0, 0, 0, 0}, "", "Windows 98 Second Edition"},
        {{1, 4, 90, 3000, "", 0, 0, 0, 0}, "", "Windows Me"},
        {{1, 3, 95, 0, "", 0, 0, 0, 0}, "", "Win32s"},
        {{0, 3, 1, 0, "", 0, 0, 0, 0}, "", "Win32s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Detect(c.rec, c.product, ""), c.expected)
            << c.rec.platformId << " " << c.rec.major << "." << c.rec.minor << " " << c.product;
}

TEST_F(VersionTest, ServicePackOneOnlyWhenExact) {
    Detect(Nt(6, 1), "Windows 7 Home", "Service Pack 1");
    EXPECT_TRUE(gfWin7SP1);
    Detect(Nt(6, 1), "Windows 7 Home", "service pack 1");
    EXPECT_FALSE(gfWin7SP1);
    Detect(Nt(6, 1), "Windows 7 Home", "Service Pack 1 ");
    EXPECT_FALSE(gfWin7SP1);
    Detect(Nt(6, 1), "", "Service Pack 1");
    EXPECT_FALSE(gfWin7SP1);
}

TEST_F(VersionTest, TheSystemReportsWindows7) {
    // The stand-in's records describe Windows 7 Service Pack 1, which takes
    // the program's newest paths and contains none of "nt", "me", "2000".
    GetOsEx();
    if (gOS.find('7') == std::string::npos) GetOS();
    EXPECT_EQ(gOS, "Windows 7");
    OSInfo info;
    EXPECT_TRUE(info.SupportsVerify());
    EXPECT_EQ(info.OSEnum(), 10);
    EXPECT_TRUE(info.IsWin2K());
    EXPECT_TRUE(info.IsNT());
    EXPECT_TRUE(info.CheckVersion(3, 6, 1, -1, -1, -1));
    EXPECT_FALSE(info.CheckVersion(2, 6, 1, -1, -1, -1));
    EXPECT_TRUE(info.CheckVersion(4, 7, -1, -1, -1, -1));
}

TEST(OSInfoTest, CheckVersionWithoutVerification) {
    OSInfo info({1, 4, 10, 1998, "", 0, 0, 0, 0});
    ASSERT_FALSE(info.SupportsVerify());
    EXPECT_TRUE(info.CheckVersion(3, 4, 0, -1, -1, -1));
    EXPECT_FALSE(info.CheckVersion(4, 3, 95, -1, -1, -1));
    EXPECT_FALSE(info.CheckVersion(2, 4, -1, -1, -1, -1));
    EXPECT_TRUE(info.CheckVersion(1, 4, 10, 1998, -1, -1));
    EXPECT_FALSE(info.CheckVersion(9, 4, 10, -1, -1, -1));
    EXPECT_FALSE(info.CheckSuites(1, true));
}

TEST(OSInfoTest, OldNtServicePackFromItsText) {
    OSInfo sp3({2, 4, 0, 0x10000 + 1381, std::string("Service Pack 3\0junk", 19), 0, 0, 0, 0});
    EXPECT_EQ(sp3.OSEnum(), 9);
    EXPECT_EQ(sp3.OSBuildNumber(), 1381);
    EXPECT_EQ(sp3.PSSInfo(), "Service Pack 3");
    EXPECT_EQ(sp3.OSSPMajorVersion(), 3);
    OSInfo sp6a({2, 4, 0, 1381, "Service Pack 6a", 0, 0, 0, 0});
    EXPECT_EQ(sp6a.OSSPMajorVersion(), 6);
    EXPECT_EQ(sp6a.OSSPMinorVersion(), 1);
}
