// Uploads that never destroy the file they replace, through the one replacement policy: the
// receiver does not rename over a file, so the old one is deleted first, and a file it writes
// over keeps the old one's tail, so a plain upload's name is cleared first.
#include <utility>

#include "usb/ReceiverPaths.h"
#include "usb/TopfieldReceiver.h"

bool TTopfieldReceiver::StartSend(const std::string& receiverPath, const std::string& source) {
  return library_->UsbTaskFileSend(receiverPath, source, window_->Handle(), WindowItem::kFileSend);
}

TTopfieldReceiver::TUpload::TUpload(TTopfieldReceiver& receiver, std::string source)
    : Steps(receiver),
      Source(std::move(source)),
      Policy(Steps, TReplaceHabits{.RenamesOverFile = false,
                                   .ClearsBeforePlainUpload = true,
                                   .RenameAttempts = receiver.attemptRetry_ + 1}) {}

TLooked TTopfieldReceiver::TReplaceSteps::Look(const std::string& path) {
  bool present = false;
  bool isFolder = false;
  if (!receiver_.HoldsEntry(path, present, isFolder)) return TLooked::kUnlisted;
  if (!present) return TLooked::kAbsent;
  return isFolder ? TLooked::kFolder : TLooked::kFile;
}

// A delete that failed may have been carried out: only the folder tells.
TAnswer TTopfieldReceiver::TReplaceSteps::DeleteOld(const std::string& path) {
  uint32_t code = 0;
  return receiver_.WithRetry([&] { return receiver_.RequestDelete(path, code); }) ? TAnswer::kDone
                                                                                  : TAnswer::kLost;
}

bool TTopfieldReceiver::TReplaceSteps::DeleteBeforeWrite(const std::string& path) {
  uint32_t code = 0;
  return receiver_.WithCheckedRetry(
      [&] { return receiver_.RequestDelete(path, code); },
      [&] { return receiver_.Presence(path, false) == TPresence::kAbsent; });
}

TAnswer TTopfieldReceiver::TReplaceSteps::Rename(const std::string& from, const std::string& to) {
  uint32_t code = 0;
  bool refused = false;
  if (receiver_.RequestRename(from, to, code, refused)) return TAnswer::kDone;
  return refused ? TAnswer::kRefused : TAnswer::kLost;
}

// The name an upload is sent to; empty when the upload must not start. Only an upload to a
// temporary name has anything to put in place once it has arrived.
std::string TTopfieldReceiver::PrepareUpload(const std::string& receiverPath,
                                             const std::string& source, const TEntryLookup& known) {
  auto upload = std::make_unique<TUpload>(*this, source);
  const std::string sendTo = upload->Policy.Begin(receiverPath, known);
  if (!sendTo.empty() && sendTo != receiverPath) replacement_ = std::move(upload);
  return sendTo;
}

// Called at the end of each transfer while an upload to a temporary name is under way.
TTopfieldReceiver::TUploadEnd TTopfieldReceiver::EndUpload(bool transferred) {
  std::unique_ptr<TUpload> upload = std::move(replacement_);
  TReplacingUpload& policy = upload->Policy;
  TUploadStep step = policy.Ended(transferred);
  if (step == TUploadStep::kSendAgain) {
    // The next upload goes through a temporary name again.
    if (StartSend(policy.Target(), upload->Source)) {
      replacement_ = std::move(upload);
      return TUploadEnd::kRunning;
    }
    step = policy.Ended(false);
  }
  switch (step) {
    case TUploadStep::kSucceeded:
      return TUploadEnd::kSucceeded;
    case TUploadStep::kLeftBehind:
      // The link failed with the whole file in place: it may be the receiver restarting.
      BeginHealing(std::move(upload));
      return TUploadEnd::kRunning;
    case TUploadStep::kFailed:
    case TUploadStep::kSendAgain:
      break;
  }
  if (!policy.LeftBehind().empty()) leftBehind_ = policy.LeftBehind();
  return TUploadEnd::kFailed;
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
