#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ftp/FtpClient.h"
#include "ftp/ListedSizes.h"

// The FTP client over Poco's FTP session: active data connections (PORT), binary transfers,
// large blocks on the data connection, and a time limit on every wait: connecting, each reply
// of the server (a reply that keeps trickling in counts as one wait), the data connection's
// opening and each block it moves. A data connection is taken only from the server's own
// address, and a download must bring the size the server announced. A connection that broke or
// fell out of step with the server is dropped at once, so the operations after it answer as
// "not connected" without waiting.
class TPocoFtpClient : public TFtpClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{20000};

  explicit TPocoFtpClient(std::chrono::milliseconds timeout = kDefaultTimeout);
  ~TPocoFtpClient() override;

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
  bool PutFileAwaitingReply(const std::string& localPath, const std::string& remotePath,
                            std::chrono::milliseconds finalReply) override;
  bool AwaitSessionEnd(std::chrono::milliseconds limit) override;
  std::vector<std::string> ServerStatus() override;
  bool GetFile(const std::string& remotePath, const std::string& localPath) override;

  std::string LastError() const override { return lastError_; }
  std::string TakeLinkFailure() override;

 private:
  class TSession;

  // Runs a command on the control connection and answers its reply's status.
  int Command(const std::string& command, const std::string& argument, std::string& reply);
  // A command whose positive completion (2xx) is all that matters; false otherwise.
  bool Completes(const std::string& command, const std::string& argument);
  TSession& Session();
  template <class Setting>
  void Change(Setting& setting, const Setting& value);
  // Called while an exception is handled: records its text (without the password) and drops
  // the connection when the exception means it can no longer be trusted.
  void NoteFailure();
  [[noreturn]] void RaiseFailure();
  void Refused(const std::string& reply);
  // Keeps the cause a reply's status names: a closing server, a full disk, denied access.
  void NoteCause(int status, const std::string& reply);
  // Drops the connection, which can no longer be trusted, and keeps why it was lost.
  void LoseConnection();
  // False, with the reason noted, for a text that would end the command line early.
  bool Sendable(const std::string& text);
  std::string WithoutPassword(std::string text) const;
  // The size the server gives for a file: from the last listing of its folder, else from SIZE.
  std::optional<std::uint64_t> AnnouncedSize(const std::string& remotePath);

  std::chrono::milliseconds timeout_;
  std::string serverName_;
  std::string userName_;
  std::string password_;
  int port_ = 21;
  std::unique_ptr<TSession> session_;
  TListedSizes listedSizes_;
  std::string lastError_;
  std::string linkFailure_;
};
