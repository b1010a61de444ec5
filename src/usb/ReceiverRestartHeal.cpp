// A receiver that restarts (a firmware crash, a power dip) while an upload's complete new file
// waits under its temporary name leaves the replacement half done: the old file may be deleted,
// the rename sent but not answered. The copy then waits for the receiver to come back, at a new
// address, and settles from the folder's listing what the lost answers left: the temporary of the
// full size takes its target's name, or the target already holds the new file. Nothing is sent
// again blindly, and the wait never nests inside a notice: each step is a message of its own.
#include <filesystem>
#include <utility>

#include "usb/ReceiverPaths.h"
#include "usb/TopfieldReceiver.h"

namespace {

// How long the copy waits for a receiver that left to come back.
constexpr int kReturnWaitMs = 60 * 1000;
// How much longer it waits for a receiver that has come back and is still being opened; one
// whose opening never ends must not hold the copy for ever.
constexpr int kOpeningGraceMs = 30 * 1000;
// The steps, posted to the component's own window (wParam of kWmHealing).
constexpr uintptr_t kHealCheck = 1;     // did the receiver leave, or did the link just fail?
constexpr uintptr_t kHealSettle = 2;    // accepted again: settle from the listing
constexpr uintptr_t kHealDeadline = 3;  // the wait ran out

}  // namespace

bool TTopfieldReceiver::AwaitingReturn() const {
  return healing_ && healing_->AwaitingReturn;
}

// Called when the replacement failed after the whole file arrived. Whether the receiver left
// shows only once the notices already queued are handled: the removal that a failed request
// noted comes before the check posted here.
void TTopfieldReceiver::BeginHealing(std::unique_ptr<TUpload> upload) {
  std::error_code error;
  const auto size = std::filesystem::file_size(upload->Source, error);
  healing_ = std::make_unique<THealing>();
  healing_->Upload = std::move(upload);
  healing_->Size = error ? 0 : size;
  healing_->Deadline.SetInterval(kReturnWaitMs);
  healing_->Deadline.OnTimer = [this] { window_->PostMessage(kWmHealing, kHealDeadline); };
  window_->PostMessage(kWmHealing, kHealCheck);
}

// The receiver left during the replacement: the copy's wait goes on for its return.
void TTopfieldReceiver::HealingReceiverLeft() {
  healing_->Deadline.SetEnabled(true);  // from the first removal on; a second one keeps it
  healing_->AwaitingReturn = true;
}

// Accepted again: the folder is settled from the event loop, after the connect has been handled.
void TTopfieldReceiver::HealingReceiverBack() {
  healing_->AwaitingReturn = false;
  window_->PostMessage(kWmHealing, kHealSettle);
}

void TTopfieldReceiver::OnHealing(TWindowMessage& message) {
  if (!healing_) return;
  message.Handled = true;
  switch (message.WParam) {
    case kHealCheck:
      // No removal came: the link failed with the receiver still there.
      if (!healing_->AwaitingReturn) FinishHealing(false);
      break;
    case kHealSettle:
      if (healing_->AwaitingReturn) break;
      if (SettleReplacement()) {
        FinishHealing(true);
      } else {
        window_->PostMessage(kWmHealing, kHealCheck);  // it may have left again meanwhile
      }
      break;
    case kHealDeadline:
      if (!healing_->AwaitingReturn) break;  // back, and settled by its own step
      if (healing_->ExtraWaitMs < kOpeningGraceMs && ReturnUnderWay()) {
        healing_->ExtraWaitMs += pollInterval_;
        healing_->Deadline.SetInterval(pollInterval_);  // looked at again shortly
        break;
      }
      Raise(OnDeviceRemoved);
      FinishHealing(false);
      break;
    default:
      break;
  }
}

// A receiver that came back is on the bus and being opened (its answer to READY may take as long
// as its disk needs), or opened with its arrival notice still on the way. The library opens it on
// its own thread; the wait does not end under it. With nothing on the bus, a poll's opening finds
// nothing and does not hold the wait.
bool TTopfieldReceiver::ReturnUnderWay() {
  uint8_t bus = 0;
  uint8_t address = 0;
  if (library_->UsbReceiverCount(bus, address) == 0) return false;
  return library_->UsbOpening() || address != 0;
}

// What the folder shows: the temporary of the full size is put in place (an old file of the
// target's name goes first); a target of the full size and no temporary is the rename done.
bool TTopfieldReceiver::SettleReplacement() {
  TReplacingUpload& job = healing_->Upload->Policy;
  std::vector<TListedEntry> entries;
  uint32_t code = 0;
  if (!ListFolder(ExtractDirPart(job.Target()), entries, code)) return false;
  const TListedEntry* temporary = nullptr;
  const TListedEntry* target = nullptr;
  for (const TListedEntry& entry : entries) {
    if (entry.Name == ExtractNamePart(job.Temporary())) temporary = &entry;
    if (entry.Name == ExtractNamePart(job.Target())) target = &entry;
  }
  const auto whole = [this](const TListedEntry* entry) {
    return entry != nullptr && !entry->IsFolder() && entry->Size == healing_->Size;
  };
  if (!temporary) return whole(target);
  if (!whole(temporary) || (target != nullptr && target->IsFolder())) return false;
  if (target != nullptr) {
    uint32_t deleteCode = 0;
    const bool deleted =
        WithCheckedRetry([&] { return RequestDelete(job.Target(), deleteCode); },
                         [&] { return Presence(job.Target(), false) == TPresence::kAbsent; });
    if (!deleted) return false;
  }
  return job.RenameAgain();
}

void TTopfieldReceiver::FinishHealing(bool healed) {
  if (!healed) leftBehind_ = healing_->Upload->Policy.Temporary();
  healing_.reset();
  transferRunning_ = false;
  ReleaseTransferLocks();
  Raise(healed ? OnAfterCopyFile : OnCopyFileFailed);
}

std::string TTopfieldReceiver::AbandonCopyAwaitingReturn() {
  if (!healing_) return {};
  FinishHealing(false);
  return std::exchange(leftBehind_, std::string());
}
