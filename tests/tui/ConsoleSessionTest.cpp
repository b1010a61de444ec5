// Input on the session: queued lines, a person at a terminal, end of input, Ctrl-C and F1.
#include "ConsoleTestSupport.h"
#include "app/ClosePaths.h"

namespace {
// A fixture for questions the session puts on the form's buttons. Each button has a handler here,
// so a test feeds input to the session and then looks at answers, keys and closedByWindow to see
// which control it reached.
class SessionTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // This and the handlers below come after the base SetUp, which clears the run state and
    // creates the form.
    ReceiverRun.CopyFinished = true;
    form->OnCloseQuery = ShutDown;
    form->OnClose = [this] { closedByWindow = true; };
    form->AYS_Yes->OnClick = DoAbort;
    form->AYS_No->OnClick = DoReturn;
    form->CloseButton->OnClick = DoClose;
    form->YesButton->OnClick = [this] { Answer(true); };
    form->NoButton->OnClick = [this] { Answer(false); };
    form->OnKeyDown = [this](int key) { keys.push_back(key); };
    form->Title->Hide();  // no title lines among the prompts
  }
  // Hiding both buttons takes the question down, and the longer answers string is what ends the
  // wait in Ask.
  void Answer(bool yes) {
    answers += yes ? "y" : "n";
    form->YesButton->Hide();
    form->NoButton->Hide();
  }
  // Asks a Yes/No question and waits for its answer, as a conditional of the script does.
  void Ask() {
    // The wait compares with the length before this question, so an earlier answer cannot end it:
    // with "y" already there, the second Ask waits for a length of 2.
    const std::size_t before = answers.size();
    form->YesButton->Show();
    form->NoButton->Show();
    WaitUntil([&] { return answers.size() > before; });
  }
  // The end of a run: waits until the window closes.
  void End() {
    form->CloseButton->Show();
    WaitUntil([&] { return form->Closed(); });
  }
  // The exit status of what the action ends the process with, or -1.
  int ExitOf(const std::function<void()>& action) {
    // The exit handler set in ConsoleTest::SetUp throws instead of ending the process, so the
    // status arrives here as an exception. A result of -1 means that the action returned normally.
    try {
      action();
    } catch (const EProcessExit& exit) {
      return exit.Status;
    }
    return -1;
  }

  std::string answers;
  std::vector<int> keys;
  bool closedByWindow = false;
};
}  // namespace

TEST_F(SessionTest, LinesFromAPipeAnswerThePromptsInTurn) {
  Start();
  session->Input("y\nn\n");  // typed ahead, before anything was asked
  Ask();
  Ask();
  EXPECT_EQ(answers, "yn");
  EXPECT_EQ(terminal.Output, "[y/n] \n[y/n] \n");
}

TEST_F(SessionTest, APersonsLinesTypedBeforeAQuestionAreDropped) {
  // Only the input is a terminal, so ReadsKeys() stays false and the session takes whole lines.
  terminal.InputTty = true;
  Start();
  session->Input("y\n");
  form->YesButton->Show();
  form->NoButton->Show();
  // The loop runs with the question up and the early "y" still has no effect; only the "n" sent
  // afterwards counts.
  loop.Advance(1);
  EXPECT_EQ(answers, "");
  session->Input("n\n");
  EXPECT_EQ(answers, "n");
}

TEST_F(SessionTest, EnterAtTheEndIsTheCloseButtonAndEndsWithStatusOne) {
  Start();
  session->Input("\n");
  EXPECT_EQ(ExitOf([&] { End(); }), 1);
  EXPECT_TRUE(closedByWindow);
}

TEST_F(SessionTest, EndOfInputAtTheEndIsTheCloseBox) {
  Start();
  session->InputEnded();
  // Here the window closes without a process exit, so the wait in End returns and the result is
  // -1, not the 1 that Enter gives.
  EXPECT_EQ(ExitOf([&] { End(); }), -1);
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(closedByWindow);
}

TEST_F(SessionTest, InputThatEndsBeforeAQuestionEndsTheRunWithItsLog) {
  Start();
  session->Input("y\n");
  session->InputEnded();
  // The line queued ahead of the end of input still answers this question; the next one finds
  // nothing left and ends the run.
  Ask();
  EXPECT_EQ(ExitOf([&] { Ask(); }), 1);
  EXPECT_EQ(answers, "y");
  EXPECT_TRUE(closedByWindow) << "the wrap-up ran, so the log is written";
  EXPECT_NE(terminal.Output.find("The input has ended"), std::string::npos);
}

TEST_F(SessionTest, InputThatEndsAtTheAbortQuestionEndsTheRunWithItsLog) {
  Start();
  // Ask blocks until it is answered, so what happens meanwhile is put on the virtual clock
  // beforehand.
  loop.At(1, [&] { session->CloseRequest(); });
  loop.At(2, [&] { session->InputEnded(); });
  EXPECT_EQ(ExitOf([&] { Ask(); }), 1);
  EXPECT_TRUE(closedByWindow);
}

TEST_F(SessionTest, CtrlCAsksWhetherToAbortAndNoGoesBackToTheQuestion) {
  Start();
  loop.At(1, [&] { session->CloseRequest(); });
  loop.At(2, [&] { session->Input("n\n"); });
  loop.At(3, [&] { session->Input("y\n"); });
  Ask();
  // The "n" went to AYS_No, which is bound to DoReturn, so it leaves no mark in answers. The first
  // question is then prompted for again, which makes three prompts in the output.
  EXPECT_EQ(answers, "y");
  EXPECT_FALSE(form->AYS->Visible());
  EXPECT_EQ(terminal.Output,
            "[y/n] \nAre You Sure You Want To Abort the Installation? [y/n] \n[y/n] \n");
}

TEST_F(SessionTest, CtrlCAndYesEndsTheRunWithStatusOne) {
  Start();
  loop.At(1, [&] { session->CloseRequest(); });
  loop.At(2, [&] { session->Input("yes\n"); });
  EXPECT_EQ(ExitOf([&] { Ask(); }), 1);
  // DoAbort ends the process without going through OnClose, unlike the end of input in the tests
  // above.
  EXPECT_FALSE(closedByWindow);
}

TEST_F(SessionTest, AQuestionMarkIsF1ExceptInAPassword) {
  Start();
  session->Input("?\n");
  loop.ProcessPendingEvents();
  EXPECT_EQ(keys, std::vector<int>{VK_F1});
  form->FtpSettings->Show();
  form->ContinueButton->Show();
  bool continued = false;
  form->ContinueButton->OnClick = [&] { continued = true; };
  // Four empty lines pass the prompts ahead of the password. The fifth line is then the password
  // itself, so its question mark is kept as text and keys stays at one entry.
  session->Input("\n\n\n\n?\n");
  WaitUntil([&] { return continued; });
  EXPECT_EQ(form->Password->Text(), "?");
  EXPECT_EQ(keys.size(), 1u);
}

TEST_F(SessionTest, AtATerminalTheLineIsEditedAndEchoedButNotThePassword) {
  // With both sides a terminal ReadsKeys() is true, so the session gets single keys and has to
  // echo and edit the line itself.
  terminal.InputTty = terminal.OutputTty = true;
  Start();
  form->YesButton->Show();
  form->NoButton->Show();
  Draw();
  session->Input("nx");
  EXPECT_NE(terminal.Output.rfind("[y/n] nx"), std::string::npos);
  // 0x7f rubs out the "x" and the carriage return is Enter, so "nx" becomes the answer "n".
  session->Input("\x7f\r");
  EXPECT_EQ(answers, "n");
  EXPECT_NE(terminal.Output.find("[y/n] n\n"), std::string::npos);

  form->FtpSettings->Show();
  form->ContinueButton->Show();
  form->ContinueButton->OnClick = [] {};
  session->Input("\r\r\r\r");
  Draw();
  terminal.Take();
  session->Input("hunter2\r");
  Draw();
  EXPECT_EQ(form->Password->Text(), "hunter2");
  EXPECT_EQ(terminal.Output.find("hunter2"), std::string::npos);
  // This also catches an echo that wrote the first letter apart from the rest.
  EXPECT_EQ(terminal.Output.find("unter"), std::string::npos);
}

TEST_F(SessionTest, APasswordTypedAtATerminalInLineModeIsNotEchoed) {
  terminal.InputTty = true;
  Start();
  form->FtpSettings->Show();
  form->ContinueButton->Show();
  form->ContinueButton->OnClick = [] {};
  Draw();
  // In line mode the terminal does the echoing, so the session can only switch it off for the
  // password prompt and must switch it on again afterwards.
  EXPECT_TRUE(terminal.Echo);
  session->Input("\n\n\n\n");
  Draw();
  EXPECT_FALSE(terminal.Echo);
  session->Input("pw\n");
  Draw();
  EXPECT_TRUE(terminal.Echo);
}

TEST_F(SessionTest, JunkAndOverlongAnswersAreRefusedWithoutHarm) {
  Start();
  std::string junk;
  // The newline is left out so that the other 255 byte values stay together as one line.
  for (int i = 0; i < 256; ++i)
    if (i != '\n') junk += static_cast<char>(i);
  // Four lines: the junk, 200000 letters, a "y" behind an escape sequence, and "yes". The first
  // three are refused and the fourth answers, hence three refusals and a single "y".
  session->Input(junk + "\n" + std::string(200000, 'y') + "\n\x1b[31my\nyes\n");
  Ask();
  EXPECT_EQ(answers, "y");
  std::size_t refusals = 0;
  // Stepping one past each match keeps find from returning the same one for ever.
  for (std::size_t at = 0;
       (at = terminal.Output.find("Please answer y or n.", at)) != std::string::npos; ++at)
    ++refusals;
  EXPECT_EQ(refusals, 3u);
}
