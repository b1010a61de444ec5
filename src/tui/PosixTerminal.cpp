#include "tui/PosixTerminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tui/TerminalHyperlinks.h"

TPosixTerminal::TPosixTerminal(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputTty_(isatty(inputFd) == 1),
      outputTty_(isatty(outputFd) == 1) {
  if (inputTty_ && tcgetattr(inputFd_, &original_) == 0) saved_ = true;
  if (saved_ && outputTty_) {
    termios keys = original_;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    // NOFLSH: the terminal raises SIGINT before it flushes its queues, so without it the
    // abort question drawn in answer to Ctrl-C may be thrown away unseen.
    keys.c_lflag |= ISIG | NOFLSH;
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    keys_ = tcsetattr(inputFd_, TCSAFLUSH, &keys) == 0;
  }
  if (outputTty_)
    hyperlinks_ = TerminalTakesHyperlinks([](const char* n) { return std::getenv(n); });
  UpdateSize();
}

TPosixTerminal::~TPosixTerminal() {
  Restore();
}

void TPosixTerminal::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !outputBroken_) {
    const ssize_t wrote = write(outputFd_, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      // Output that nobody reads any more (a closed pipe) is dropped; the run goes on.
      outputBroken_ = true;
    }
  }
}

void TPosixTerminal::SetEcho(bool on) {
  if (!saved_ || keys_) return;
  termios now{};
  if (tcgetattr(inputFd_, &now) != 0) return;
  if (on)
    now.c_lflag |= ECHO;
  else
    now.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(inputFd_, TCSANOW, &now);
}

void TPosixTerminal::UpdateSize() {
  winsize size{};
  if (outputTty_ && ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    width_ = size.ws_col;
}

void TPosixTerminal::Restore() {
  if (saved_) tcsetattr(inputFd_, TCSANOW, &original_);
}
