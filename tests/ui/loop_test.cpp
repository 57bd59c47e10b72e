// The headless loop and timers on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/keys.h"
#include "platform/ui/timer.h"
#include "support/harness/harness.h"

namespace {

struct TimerForm : ui::Form {
    ui::Timer T1{this, "T1", 0, false};
    ui::Timer T2{this, "T2", 0, false};
    std::vector<std::string> log;
    TimerForm() : Form("frmTimers") {
        T1.Tick = [this] { log.push_back("T1@" + std::to_string(ui::GetTickCount() - start)); };
        T2.Tick = [this] { log.push_back("T2@" + std::to_string(ui::GetTickCount() - start)); };
    }
    std::uint32_t start = ui::GetTickCount();
};

class LoopTest : public harness::ProgramTest {};

// A focus return armed when a box takes the focus, as the program arms one
// for the status light.
struct FocusForm : ui::Form {
    ui::TextBox txtKey{this, "txtKey"};  // first: the focus a shown form gives
    ui::TextBox txtLight{this, "txtLight"};
    ui::Timer Return{this, "Return", 0, false};
    std::vector<bool> chosenSince;
    FocusForm() : Form("frmFocus") {
        txtLight.GotFocus = [this] {
            Return.Interval(1500);
            Return.Enabled(true);
        };
        Return.Tick = [this] {
            chosenSince.push_back(Return.UserGaveFocusSinceStart());
            Return.Enabled(false);
        };
    }
};

// The user's choice of a control counts from the timer's start by what the
// user did, not by the clock: a click right after the start counts however
// late a busy loop fires the timer, and the click that started it does not.
TEST_F(LoopTest, ATimerTellsWhetherTheUserGaveAControlTheFocusSinceItStarted) {
    FocusForm f;
    f.Load();
    f.Show();
    f.txtLight.UserMouseDown(ui::vbLeftButton, 0, 10, 10);  // arms the return
    ASSERT_TRUE(f.Return.Running());
    RunFor(1600);
    EXPECT_EQ(f.chosenSince, (std::vector<bool>{false})) << "the click that armed it";

    f.txtKey.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
    f.txtLight.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
    ui::Sleep(1);
    f.txtKey.UserMouseDown(ui::vbLeftButton, 0, 10, 10);  // a moment after the arming
    ui::Sleep(3000);  // the loop busy well past the timer's time
    ui::DoEvents();
    EXPECT_EQ(f.chosenSince, (std::vector<bool>{false, true}));
}

TEST_F(LoopTest, IntervalZeroNeverFires) {
    TimerForm f;
    f.Load();
    f.T1.Enabled(true);  // interval still 0
    RunFor(10000);
    EXPECT_TRUE(f.log.empty());
    EXPECT_FALSE(f.T1.Running());
}

TEST_F(LoopTest, TwoDueTimersFireOnceEachInDueOrderAtTheNextDoEvents) {
    TimerForm f;
    f.Load();
    f.start = ui::GetTickCount();
    f.T1.Interval(300);
    f.T1.Enabled(true);
    f.T2.Interval(200);
    f.T2.Enabled(true);
    ui::Sleep(1000);  // a pause runs nothing, however long
    EXPECT_TRUE(f.log.empty());
    ui::DoEvents();   // both are late: each fires once, earlier due first
    EXPECT_EQ(f.log, (std::vector<std::string>{"T2@1000", "T1@1000"}));
}

TEST_F(LoopTest, RunForFiresEachTickAtItsOwnTime) {
    TimerForm f;
    f.Load();
    f.start = ui::GetTickCount();
    f.T1.Interval(100);
    f.T1.Enabled(true);
    f.T2.Interval(250);
    f.T2.Enabled(true);
    RunFor(500);
    EXPECT_EQ(f.log, (std::vector<std::string>{"T1@100", "T1@200", "T2@250", "T1@300", "T1@400", "T1@500",
                                               "T2@500"}));
}

TEST_F(LoopTest, SettingIntervalRestartsButEnablingARunningTimerDoesNot) {
    TimerForm f;
    f.Load();
    f.start = ui::GetTickCount();
    f.T1.Interval(1000);
    f.T1.Enabled(true);
    RunFor(600);
    f.T1.Enabled(true);  // already running: the count goes on
    RunFor(500);
    ASSERT_EQ(f.log, (std::vector<std::string>{"T1@1000"}));
    RunFor(500);                 // at 1600
    f.T1.Interval(1000);         // counts again from 1600
    RunFor(900);
    EXPECT_EQ(f.log.size(), 1u);
    RunFor(100);
    EXPECT_EQ(f.log.back(), "T1@2600");
}

TEST_F(LoopTest, OneShotTimerDisablingItselfFiresOnce) {
    TimerForm f;
    f.T1.Tick = [&] {
        f.log.push_back("once");
        f.T1.Enabled(false);
    };
    f.Load();
    f.T1.Interval(50);
    f.T1.Enabled(true);
    RunFor(1000);
    EXPECT_EQ(f.log, (std::vector<std::string>{"once"}));
}

TEST_F(LoopTest, TimersRunOnlyWhileTheFormIsLoaded) {
    TimerForm f;
    f.T1.Interval(100);
    f.T1.Enabled(true);
    RunFor(1000);
    EXPECT_TRUE(f.log.empty());  // not loaded yet
    f.Load();
    RunFor(100);
    EXPECT_EQ(f.log.size(), 1u);
    f.Unload();
    RunFor(1000);
    EXPECT_EQ(f.log.size(), 1u);
}

TEST_F(LoopTest, ATimerHandlerThatWaitsIsNotReentered) {
    TimerForm f;
    int depth = 0, maxDepth = 0, ticks = 0;
    f.T1.Tick = [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        for (int i = 0; i < 20; ++i) {  // a WaitMs-style loop inside the handler
            ui::Sleep(10);
            ui::DoEvents();
        }
        --depth;
    };
    f.Load();
    f.T1.Interval(50);
    f.T1.Enabled(true);
    RunFor(60);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(ticks, 1);
}

TEST_F(LoopTest, TickCountWrapsAt32Bits) {
    Loop().SetTickCount(0xFFFFFF00u);
    std::uint32_t before = ui::GetTickCount();
    ui::Sleep(0x200);
    std::uint32_t after = ui::GetTickCount();
    EXPECT_LT(after, before);                  // wrapped
    EXPECT_EQ(after - before, 0x200u);         // modulo arithmetic still measures the wait
}

TEST_F(LoopTest, PostedWorkRunsAtTheNextTurnAndWorkItPostsWaitsAnother) {
    std::vector<int> order;
    ui::Post([&] {
        order.push_back(1);
        ui::Post([&] { order.push_back(2); });
    });
    EXPECT_TRUE(order.empty());
    ui::DoEvents();
    EXPECT_EQ(order, (std::vector<int>{1}));
    ui::DoEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
