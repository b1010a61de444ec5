#pragma once
#include <chrono>
#include <string>
#include <vector>

// The FTP client that the FTP receiver link works through. Folder operations act on the
// server's current folder; transfers are binary; data connections are active.
class TFtpClient {
 public:
  virtual ~TFtpClient() = default;

  // Connection settings. Changing a value while connected ends the connection first.
  virtual void SetServerName(const std::string& serverName) = 0;
  virtual void SetUserName(const std::string& userName) = 0;
  virtual void SetPassword(const std::string& password) = 0;
  virtual void SetServerPort(int port) = 0;

  // Connects and logs in unless already connected. Never raises: a server that cannot be
  // reached, does not answer or refuses the login leaves Connected() false, and LastError()
  // says why.
  virtual void Connect() = 0;
  virtual bool Connected() const = 0;
  virtual void Disconnect() = 0;

  // Sends a command that needs no data connection; true on a positive reply (2xx or 3xx),
  // false on any other reply or when not connected.
  virtual bool SendCommand(const std::string& command) = 0;

  // False when the server refuses or when not connected.
  virtual bool SetCurrentDirectory(const std::string& ftpPath) = 0;
  // Raises EFtpError when not connected or when the server gives no folder.
  virtual std::string GetCurrentDirectory() = 0;
  // A fresh listing of the current folder: "D: {name}" for folders, "F: {name}" for every other
  // entry, folders whose names begin with "." left out, sorted. Raises EFtpError on failure, so
  // a broken listing is never taken for an empty folder; a server that answers an empty folder
  // with "550 No files found." gives an empty listing.
  virtual std::vector<std::string> ListCurrentDirectory() = 0;

  // In the current folder. False when the server refuses or when not connected.
  virtual bool CreateDirectory(const std::string& name) = 0;
  // In the current folder. False when the server refuses; raises EFtpError when not connected
  // or when the connection fails.
  virtual bool DeleteFile(const std::string& name) = 0;
  virtual bool RemoveDirectory(const std::string& name) = 0;

  // Uploads a local file; false on any failure, never raises.
  virtual bool PutFile(const std::string& localPath, const std::string& remotePath) = 0;
  // As PutFile, waiting up to finalReply for the server's reply that ends the transfer (a
  // receiver's server answers a firmware file only once it has flashed it).
  virtual bool PutFileAwaitingReply(const std::string& localPath, const std::string& remotePath,
                                    std::chrono::milliseconds finalReply) {
    (void)finalReply;
    return PutFile(localPath, remotePath);
  }
  // Waits up to the limit for the server to end the session, as a receiver's server does after
  // a firmware upload; a session it ends is dropped without a lost-connection cause. True when
  // no session is left.
  virtual bool AwaitSessionEnd(std::chrono::milliseconds limit) {
    (void)limit;
    return !Connected();
  }
  // The lines of the server's STAT reply (no argument) as it sent them; nothing when it
  // refused, when not connected, or when the connection failed.
  virtual std::vector<std::string> ServerStatus() { return {}; }
  // Downloads into the local file at the path, written from its start; the caller made it ready
  // and puts it in place only once the download succeeded (the program hands a temporary file
  // of its own). Raises EFtpError on failure. Data the server sent that is not the file (fewer
  // or more bytes than it announced, or a data connection from another address) is refused
  // without an exception: false, and LastError() says why.
  virtual bool GetFile(const std::string& remotePath, const std::string& localPath) = 0;

  // Why the last operation failed, for messages; empty after a success.
  virtual std::string LastError() const = 0;

  // What went wrong beyond one command since the last call, as a line for the user: the
  // connection was lost, the receiver's disk is full, access was denied. Empty when nothing
  // did; each cause is handed out once.
  virtual std::string TakeLinkFailure() { return {}; }
};
