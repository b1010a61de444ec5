// A program run directly and watched until it ends, its end delivered as an event of the loop.
#include <gtest/gtest.h>

#include "toolkit/VirtualEventLoop.h"
#include "toolkit/WatchedProcess.h"

namespace {

TChildEnd RunToEnd(TVirtualEventLoop& loop, TWatchedProcess& child, const std::string& script) {
  EXPECT_EQ(child.Start(loop, "/bin/sh", {"sh", "-c", script}, "/", 50), "");
  while (child.Running()) loop.WaitForEvents();
  return child.End();
}

// A program the child left behind still holds the output open; the end is the child's own,
// seen long before the leftover's (the loop gives up after two seconds without an event).
TEST(WatchedProcess, TheEndIsSeenWhileALeftoverProgramHoldsTheOutput) {
  TVirtualEventLoop loop(2);
  TWatchedProcess child;
  const TChildEnd end = RunToEnd(loop, child, "echo before; sleep 5 & echo after; exit 4");
  EXPECT_FALSE(end.Signalled);
  EXPECT_EQ(end.Code, 4);
  EXPECT_EQ(child.OutputTail(), (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(ChildEndText(end), "exit status 4");
}

TEST(WatchedProcess, LongLinesAreCutAndSignalsNamed) {
  TVirtualEventLoop loop(5);
  TWatchedProcess child;
  const TChildEnd end =
      RunToEnd(loop, child, "head -c 10000 /dev/zero | tr '\\0' x; echo; echo next; kill -HUP $$");
  ASSERT_EQ(child.OutputTail().size(), 2u);
  EXPECT_EQ(child.OutputTail()[0], std::string(TWatchedProcess::kMaxLineLength, 'x'));
  EXPECT_EQ(child.OutputTail()[1], "next");
  EXPECT_EQ(ChildEndText(end), "killed by signal SIGHUP");
}

TEST(WatchedProcess, AProgramThatCannotStartSaysWhy) {
  TVirtualEventLoop loop(5);
  TWatchedProcess child;
  EXPECT_EQ(child.Start(loop, "/no/such/program", {"program"}, "/", 50), "not found");
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.Start(loop, "/bin/sh", {"sh"}, "/no/such/folder", 50), "not found");
}

}  // namespace
