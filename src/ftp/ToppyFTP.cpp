#include "ftp/ToppyFTP.h"

#include <algorithm>

#include "ftp/FtpClient.h"
#include "ftp/ToppyPath.h"
#include "util/ReplacementName.h"
#include "util/TextRoutines.h"
#include "util/Wildcard.h"

namespace {
const std::string kFolderLine = "D: ";
const std::string kFileLine = "F: ";
const std::string kFirmwareFolder = "#:\\firmware\\";

bool IsReceiverPath(const std::string& path) {
  return !path.empty() && path.front() == '#';
}
bool HoldsHash(const std::string& path) {
  return path.find('#') != std::string::npos;
}
}  // namespace

bool TToppyFTP::OpenComms(const std::string& server, const std::string& userName,
                          const std::string& password, int port) {
  client_.SetServerName(server);
  client_.SetUserName(userName);
  client_.SetPassword(password);
  client_.SetServerPort(port);
  client_.Connect();
  return client_.Connected();
}

bool TToppyFTP::CloseComms() {
  client_.Disconnect();
  return true;
}

bool TToppyFTP::ResetToppy() {
  return client_.SendCommand("SITE REBOOT");
}

bool TToppyFTP::KeepConnectionAlive() {
  return client_.SendCommand("REST 0");
}

bool TToppyFTP::LoadNewFirmware(const std::string& path) {
  return CopyFile(path, kFirmwareFolder);
}

bool TToppyFTP::ChangeToParentDir(const std::string& path) {
  const std::string folder = FtpFolderOf(path);
  if (folder.empty() || !client_.SetCurrentDirectory(folder)) return false;
  return SameTextIgnoringCase(client_.GetCurrentDirectory(), folder);
}

bool TToppyFTP::IsListed(const std::string& path, const std::string& kind) {
  const std::string receiverPath = UseBackslashes(path);
  if (!ChangeToParentDir(receiverPath)) return false;
  const std::string name = ReceiverLeafName(receiverPath);
  if (name.empty()) return false;
  const std::vector<std::string> listing = client_.ListCurrentDirectory();
  return std::find(listing.begin(), listing.end(), kind + name) != listing.end();
}

bool TToppyFTP::FileExists(const std::string& path) {
  return IsListed(path, kFileLine);
}

bool TToppyFTP::DirectoryExists(const std::string& path) {
  return IsListed(path, kFolderLine);
}

bool TToppyFTP::MkDir(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  if (!ChangeToParentDir(receiverPath)) return false;
  return client_.CreateDirectory(ReceiverLeafName(receiverPath));
}

bool TToppyFTP::DeleteFile(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  if (!ChangeToParentDir(receiverPath)) return false;
  return client_.DeleteFile(ReceiverLeafName(receiverPath)) && !FileExists(receiverPath);
}

bool TToppyFTP::RmDir(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  if (!ChangeToParentDir(receiverPath)) return false;
  return client_.RemoveDirectory(ReceiverLeafName(receiverPath)) && !DirectoryExists(receiverPath);
}

bool TToppyFTP::CopyFile(const std::string& source, const std::string& destination) {
  leftBehind_.clear();
  if (IsReceiverPath(destination) && !HoldsHash(source)) return Upload(source, destination);
  if (IsReceiverPath(source) && !HoldsHash(destination)) return Download(source, destination);
  return false;
}

bool TToppyFTP::Upload(const std::string& source, const std::string& destination) {
  const std::string target = UseBackslashes(destination);
  if (!ChangeToParentDir(target)) return false;
  const std::string name = target.back() == '\\' ? LocalLeafName(source) : ReceiverLeafName(target);
  if (name.empty()) return false;
  return PutThroughTemporaryName(source, FtpPathIn(FtpFolderOf(target), name));
}

// The file goes up under a temporary name beside its target and takes the target's place only
// once all of it has arrived, so a cut transfer leaves the old file as it was. A server that
// does not rename at all gets the plain upload straight to the name.
bool TToppyFTP::PutThroughTemporaryName(const std::string& source, const std::string& remote) {
  const std::string temporary = ReplacementName(remote);
  if (temporary.empty()) return client_.PutFile(source, remote);
  const std::string temporaryName = LocalLeafName(temporary);
  if (!client_.PutFile(source, temporary)) {
    DeleteQuietly(temporaryName);
    return false;
  }
  switch (RenameOver(temporaryName, LocalLeafName(remote))) {
    case TRename::kRenamed:
      return true;
    case TRename::kRefused:
      DeleteQuietly(temporaryName);
      return client_.PutFile(source, remote);
    case TRename::kTargetKept:
      DeleteQuietly(temporaryName);
      return false;
    case TRename::kLeftBehind:
      leftBehind_ = "#:" + temporary;
      std::replace(leftBehind_.begin(), leftBehind_.end(), '/', '\\');
      return false;
  }
  return false;
}

// Names in the current folder, which is the target's folder. A server that will not rename
// over a file has the old one deleted first; when that delete's answer is lost, the old file
// may be gone already.
TToppyFTP::TRename TToppyFTP::RenameOver(const std::string& temporaryName,
                                         const std::string& name) {
  if (!client_.SendCommand("RNFR " + temporaryName)) return TRename::kRefused;
  if (client_.SendCommand("RNTO " + name)) return TRename::kRenamed;
  try {
    if (!client_.DeleteFile(name)) return TRename::kTargetKept;
  } catch (const std::exception&) {
    return TRename::kLeftBehind;
  }
  if (client_.SendCommand("RNFR " + temporaryName) && client_.SendCommand("RNTO " + name))
    return TRename::kRenamed;
  return TRename::kLeftBehind;
}

// Clearing up after an upload must not turn its outcome into a link failure.
bool TToppyFTP::DeleteQuietly(const std::string& name) {
  try {
    return client_.DeleteFile(name);
  } catch (const std::exception&) {
    return false;
  }
}

// The remote path is the whole receiver path, not cut to a length: a shortened path could
// name a different file.
bool TToppyFTP::Download(const std::string& source, const std::string& destination) {
  const std::string origin = UseBackslashes(source);
  if (!ChangeToParentDir(origin)) return false;
  std::string remote = origin.substr(std::min<std::size_t>(2, origin.size()));
  std::replace(remote.begin(), remote.end(), '\\', '/');
  // Data the server sent in place of the file is refused and leaves nothing at the
  // destination: the transfer took place and failed, which the end of the copy reports.
  client_.GetFile(remote, destination);
  return true;
}

std::vector<std::string> TToppyFTP::MatchingFiles(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  std::vector<std::string> names;
  const std::string pattern = ReceiverLeafName(receiverPath);
  if (pattern.empty() || !ChangeToParentDir(receiverPath)) return names;
  for (const std::string& line : client_.ListCurrentDirectory()) {
    if (!StartsWith(line, kFileLine)) continue;
    const std::string name = line.substr(kFileLine.size());
    if (IsSafeLocalName(name) && MatchWildcard(name, pattern)) names.push_back(name);
  }
  return names;
}

std::string TToppyFTP::TakeLinkFailure() { return client_.TakeLinkFailure(); }
