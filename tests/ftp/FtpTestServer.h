#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

// An FTP server for one test: the script ftp_test_server.py in one of its modes, on 127.0.0.1
// and a free port, serving a folder. The settings (the password with them) go to the server on
// its standard input. The destructor stops the server and waits for it, boundedly.
class TFtpTestServer {
 public:
  static constexpr const char* kUser = "toppy";
  static constexpr const char* kPassword = "s3cret-Pa55";

  struct TOptions {
    std::string Mode = "normal";
    std::filesystem::path Root;     // the folder served; required by the FTP modes
    std::filesystem::path Listing;  // mode "listing": the file whose bytes LIST sends
  };

  explicit TFtpTestServer(const TOptions& options);
  ~TFtpTestServer();
  TFtpTestServer(const TFtpTestServer&) = delete;
  TFtpTestServer& operator=(const TFtpTestServer&) = delete;

  int Port() const { return port_; }

 private:
  void Stop();

  pid_t pid_ = -1;
  int port_ = 0;
};
