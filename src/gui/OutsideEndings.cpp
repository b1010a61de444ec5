#include "gui/OutsideEndings.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>

#include "app/ClosePaths.h"
#include "toolkit/EndingSignals.h"
#include "toolkit/EventLoop.h"

namespace {
volatile sig_atomic_t endingWriteFd = -1;

extern "C" void RelayEnding(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (signal == SIGTERM) CountTerminationSignal();
  if (endingWriteFd >= 0) [[maybe_unused]]
    const ssize_t written = write(endingWriteFd, &number, 1);
  errno = savedErrno;
}

void Catch(int signal) {
  struct sigaction action {};
  action.sa_handler = RelayEnding;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}
}  // namespace

TOutsideEndings::TOutsideEndings() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the default endings stay
  readFd_ = fds[0];
  endingWriteFd = fds[1];
  notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  Catch(SIGTERM);
  Catch(SIGHUP);
  // The session manager asks before the session ends; the run ends in the loop, not inside
  // the manager's call.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [](QSessionManager&) { Loop().Post([] { EndFromOutside(); }); });
}

TOutsideEndings::~TOutsideEndings() {
  if (readFd_ < 0) return;
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  const int writeFd = endingWriteFd;
  endingWriteFd = -1;
  close(writeFd);
  close(readFd_);
}

void TOutsideEndings::Drain() {
  unsigned char numbers[16];
  bool ending = false;
  bool terminated = false;
  for (ssize_t got; (got = read(readFd_, numbers, sizeof numbers)) > 0;) {
    ending = true;
    for (ssize_t i = 0; i < got; ++i) terminated = terminated || numbers[i] == SIGTERM;
  }
  // Runs a nested wait (a USB copy under way) and then ends the process; a second termination
  // signal during that wait stops the copy.
  if (terminated) {
    EndOnTerminationSignal();
  } else if (ending) {
    EndFromOutside();
  }
}
