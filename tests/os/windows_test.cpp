#include "platform/os/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Windows, ListAndTitlesComeFromTheProvider) {
    auto fixed = std::make_shared<os::FixedWindowProvider>(std::vector<os::TopWindow>{
        {0x1a00003, "Inbox - Mail", 4711},
        {0x2c00007, "Daily News – Browser", 815},
    });
    os::SetWindowProvider(fixed);
    auto list = os::TopLevelWindows();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].title, "Daily News – Browser");
    EXPECT_EQ(list[1].pid, 815);
    EXPECT_EQ(os::WindowText(0x1a00003), "Inbox - Mail");
    EXPECT_EQ(os::WindowText(0x9999), "");
    fixed->windows.clear();  // the window closed
    EXPECT_EQ(os::WindowText(0x1a00003), "");
    os::SetWindowProvider(nullptr);
}

TEST(Windows, NoDisplayMeansNoWindows) {
    ::unsetenv("DISPLAY");
    EXPECT_TRUE(os::TopLevelWindows().empty());
    EXPECT_NE(std::dynamic_pointer_cast<os::FixedWindowProvider>(os::GetWindowProvider()), nullptr);
    os::X11WindowProvider x11;
    EXPECT_TRUE(x11.List().empty());
    // A display that is not there: nothing, and no crash.
    ::setenv("DISPLAY", ":87", 1);
    EXPECT_TRUE(x11.List().empty());
}

}  // namespace
