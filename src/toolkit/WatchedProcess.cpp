#include "toolkit/WatchedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "toolkit/EventLoop.h"

extern char** environ;

struct TWatchedProcess::TShared {
  // Written by the watcher thread before it posts the end notice; read on the loop's thread
  // only after the notice, which the loop's post hand-over orders after the writes.
  std::deque<std::string> Lines;
  std::string Partial;
  std::size_t Keep = 0;
  TChildEnd End;
  // Loop thread only.
  bool Started = false;
  bool Finished = false;
  // The watcher posts only while its owner still exists.
  std::mutex Mutex;
  TEventLoop* Loop = nullptr;

  void Take(const char* data, std::size_t size);
  void EndLine();
};

namespace {

std::string ReasonOfError(int error) {
  switch (error) {
    case ENOENT:
      return "not found";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOEXEC:
      return "not a program this system can run";
    default: {
      std::string text = strerror(error);
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(text[0]));
      return text;
    }
  }
}

// Signals this program ignores would stay ignored in the child; it starts with defaults and
// with nothing blocked.
void ResetSignals(posix_spawnattr_t& attributes) {
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

void PlanFiles(posix_spawn_file_actions_t& actions, int output, const std::string& folder) {
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_adddup2(&actions, output, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
}

// The child's output and error output go to the pipe's write end; 0 or the error number.
int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& folder, int output, pid_t& child) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  PlanFiles(actions, output, folder);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  ResetSignals(attributes);
  const int error =
      posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

TChildEnd EndOfStatus(int status) {
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
  return {false, WIFEXITED(status) ? WEXITSTATUS(status) : status};
}

}  // namespace

void TWatchedProcess::TShared::EndLine() {
  if (!Partial.empty() && Partial.back() == '\r') Partial.pop_back();
  Lines.push_back(Partial);
  if (Lines.size() > Keep) Lines.pop_front();
  Partial.clear();
}

void TWatchedProcess::TShared::Take(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      EndLine();
    } else if (Partial.size() < kMaxLineLength) {
      Partial += data[i];
    }
  }
}

namespace {

// Reads what the pipe holds now, at most the given number of blocks (a program left behind
// may go on writing); false once it is closed or broken.
bool Drain(int fd, TWatchedProcess::TShared& shared, int blocks = -1) {
  char buffer[4096];
  for (; blocks != 0; blocks = blocks > 0 ? blocks - 1 : blocks) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      shared.Take(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && errno == EAGAIN;
  }
  return true;
}

// Waits for the output and the end of the child. With a process descriptor the end is seen
// even while a program the child started still holds the output open; without one, the end
// of the output comes first.
void Watch(pid_t pid, int output, std::shared_ptr<TWatchedProcess::TShared> shared) {
  // Called directly: the C library's header does not declare it for C++ callers.
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd fds[2] = {{output, POLLIN, 0}, {process, POLLIN, 0}};
  bool open = true;
  for (;;) {
    const nfds_t count = process >= 0 ? 2 : 1;
    if (!open && process < 0) break;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0 && open) {
      open = Drain(output, *shared);
      if (!open) fds[0].fd = -1;
    }
    if (count == 2 && fds[1].revents != 0) break;
  }
  if (open) Drain(output, *shared, 256);
  if (!shared->Partial.empty()) shared->EndLine();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  shared->End = EndOfStatus(status);
  if (process >= 0) close(process);
  close(output);
  std::lock_guard<std::mutex> lock(shared->Mutex);
  if (shared->Loop != nullptr) shared->Loop->Post([shared] { shared->Finished = true; });
}

}  // namespace

TWatchedProcess::~TWatchedProcess() {
  if (Running()) EndGroup();
  if (shared_) {
    std::lock_guard<std::mutex> lock(shared_->Mutex);
    shared_->Loop = nullptr;
  }
  Join();
}

void TWatchedProcess::Join() {
  if (watcher_.joinable()) watcher_.join();
}

std::string TWatchedProcess::Start(TEventLoop& loop, const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& folder, std::size_t keepLines) {
  if (Running()) return "another program is still running";
  Join();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return ReasonOfError(errno);
  pid_t child = -1;
  const int error = Spawn(program, arguments, folder, fds[1], child);
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    return ReasonOfError(error);
  }
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  shared_ = std::make_shared<TShared>();
  shared_->Keep = keepLines;
  shared_->Loop = &loop;
  shared_->Started = true;
  pid_ = child;
  try {
    watcher_ = std::thread(Watch, child, fds[0], shared_);
  } catch (const std::system_error& error) {
    // Unwatched, it could not be waited for: it goes before it can do anything.
    kill(-child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    shared_.reset();
    return ReasonOfError(error.code().value());
  }
  return {};
}

bool TWatchedProcess::Running() const {
  return shared_ && shared_->Started && !shared_->Finished;
}

void TWatchedProcess::EndGroup() {
  if (Running()) kill(-pid_, SIGKILL);
}

TChildEnd TWatchedProcess::End() const {
  return shared_ ? shared_->End : TChildEnd{};
}

std::vector<std::string> TWatchedProcess::OutputTail() const {
  if (!shared_) return {};
  return {shared_->Lines.begin(), shared_->Lines.end()};
}

std::string ChildEndText(const TChildEnd& end) {
  if (!end.Signalled) return "exit status " + std::to_string(end.Code);
  const char* name = sigabbrev_np(end.Code);
  return "killed by signal " +
         (name != nullptr ? "SIG" + std::string(name) : std::to_string(end.Code));
}
