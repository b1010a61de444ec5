/*
 * Starts the test server's script with its settings as one line of JSON and keeps the process id
 * and port it reports; port 0 means that the start failed.
 */
#include "FtpTestServer.h"

#include <stdexcept>

#include "ServerProcess.h"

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
  const TServerStart started = StartServer(FTP_TEST_SERVER_SCRIPT, Settings(options));
  pid_ = started.Pid;
  port_ = started.Port;
  if (port_ == 0) {
    // A constructor that throws runs no destructor, so the process is stopped here.
    Stop();
    throw std::runtime_error("The test FTP server did not start (mode " + options.Mode + ")");
  }
}

TFtpTestServer::~TFtpTestServer() {
  Stop();
}

void TFtpTestServer::Stop() {
  StopServer(pid_);
  pid_ = -1;
}
