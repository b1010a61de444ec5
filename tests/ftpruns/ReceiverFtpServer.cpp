#include "ReceiverFtpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "ServerProcess.h"

extern char** environ;

TReceiverFtpServer::TReceiverFtpServer(const std::string& mode, const std::filesystem::path& root,
                                       const std::filesystem::path& journal)
    : journal_(journal) {
  Start(FTP_RUN_SERVER_SCRIPT,
        "{\"mode\": " + JsonText(mode) + ", \"user\": " + JsonText(kUser) +
            ", \"password\": " + JsonText(kPassword) + ", \"root\": " + JsonText(root.string()) +
            ", \"journal\": " + JsonText(journal.string()) + "}\n",
        "mode " + mode);
}

TReceiverFtpServer::TReceiverFtpServer(const TFieldServerOptions& options,
                                       const std::filesystem::path& root,
                                       const std::filesystem::path& journal)
    : journal_(journal) {
  const std::string free = options.FreeKib ? std::to_string(*options.FreeKib) : "null";
  Start(FIELD_FTP_SERVER_SCRIPT,
        "{\"root\": " + JsonText(root.string()) + ", \"journal\": " + JsonText(journal.string()) +
            ", \"flashed\": " + JsonText(options.Flashed.string()) + ", \"free_kib\": " + free +
            ", \"stat\": " + JsonText(options.Stat) + ", \"flash\": " + JsonText(options.Flash) +
            ", \"flash_delay\": " + std::to_string(options.FlashDelay) +
            ", \"slow\": " + (options.Slow ? "true" : "false") + "}\n",
        "the field's server");
}

void TReceiverFtpServer::Start(const char* script, const std::string& settings,
                               const std::string& what) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"/usr/bin/python3", script, nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  pid_ = rc == 0 ? pid : -1;
  if (pid_ > 0) (void)!::write(in[1], settings.data(), settings.size());
  ::close(in[1]);
  port_ = pid_ > 0 ? ReadPort(out[0]) : 0;
  ::close(out[0]);
  if (port_ == 0) {
    Stop();
    throw std::runtime_error("The receiver's FTP server did not start (" + what + ")");
  }
}

TReceiverFtpServer::~TReceiverFtpServer() {
  Stop();
}

std::vector<std::string> TReceiverFtpServer::Journal() const {
  std::vector<std::string> lines;
  std::ifstream in(journal_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void TReceiverFtpServer::Kill() {
  const pid_t pid = pid_.exchange(-1);
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

void TReceiverFtpServer::Freeze() {
  const pid_t pid = pid_.load();
  if (pid > 0) ::kill(pid, SIGSTOP);
}

void TReceiverFtpServer::Stop() {
  const pid_t pid = pid_.exchange(-1);
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::kill(pid, SIGCONT);  // a frozen server must run to end
  if (Reap(pid, std::chrono::seconds(3))) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}
