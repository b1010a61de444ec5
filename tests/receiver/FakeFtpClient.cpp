/*
 * Plays an FTP server in memory. Files maps absolute paths to contents and Folders holds absolute
 * paths; tests fill and inspect both directly, while PutFile and GetFile exchange contents with
 * the local disk. Bare names are completed from the current folder, and a rename spans two
 * successive commands. The operations that would talk to a server first go through Check, so
 * setting Throws simulates a lost connection at that point.
 */
#include "FakeFtpClient.h"

#include <fstream>
#include <sstream>

#include "ftp/FtpError.h"

void TFakeFtpClient::Check() const {
  if (Throws) throw EFtpError("421 Connection lost");
}

std::string TFakeFtpClient::InCurrent(const std::string& name) const {
  // The root needs its own case: "a.tap" gives "/a.tap" there and "/firmware/a.tap" in
  // "/firmware", where plain joining would give "//a.tap" for the root.
  return current_ == "/" ? "/" + name : current_ + "/" + name;
}

void TFakeFtpClient::SetServerName(const std::string& serverName) {
  Server = serverName;
}
void TFakeFtpClient::SetUserName(const std::string& userName) {
  User = userName;
}
void TFakeFtpClient::SetPassword(const std::string& password) {
  Password = password;
}
void TFakeFtpClient::SetServerPort(int port) {
  Port = port;
}

void TFakeFtpClient::Connect() {
  Check();
  // A refused login raises nothing; the caller finds out from Connected.
  connected_ = AcceptLogin;
}

bool TFakeFtpClient::Connected() const {
  return connected_;
}

void TFakeFtpClient::Disconnect() {
  Check();
  connected_ = false;
}

// RNFR names a file of the current folder, and the RNTO that follows gives it its new name, over
// any file of that name, as a Unix server does.
bool TFakeFtpClient::SendCommand(const std::string& command) {
  Check();
  // Recorded before the connection is checked, so a command sent without a login shows up too.
  Commands.push_back(command);
  if (!connected_) return false;
  // The pending name is taken and cleared before the command is looked at. RNTO therefore works
  // just after its RNFR; with another command in between, from is empty and the rename is refused.
  const std::string from = renameFrom_;
  renameFrom_.clear();
  if (command.rfind("RNFR ", 0) == 0) {
    renameFrom_ = InCurrent(command.substr(5));
    return Files.count(renameFrom_) == 1;
  }
  if (command.rfind("RNTO ", 0) == 0) {
    if (Files.count(from) == 0) return false;
    Files[InCurrent(command.substr(5))] = Files[from];
    Files.erase(from);
  }
  return true;
}

bool TFakeFtpClient::SetCurrentDirectory(const std::string& ftpPath) {
  Check();
  if (!connected_ || Folders.count(ftpPath) == 0) return false;
  current_ = ftpPath;
  return true;
}

std::string TFakeFtpClient::GetCurrentDirectory() {
  Check();
  if (!connected_) throw EFtpError("not connected");
  return current_;
}

std::vector<std::string> TFakeFtpClient::ListCurrentDirectory() {
  Check();
  std::vector<std::string> lines;
  const std::string prefix = current_ == "/" ? "/" : current_ + "/";
  // Accepts direct children: with the prefix "/firmware/", "/firmware/New.tfd" passes and
  // "/firmware/old/New.tfd" does not, having a further slash. The size test keeps the root from
  // listing itself.
  auto child = [&](const std::string& path) {
    return path.size() > prefix.size() && path.rfind(prefix, 0) == 0 &&
           path.find('/', prefix.size()) == std::string::npos;
  };
  for (const auto& folder : Folders)
    if (child(folder)) lines.push_back("D: " + folder.substr(prefix.size()));
  for (const auto& [path, content] : Files)
    if (child(path)) lines.push_back("F: " + path.substr(prefix.size()));
  return lines;
}

bool TFakeFtpClient::CreateDirectory(const std::string& name) {
  Check();
  // The insertion reports false for a folder that exists, so creating one twice fails.
  return connected_ && Folders.insert(InCurrent(name)).second;
}

bool TFakeFtpClient::DeleteFile(const std::string& name) {
  Check();
  return connected_ && Files.erase(InCurrent(name)) == 1;
}

bool TFakeFtpClient::RemoveDirectory(const std::string& name) {
  Check();
  return connected_ && Folders.erase(InCurrent(name)) == 1;
}

// A remote path without a leading "/" names a file of the current folder.
bool TFakeFtpClient::PutFile(const std::string& localPath, const std::string& remoteName) {
  Check();
  const std::string remotePath = remoteName.front() == '/' ? remoteName : InCurrent(remoteName);
  std::ifstream in(localPath, std::ios::binary);
  const std::size_t slash = remotePath.rfind('/');
  // For "/a.tap" the slash is at 0 and cutting there would leave an empty name, so the root is
  // given explicitly.
  const std::string folder = slash == 0 ? "/" : remotePath.substr(0, slash);
  if (!connected_ || !in || Folders.count(folder) == 0) return false;
  std::ostringstream content;
  content << in.rdbuf();
  Files[remotePath] = content.str();
  return true;
}

bool TFakeFtpClient::GetFile(const std::string& remotePath, const std::string& localPath) {
  Check();
  const std::string path = remotePath.front() == '/' ? remotePath : "/" + remotePath;
  const auto it = Files.find(path);
  // Unlike PutFile, a missing file or connection raises here instead of returning false.
  if (!connected_ || it == Files.end()) throw EFtpError("550 " + remotePath + ": not found");
  std::ofstream(localPath, std::ios::binary) << it->second;
  return true;
}
