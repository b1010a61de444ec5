#include "util/ReplacingUpload.h"

#include "util/ReplacementName.h"

namespace {

TKnownTarget KnownOf(const TEntryLookup& known, const std::string& path) {
  return known ? known(path) : TKnownTarget::kUnknown;
}

bool Present(TLooked looked) {
  return looked == TLooked::kFile || looked == TLooked::kFolder;
}

}  // namespace

std::string TReplacingUpload::Begin(const std::string& target, const TEntryLookup& known) {
  target_ = target;
  temporary_.clear();
  leftBehind_.clear();
  if (!HasReplacementName(target)) {
    stage_ = TStage::kPlainOnly;
    known_ = KnownOf(known, target);
    if (habits_.ClearsBeforePlainUpload && !ClearName(target, known_)) return std::string();
    return target;
  }
  bool unlisted = false;
  temporary_ = DrawReplacementName(target, [&](const std::string& drawn) {
    return unlisted || NameTaken(drawn, KnownOf(known, drawn), unlisted);
  });
  if (temporary_.empty() || unlisted) return std::string();
  known_ = KnownOf(known, target);
  stage_ = TStage::kTemporary;
  return temporary_;
}

TUploadStep TReplacingUpload::Ended(bool transferred) {
  switch (stage_) {
    case TStage::kPlainOnly:
      return transferred ? TUploadStep::kSucceeded : TUploadStep::kFailed;
    case TStage::kPlainAgain:
      // The whole new file is on the receiver under one of the two names all along.
      if (!transferred) {
        leftBehind_ = temporary_;
        return TUploadStep::kFailed;
      }
      ops_.DropTemporary(temporary_);
      return TUploadStep::kSucceeded;
    case TStage::kTemporary:
      break;
  }
  if (!transferred) {
    ops_.DropTemporary(temporary_);
    return TUploadStep::kFailed;
  }
  switch (Place()) {
    case TPlaced::kReplaced:
      return TUploadStep::kSucceeded;
    case TPlaced::kRenameRefused:
      return AfterRefusal();
    case TPlaced::kTargetKept:
      ops_.DropTemporary(temporary_);
      return TUploadStep::kFailed;
    case TPlaced::kLeftBehind:
      leftBehind_ = temporary_;
      return TUploadStep::kLeftBehind;
  }
  return TUploadStep::kFailed;
}

std::string TReplacingUpload::CutOff() const {
  // After a refused rename, what was written under the temporary name is the whole new file.
  return stage_ == TStage::kPlainAgain ? temporary_ : std::string();
}

// Whether an entry of the name is there, as far as the statement's listing or a fresh look
// tells; unlisted is set when the folder cannot be listed.
bool TReplacingUpload::NameTaken(const std::string& path, TKnownTarget known, bool& unlisted) {
  if (known != TKnownTarget::kUnknown) return known != TKnownTarget::kAbsent;
  const TLooked looked = ops_.Look(path);
  if (looked == TLooked::kUnlisted) unlisted = true;
  return looked != TLooked::kAbsent;
}

// What stands under the name: what the statement's listing tells, else a fresh look.
TLooked TReplacingUpload::Looked(const std::string& path, TKnownTarget known) {
  switch (known) {
    case TKnownTarget::kAbsent:
      return TLooked::kAbsent;
    case TKnownTarget::kFile:
      return TLooked::kFile;
    case TKnownTarget::kFolder:
      return TLooked::kFolder;
    case TKnownTarget::kUnknown:
      break;
  }
  return ops_.Look(path);
}

// A file of the name goes before a plain upload writes it; a folder of that name is never
// deleted, and nothing is sent onto it.
bool TReplacingUpload::ClearName(const std::string& path, TKnownTarget known) {
  const TLooked looked = Looked(path, known);
  if (looked == TLooked::kUnlisted || looked == TLooked::kFolder) return false;
  return looked == TLooked::kAbsent || ops_.DeleteBeforeWrite(path);
}

// The link will not rename: the file goes up again, from the local file, straight to the
// target's name. The temporary file stays until that upload is done.
TUploadStep TReplacingUpload::AfterRefusal() {
  if (habits_.ClearsBeforePlainUpload && !ClearName(target_, TKnownTarget::kUnknown)) {
    leftBehind_ = temporary_;
    return TUploadStep::kFailed;
  }
  stage_ = TStage::kPlainAgain;
  return TUploadStep::kSendAgain;
}

// What a statement's listing said of the target may be older than the folder: another client
// may have put a file there since, and the rename is then refused. Only a fresh look tells such
// a refusal from a link that does not rename at all.
TReplacingUpload::TPlaced TReplacingUpload::Place() {
  if (habits_.RenamesOverFile) return RenameOver();
  const TPlaced placed = DeleteThenRename(known_);
  if (placed != TPlaced::kRenameRefused || known_ == TKnownTarget::kUnknown) return placed;
  return DeleteThenRename(TKnownTarget::kUnknown);
}

// The rename is tried over the old file first; a link that refuses has the old one deleted and
// the rename sent again. When that delete's answer is lost, the old file may be gone already. A
// delete refused for want of a file to delete leaves nothing in the way of a plain upload.
TReplacingUpload::TPlaced TReplacingUpload::RenameOver() {
  switch (ops_.Rename(temporary_, target_)) {
    case TAnswer::kDone:
      return TPlaced::kReplaced;
    case TAnswer::kInTheWay:
      break;
    case TAnswer::kRefused:
    case TAnswer::kLost:
      return TPlaced::kRenameRefused;
  }
  switch (ops_.DeleteOld(target_)) {
    case TAnswer::kDone:
      break;
    case TAnswer::kLost:
      return TPlaced::kLeftBehind;
    case TAnswer::kRefused:
    case TAnswer::kInTheWay: {
      // A folder that cannot be listed may still hold the file.
      const TLooked looked = ops_.Look(target_);
      return looked == TLooked::kFile || looked == TLooked::kUnlisted ? TPlaced::kTargetKept
                                                                      : TPlaced::kRenameRefused;
    }
  }
  return ops_.Rename(temporary_, target_) == TAnswer::kDone ? TPlaced::kReplaced
                                                            : TPlaced::kRenameRefused;
}

// The old file goes first; a folder of the target's name is never deleted.
TReplacingUpload::TPlaced TReplacingUpload::DeleteThenRename(TKnownTarget known) {
  const TLooked looked = Looked(target_, known);
  if (looked == TLooked::kUnlisted || looked == TLooked::kFolder) return TPlaced::kTargetKept;
  if (looked == TLooked::kFile && ops_.DeleteOld(target_) != TAnswer::kDone) {
    // A delete whose answer was lost may still have happened: the folder tells. When it cannot
    // be listed, the old file may be gone, and the new one waits whole under its temporary name.
    const TLooked after = ops_.Look(target_);
    if (after == TLooked::kUnlisted) return TPlaced::kLeftBehind;
    if (Present(after)) return TPlaced::kTargetKept;
  }
  return RenameIntoPlace();
}

// A rename whose answer was lost is sent again only while the file still waits under its
// temporary name.
TReplacingUpload::TPlaced TReplacingUpload::RenameIntoPlace() {
  for (int tried = 0; tried < habits_.RenameAttempts && ops_.Connected(); ++tried) {
    const TAnswer answer = ops_.Rename(temporary_, target_);
    if (answer == TAnswer::kDone) return TPlaced::kReplaced;
    if (answer == TAnswer::kRefused) return TPlaced::kRenameRefused;
    const TLooked temporary = ops_.Look(temporary_);
    if (temporary == TLooked::kUnlisted) continue;
    if (temporary == TLooked::kAbsent)
      return Present(ops_.Look(target_)) ? TPlaced::kReplaced : TPlaced::kLeftBehind;
  }
  return TPlaced::kLeftBehind;
}
