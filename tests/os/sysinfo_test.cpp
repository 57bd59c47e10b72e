/*
 * Tests the figures for disk space, memory and processor time. Parsers get fixed text with known
 * results, while the calls that ask the running machine are only held to relations true on any
 * system.
 */
#include "platform/os/sysinfo.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

TEST(SysInfo, DiskSpaceOfTheVolume) {
    TempFolder tmp;
    auto space = os::GetDiskSpace(tmp.path());
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->free, space->total);
    // Available can be less than free, as a file system may hold blocks back for root.
    EXPECT_LE(space->available, space->free);
    EXPECT_FALSE(os::GetDiskSpace(tmp / "missing/folder").has_value());
    EXPECT_FALSE(os::GetDiskSpace("").has_value());
}

TEST(SysInfo, TotalMemory) {
    // The figure is in kB and the result in bytes, hence the factor 1024.
    EXPECT_EQ(os::ParseMemTotal("MemFree:  100 kB\nMemTotal:       16318540 kB\n"), 16318540ull * 1024);
    EXPECT_EQ(os::ParseMemTotal("MemTotal: lots\n"), 0u);
    EXPECT_EQ(os::ParseMemTotal(""), 0u);
    EXPECT_GT(os::TotalPhysicalMemory(), 1024ull * 1024);
}

TEST(SysInfo, ProcessorTimesCountIdleInsideKernel) {
    // user nice system idle iowait irq softirq steal
    auto t = os::ParseSystemTimes("cpu  100 20 30 400 50 6 4 0 0 0\ncpu0 1 2 3 4\n", 100);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->user, 1200u);    // (100 + 20) ticks
    EXPECT_EQ(t->idle, 4500u);    // idle + iowait
    EXPECT_EQ(t->kernel, 4900u);  // system + irq + softirq, plus idle
    EXPECT_FALSE(os::ParseSystemTimes("cpu0 1 2 3 4\n", 100).has_value());
    EXPECT_FALSE(os::ParseSystemTimes("cpu  1 2\n", 100).has_value());
    EXPECT_FALSE(os::ParseSystemTimes("cpu  1 2 3 4\n", 0).has_value());

    auto now = os::GetSystemTimes();
    ASSERT_TRUE(now.has_value());
    EXPECT_GE(now->kernel, now->idle);
}

}  // namespace
