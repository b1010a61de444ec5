/*
 * Declares an in-memory FTP client whose state is public, so a test can prepare the folders and
 * files, run the code under test and then inspect what was uploaded or sent. The switches choose
 * between a working server, a refused login and a lost connection.
 */
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ftp/FtpClient.h"

// An FTP server's disk in memory behind the client interface: folders and files by FTP path.
// With Throws set, every call raises as a client whose connection broke.
class TFakeFtpClient : public TFtpClient {
 public:
  void SetServerName(const std::string& serverName) override;
  void SetUserName(const std::string& userName) override;
  void SetPassword(const std::string& password) override;
  void SetServerPort(int port) override;
  void Connect() override;
  bool Connected() const override;
  void Disconnect() override;
  bool SendCommand(const std::string& command) override;
  bool SetCurrentDirectory(const std::string& ftpPath) override;
  std::string GetCurrentDirectory() override;
  std::vector<std::string> ListCurrentDirectory() override;
  bool CreateDirectory(const std::string& name) override;
  bool DeleteFile(const std::string& name) override;
  bool RemoveDirectory(const std::string& name) override;
  bool PutFile(const std::string& localPath, const std::string& remotePath) override;
  bool GetFile(const std::string& remotePath, const std::string& localPath) override;
  std::string LastError() const override { return ""; }

  bool Throws = false;
  bool AcceptLogin = true;
  std::string Server, User, Password;
  int Port = 21;
  // Holds the raw commands in order, including those refused for want of a connection.
  std::vector<std::string> Commands;
  // Only the root exists at first; a test must add a folder such as "/firmware" before an upload
  // into it can succeed.
  std::set<std::string> Folders{"/"};
  std::map<std::string, std::string> Files;

 private:
  void Check() const;
  std::string InCurrent(const std::string& name) const;

  bool connected_ = false;
  std::string current_ = "/";
  std::string renameFrom_;
};
