/*
 * Runs the Python server as a child process, sends it the settings as JSON on its standard input
 * and reads the port it chose from its standard output. The constructor returns only once the port
 * is known, so a test can connect at once. A pid_ of -1 means there is no child to stop, which
 * makes a second Stop harmless.
 */
#include "FtpTestServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "ServerProcess.h"

extern char** environ;

namespace {

std::string Settings(const TFtpTestServer::TOptions& options) {
  std::string json = "{\"mode\": " + JsonText(options.Mode) +
                     ", \"user\": " + JsonText(TFtpTestServer::kUser) +
                     ", \"password\": " + JsonText(TFtpTestServer::kPassword) +
                     ", \"root\": " + JsonText(options.Root.string());
  if (!options.Listing.empty()) json += ", \"listing\": " + JsonText(options.Listing.string());
  return json + "}\n";
}

}  // namespace

TFtpTestServer::TFtpTestServer(const TOptions& options) {
  int in[2], out[2];
  // Close-on-exec keeps the child from inheriting the parent's pipe ends; the copies made on 0 and
  // 1 stay open.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"/usr/bin/python3", FTP_TEST_SERVER_SCRIPT, nullptr};
  const int rc =
      ::posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // After a failed spawn pid_ is unspecified, and Stop must not signal it.
  if (rc != 0) pid_ = -1;
  const std::string settings = Settings(options);
  if (pid_ > 0) (void)!::write(in[1], settings.data(), settings.size());
  ::close(in[1]);
  port_ = pid_ > 0 ? ReadPort(out[0]) : 0;
  ::close(out[0]);
  if (port_ == 0) {
    // The destructor does not run when the constructor throws.
    Stop();
    throw std::runtime_error("The test FTP server did not start (mode " + options.Mode + ")");
  }
}

TFtpTestServer::~TFtpTestServer() {
  Stop();
}

void TFtpTestServer::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Up to 300 waits of 10 ms, about 3 s, before SIGKILL.
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
