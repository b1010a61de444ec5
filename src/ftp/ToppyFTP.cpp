#include "ftp/ToppyFTP.h"

#include <algorithm>

#include "ftp/FtpClient.h"
#include "ftp/StatusFreeSpace.h"
#include "ftp/ToppyPath.h"
#include "util/ReplacementName.h"
#include "util/TextRoutines.h"
#include "util/Wildcard.h"

namespace {
const std::string kFolderLine = "D: ";
const std::string kFileLine = "F: ";
const std::string kFirmwareFolder = "#:\\firmware\\";
// The receiver's server answers a firmware upload once it has flashed the file, then ends the
// session, since it must reach the restarted receiver afresh.
constexpr std::chrono::seconds kFlashReplyWait{300};
constexpr std::chrono::seconds kSessionEndWait{2};

bool IsReceiverPath(const std::string& path) {
  return !path.empty() && path.front() == '#';
}
bool HoldsHash(const std::string& path) {
  return path.find('#') != std::string::npos;
}
}  // namespace

bool TToppyFTP::OpenComms(const std::string& server, const std::string& userName,
                          const std::string& password, int port) {
  ForgetAll();
  sessionEnded_ = false;
  client_.SetServerName(server);
  client_.SetUserName(userName);
  client_.SetPassword(password);
  client_.SetServerPort(port);
  client_.Connect();
  return client_.Connected();
}

bool TToppyFTP::CloseComms() {
  ForgetAll();
  sessionEnded_ = false;
  client_.Disconnect();
  return true;
}

bool TToppyFTP::ResetToppy() {
  ForgetAll();
  return client_.SendCommand("SITE REBOOT");
}

// The tick comes between the steps of a statement, when the server may have dropped a quiet
// connection or another client may be at work: the steps after it ask afresh.
bool TToppyFTP::KeepConnectionAlive() {
  ForgetAll();
  return client_.SendCommand("REST 0");
}

// The firmware folder takes a file only under its own ".tfd" name and flashes it as it arrives:
// no temporary name, no rename, nothing deleted first.
bool TToppyFTP::LoadNewFirmware(const std::string& path) {
  return LoadNewFirmwareFrom(path, path);
}

bool TToppyFTP::LoadNewFirmwareFrom(const std::string& source, const std::string& path) {
  leftBehind_.clear();
  const std::string name = LocalLeafName(path);
  if (HoldsHash(path) || name.empty()) return false;
  if (!ChangeToParentDir(kFirmwareFolder)) return false;
  bool loaded = false;
  try {
    loaded = client_.PutFileAwaitingReply(source, name, kFlashReplyWait);
  } catch (...) {
    EndOfFlash();
    throw;
  }
  EndOfFlash();
  return loaded;
}

// Whatever the upload's outcome, the receiver may have restarted and the server may end the
// session; the next operation then logs on again.
void TToppyFTP::EndOfFlash() {
  ForgetAll();
  sessionEnded_ = client_.AwaitSessionEnd(kSessionEndWait);
}

std::optional<uint64_t> TToppyFTP::FreeSpace() {
  return FreeSpaceInStatus(client_.ServerStatus());
}

template <class TOperation>
bool TToppyFTP::Guarded(TOperation&& operation) {
  try {
    if (operation()) return true;
  } catch (...) {
    ForgetAll();
    throw;
  }
  ForgetAll();
  return false;
}

// A folder that a successful command of this statement left current is not asked for again,
// as long as the connection that made it current lasts.
bool TToppyFTP::ChangeToParentDir(const std::string& path) {
  const std::string folder = FtpFolderOf(path);
  if (folder.empty()) return false;
  memory_.Refresh();
  if (memory_.IsIn(folder) && client_.Connected()) return true;
  memory_.InFolder("");
  const bool changed = Guarded([&] {
    return client_.SetCurrentDirectory(folder) &&
           SameTextIgnoringCase(client_.GetCurrentDirectory(), folder);
  });
  if (changed) memory_.InFolder(folder);
  return changed;
}

const std::vector<std::string>* TToppyFTP::ListingOf(const std::string& receiverPath) {
  memory_.Refresh();
  const std::string folder = FtpFolderOf(receiverPath);
  const std::vector<std::string>* held = memory_.Listing(folder);
  if (held != nullptr) {
    if (client_.Connected()) return held;
    ForgetAll();
  }
  if (!ChangeToParentDir(receiverPath)) return nullptr;
  Guarded([&] {
    memory_.Listed(folder, client_.ListCurrentDirectory());
    return true;
  });
  return memory_.Listing(folder);
}

bool TToppyFTP::IsListed(const std::string& path, const std::string& kind) {
  const std::string receiverPath = UseBackslashes(path);
  const std::string name = ReceiverLeafName(receiverPath);
  if (name.empty()) return false;
  const std::vector<std::string>* listing = ListingOf(receiverPath);
  return listing != nullptr &&
         std::find(listing->begin(), listing->end(), kind + name) != listing->end();
}

bool TToppyFTP::FileExists(const std::string& path) {
  return IsListed(path, kFileLine);
}

bool TToppyFTP::DirectoryExists(const std::string& path) {
  return IsListed(path, kFolderLine);
}

// A folder changed by the statement is listed afresh when it is next looked at.
bool TToppyFTP::MkDir(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  return Guarded([&] {
    if (!ChangeToParentDir(receiverPath)) return false;
    const bool made = client_.CreateDirectory(ReceiverLeafName(receiverPath));
    memory_.DropListing(FtpFolderOf(receiverPath));
    return made;
  });
}

bool TToppyFTP::DeleteFile(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  return Guarded([&] {
    if (!ChangeToParentDir(receiverPath)) return false;
    const bool deleted = client_.DeleteFile(ReceiverLeafName(receiverPath));
    memory_.DropListing(FtpFolderOf(receiverPath));
    return deleted && !FileExists(receiverPath);
  });
}

bool TToppyFTP::RmDir(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  return Guarded([&] {
    if (!ChangeToParentDir(receiverPath)) return false;
    const bool removed = client_.RemoveDirectory(ReceiverLeafName(receiverPath));
    memory_.DropListing(FtpFolderOf(receiverPath));
    return removed && !DirectoryExists(receiverPath);
  });
}

bool TToppyFTP::CopyFile(const std::string& source, const std::string& destination) {
  leftBehind_.clear();
  transferFailed_ = false;
  if (IsReceiverPath(destination) && !HoldsHash(source))
    return Guarded([&] { return Upload(source, destination); });
  if (IsReceiverPath(source) && !HoldsHash(destination))
    return Guarded([&] { return Download(source, destination); });
  return false;
}

// The file goes up under a temporary name beside its target and takes the target's place only
// once all of it has arrived, so a cut transfer leaves the old file as it was. The temporary
// name is drawn for this upload alone: no other run's upload and no file of the user's shares
// it, so nothing but this upload's own file is ever written or deleted under it. A target whose
// name leaves no room for a temporary one gets the plain upload straight to the name.
bool TToppyFTP::Upload(const std::string& source, const std::string& destination) {
  const std::string target = UseBackslashes(destination);
  if (!ChangeToParentDir(target)) return false;
  const std::string name = target.back() == '\\' ? LocalLeafName(source) : ReceiverLeafName(target);
  if (name.empty()) return false;
  const std::string folder = FtpFolderOf(target);
  const std::string remote = FtpPathIn(folder, name);
  if (!HasReplacementName(remote)) {
    if (!client_.PutFile(source, remote)) return false;
  } else {
    const std::string temporary = DrawReplacementName(
        remote, [&](const std::string& drawn) { return HeldListingShows(folder, drawn); });
    if (temporary.empty()) return false;
    if (!client_.PutFile(source, temporary)) {
      DeleteQuietly(LocalLeafName(temporary));
      return false;
    }
    if (!TakeTargetsPlace(source, temporary, remote)) return false;
  }
  memory_.Added(folder, kFileLine + name);
  return true;
}

// A name the statement's listing of the folder shows, as a file or a folder.
bool TToppyFTP::HeldListingShows(const std::string& folder, const std::string& path) const {
  const std::vector<std::string>* listing = memory_.Listing(folder);
  if (listing == nullptr) return false;
  const std::string name = LocalLeafName(path);
  return std::find(listing->begin(), listing->end(), kFileLine + name) != listing->end() ||
         std::find(listing->begin(), listing->end(), kFolderLine + name) != listing->end();
}

// The whole new file is on the server under its temporary name.
bool TToppyFTP::TakeTargetsPlace(const std::string& source, const std::string& temporary,
                                 const std::string& remote) {
  const std::string temporaryName = LocalLeafName(temporary);
  switch (RenameOver(temporaryName, LocalLeafName(remote))) {
    case TRename::kRenamed:
      return true;
    case TRename::kRefused:
      ForgetAll();
      return PutInPlace(source, temporary, remote);
    case TRename::kTargetKept:
      DeleteQuietly(temporaryName);
      return false;
    case TRename::kLeftBehind:
      NoteLeftBehind(temporary);
      return false;
  }
  return false;
}

// The server will not rename: the file goes up again, from the local file, straight to its
// name. The temporary file goes only once that upload is done, so that the whole new file is on
// the server under one of the two names all along.
bool TToppyFTP::PutInPlace(const std::string& source, const std::string& temporary,
                           const std::string& remote) {
  if (!client_.PutFile(source, remote)) {
    NoteLeftBehind(temporary);
    return false;
  }
  DeleteQuietly(LocalLeafName(temporary));
  return true;
}

void TToppyFTP::NoteLeftBehind(const std::string& temporary) {
  leftBehind_ = "#:" + temporary;
  std::replace(leftBehind_.begin(), leftBehind_.end(), '/', '\\');
}

// Names in the current folder, which is the target's folder. A server that will not rename
// over a file has the old one deleted first; when that delete's answer is lost, the old file
// may be gone already. A delete refused for want of a file to delete leaves nothing in the way
// of the plain upload.
TToppyFTP::TRename TToppyFTP::RenameOver(const std::string& temporaryName,
                                         const std::string& name) {
  if (!client_.SendCommand("RNFR " + temporaryName)) return TRename::kRefused;
  if (client_.SendCommand("RNTO " + name)) return TRename::kRenamed;
  try {
    if (!client_.DeleteFile(name))
      return FreshListingShows(name) ? TRename::kTargetKept : TRename::kRefused;
  } catch (const std::exception&) {
    return TRename::kLeftBehind;
  }
  if (client_.SendCommand("RNFR " + temporaryName) && client_.SendCommand("RNTO " + name))
    return TRename::kRenamed;
  return TRename::kRefused;
}

// Whether a fresh listing of the current folder shows the name as a file; true when it cannot
// be listed, since the file may then be there.
bool TToppyFTP::FreshListingShows(const std::string& name) {
  try {
    const std::vector<std::string> listing = client_.ListCurrentDirectory();
    return std::find(listing.begin(), listing.end(), kFileLine + name) != listing.end();
  } catch (const std::exception&) {
    return true;
  }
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
  // Data the server sent in place of the file is refused: the transfer took place and failed,
  // and the caller's file, which has it, does not take its target's place.
  if (!client_.GetFile(remote, destination)) {
    transferFailed_ = true;
    ForgetAll();
  }
  return true;
}

std::vector<std::string> TToppyFTP::MatchingFiles(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  std::vector<std::string> names;
  const std::string pattern = ReceiverLeafName(receiverPath);
  if (pattern.empty()) return names;
  const std::vector<std::string>* listing = ListingOf(receiverPath);
  if (listing == nullptr) return names;
  for (const std::string& line : *listing) {
    if (!StartsWith(line, kFileLine)) continue;
    const std::string name = line.substr(kFileLine.size());
    if (IsSafeLocalName(name) && MatchWildcard(name, pattern)) names.push_back(name);
  }
  return names;
}

std::string TToppyFTP::TakeLinkFailure() {
  return client_.TakeLinkFailure();
}
// Held above, so read afresh here, in the folder a command of the statement may have left
// current.
const std::vector<std::string>* TToppyFTP::ListingOfFolder(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  memory_.DropListing(FtpFolderOf(receiverPath));
  return ListingOf(receiverPath);
}

void TToppyFTP::ForgetAll() {
  memory_.Forget();
  if (onForget_) onForget_();
}
