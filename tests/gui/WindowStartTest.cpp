// The real program started in a window on a headless X server that nothing else uses, as one
// started for a single program is: such a server resets when its last client leaves, so the
// display check before the toolkit starts must not be that last client. The machine is kept
// busy meanwhile, which is when a reset between the two connections used to end the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int kStarts = 20;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int keepFd = -1) {
  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_adddup2(&actions, null, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, null, STDERR_FILENO);
  if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(null);
  return pid;
}

// The environment of this test without the platform that the test runner names, so that the
// program finds the X server by DISPLAY alone.
std::vector<std::string> ProgramEnvironment(const std::string& display, const fs::path& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    for (const char* drop : {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "HOME=",
                             "XDG_CONFIG_HOME=", "XDG_STATE_HOME="})
      if (entry.rfind(drop, 0) == 0) goto skip;
    env.push_back(entry);
  skip:;
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  env.push_back("XDG_STATE_HOME=" + (home / "state").string());
  return env;
}

// Whether the process has its handler for termination signals in place: the window front end
// installs it once the toolkit has opened the display.
bool CatchesTermination(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1;
    }
  return false;
}

// The exit status once the process has ended, -1 for a signal, -2 while it runs.
int Reap(pid_t pid, bool block) {
  int status = 0;
  const pid_t got = waitpid(pid, &status, block ? 0 : WNOHANG);
  if (got == 0) return -2;
  if (got < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Spinning processes, one for each processor this test may use.
class TBusyMachine {
 public:
  TBusyMachine() {
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        [[maybe_unused]] volatile int sink = 0;
        for (;;) sink = 1;
      }
      if (pid > 0) spinners_.push_back(pid);
    }
  }
  ~TBusyMachine() {
    for (pid_t pid : spinners_) kill(pid, SIGKILL);
    for (pid_t pid : spinners_) waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> spinners_;
};

// Xvfb on a display number of its own choosing, with its default reset on the last client.
class THeadlessServer {
 public:
  THeadlessServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = Spawn(
        {"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
        {"PATH=/usr/bin:/bin"}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~THeadlessServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// One start of the program: the window is up once it catches termination signals, and a
// termination then ends the run as from outside, with status 1; a toolkit that could not open
// the display aborts the process instead. Returns the status.
int StartAndEnd(const fs::path& program, const fs::path& package,
                const std::vector<std::string>& environment) {
  const pid_t pid = Spawn({program.string(), "--demo", "--package", package.string()}, environment);
  if (pid <= 0) return -3;
  const auto deadline = TClock::now() + std::chrono::seconds(60);
  while (TClock::now() < deadline) {
    const int ended = Reap(pid, false);
    if (ended != -2) return ended;  // ended before its window came up
    if (CatchesTermination(pid)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGTERM);
  return Reap(pid, true);
}
}  // namespace

TEST(WindowStartTest, EveryStartOnAnXServerWithoutOtherClientsOpensTheWindow) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb (scripts/setup.sh installs it)";
  const fs::path program = fs::path(STOWMASTER_BINARY_DIR) / "bin/stowmaster";
  ASSERT_TRUE(fs::exists(program));
  ScratchFolder scratch;
  scratch.Write("package/Stowmaster.cfg", "Title: Window Start\r\nShowMessage: Started [1]\r\n");
  THeadlessServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const auto environment = ProgramEnvironment(server.Display(), scratch.Path() / "home");

  TBusyMachine busy;
  std::vector<int> statuses;
  for (int i = 0; i < kStarts; ++i)
    statuses.push_back(StartAndEnd(program, scratch.Path() / "package", environment));
  EXPECT_EQ(statuses, std::vector<int>(kStarts, 1))
      << "1: the window came up and the run was ended from outside; -1: the program aborted";
}
