/*
 * Checks waits, scripted actions, posts and timers on a loop whose clock jumps ahead. The fixture
 * installs its loop through SetLoop because WaitUntil and TTimer are given none, and removes it
 * before the loop is destroyed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "toolkit/Timer.h"
#include "toolkit/VirtualEventLoop.h"

class VirtualLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLoop(&loop); }
  void TearDown() override { SetLoop(nullptr); }
  TVirtualEventLoop loop{2.0};
};

TEST_F(VirtualLoopTest, WaitingJumpsToTheNextTimer) {
  std::vector<double> fired;
  const auto id = loop.StartTimer(250, [&] { fired.push_back(loop.Now()); });
  WaitUntil([&] { return fired.size() == 3; });
  loop.StopTimer(id);
  // The interval is in milliseconds and Now() in seconds, so the times are exact multiples of
  // 0.25.
  EXPECT_EQ(fired, (std::vector<double>{0.25, 0.5, 0.75}));
}

TEST_F(VirtualLoopTest, ScriptedActionsHappenWhenTheirConditionHolds) {
  bool buttonShown = false, clicked = false;
  loop.At(3.0, [&] { buttonShown = true; });
  loop.When([&] { return buttonShown; }, [&] { clicked = true; });
  WaitUntil([&] { return clicked; });
  EXPECT_DOUBLE_EQ(loop.Now(), 3.0);
  EXPECT_EQ(loop.PendingActions(), 0u);
}

TEST_F(VirtualLoopTest, PostsFromOtherThreadsWakeTheWait) {
  bool done = false;
  std::thread worker([&] { loop.Post([&] { done = true; }); });
  WaitUntil([&] { return done; });
  // A std::thread destroyed while still joinable ends the program.
  worker.join();
  EXPECT_TRUE(done);
}

TEST_F(VirtualLoopTest, AWaitThatCanNeverEndFailsInsteadOfHanging) {
  loop.SetRealGrace(0.05);
  EXPECT_THROW(WaitUntil([] { return false; }), EStalledLoop);
}

TEST_F(VirtualLoopTest, TimerRunsWhileEnabledAndMayStopItself) {
  TTimer timer;
  int ticks = 0;
  timer.SetInterval(1000);
  timer.OnTimer = [&] {
    if (++ticks == 2) timer.SetEnabled(false);
  };
  timer.SetEnabled(true);
  loop.Advance(10);
  // Ten seconds would hold ten ticks of 1000 ms; the handler disables the timer during the second.
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(timer.Enabled());
}
