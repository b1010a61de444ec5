// The real loop and terminal handling, driven through a pseudo-terminal in a forked child.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "ChildProcess.h"
#include "app/ClosePaths.h"
#include "app/RunState.h"
#include "toolkit/EventLoop.h"
#include "tui/ConsoleRun.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

namespace {
// Passed to each wait on a child here, so a child that stops responding fails its test instead of
// holding up the suite.
constexpr double kLimit = 20;

// Runs a window whose run is the given activation handler, with the program's close paths.
int RunChildWindow(std::function<void(TMainForm&)> activate) {
  // The factory holds its own copy of the handler, because the form it builds keeps using it after
  // this lambda has returned.
  auto make = [activate] {
    auto form = std::make_unique<TMainForm>();
    // The global is set before anything else runs on the form: the posted start below and its wait
    // for closing reach the window only through it.
    MainForm = form.get();
    form->FormCreate();
    form->ShowMessageTimer.OnTimer = ShowTimeComplete;
    ClearRunState();
    // Set after ClearRunState, so these values stand whatever that call resets.
    DisplayRun.DisplayProgress = true;
    DisplayRun.MessageTimeUp = true;
    ReceiverRun.CopyFinished = true;
    form->OnCloseQuery = ShutDown;
    form->AYS_Yes->OnClick = DoAbort;
    form->AYS_No->OnClick = DoReturn;
    form->CloseButton->OnClick = DoClose;
    // The handler captures the plain pointer, since the owning local is given up on return while
    // the form itself stays at the same address.
    TMainForm* f = form.get();
    form->OnActivate = [f, activate] { activate(*f); };
    return form;
  };
  // Activation is posted rather than called, so the handler, which may itself block in WaitUntil,
  // starts from inside the loop. This function then waits until the window has closed.
  auto run = [] {
    Loop().Post([] { MainForm->Activate(); });
    WaitUntil([] { return MainForm->Closed(); });
    return 0;
  };
  return RunOnTerminal(0, 1, make, run);
}

// On Linux a query on the master side reports the settings the child's side is using, so the
// parent can watch the child change them.
termios SlaveSettings(int master) {
  termios settings{};
  tcgetattr(master, &settings);
  return settings;
}
}  // namespace

TEST(PtyTest, KeepsEveryMessageReadsThePasswordUnseenAndRestoresTheTerminal) {
  TChildProcess child(
      [] {
        return RunChildWindow([](TMainForm& f) {
          ShowProgressMsg("First message", true, 0.05);
          ShowProgressMsg("Second message", true, 0.05);
          bool continued = false;
          f.ContinueButton->OnClick = [&] { continued = true; };
          f.FtpSettings->Show();
          f.ContinueButton->Show();
          WaitUntil([&] { return continued; });
          f.FtpSettings->Hide();
          f.ContinueButton->Hide();
          // The comparison is made in the child and only the verdict is printed, so the password's
          // absence from the output can be checked below.
          ShowProgressMsg(f.Password->Text() == "topsecret" ? "Password taken" : "Password lost",
                          true, -1);
          f.CloseButton->Show();
        });
      },
      80, 24);
  const termios before = SlaveSettings(child.Master());
  // The first prompt shows that the terminal has been taken over, so the settings read next are
  // those of the running window.
  ASSERT_TRUE(child.WaitFor("Connect by 1-2 [1]: ", kLimit)) << child.Output();
  const termios during = SlaveSettings(child.Master());
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "keys are read one by one, unechoed";
  EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl-C still raises SIGINT";
  EXPECT_NE(during.c_lflag & NOFLSH, 0u) << "Ctrl-C keeps what is drawn in answer to it";

  // In prompt order. A bare "\r", which is what the Enter key sends, leaves the bracketed default
  // in place.
  const std::pair<const char*, const char*> answers[] = {
      {"Connect by 1-2 [1]: ", "1\r"},
      {"IP Address [192.168.1.77]: ", "10.0.0.9\r"},
      {"Toppy FTP Port [21]: ", "\r"},
      {"Toppy FTP User Name [anonymous]: ", "\r"},
      {"Toppy FTP Password (Enter keeps the one set): ", "topsecret\r"},
  };
  for (const auto& [prompt, answer] : answers) {
    ASSERT_TRUE(child.WaitFor(prompt, kLimit)) << prompt << "\n" << child.Output();
    child.Write(answer);
  }
  ASSERT_TRUE(child.WaitFor("Password taken", kLimit)) << child.Output();
  ASSERT_TRUE(child.WaitFor("Press Enter to close", kLimit)) << child.Output();
  child.Write("\r");
  EXPECT_EQ(child.Wait(kLimit), 1);

  const std::string& out = child.Output();
  EXPECT_EQ(out.find("topsecret"), std::string::npos);
  const std::size_t first = out.find("First message"), second = out.find("Second message");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  // The match is exact: a blank line, a redraw or a control sequence between the two messages
  // would fail it.
  EXPECT_EQ(out.substr(first, second - first), "First message\r\n")
      << "each message has a line of its own";
  EXPECT_NE(out.find("10.0.0.9"), std::string::npos) << "other answers are echoed";

  // Read after the child has ended; only the two flags that the window switched off are compared.
  const termios after = SlaveSettings(child.Master());
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
}

TEST(PtyTest, CtrlCAsksToAbortAndYesEndsWithStatusOneAfterAResize) {
  TChildProcess child(
      [] {
        return RunChildWindow([](TMainForm& f) {
          // Either button would end the wait and print the message below, so that message's
          // absence shows the abort's "y" did not reach this question.
          bool answered = false;
          f.YesButton->OnClick = [&] { answered = true; };
          f.NoButton->OnClick = [&] { answered = true; };
          ShowProgressMsg("Do you want the extras?", true, 0.01);
          f.YesButton->Show();
          f.NoButton->Show();
          WaitUntil([&] { return answered; });
          ShowProgressMsg("The question was answered", true, -1);
          f.CloseButton->Show();
        });
      },
      80, 24);
  ASSERT_TRUE(child.WaitFor("[y/n] ", kLimit)) << child.Output();
  winsize small{};
  small.ws_col = 30;
  small.ws_row = 5;
  ioctl(child.Master(), TIOCSWINSZ, &small);
  // At 30 columns, 300 characters fill ten rows, twice the height of the resized screen.
  child.Write(std::string(300, 'z'));  // a long line, on a narrow terminal
  // Ctrl-U, the usual line-erase key, then Ctrl-C, which the terminal turns into SIGINT because
  // ISIG is still on.
  child.Write("\x15");
  child.Write("\x03");
  ASSERT_TRUE(child.WaitFor("Installation? [y/n] ", kLimit)) << child.Output();
  child.Write("y\r");
  EXPECT_EQ(child.Wait(kLimit), 1);
  EXPECT_EQ(child.Output().find("The question was answered"), std::string::npos);
}

TEST(PtyTest, TheF1KeyReachesTheWindow) {
  TChildProcess child(
      [] {
        return RunChildWindow([](TMainForm& f) {
          int f1 = 0;
          // The comparison adds 1 for F1 and 0 for other keys.
          f.OnKeyDown = [&](int key) { f1 += key == VK_F1; };
          ShowProgressMsg("Press F1", true, -1);
          WaitUntil([&] { return f1 == 2; });
          ShowProgressMsg("F1 seen twice", true, -1);
          f.CloseButton->Show();
        });
      },
      80, 24);
  ASSERT_TRUE(child.WaitFor("Press F1", kLimit)) << child.Output();
  // Terminals send F1 in either of these two forms; the child goes on only once both have been
  // counted.
  child.Write("\x1bOP");
  child.Write("\x1b[11~");
  ASSERT_TRUE(child.WaitFor("F1 seen twice", kLimit)) << child.Output();
  child.Write("\x04");  // Ctrl-D: the close box
  EXPECT_EQ(child.Wait(kLimit), 0);
}
