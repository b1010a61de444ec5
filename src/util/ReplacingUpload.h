#pragma once
#include <string>

#include "util/ListedEntry.h"

// An upload that never destroys the file it replaces: the new file goes up under a temporary
// name beside its target (ReplacementName.h), and only once all of it has arrived does it take
// the target's place. Every link uploads so, through this one policy, over its own operations;
// it declares what differs (TReplaceHabits). Names are in the link's own form.

// What a look into the folder found under a name.
enum class TLooked { kAbsent, kFile, kFolder, kUnlisted };
// How a request that changes the receiver was answered: kLost when it is not known whether it
// was carried out; kInTheWay when a rename was refused onto a name that may be taken.
enum class TAnswer { kDone, kRefused, kLost, kInTheWay };

// What a link declares of itself.
struct TReplaceHabits {
  // Its rename may take the place of an existing file (as FTP servers may): the new file is
  // renamed first, and the old one deleted only when that is refused. Otherwise the old file is
  // deleted first.
  bool RenamesOverFile = false;
  // A file written over keeps the old one's tail (as a receiver over USB does): a file of the
  // name a plain upload writes goes first.
  bool ClearsBeforePlainUpload = false;
  // How often a rename whose answer was lost is sent, at most (while the link stays up).
  int RenameAttempts = 1;
};

// The link's operations the policy works through.
class TReplaceOps {
 public:
  virtual ~TReplaceOps() = default;
  virtual TLooked Look(const std::string& path) = 0;
  // Deletes the old file in the new one's way.
  virtual TAnswer DeleteOld(const std::string& path) = 0;
  // Deletes a file of the name a plain upload is about to write; true when it is gone.
  virtual bool DeleteBeforeWrite(const std::string& path) = 0;
  virtual TAnswer Rename(const std::string& from, const std::string& to) = 0;
  // Removes what this upload wrote under its temporary name, as far as the link allows; a
  // failure here never turns the upload's outcome into a link failure.
  virtual void DropTemporary(const std::string& path) = 0;
  // The link is still up (a lost answer is worth asking again).
  virtual bool Connected() = 0;
};

// What the link does next, after a transfer of the upload ended.
enum class TUploadStep {
  kSucceeded,
  kFailed,
  kSendAgain,   // the link will not rename: send the file again, straight to the target's name
  kLeftBehind,  // the old file may be gone, and the whole new one waits under its temporary name
};

// One upload: Begin names what to send to, and each transfer's end is told to Ended, which
// answers the next step.
class TReplacingUpload {
 public:
  TReplacingUpload(TReplaceOps& ops, TReplaceHabits habits) : ops_(ops), habits_(habits) {}

  // The name the file is sent to first: a temporary name drawn for this upload alone (passed
  // over while known or seen to be taken, so nothing is ever deleted or written over under it
  // but this upload's own file), or the target itself when its name leaves no room for one.
  // Empty when the upload must not start. known tells what the statement's listing shows of a
  // name; it is used until this call returns.
  std::string Begin(const std::string& target, const TEntryLookup& known);
  TUploadStep Ended(bool transferred);
  // After a kLeftBehind, once the link is back and the old file is gone: the rename into the
  // target's place, sent as Ended sends it; true when the new file took the place.
  bool RenameAgain() { return RenameIntoPlace() == TPlaced::kReplaced; }
  // The link cut the transfer off: where the whole new file stays, if it is anywhere (after a
  // refused rename, under its temporary name); empty otherwise.
  std::string CutOff() const;

  const std::string& Target() const { return target_; }
  const std::string& Temporary() const { return temporary_; }
  // What the listing showed of the target when the upload began.
  TKnownTarget KnownTarget() const { return known_; }
  // Where the whole new file was left when it could not take the target's place; empty when
  // it was not.
  const std::string& LeftBehind() const { return leftBehind_; }

 private:
  enum class TPlaced { kReplaced, kTargetKept, kRenameRefused, kLeftBehind };
  enum class TStage { kPlainOnly, kTemporary, kPlainAgain };

  bool NameTaken(const std::string& path, TKnownTarget known, bool& unlisted);
  TLooked Looked(const std::string& path, TKnownTarget known);
  bool ClearName(const std::string& path, TKnownTarget known);
  TPlaced Place();
  TPlaced RenameOver();
  TPlaced DeleteThenRename(TKnownTarget known);
  TPlaced RenameIntoPlace();
  TUploadStep AfterRefusal();

  TReplaceOps& ops_;
  TReplaceHabits habits_;
  TStage stage_ = TStage::kPlainOnly;
  std::string target_;
  std::string temporary_;
  TKnownTarget known_ = TKnownTarget::kUnknown;
  std::string leftBehind_;
};
