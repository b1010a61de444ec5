#include "ftp/ToppyFTP.h"

#include <algorithm>
#include <utility>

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

// The client's "D: {name}" and "F: {name}" lines as entries, each name's text kept where it is.
std::vector<TListedEntry> EntriesOf(std::vector<std::string> lines) {
  std::vector<TListedEntry> entries;
  entries.reserve(lines.size());
  for (std::string& line : lines) {
    const bool folder = StartsWith(line, kFolderLine);
    if (!folder && !StartsWith(line, kFileLine)) continue;
    TListedEntry& entry = entries.emplace_back();
    entry.Name = std::move(line);
    entry.Name.erase(0, kFileLine.size());
    entry.Attr = folder ? TListedEntry::kFolderBit : 0u;
  }
  return entries;
}

const TListedEntry* Named(const std::vector<TListedEntry>& entries, const std::string& name,
                          bool folder) {
  for (const TListedEntry& entry : entries)
    if (entry.Name == name && entry.IsFolder() == folder) return &entry;
  return nullptr;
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

std::optional<std::vector<TListedEntry>> TToppyFTP::ListFolder(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  if (!ChangeToParentDir(receiverPath)) return std::nullopt;
  std::vector<std::string> lines;
  Guarded([&] {
    lines = client_.ListCurrentDirectory();
    return true;
  });
  return EntriesOf(std::move(lines));
}

bool TToppyFTP::IsListed(const std::string& path, bool folder) {
  const std::string receiverPath = UseBackslashes(path);
  const std::string name = ReceiverLeafName(receiverPath);
  if (name.empty()) return false;
  const std::optional<std::vector<TListedEntry>> listing = ListFolder(receiverPath);
  return listing && Named(*listing, name, folder) != nullptr;
}

bool TToppyFTP::FileExists(const std::string& path) {
  return IsListed(path, false);
}

bool TToppyFTP::DirectoryExists(const std::string& path) {
  return IsListed(path, true);
}

bool TToppyFTP::MkDir(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  return Guarded([&] {
    if (!ChangeToParentDir(receiverPath)) return false;
    return client_.CreateDirectory(ReceiverLeafName(receiverPath));
  });
}

bool TToppyFTP::DeleteFile(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  return Guarded([&] {
    if (!ChangeToParentDir(receiverPath)) return false;
    const bool deleted = client_.DeleteFile(ReceiverLeafName(receiverPath));
    return deleted && !FileExists(receiverPath);
  });
}

bool TToppyFTP::RmDir(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  return Guarded([&] {
    if (!ChangeToParentDir(receiverPath)) return false;
    const bool removed = client_.RemoveDirectory(ReceiverLeafName(receiverPath));
    return removed && !DirectoryExists(receiverPath);
  });
}

bool TToppyFTP::CopyFile(const std::string& source, const std::string& destination) {
  leftBehind_.clear();
  const auto taken = std::exchange(takenNames_, nullptr);
  if (IsReceiverPath(destination) && !HoldsHash(source))
    return Guarded([&] { return Upload(source, destination, taken); });
  if (IsReceiverPath(source) && !HoldsHash(destination))
    return Guarded([&] { return Download(source, destination); });
  return false;
}

// The file goes up under a temporary name beside its target and takes the target's place only
// once all of it has arrived, so a cut transfer leaves the old file as it was. The temporary
// name is drawn for this upload alone: no other run's upload and no file of the user's shares
// it, so nothing but this upload's own file is ever written or deleted under it. A target whose
// name leaves no room for a temporary one gets the plain upload straight to the name.
bool TToppyFTP::Upload(const std::string& source, const std::string& destination,
                       const std::function<bool(const std::string&)>& taken) {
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
        remote, [&](const std::string& drawn) { return taken && taken(drawn); });
    if (temporary.empty()) return false;
    if (!client_.PutFile(source, temporary)) {
      DeleteQuietly(LocalLeafName(temporary));
      return false;
    }
    if (!TakeTargetsPlace(source, temporary, remote)) return false;
  }
  return true;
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
  // Data the server sent in place of the file is refused and leaves nothing at the
  // destination: the transfer took place and failed, which the end of the copy reports.
  if (!client_.GetFile(remote, destination)) ForgetAll();
  return true;
}

std::vector<std::string> TToppyFTP::MatchingFiles(const std::string& path) {
  const std::string receiverPath = UseBackslashes(path);
  std::vector<std::string> names;
  const std::string pattern = ReceiverLeafName(receiverPath);
  if (pattern.empty()) return names;
  const std::optional<std::vector<TListedEntry>> listing = ListFolder(receiverPath);
  if (!listing) return names;
  for (const TListedEntry& entry : *listing)
    if (!entry.IsFolder() && IsSafeLocalName(entry.Name) && MatchWildcard(entry.Name, pattern))
      names.push_back(entry.Name);
  return names;
}

std::string TToppyFTP::TakeLinkFailure() {
  return client_.TakeLinkFailure();
}
void TToppyFTP::ForgetAll() {
  memory_.Forget();
  if (onForget_) onForget_();
}
