// The retry rule for requests that change the receiver's disk. A make-folder or delete whose
// answer was lost may still have been carried out: sent again blindly it would fail (the folder
// is there now) or act twice. The folder's fresh listing tells whether it took effect.
#include "usb/TopfieldReceiver.h"

bool TTopfieldReceiver::WithCheckedRetry(const std::function<bool()>& attempt,
                                         const std::function<bool()>& outcomeListed) {
  for (int tried = 0; tried <= attemptRetry_ && connected_; ++tried) {
    if (attempt()) return true;
    if (answerLost_ && connected_ && outcomeListed()) return true;
  }
  return false;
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
