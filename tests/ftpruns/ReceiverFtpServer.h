#pragma once
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// How the stand-in for the field's own FTP server (field_ftp_server.py) plays its part.
struct TFieldServerOptions {
  std::filesystem::path Flashed{};             // where a firmware file sent to /firmware is kept
  std::optional<long long> FreeKib = 1000000;  // nothing: "Unable to get HDD size info"
  std::string Stat = "normal";  // or "no_number", "negative", "twenty_digits", "huge",
                                // "refused"
  std::string Flash = "ok";     // or "fail", "cut"
  double FlashDelay = 0;        // seconds before the flash's reply
  bool Slow = false;            // file data at 256 KB a second each way
};

// A receiver's FTP server for one test: ftp_run_server.py on 127.0.0.1 and a free port,
// serving a folder and writing every command it receives to a journal file. The settings (the
// password with them) go to the server on its standard input. The destructor stops the
// server and waits for it, boundedly.
class TReceiverFtpServer {
 public:
  static constexpr const char* kUser = "toppy";
  static constexpr const char* kPassword = "Rx-9qTz!pass";

  // Mode "normal", "slow_transfer" and the others the script names.
  TReceiverFtpServer(const std::string& mode, const std::filesystem::path& root,
                     const std::filesystem::path& journal);
  // The stand-in for the field's own server; any user name and password log in.
  TReceiverFtpServer(const TFieldServerOptions& options, const std::filesystem::path& root,
                     const std::filesystem::path& journal);
  ~TReceiverFtpServer();
  TReceiverFtpServer(const TReceiverFtpServer&) = delete;
  TReceiverFtpServer& operator=(const TReceiverFtpServer&) = delete;

  int Port() const { return port_; }
  // The commands received so far, oldest first, the password of PASS masked.
  std::vector<std::string> Journal() const;
  // Ends the server at once, as a pulled plug would: no reply, no goodbye. Safe to call from
  // another thread while the test's thread talks to the server.
  void Kill();
  // Stops the server where it is, as a receiver that hangs: connections stay open, nothing
  // answers. Safe from another thread; the destructor still ends the server.
  void Freeze();

 private:
  void Start(const char* script, const std::string& settings, const std::string& what);
  void Stop();

  std::atomic<pid_t> pid_{-1};
  int port_ = 0;
  std::filesystem::path journal_;
};
