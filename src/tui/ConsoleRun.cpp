/*
 * Joins a window model, a poll loop, a terminal and a session for one run. The loop is installed
 * before the window is made and removed only after the window is gone. Input and signals reach the
 * session through callbacks, and one restore step serves both the normal return and the exit
 * handler.
 */
#include "tui/ConsoleRun.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "app/ClosePaths.h"
#include "receiver/LoaderEndings.h"
#include "toolkit/ProcessExit.h"
#include "tui/ConsoleSession.h"
#include "tui/PollEventLoop.h"
#include "tui/PosixTerminal.h"
#include "tui/SignalRelay.h"
#include "ui/MainForm.h"

namespace {
// The zero timeout makes this a peek; poll reports hang-ups and errors though only POLLIN is
// requested.
bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ReadInput(int fd, TPollEventLoop& loop, TTerminal& terminal, TConsoleSession& session) {
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    session.Input(std::string(buffer, static_cast<std::size_t>(got)));
  } else if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
    return;
  } else if (got == 0 && terminal.InputIsTerminal() && !terminal.ReadsKeys() && !HungUp(fd)) {
    session.CloseRequest();  // Ctrl-D at a terminal in line mode
  } else {
    // Unwatched first: a descriptor at its end stays readable and would bring the loop back here
    // at every pass.
    loop.Unwatch(fd);
    session.InputEnded();
  }
}
}  // namespace

int RunOnTerminal(int inputFd, int outputFd,
                  const std::function<std::unique_ptr<TMainForm>()>& makeWindow,
                  const std::function<int()>& runWindow) {
  // Output nobody reads any more must not end the run; the terminal drops it.
  signal(SIGPIPE, SIG_IGN);
  TPollEventLoop loop;
  SetLoop(&loop);
  TPosixTerminal terminal(inputFd, outputFd);
  std::unique_ptr<TMainForm> form = makeWindow();
  int status = 0;
  {
    // The session's view observes the form's controls and detaches in its destructor, so this
    // block must close before form.reset().
    TConsoleSession session(*form, terminal);
    TSignalRelay signals(loop);
    loop.SetIdleHook([&session] { session.Idle(); });
    loop.WatchReadable(inputFd, [&] { ReadInput(inputFd, loop, terminal, session); });
    signals.Handle(SIGINT, [&session] { session.CloseRequest(); });
    signals.Handle(SIGWINCH, [&session] { session.Resized(); });
    signals.Handle(SIGHUP, [] { EndFromOutside(); });
    signals.Handle(SIGTERM, [] {
      // A loader is waited for, and a second signal during that wait ends it.
      WaitForLoaderOnTerminationSignal();
      EndOnTerminationSignal();
    });
    const auto restore = [&] {
      session.Finish();
      terminal.Restore();
      signals.RestoreDefaults();
    };
    // The handler returns, and the default exit follows.
    SetExitHandler([&restore](int) { restore(); });
    status = runWindow();
    // The handler refers to locals of this block, so it is removed before they go.
    ResetExitHandler();
    restore();
    loop.SetIdleHook(nullptr);
  }
  form.reset();
  SetLoop(nullptr);
  return status;
}
