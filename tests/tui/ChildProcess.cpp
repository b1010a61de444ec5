/*
 * Forks a child, either a program on two pipes or a function on a pseudo-terminal, and gathers
 * what it prints in output_. ReadSome does all the reading; WaitFor and Wait alternate it with a
 * waitpid that does not block, so output and exit are both noticed in one thread. Once exited_ is
 * set the process has been reaped and its pid is not used again.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& argv) {
  int in[2], out[2];
  // The flag closes the pipe ends in the executed program, while the copies made by dup2 stay
  // open. Otherwise the child would hold the write end of its own input and never see it end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    execv(args[0], args.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  close(in[0]);
  // While the parent held this end, reading the output could never reach its end.
  close(out[1]);
  input_ = in[1];
  output_fd_ = out[0];
  // Writing to a child that has ended then fails with an error, at which Write returns, instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
}

TChildProcess::TChildProcess(const std::function<int()>& childMain, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    int status = 99;
    try {
      status = childMain();
    } catch (...) {
      // An exception must not carry the forked copy back into the test runner, so it becomes an
      // exit status.
      status = 98;
    }
    _exit(status);
  }
  // One descriptor serves both directions here, so the destructor closes it just once.
  input_ = output_fd_ = master_;
}

TChildProcess::~TChildProcess() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) {
    close(master_);
  } else {
    if (input_ >= 0) close(input_);
    if (output_fd_ >= 0) close(output_fd_);
  }
}

void TChildProcess::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(input_, bytes.data() + done, bytes.size() - done);
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

void TChildProcess::CloseInput() {
  // On a pseudo-terminal, closing the input would close the output too.
  if (master_ >= 0 || input_ < 0) return;
  close(input_);
  input_ = -1;
}

bool TChildProcess::ReadSome(int timeoutMs) {
  pollfd p{output_fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(output_fd_, buffer, sizeof buffer);
  // End of file and errors count as nothing read, including the error a pseudo-terminal gives on
  // Linux once its other side is closed.
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool TChildProcess::WaitFor(const std::string& text, double seconds, std::size_t from) {
  const double end = Seconds() + seconds;
  while (output_.find(text, from) == std::string::npos) {
    const double left = end - Seconds();
    if (left <= 0) return false;
    // The added millisecond keeps a small remainder from becoming a zero timeout and a busy loop.
    if (!ReadSome(static_cast<int>(left * 1000) + 1)) {
      // Nothing more to read: the child may have ended.
      int status;
      if (!exited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      // Output may still be waiting after the exit, so the loop goes on until a read finds
      // nothing, then searches once more.
      if (exited_ && !ReadSome(0)) return output_.find(text, from) != std::string::npos;
    }
  }
  return true;
}

int TChildProcess::Wait(double seconds) {
  const double end = Seconds() + seconds;
  while (!exited_) {
    int status;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Seconds() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
      status_ = -1;
      break;
    }
    ReadSome(20);  // keeps a chatty child from blocking on a full pipe
  }
  // Collects what the child wrote just before it ended.
  while (ReadSome(0)) {
  }
  return status_;
}

void TChildProcess::Signal(int signal) {
  // A reaped pid may already belong to another process.
  if (!exited_) kill(pid_, signal);
}
