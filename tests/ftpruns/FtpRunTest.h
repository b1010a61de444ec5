#pragma once
// Whole installation runs over FTP: the package folder with its script and its settings file
// choosing FTP, a real FTP server on 127.0.0.1 serving a scratch folder as the receiver's disk,
// and the program's own FTP client with short time limits.
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReceiverFtpServer.h"
#include "TestEnvironment.h"

// A firmware file as the receivers' loaders take one: 00 08, two bytes, the system id (high
// byte first), then the rest.
inline std::string FirmwareImage(unsigned systemId, const std::string& rest) {
  return std::string("\x00\x08\x00\x00", 4) + static_cast<char>(systemId >> 8) +
         static_cast<char>(systemId & 0xFF) + rest;
}

// The FTP choices of a settings file. An empty port means the server's, an empty password the
// right one.
struct TFtpChoice {
  std::array<std::string, 4> Ip{"127", "0", "0", "1"};
  int IDType = 0;
  std::string ServerName = "receiver";
  std::string Port;
  std::string Password;
};

class TFtpRunTest : public TRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server; the settings file points at it. Called by SetUp in mode "normal".
  void StartServer(const std::string& mode);
  // Starts the stand-in for the field's own server in its place; what it flashes is kept in
  // the folder flashed.
  void StartFieldServer(TFieldServerOptions options = {});
  // The settings file with these choices; the password is stored protected, and no set-up
  // screen is shown.
  void WriteSettings(const TFtpChoice& choice = {});
  // Gives the window a client with this time limit in place of the fixture's.
  void UseClientTimeout(std::chrono::milliseconds timeout);
  // Writes the script and runs it; the exit status if the run ended the process, else -1.
  int Run(const std::string& script);
  // Closes the window with its close box (the run must be over) and returns the log file.
  std::string CloseAndReadLogFile(const std::string& title);

  bool Logged(const std::string& line) const;
  int CountLogged(const std::string& line) const;
  // The log from the first line equal to the given one, up to the end.
  std::vector<std::string> LogFrom(const std::string& first) const;
  std::string Dump() const;
  // The outcome text file shown at the end; empty when none is shown.
  std::string Outcome() const;
  // The commands the server received, each upload's temporary tag shown as "TAG"
  // ("STOR /ProgramFiles/A.tap.TAG.~sm"), since it is drawn afresh each time.
  std::vector<std::string> Journal() const;
  int Journaled(const std::string& command) const;
  // The names in a receiver folder ("ProgramFiles") that are temporary names of the target's.
  std::vector<std::string> TemporariesOnDisk(const std::string& folder,
                                             const std::string& target) const;

  // On the receiver's side: a path below the served folder ("ProgramFiles/A.tap").
  std::filesystem::path OnDisk(const std::string& relative) const;
  static std::string Read(const std::filesystem::path& path);

  std::unique_ptr<ScratchFolder> disk;
  std::unique_ptr<ScratchFolder> serverFiles;  // the journal, outside what is served
  std::unique_ptr<ScratchFolder> config;
  std::unique_ptr<ScratchFolder> flashed;
  std::unique_ptr<TReceiverFtpServer> server;

 private:
  std::string savedConfigHome_;
  bool hadConfigHome_ = false;
};
