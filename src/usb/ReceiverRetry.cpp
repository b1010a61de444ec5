// The retry rule for requests that change the receiver's disk. A make-folder or delete whose
// answer was lost may still have been carried out: sent again blindly it would fail (the folder
// is there now) or act twice. The folder's fresh listing tells whether it took effect.
#include <utility>

#include "toolkit/EventLoop.h"
#include "usb/TopfieldReceiver.h"

namespace {
// As long as a copy waits for a receiver that restarted.
constexpr double kReturnWaitSeconds = 60;
}  // namespace

bool TTopfieldReceiver::WithCheckedRetry(const std::function<bool()>& attempt,
                                         const std::function<bool()>& outcomeListed,
                                         bool acrossRestart) {
  for (int tried = 0; tried <= attemptRetry_ && connected_; ++tried) {
    if (attempt()) return true;
    if (!answerLost_) continue;
    if (acrossRestart && !StillThereOrBack()) return false;
    if (connected_ && outcomeListed()) return true;
  }
  return false;
}

// A request whose answer was lost because the receiver restarted (it left the bus and comes
// back at a new address): its return is waited for, as a copy waits for it, so that the fresh
// listing can tell whether the request was carried out. Only for the run's own requests between
// notices; the removal the lost answer caused is queued and taken in first.
// The removal is told only if the receiver does not come back.
bool TTopfieldReceiver::StillThereOrBack() {
  if (!HasLoop()) return connected_;
  holdRemoval_ = true;
  removalHeld_ = false;
  Loop().ProcessPendingEvents();
  if (!connected_) {
    const double deadline = Loop().Now() + kReturnWaitSeconds;
    WaitUntil([&] { return connected_ || (Loop().Now() >= deadline && !ReturnUnderWay()); });
  }
  holdRemoval_ = false;
  if (!connected_ && std::exchange(removalHeld_, false)) Raise(OnDeviceRemoved);
  return connected_;
}

// Whether a folder (or a file) matching path is in its parent's listing, asked anew.
TTopfieldReceiver::TPresence TTopfieldReceiver::Presence(const std::string& path, bool folder) {
  TTopfieldSearchRec rec;
  uint32_t found = FindFirst(path, FileAttr::kAny, rec);
  if (found != FindResult::kFound && found != FindResult::kNoMatch) return TPresence::kUnknown;
  TPresence presence = TPresence::kAbsent;
  for (; found == FindResult::kFound; found = FindNext(rec)) {
    if (((rec.Attr & FileAttr::kDirectory) != 0) == folder) {
      presence = TPresence::kPresent;
      break;
    }
  }
  FindClose(rec);
  return presence;
}
