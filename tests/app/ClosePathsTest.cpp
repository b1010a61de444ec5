/*
 * Checks what the close box, the close button and the abort panel do during and after a run. User
 * actions are planned on the test loop and happen while a message hold or a wait is under way. The
 * end of the process arrives as an EProcessExit, which Exit turns into a status the tests can
 * compare.
 */
#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "app/ClosePaths.h"
#include "app/InstallRun.h"
#include "settings/RunDefaults.h"
#include "toolkit/ProcessExit.h"
#include "ui/MessagePanes.h"

// The ways a window is closed or a run aborted, and the exit status of each.
class ClosePathsTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    ResetRunState();
    ReceiverRun.CopyFinished = true;  // as at the start of every run
  }
  // A run that is still going: it waits on a message hold the test can interrupt.
  void RunInProgress(const std::function<void()>& userAction) {
    ShowProgressMsg("working", true, 60);
    loop.At(1.0, userAction);
  }
  int Exit(const std::function<void()>& action) {
    try {
      action();
    } catch (const EProcessExit& exit) {
      return exit.Status;
    }
    // Stands for an action that returned without ending the process.
    return -1;
  }
};

TEST_F(ClosePathsTest, CloseBoxDuringARunShowsTheAbortPanelAndTheRunGoesOn) {
  RunInProgress([&] { form->Close(); });
  ShowProgressMsg("next step", true, 1);
  EXPECT_TRUE(form->AYS->Visible());
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(ProgressText(), "next step");
}

TEST_F(ClosePathsTest, NoHidesThePanel) {
  form->Close();
  form->AYS_No->Click();
  EXPECT_FALSE(form->AYS->Visible());
  EXPECT_FALSE(ScriptRun.AbortAsked);
}

TEST_F(ClosePathsTest, YesDuringARunEndsTheProcessWithoutWritingTheLog) {
  bool wrapUpRan = false;
  // The handler shows whether the window's own closing was reached, which an abort must bypass.
  form->OnClose = [&] { wrapUpRan = true; };
  RunInProgress([&] {
    form->Close();
    form->AYS_Yes->Click();
  });
  // Yes is clicked during the hold, so the exit comes out of this call.
  EXPECT_EQ(Exit([] { ShowProgressMsg("never shown", true, 1); }), 1);
  EXPECT_FALSE(form->Closed());
  EXPECT_FALSE(wrapUpRan);
}

TEST_F(ClosePathsTest, CloseButtonAfterTheRunClosesTheWindowWithStatusOne) {
  bool wrapUpRan = false;
  form->OnClose = [&] { wrapUpRan = true; };
  form->CloseButton->Show();
  EXPECT_EQ(Exit([&] { form->CloseButton->Click(); }), 1);
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(wrapUpRan);
}

TEST_F(ClosePathsTest, CloseBoxAfterTheRunClosesNormally) {
  form->CloseButton->Show();
  loop.At(1.0, [&] { form->Close(); });
  int status = -1;
  EXPECT_EQ(Exit([&] {
              // Set inside the action, so the -1 from Exit is known to follow a wait that was
              // really entered.
              status = 0;
              WaitUntil([&] { return form->Closed(); });
            }),
            -1);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(form->Closed());
}

TEST_F(ClosePathsTest, ClosingWaitsForAUsbCopyToFinish) {
  form->CloseButton->Show();
  ReceiverRun.CopyFinished = false;
  loop.At(5.0, [] { ReceiverRun.CopyFinished = true; });
  EXPECT_EQ(Exit(CloseProgram), 1);
  // Exactly the second at which the copy finishes: closing neither went ahead of it nor waited on.
  EXPECT_DOUBLE_EQ(loop.Now(), 5.0);
  EXPECT_TRUE(RunState.Closing);
}

TEST_F(ClosePathsTest, YesWhileClosingDoesNotCloseAgain) {
  // With closing already under way DoAbort has to return, hence the -1 below.
  RunState.Closing = true;
  EXPECT_EQ(Exit(DoAbort), -1);
}
