/*
 * Runs a receiver's FTP server as a child process for a test. Both constructors build one line of
 * JSON settings and hand it to Start, which keeps the child's process id and port. Kill, Freeze
 * and Stop then act on that id, and an id of -1 means there is no process left to end.
 */
#include "ReceiverFtpServer.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>

#include "ServerProcess.h"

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
  // Goes into the JSON unquoted, so 1000000 stays a number and an absent value becomes null.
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
  const TServerStart started = StartServer(script, settings);
  pid_ = started.Pid;
  port_ = started.Port;
  if (port_ == 0) {
    // The destructor does not run when a constructor throws, so the child must be ended here.
    Stop();
    throw std::runtime_error("The receiver's FTP server did not start (" + what + ")");
  }
}

TReceiverFtpServer::~TReceiverFtpServer() {
  Stop();
}

// Reads the file afresh on each call; one that can't be opened gives an empty list.
std::vector<std::string> TReceiverFtpServer::Journal() const {
  std::vector<std::string> lines;
  std::ifstream in(journal_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void TReceiverFtpServer::Kill() {
  // Taking the id in one atomic step keeps a later Stop from signalling a process already reaped
  // here.
  const pid_t pid = pid_.exchange(-1);
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

void TReceiverFtpServer::Freeze() {
  // The id stays in place, so the destructor can still end the stopped process.
  const pid_t pid = pid_.load();
  if (pid > 0) ::kill(pid, SIGSTOP);
}

void TReceiverFtpServer::Stop() {
  StopServer(pid_.exchange(-1));
}
