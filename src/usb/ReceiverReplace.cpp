// Uploads that never destroy the file they replace: the new file goes up under a temporary name
// beside its target, and only once all of it has arrived is the old file deleted and the new one
// renamed into its place.
#include "usb/ReceiverPaths.h"
#include "usb/TopfieldReceiver.h"
#include "util/ReplacementName.h"

bool TTopfieldReceiver::StartSend(const std::string& receiverPath, const std::string& source) {
  return library_->UsbTaskFileSend(receiverPath, source, window_->Handle(), WindowItem::kFileSend);
}

namespace {
TKnownTarget KnownOf(const TEntryLookup& known, const std::string& path) {
  return known ? known(path) : TKnownTarget::kUnknown;
}
}  // namespace

// The name an upload is sent to; empty when the upload must not start. The temporary name is drawn
// for this upload alone and passed over while the folder shows it taken, so nothing is ever deleted
// or written over under it but this upload's own file. A target whose temporary name would not fit
// gets the plain upload straight to its name.
std::string TTopfieldReceiver::PrepareUpload(const std::string& receiverPath,
                                             const std::string& source, const TEntryLookup& known) {
  if (!HasReplacementName(receiverPath))
    return ClearName(receiverPath, KnownOf(known, receiverPath)) ? receiverPath : std::string();
  bool unlisted = false;
  const std::string temporary = DrawReplacementName(receiverPath, [&](const std::string& drawn) {
    return unlisted || NameTaken(drawn, KnownOf(known, drawn), unlisted);
  });
  if (temporary.empty() || unlisted) return std::string();
  replacement_ = std::make_unique<TReplacement>(
      TReplacement{receiverPath, temporary, source, KnownOf(known, receiverPath), false});
  return temporary;
}

// Whether an entry of the name is there, as far as the statement's listing or a fresh look
// tells; unlisted is set when the folder cannot be listed.
bool TTopfieldReceiver::NameTaken(const std::string& path, TKnownTarget known, bool& unlisted) {
  if (known != TKnownTarget::kUnknown) return known != TKnownTarget::kAbsent;
  bool present = false;
  bool isFolder = false;
  if (!HoldsEntry(path, present, isFolder)) unlisted = true;
  return present || unlisted;
}

// A receiver keeps the old tail of a file it overwrites, so a file of the name an upload writes
// goes first. A folder of that name is never deleted, and nothing is sent onto it.
bool TTopfieldReceiver::ClearName(const std::string& path, TKnownTarget known) {
  bool present = known == TKnownTarget::kFile || known == TKnownTarget::kFolder;
  bool isFolder = known == TKnownTarget::kFolder;
  if (known == TKnownTarget::kUnknown && !HoldsEntry(path, present, isFolder)) return false;
  if (!present) return true;
  if (isFolder) return false;
  uint32_t code = 0;
  return WithCheckedRetry([&] { return RequestDelete(path, code); },
                          [&] { return Presence(path, false) == TPresence::kAbsent; });
}

// Called at the end of each transfer while an upload to a temporary name is under way.
TTopfieldReceiver::TUploadEnd TTopfieldReceiver::EndUpload(bool transferred) {
  const TReplacement job = *replacement_;
  replacement_.reset();
  if (job.Plain) return EndPlainUpload(job, transferred);
  if (!transferred) {
    DropTemporary(job.Temporary);
    return TUploadEnd::kFailed;
  }
  switch (ReplaceKnownTarget(job)) {
    case TReplaceOutcome::kReplaced:
      return TUploadEnd::kSucceeded;
    case TReplaceOutcome::kRenameRefused:
      return StartPlainUpload(job);
    case TReplaceOutcome::kTargetKept:
      DropTemporary(job.Temporary);
      return TUploadEnd::kFailed;
    case TReplaceOutcome::kLeftBehind:
      // The link failed with the whole file in place: it may be the receiver restarting.
      BeginHealing(job);
      return TUploadEnd::kRunning;
  }
  return TUploadEnd::kFailed;
}

// The receiver will not rename, and the target's name is clear: the file goes up again, from
// the local file, straight to that name. The temporary file stays until that upload is done, so
// that the whole new file is on the receiver under one of the two names all along; the next
// upload goes through a temporary name again.
TTopfieldReceiver::TUploadEnd TTopfieldReceiver::StartPlainUpload(const TReplacement& job) {
  if (!ClearName(job.Target, TKnownTarget::kUnknown) || !StartSend(job.Target, job.Source)) {
    leftBehind_ = job.Temporary;
    return TUploadEnd::kFailed;
  }
  replacement_ = std::make_unique<TReplacement>(job);
  replacement_->Plain = true;
  return TUploadEnd::kRunning;
}

TTopfieldReceiver::TUploadEnd TTopfieldReceiver::EndPlainUpload(const TReplacement& job,
                                                                bool transferred) {
  if (!transferred) {
    leftBehind_ = job.Temporary;
    return TUploadEnd::kFailed;
  }
  DropTemporary(job.Temporary);
  return TUploadEnd::kSucceeded;
}

// What a statement's listing said of the target may be older than the folder: another client
// may have put a file there since, and the receiver then refuses the rename. Only a fresh look
// tells such a refusal from a receiver that does not rename at all.
TTopfieldReceiver::TReplaceOutcome TTopfieldReceiver::ReplaceKnownTarget(const TReplacement& job) {
  const TReplaceOutcome outcome = ReplaceTarget(job);
  if (outcome != TReplaceOutcome::kRenameRefused || job.Known == TKnownTarget::kUnknown)
    return outcome;
  TReplacement fresh = job;
  fresh.Known = TKnownTarget::kUnknown;
  return ReplaceTarget(fresh);
}

// A receiver does not rename over a file, so the old one goes first. A folder of the target's
// name is never deleted.
TTopfieldReceiver::TReplaceOutcome TTopfieldReceiver::ReplaceTarget(const TReplacement& job) {
  bool present = job.Known == TKnownTarget::kFile || job.Known == TKnownTarget::kFolder;
  bool isFolder = job.Known == TKnownTarget::kFolder;
  if (job.Known == TKnownTarget::kUnknown && !HoldsEntry(job.Target, present, isFolder))
    return TReplaceOutcome::kTargetKept;
  if (isFolder) return TReplaceOutcome::kTargetKept;
  if (present) {
    uint32_t code = 0;
    const bool deleted = WithRetry([&] { return RequestDelete(job.Target, code); });
    // A delete whose answer was lost may still have happened: the folder tells. When it cannot
    // be listed, the old file may be gone, and the new one waits whole under its temporary name.
    if (!deleted && !HoldsEntry(job.Target, present, isFolder)) return TReplaceOutcome::kLeftBehind;
    if (!deleted && present) return TReplaceOutcome::kTargetKept;
  }
  return RenameIntoPlace(job);
}

TTopfieldReceiver::TReplaceOutcome TTopfieldReceiver::RenameIntoPlace(const TReplacement& job) {
  for (int tried = 0; tried <= attemptRetry_ && connected_; ++tried) {
    uint32_t code = 0;
    bool refused = false;
    if (RequestRename(job.Temporary, job.Target, code, refused)) return TReplaceOutcome::kReplaced;
    if (refused) return TReplaceOutcome::kRenameRefused;
    // The answer was lost: the rename is sent again only while the file still waits under
    // its temporary name.
    bool temporaryThere = false;
    bool targetThere = false;
    bool isFolder = false;
    if (!HoldsEntry(job.Temporary, temporaryThere, isFolder)) continue;
    if (!temporaryThere && HoldsEntry(job.Target, targetThere, isFolder) && targetThere)
      return TReplaceOutcome::kReplaced;
    if (!temporaryThere) break;
  }
  return TReplaceOutcome::kLeftBehind;
}

// Whether the folder holds an entry of exactly the path's name; false when it cannot be listed.
bool TTopfieldReceiver::HoldsEntry(const std::string& path, bool& present, bool& isFolder) {
  present = isFolder = false;
  const std::string name = ExtractNamePart(path);
  TTopfieldSearchRec rec;
  uint32_t found = FindFirst(path, FileAttr::kAny, rec);
  const bool listed = found == FindResult::kFound || found == FindResult::kNoMatch;
  for (; found == FindResult::kFound; found = FindNext(rec)) {
    if (rec.Name != name) continue;
    present = true;
    isFolder = (rec.Attr & FileAttr::kDirectory) != 0;
    break;
  }
  FindClose(rec);
  return listed;
}

// Removes what an unfinished upload left, when the link still allows it.
void TTopfieldReceiver::DropTemporary(const std::string& path) {
  bool present = false;
  bool isFolder = false;
  if (!connected_ || !HoldsEntry(path, present, isFolder) || !present || isFolder) return;
  uint32_t code = 0;
  RequestDelete(path, code);
}
