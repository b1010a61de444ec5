#include <gtest/gtest.h>

#include "toolkit/VirtualEventLoop.h"
#include "util/Delay.h"

class DelayTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLoop(&loop); }
  void TearDown() override { SetLoop(nullptr); }
  TVirtualEventLoop loop;
};

TEST_F(DelayTest, PausesForTheGivenTimeWhileServingEvents) {
  int ticks = 0;
  loop.StartTimer(500, [&] { ++ticks; });
  Delay(true, 2);
  EXPECT_GT(loop.Now(), 2.0);
  EXPECT_LT(loop.Now(), 2.01);
  EXPECT_EQ(ticks, 4);
}

TEST_F(DelayTest, ZeroSecondsReturnsOnceTheClockHasMoved) {
  Delay(true, 0);
  EXPECT_GT(loop.Now(), 0.0);
  EXPECT_LT(loop.Now(), 0.01);
}

TEST_F(DelayTest, WithoutPumpNoEventIsServed) {
  bool served = false;
  loop.Post([&] { served = true; });
  Delay(false, 3);
  EXPECT_FALSE(served);
  EXPECT_DOUBLE_EQ(loop.Now(), 3.0);
}
