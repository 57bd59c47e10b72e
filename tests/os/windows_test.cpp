#include "platform/os/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A display number no X server on this machine answers: neither its socket
// file nor its abstract socket exists.
std::string UnusedDisplay() {
    std::string abstract;
    {
        std::ifstream unix("/proc/net/unix");
        abstract.assign(std::istreambuf_iterator<char>(unix), {});
    }
    for (int n = 87;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!std::filesystem::exists(socket) && !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
            abstract.find("@" + socket + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    }
}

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
    // The machine's own display comes back for the tests after this one.
    const char* was = std::getenv("DISPLAY");
    std::shared_ptr<void> restore(nullptr, [saved = std::string(was ? was : ""), had = was != nullptr](void*) {
        if (had) ::setenv("DISPLAY", saved.c_str(), 1);
        else ::unsetenv("DISPLAY");
    });
    ::unsetenv("DISPLAY");
    EXPECT_TRUE(os::TopLevelWindows().empty());
    EXPECT_NE(std::dynamic_pointer_cast<os::FixedWindowProvider>(os::GetWindowProvider()), nullptr);
    os::X11WindowProvider x11;
    EXPECT_TRUE(x11.List().empty());
    // A display that is not there: nothing, and no crash.
    ::setenv("DISPLAY", UnusedDisplay().c_str(), 1);
    EXPECT_TRUE(x11.List().empty());
}

}  // namespace
