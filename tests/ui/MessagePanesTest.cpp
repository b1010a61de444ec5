#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "app/KeyHandlers.h"
#include "settings/RunDefaults.h"
#include "ui/MessagePanes.h"

class MessagePanesTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    ResetRunState();
  }
  // Virtual time at which the progress pane first shows the text.
  double WhenShown(const std::string& text) {
    double shownAt = -1;
    loop.When([&, text] { return ProgressText() == text; }, [&] { shownAt = loop.Now(); });
    return shownAt;
  }
};

TEST_F(MessagePanesTest, TheNextMessageWaitsForTheHoldOfTheLast) {
  ShowProgressMsg("A", false, 2);
  EXPECT_EQ(ProgressText(), "A");
  EXPECT_DOUBLE_EQ(loop.Now(), 0.0);  // the call never waits for its own message
  ShowProgressMsg("B", false, 2);
  EXPECT_EQ(ProgressText(), "B");
  EXPECT_NEAR(loop.Now(), 2.05, 1e-9);
  EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(MessagePanesTest, HoldTimesAreSecondsPlusFiftyMilliseconds) {
  for (const auto& [seconds, hold] : {std::pair{0.01, 0.06}, {0.1, 0.15}, {5.0, 5.05}}) {
    const double start = loop.Now();
    ShowProgressMsg("held", true, seconds);
    ShowProgressMsg("next", true, -1);
    EXPECT_NEAR(loop.Now() - start, hold, 1e-9) << seconds;
  }
}

TEST_F(MessagePanesTest, LogOnlyMessagesLeaveThePaneAndEndTheHold) {
  ShowProgressMsg("shown", false, 2);
  ShowProgressMsg("logged", true, 0);
  EXPECT_EQ(ProgressText(), "shown");
  EXPECT_EQ(DisplayRun.LastMessage, "logged");
  EXPECT_TRUE(DisplayRun.MessageTimeUp);
  ShowProgressMsg("third", false, 2);
  EXPECT_EQ(ProgressText(), "third");
  EXPECT_DOUBLE_EQ(loop.Now(), 0.0);
}

TEST_F(MessagePanesTest, QuietDisplayShowsOnlyForcedMessages) {
  DisplayRun.DisplayProgress = false;
  ShowProgressMsg("routine", false, 2);
  EXPECT_EQ(ProgressText(), "");
  ShowProgressMsg("forced", true, 2);
  EXPECT_EQ(ProgressText(), "forced");
  EXPECT_EQ(Log(), (std::vector<std::string>{"routine", "forced"}));
}

TEST_F(MessagePanesTest, ANegativeTimeHoldsNothingBack) {
  ShowProgressMsg("Unable to find Toppy", true, -1);
  ShowProgressMsg("next", true, 2);
  EXPECT_DOUBLE_EQ(loop.Now(), 0.0);
  EXPECT_EQ(ProgressText(), "next");
}

TEST_F(MessagePanesTest, AShownMessageHidesTheHelpAndRemembersThePreviousLine) {
  ShowProgressMsg("first", true, -1);
  ShowHelpText("some help");
  EXPECT_TRUE(form->HelpPanel->Visible());
  EXPECT_EQ(form->HelpLabel->Lines(), (std::vector<std::string>{"", "some help"}));
  ShowProgressMsg("second", true, -1);
  EXPECT_FALSE(form->HelpPanel->Visible());
  EXPECT_EQ(DisplayRun.PreviousProgressText, "first");
}

// Names from the receiver travel byte for byte; a line break or an escape in one must neither
// forge a log line nor command a terminal where it is shown.
TEST_F(MessagePanesTest, ControlBytesAreShownAsTokensOnThePanesAndInTheLog) {
  ShowProgressMsg("Copying \"\x05News.rec\"\nAbout to process line: x", true, -1);
  ShowHelpText("red\x1b[31m");
  AddLogLine(
      "left as \x05"
      "A.rec");
  EXPECT_EQ(ProgressText(), "Copying \"<0x05>News.rec\"<0x0A>About to process line: x");
  EXPECT_EQ(form->HelpLabel->Lines(), (std::vector<std::string>{"", "red<0x1B>[31m"}));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Copying \"<0x05>News.rec\"<0x0A>About to process line: x",
                                      "left as <0x05>A.rec"}));
}

TEST_F(MessagePanesTest, TheLogKeepsItsFirstLinesAndTheNewestInTheLastSlot) {
  for (int i = 1; i <= 1501; ++i) AddLogLine("line " + std::to_string(i));
  EXPECT_EQ(DisplayRun.LogLineCount, 1500);
  EXPECT_EQ(DisplayRun.LogLines[1498], "line 1499");
  EXPECT_EQ(DisplayRun.LogLines[1499], "line 1501");
}

TEST_F(MessagePanesTest, TwoF1PressesBeforeAStatementFlipTheDisplayOnce) {
  DisplayRun.LastMessage = "Copying";
  KeyDown(VK_F1);
  EXPECT_EQ(ProgressText(),
            "F1 key press recognised - will be implemented on completion of current action");
  KeyDown(VK_F1);
  EXPECT_EQ(DisplayRun.LogLineCount, 0);  // the F1 line is not logged
  ToggleDisplayProgress();
  EXPECT_FALSE(DisplayRun.DisplayProgress);
  EXPECT_FALSE(DisplayRun.F1Pressed);
  ToggleDisplayProgress();
  EXPECT_FALSE(DisplayRun.DisplayProgress);
}

TEST_F(MessagePanesTest, SwitchingBackToDetailedDisplayShowsTheLastMessageAgain) {
  DisplayRun.DisplayProgress = false;
  DisplayRun.LastMessage = "Copying file";
  DisplayRun.F1Pressed = true;
  ToggleDisplayProgress();
  EXPECT_TRUE(DisplayRun.DisplayProgress);
  EXPECT_EQ(ProgressText(), "Copying file");
  EXPECT_EQ(Log().back(), "Copying file");
}

TEST_F(MessagePanesTest, AnInnerMessageTakesThePaneAndTheOuterOneWaitsForItToo) {
  ShowProgressMsg("A", true, 2);
  // A handler that runs inside the wait for A's hold shows its own message.
  loop.At(2.05, [] { ShowProgressMsg("inner", true, 1); });
  ShowProgressMsg("B", true, 2);
  EXPECT_EQ(ProgressText(), "B");
  EXPECT_NEAR(loop.Now(), 3.10, 1e-9);
  // Each message is logged when it is issued, before it waits for the pane.
  EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "inner"}));
}
