// File and folder operations on the receiver, and starting background transfers.
#include <algorithm>
#include <utility>

#include "usb/ReceiverPaths.h"
#include "usb/TopfieldReceiver.h"

struct TTopfieldReceiver::TSplitPath {
  std::string Full;
  std::string Parent;
  std::string Name;
  // False for a path that lacks a folder or a name; the operations below then give up before
  // sending a request.
  bool HasBoth() const { return !Parent.empty() && !Name.empty(); }
};

namespace {

// Closes a search however the block that opened it is left.
class TSearchGuard {
 public:
  // Declare the guard after its record: locals are destroyed in reverse order, so the search is
  // closed while the record still exists.
  TSearchGuard(TTopfieldReceiver& receiver, TTopfieldSearchRec& rec)
      : receiver_(receiver), rec_(rec) {}
  ~TSearchGuard() { receiver_.FindClose(rec_); }

 private:
  TTopfieldReceiver& receiver_;
  TTopfieldSearchRec& rec_;
};

}  // namespace

TTopfieldReceiver::TSplitPath TTopfieldReceiver::Split(const std::string& path,
                                                       bool dropTrailing) const {
  TSplitPath split;
  split.Full = ToInternalPath(path);
  if (dropTrailing && split.Full.size() > 1 && split.Full.back() == '\\') split.Full.pop_back();
  split.Parent = ExtractDirPart(split.Full);
  split.Name = ExtractNamePart(split.Full);
  if (split.Parent != "\\" && !split.Parent.empty()) split.Parent.pop_back();
  return split;
}

// Expects the internal form of the path; DirectoryExists converts first. The root is answered
// without a search. Files that match are passed over until a folder turns up, and a search that
// finds nothing gives false.
bool TTopfieldReceiver::FolderExists(const std::string& path) {
  if (path == "\\") return true;
  TTopfieldSearchRec rec;
  TSearchGuard guard(*this, rec);
  for (uint32_t found = FindFirst(path, FileAttr::kAny, rec); found == FindResult::kFound;
       found = FindNext(rec))
    if ((rec.Attr & FileAttr::kDirectory) != 0) return true;
  return false;
}

bool TTopfieldReceiver::DirectoryExists(const std::string& path) {
  return FolderExists(ToInternalPath(path));
}

bool TTopfieldReceiver::DirectoryIsEmpty(const std::string& path) {
  std::string pattern = path;
  if (pattern != "\\" && !pattern.empty() && pattern.back() == '\\') pattern.pop_back();
  pattern = pattern == "\\" ? "\\*.*" : pattern + "\\*.*";
  TTopfieldSearchRec rec;
  TSearchGuard guard(*this, rec);
  for (uint32_t found = FindFirst(pattern, FileAttr::kAny, rec); found == FindResult::kFound;
       found = FindNext(rec))
    if (rec.Attr != static_cast<int32_t>(FileAttr::kDirectory) || rec.Name != "..") return false;
  return true;
}

// Takes the first match that is not a folder. info is cleared at the start, so a failed call
// leaves no old values in it.
bool TTopfieldReceiver::GetFileInfo(const std::string& path, TTopfieldFileInfo& info) {
  info = TTopfieldFileInfo{};
  TTopfieldSearchRec rec;
  TSearchGuard guard(*this, rec);
  for (uint32_t found = FindFirst(path, FileAttr::kAny, rec); found == FindResult::kFound;
       found = FindNext(rec)) {
    if ((rec.Attr & FileAttr::kDirectory) != 0) continue;
    info = TTopfieldFileInfo{rec.Name, rec.Size, rec.Attr, rec.Time, rec.WeekDay};
    return true;
  }
  return false;
}

bool TTopfieldReceiver::FileExists(const std::string& path) {
  const TSplitPath split = Split(path, false);
  if (!split.HasBoth()) return false;
  TTopfieldFileInfo info;
  return GetFileInfo(split.Full, info);
}

void TTopfieldReceiver::MkDir(const std::string& path) {
  const TSplitPath split = Split(path, true);
  bool made = false;
  if (split.HasBoth() && !FolderExists(split.Full) && FolderExists(split.Parent)) {
    uint32_t code = 0;
    made =
        WithCheckedRetry([&] { return RequestMakeDir(split.Full, code); },
                         [&] { return Presence(split.Full, true) == TPresence::kPresent; }, true);
  }
  if (!made) throw EPvrError("Can not create directory.", PvrError::kDirectory);
}

bool TTopfieldReceiver::CreateDir(const std::string& path) {
  try {
    MkDir(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TTopfieldReceiver::RmDir(const std::string& path) {
  const TSplitPath split = Split(path, true);
  bool removed = false;
  if (split.HasBoth() && FolderExists(split.Full) && DirectoryIsEmpty(split.Full)) {
    uint32_t code = 0;
    removed =
        WithCheckedRetry([&] { return RequestDelete(split.Full, code); },
                         [&] { return Presence(split.Full, true) == TPresence::kAbsent; }, true);
  }
  if (!removed) throw EPvrError("Can not remove directory.", PvrError::kDirectory);
}

bool TTopfieldReceiver::RemoveDir(const std::string& path) {
  try {
    RmDir(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TTopfieldReceiver::DeleteFile(const std::string& path) {
  std::lock_guard lock(deleteLock_);
  const TSplitPath split = Split(path, false);
  TTopfieldFileInfo info;
  if (!split.HasBoth() || !GetFileInfo(split.Full, info) || (info.Attr & FileAttr::kReadOnly) != 0)
    return false;
  uint32_t code = 0;
  return WithCheckedRetry([&] { return RequestDelete(split.Full, code); },
                          [&] { return Presence(split.Full, false) == TPresence::kAbsent; }, true);
}

bool TTopfieldReceiver::CopyFile(const std::string& source, const std::string& dest) {
  const TEntryLookup known = std::exchange(knownEntries_, TEntryLookup());
  const std::optional<uint64_t> size = std::exchange(knownSize_, std::nullopt);
  // One transfer at a time: the library runs one, and the locks are held for one.
  if (transferRunning_) return false;
  leftBehind_.clear();
  if (!connected_) return false;
  const bool fromReceiver = !source.empty() && source.front() == driveChar_;
  const bool toReceiver = !dest.empty() && dest.front() == driveChar_;
  if (fromReceiver == toReceiver) return false;
  const std::string receiverPath = ToInternalPath(fromReceiver ? source : dest);

  TakeTransferLocks();
  transferRunning_ = true;
  Raise(OnBeforeCopyFile);
  bool started = false;
  if (fromReceiver) {
    started = size ? library_->UsbTaskFileReceiveSized(dest, receiverPath, window_->Handle(),
                                                       WindowItem::kFileReceive, *size)
                   : library_->UsbTaskFileReceive(dest, receiverPath, window_->Handle(),
                                                  WindowItem::kFileReceive);
  } else {
    const std::string sendTo = PrepareUpload(receiverPath, source, known);
    started = !sendTo.empty() &&
              library_->UsbTaskFileSend(sendTo, source, window_->Handle(), WindowItem::kFileSend);
    // An upload under a temporary name that did not start has nothing to put in place.
    if (!started && !sendTo.empty() && sendTo != receiverPath) replacement_.reset();
  }
  if (!started) {
    transferRunning_ = false;
    ReleaseTransferLocks();
  }
  return started;
}

bool TTopfieldReceiver::CancelCopy() {
  return transferRunning_ && library_->UsbTaskCancel();
}

int TTopfieldReceiver::CopyPercent() const {
  if (healing_) return 100;  // every byte arrived; only the rename is unsettled
  if (!connected_) return 0;
  return std::clamp(library_->UsbTaskGetPercent(), 0, 100);
}

// The locks outlive this call and are held until the transfer ends. A mutex must be unlocked by
// the thread that locked it, so the release has to run on the thread that called CopyFile.
void TTopfieldReceiver::TakeTransferLocks() {
  exchangeLock_.lock();
  deleteLock_.lock();
  currentFolderLock_.lock();
  transferLock_.lock();
  transferLocksHeld_ = true;
}

void TTopfieldReceiver::ReleaseTransferLocks() {
  // Makes a second release harmless, such as the destructor's after a transfer has already ended.
  if (!transferLocksHeld_) return;
  transferLocksHeld_ = false;
  transferLock_.unlock();
  currentFolderLock_.unlock();
  deleteLock_.unlock();
  exchangeLock_.unlock();
}

void TTopfieldReceiver::TransferEnd(TWindowMessage& message) {
  if (!transferRunning_) return;  // not ours, or already ended: default handling
  message.Handled = true;
  bool succeeded = message.Data.lParam == STOWMASTER_TRANSFER_SUCCESS;
  if (replacement_) {
    const TUploadEnd end = EndUpload(succeeded);
    // The transfer goes on, so transferRunning_ and the locks must stay as they are.
    if (end == TUploadEnd::kRunning) return;  // the plain upload's own end notice follows
    succeeded = end == TUploadEnd::kSucceeded;
  }
  // Cleared and unlocked before the event, so that its handler can start the next copy.
  transferRunning_ = false;
  ReleaseTransferLocks();
  Raise(succeeded ? OnAfterCopyFile : OnCopyFileFailed);
}

// The receiver left while a transfer ran: its end notice may never come, or come after the
// receiver is gone, so the transfer ends here, failed.
void TTopfieldReceiver::EndTransferCutOff() {
  if (healing_) {
    FinishHealing(false);
    return;
  }
  if (!transferRunning_) return;
  transferRunning_ = false;
  // What was written under the temporary name stays: no later upload writes under that name.
  // After a refused rename it is the whole new file.
  if (replacement_ && !replacement_->Policy.CutOff().empty())
    leftBehind_ = replacement_->Policy.CutOff();
  replacement_.reset();
  ReleaseTransferLocks();
  Raise(OnCopyFileFailed);
}
