/*
 * Tests a version report fixed at Windows 7 SP1, the comparison of wanted versions against it, and
 * the real system's data taken from uname. A caller sets a record's size before the call, since
 * the size decides which fields are filled. For a comparison, the wanted values go into a record,
 * the type bits name the fields that count, and VerSetConditionMask packs one condition for each
 * of them; VerifyVersionInfoA needs all three to agree.
 */
#include "platform/os/version.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstring>

namespace {

using namespace os;

TEST(Version, BasicAndExtendedRecordsDescribeWindows7Sp1) {
    OsVersionInfo basic;
    // The basic record is five 32-bit fields and 128 characters of text: 20 + 128 = 148. The
    // extended one adds three 16-bit fields and two bytes, which makes 156.
    basic.size = 148;
    ASSERT_TRUE(GetVersionExA(&basic));
    EXPECT_EQ(basic.size, 148u);
    EXPECT_EQ(basic.majorVersion, 6u);
    EXPECT_EQ(basic.minorVersion, 1u);
    EXPECT_EQ(basic.buildNumber, 7601u);
    EXPECT_EQ(basic.platformId, 2u);
    EXPECT_STREQ(basic.csdVersion, "Service Pack 1");

    OsVersionInfoEx ex;
    ex.size = 156;
    ASSERT_TRUE(GetVersionExA(&ex));
    EXPECT_EQ(ex.size, 156u);
    EXPECT_EQ(ex.majorVersion, 6u);
    EXPECT_EQ(ex.buildNumber, 7601u);
    EXPECT_STREQ(ex.csdVersion, "Service Pack 1");
    EXPECT_EQ(ex.servicePackMajor, 1);
    EXPECT_EQ(ex.servicePackMinor, 0);
    EXPECT_EQ(ex.suiteMask, 0x100);
    EXPECT_EQ(ex.productType, 1);
}

TEST(Version, WrongRecordSizeFailsAndChangesNothing) {
    OsVersionInfoEx ex;
    // Only 148 and 156 are valid. 147 is one short and 152 lies between the two, so a check for a
    // minimum size would not pass this test.
    for (std::uint32_t size : {0u, 147u, 152u, 200u}) {
        ex.size = size;
        EXPECT_FALSE(GetVersionExA(&ex)) << size;
        EXPECT_EQ(ex.majorVersion, 0u);
    }
    EXPECT_FALSE(GetVersionExA(nullptr));
    // A basic record never has the extended fields written behind it.
    OsVersionInfoEx partly;
    partly.size = 148;
    ASSERT_TRUE(GetVersionExA(&partly));
    // With size 156 these two would be 1, as in the first test, so zero shows that the size given
    // was respected and not the record's real length.
    EXPECT_EQ(partly.servicePackMajor, 0);
    EXPECT_EQ(partly.productType, 0);
}

TEST(Version, ConditionMaskGivesEachComponentThreeBits) {
    // A component's condition sits at three times the position of its type bit: minor version at
    // 0, major at 3, build at 6, and the service pack's minor and major at 12 and 15. GreaterEqual
    // is 3, so for the major version the mask is 3 shifted by 3, or 24.
    EXPECT_EQ(VerSetConditionMask(0, ver::MinorVersion, ver::Equal), 1u);
    EXPECT_EQ(VerSetConditionMask(0, ver::MajorVersion, ver::GreaterEqual), 3u << 3);
    EXPECT_EQ(VerSetConditionMask(0, ver::BuildNumber, ver::Less), 4u << 6);
    EXPECT_EQ(VerSetConditionMask(0, ver::ServicePackMinor, ver::Greater), 2u << 12);
    EXPECT_EQ(VerSetConditionMask(0, ver::ServicePackMajor, ver::LessEqual), 5u << 15);
    EXPECT_EQ(VerSetConditionMask(0, ver::SuiteName, ver::Or), 7u << 18);
    // Setting a component again replaces its condition; 0 changes nothing.
    std::uint64_t m = VerSetConditionMask(0, ver::MajorVersion, ver::Less);
    // The old three bits must be cleared first. Less is 4 and Equal is 1; merely combined they
    // would give 5, which is LessEqual.
    EXPECT_EQ(VerSetConditionMask(m, ver::MajorVersion, ver::Equal), 1u << 3);
    EXPECT_EQ(VerSetConditionMask(m, ver::MajorVersion, 0), m);
}

// One request built the way the version checks build theirs: every given
// (non-negative) component with the same condition.
bool Check(std::uint8_t cond, int major, int minor, int build, int spMajor, int spMinor) {
    OsVersionInfoEx want;
    want.size = sizeof want;
    std::uint32_t type = 0;
    std::uint64_t mask = 0;
    // A negative value leaves the component out altogether, with no type bit and no condition.
    // Zero is a real value, as in version 6.0. The field is set through a function because the
    // fields differ in width.
    auto add = [&](int value, std::uint32_t bit, auto setter) {
        if (value < 0) return;
        setter(static_cast<std::uint32_t>(value));
        type |= bit;
        mask = VerSetConditionMask(mask, bit, cond);
    };
    add(major, ver::MajorVersion, [&](std::uint32_t v) { want.majorVersion = v; });
    add(minor, ver::MinorVersion, [&](std::uint32_t v) { want.minorVersion = v; });
    add(build, ver::BuildNumber, [&](std::uint32_t v) { want.buildNumber = v; });
    add(spMajor, ver::ServicePackMajor, [&](std::uint32_t v) { want.servicePackMajor = static_cast<std::uint16_t>(v); });
    add(spMinor, ver::ServicePackMinor, [&](std::uint32_t v) { want.servicePackMinor = static_cast<std::uint16_t>(v); });
    return VerifyVersionInfoA(&want, type, mask);
}

TEST(Version, VerifyComparesTheReportedVersion) {
    // The reported version is 6.1, build 7601, service pack 1.0, and -1 leaves a component out.
    // Major, minor and service pack are compared in that order, and the first difference decides.
    // Asking for at least 6.1 with service pack 2 finds 6 and 1 equal, then 1 below 2, and fails.
    struct Case {
        std::uint8_t cond;
        int major, minor, build, spMajor, spMinor;
        bool expected;
    } cases[] = {
        {ver::Equal, 6, 1, -1, -1, -1, true},
        {ver::Equal, 6, 0, -1, -1, -1, false},
        {ver::GreaterEqual, 6, 1, -1, -1, -1, true},
        {ver::GreaterEqual, 5, 2, -1, -1, -1, true},   // decided by the major
        {ver::GreaterEqual, 6, 2, -1, -1, -1, false},  // equal major, minor decides
        {ver::GreaterEqual, 5, 9, -1, -1, -1, true},   // a smaller major wins over a larger minor
        {ver::Greater, 6, 0, -1, -1, -1, true},        // 6.1 is after 6.0
        {ver::Greater, 6, 1, -1, -1, -1, false},
        {ver::Greater, 6, -1, -1, -1, -1, false},
        {ver::Less, 7, 0, -1, -1, -1, true},
        {ver::Less, 6, 1, -1, -1, -1, false},
        {ver::LessEqual, 6, 1, -1, -1, -1, true},
        {ver::Equal, 6, 1, 7601, -1, -1, true},
        {ver::Equal, 6, 1, 7600, -1, -1, false},
        {ver::GreaterEqual, -1, -1, 7601, -1, -1, true},
        {ver::Greater, -1, -1, 7601, -1, -1, false},   // build on its own
        {ver::GreaterEqual, 6, 1, -1, 1, 0, true},     // Windows 7 SP1 or later
        {ver::GreaterEqual, 6, 1, -1, 2, -1, false},
        {ver::Equal, -1, -1, -1, 1, 0, true},
        {ver::Greater, -1, -1, -1, -1, 0, false},
        {ver::GreaterEqual, 6, 1, -1, -1, -1, true},
    };
    // The condition is an 8-bit number, which a stream would print as a character, so it is
    // converted to int for the message.
    for (const auto& c : cases)
        EXPECT_EQ(Check(c.cond, c.major, c.minor, c.build, c.spMajor, c.spMinor), c.expected)
            << int(c.cond) << " " << c.major << "." << c.minor << " b" << c.build << " sp" << c.spMajor << "."
            << c.spMinor;
}

TEST(Version, VerifySuitesAndBadRequests) {
    OsVersionInfoEx want;
    want.size = sizeof want;
    // The report has the single suite bit 0x100. And needs every wanted bit, Or at least one: for
    // 0x102 the common part is 0x100, so And fails and Or holds.
    auto suites = [&](std::uint16_t mask, std::uint8_t cond) {
        want.suiteMask = mask;
        return VerifyVersionInfoA(&want, ver::SuiteName, VerSetConditionMask(0, ver::SuiteName, cond));
    };
    EXPECT_TRUE(suites(0x100, ver::And));
    EXPECT_FALSE(suites(0x100 | 0x2, ver::And));  // one of them missing
    EXPECT_TRUE(suites(0x100 | 0x2, ver::Or));
    EXPECT_FALSE(suites(0x2, ver::Or));
    EXPECT_FALSE(suites(0x100, ver::Equal));      // suites take And/Or only

    // No component, or a component without a condition, fails.
    EXPECT_FALSE(VerifyVersionInfoA(&want, 0, VerSetConditionMask(0, ver::MajorVersion, ver::Equal)));
    // Matches the reported major version, so the failures that follow come from the conditions and
    // not from the value.
    want.majorVersion = 6;
    EXPECT_FALSE(VerifyVersionInfoA(&want, ver::MajorVersion, 0));
    // The major version has a condition and would match, but the build number has none, and that
    // alone fails the request.
    EXPECT_FALSE(VerifyVersionInfoA(&want, ver::MajorVersion | ver::BuildNumber,
                                    VerSetConditionMask(0, ver::MajorVersion, ver::Equal)));
    EXPECT_FALSE(VerifyVersionInfoA(&want, ver::MajorVersion, VerSetConditionMask(0, ver::MajorVersion, ver::Or)));
    EXPECT_FALSE(VerifyVersionInfoA(nullptr, ver::MajorVersion, VerSetConditionMask(0, ver::MajorVersion, 1)));
    // Platform and product type.
    want.platformId = 2;
    want.productType = 1;
    // Both type bits go into one call, which must give each its condition, because a component
    // without one would fail the check.
    EXPECT_TRUE(VerifyVersionInfoA(&want, ver::PlatformId | ver::ProductType,
                                   VerSetConditionMask(0, ver::PlatformId | ver::ProductType, ver::Equal)));
}

TEST(Version, RealSystemComesFromUname) {
    utsname u {};
    ASSERT_EQ(::uname(&u), 0);
    RealSystem r = GetRealSystem();
    EXPECT_EQ(r.sysname, u.sysname);
    EXPECT_EQ(r.release, u.release);
    EXPECT_EQ(r.machine, u.machine);
    // Compares only the start of the release text, since more may follow the two numbers. For a
    // release "6.8.0-generic" the lengths are 1 + 1 + 1, so "6.8" is compared with "6.8".
    EXPECT_EQ(std::to_string(r.major) + "." + std::to_string(r.minor),
              std::string(u.release).substr(0, std::to_string(r.major).size() + 1 + std::to_string(r.minor).size()));
}

}  // namespace
