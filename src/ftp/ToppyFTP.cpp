#include "ftp/ToppyFTP.h"

#include <algorithm>
#include <utility>

#include "ftp/FtpClient.h"
#include "ftp/StatusFreeSpace.h"
#include "ftp/ToppyPath.h"
#include "util/ReplacingUpload.h"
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
  transferFailed_ = false;
  if (IsReceiverPath(destination) && !HoldsHash(source))
    return Guarded([&] { return Upload(source, destination, taken); });
  if (IsReceiverPath(source) && !HoldsHash(destination))
    return Guarded([&] { return Download(source, destination); });
  return false;
}

// The operations of the replacement policy, in the current folder, which is the target's; names
// come as paths from the server's root.
class TToppyFTP::TReplaceSteps final : public TReplaceOps {
 public:
  explicit TReplaceSteps(TToppyFTP& link) : link_(link) {}

  // Whether a fresh listing shows the name as a file; one that cannot be listed may hold it.
  TLooked Look(const std::string& path) override {
    const std::string name = LocalLeafName(path);
    try {
      const std::vector<std::string> listing = link_.client_.ListCurrentDirectory();
      return std::find(listing.begin(), listing.end(), kFileLine + name) != listing.end()
                 ? TLooked::kFile
                 : TLooked::kAbsent;
    } catch (const std::exception&) {
      return TLooked::kUnlisted;
    }
  }
  TAnswer DeleteOld(const std::string& path) override {
    try {
      return link_.client_.DeleteFile(LocalLeafName(path)) ? TAnswer::kDone : TAnswer::kRefused;
    } catch (const std::exception&) {
      return TAnswer::kLost;
    }
  }
  bool DeleteBeforeWrite(const std::string&) override { return true; }
  TAnswer Rename(const std::string& from, const std::string& to) override {
    if (!link_.client_.SendCommand("RNFR " + LocalLeafName(from))) return TAnswer::kRefused;
    return link_.client_.SendCommand("RNTO " + LocalLeafName(to)) ? TAnswer::kDone
                                                                  : TAnswer::kInTheWay;
  }
  void DropTemporary(const std::string& path) override { link_.DeleteQuietly(LocalLeafName(path)); }
  bool Connected() override { return link_.client_.Connected(); }

 private:
  TToppyFTP& link_;
};

// A server that will not rename over a file has the old one deleted first; one that will not
// rename at all gets the file once more, after the statement's memory of it is let go.
bool TToppyFTP::Upload(const std::string& source, const std::string& destination,
                       const std::function<bool(const std::string&)>& taken) {
  const std::string target = UseBackslashes(destination);
  if (!ChangeToParentDir(target)) return false;
  const std::string name = target.back() == '\\' ? LocalLeafName(source) : ReceiverLeafName(target);
  if (name.empty()) return false;
  const std::string remote = FtpPathIn(FtpFolderOf(target), name);
  TReplaceSteps steps(*this);
  TReplacingUpload upload(steps, TReplaceHabits{.RenamesOverFile = true});
  const std::string first = upload.Begin(remote, [&](const std::string& path) {
    return taken && taken(path) ? TKnownTarget::kFile : TKnownTarget::kAbsent;
  });
  if (first.empty()) return false;
  TUploadStep step = upload.Ended(client_.PutFile(source, first));
  if (step == TUploadStep::kSendAgain) {
    ForgetAll();
    step = upload.Ended(client_.PutFile(source, remote));
  }
  if (!upload.LeftBehind().empty()) NoteLeftBehind(upload.LeftBehind());
  return step == TUploadStep::kSucceeded;
}

void TToppyFTP::NoteLeftBehind(const std::string& temporary) {
  leftBehind_ = "#:" + temporary;
  std::replace(leftBehind_.begin(), leftBehind_.end(), '/', '\\');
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
