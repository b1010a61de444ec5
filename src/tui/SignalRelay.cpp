#include "tui/SignalRelay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "toolkit/EndingSignals.h"
#include "tui/PollEventLoop.h"

namespace {
// The write end, for the handler; -1 while no relay exists.
volatile sig_atomic_t relayWriteFd = -1;

extern "C" void RelaySignal(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (signal == SIGTERM) CountTerminationSignal();
  if (relayWriteFd >= 0) {
    // A full pipe drops the signal; the loop is then far behind and has others to serve.
    [[maybe_unused]] const ssize_t written = write(relayWriteFd, &number, 1);
  }
  errno = savedErrno;
}
}  // namespace

TSignalRelay::TSignalRelay(TPollEventLoop& loop) : loop_(loop) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make a pipe");
  readFd_ = fds[0];
  relayWriteFd = fds[1];
  loop_.WatchReadable(readFd_, [this] { Drain(); });
}

TSignalRelay::~TSignalRelay() {
  RestoreDefaults();
  loop_.Unwatch(readFd_);
  const int writeFd = relayWriteFd;
  relayWriteFd = -1;
  close(writeFd);
  close(readFd_);
}

void TSignalRelay::Handle(int signal, std::function<void()> callback) {
  callbacks_[signal] = std::move(callback);
  if (previous_.count(signal) != 0) return;
  struct sigaction action {};
  action.sa_handler = RelaySignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction old {};
  sigaction(signal, &action, &old);
  previous_[signal] = old;
}

void TSignalRelay::RestoreDefaults() {
  for (auto& [signal, old] : previous_) sigaction(signal, &old, nullptr);
  previous_.clear();
}

void TSignalRelay::Drain() {
  unsigned char numbers[64];
  for (;;) {
    const ssize_t got = read(readFd_, numbers, sizeof numbers);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      auto it = callbacks_.find(numbers[i]);
      // The callback may run a nested wait that drains the pipe further; copy it first.
      if (it != callbacks_.end()) {
        auto callback = it->second;
        callback();
      }
    }
  }
}
