/*
 * Checks that help topics are refused until a viewer is registered, and that the viewer then
 * receives them and can be closed.
 */
#include "platform/os/help.h"

#include <gtest/gtest.h>

namespace {

TEST(Help, TopicsGoToTheRegisteredViewer) {
    EXPECT_FALSE(os::ShowHelp("/opt/eNotra/help/index.htm"));  // none registered
    EXPECT_FALSE(os::HelpIsOpen());
    os::CloseHelp();

    auto viewer = std::make_shared<os::RecordingHelpViewer>();
    os::SetHelpViewer(viewer);
    EXPECT_TRUE(os::ShowHelp("/opt/eNotra/help/index.htm"));
    EXPECT_TRUE(os::ShowHelp("/opt/eNotra/help/index.htm", "wizard.htm"));
    EXPECT_TRUE(os::HelpIsOpen());
    os::CloseHelp();
    EXPECT_FALSE(os::HelpIsOpen());
    ASSERT_EQ(viewer->shown.size(), 2u);
    EXPECT_EQ(viewer->shown[1].topic, "wizard.htm");
    // Takes the recorder out again, so that later tests in this process do not reach it.
    os::SetHelpViewer(nullptr);
}

}  // namespace
