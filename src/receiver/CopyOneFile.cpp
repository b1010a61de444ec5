#include <sys/stat.h>

#include <memory>
#include <optional>
#include <utility>

#include "receiver/ActionReports.h"
#include "receiver/CopyPaths.h"
#include "receiver/FileActions.h"
#include "receiver/HeldSearch.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/RestartDuringCopy.h"
#include "receiver/ToppyLink.h"
#include "receiver/UploadRoom.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "toolkit/ReplacingFile.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

namespace {

constexpr int kUsbPollMs = 100;

void ShowCopyPercent(int percent) {
  if (DisplayRun.MsgTime > 0 && DisplayRun.DisplayProgress)
    ShowHelpText("Copy " + std::to_string(percent) + "% complete");
}

bool FolderExists(const std::string& folder, bool onReceiver) {
  return onReceiver ? ToppyDirectoryExists(folder) : LocalFolderExists(folder);
}

bool FileExistsOnItsSide(const TCopyEnd& end) {
  return end.ActsOnReceiver ? ToppyFileExists(TextOf(end)) : LocalFileExists(TextOf(end));
}

// In demonstration mode a receiver path or an absolute local path counts as present: only a
// relative local path is really looked for.
bool SourcePresent(const TCopyEnd& end) {
  if (FileExistsOnItsSide(end)) return true;
  if (!IsDemonstration()) return false;
  const std::string& source = TextOf(end);
  return source.find(':') != std::string::npos || (!source.empty() && source.front() == '/');
}

// The local source of an upload, opened once beneath its folder: the copy's presence test, the
// room it needs and the path the link reads all come from the one opened file.
std::optional<TLocalHandle> OpenLocalSource(const TCopyEnd& source) {
  if (source.ActsOnReceiver || IsDemonstration()) return std::nullopt;
  return OpenCopySource(TextOf(source));
}

std::optional<uint64_t> SizeOf(const TLocalHandle& file) {
  struct stat info {};
  if (fstat(file.Fd(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

// Between two passes the wait over USB blocks until the next event or poll tick; the other
// modes wait inside the percentage call or not at all.
class TCopyPollTick {
 public:
  TCopyPollTick() : active_(ActiveToppyLink().PollsCopyProgress()) {
    if (active_) id_ = Loop().StartTimer(kUsbPollMs, [] {});
  }
  ~TCopyPollTick() {
    if (active_ && HasLoop()) Loop().StopTimer(id_);
  }
  void Wait() {
    if (active_) Loop().WaitForEvents();
  }

 private:
  bool active_;
  TEventLoop::TTimerId id_ = 0;
};

void WaitForCopy() {
  TCopyPollTick tick;
  for (;;) {
    Loop().ProcessPendingEvents();
    ShowCopyPercent(ToppyCopyProgress());
    if (ReceiverRun.CopyFinished) return;
    tick.Wait();
  }
}

// Where the copy reads and writes, made ready before it starts. The local side is opened inside
// the package first, and the link is handed what was opened, never the name to look up again.
// A download has one temporary file, made here beside the target: the link writes into it, and
// it takes the target's place only once the copy has ended well. An upload that cannot fit
// beside the file it replaces is not started.
class TCopyTarget {
 public:
  TCopyTarget(const TCopyEnd& source, const TCopyEnd& destination, bool noOverwrite,
              std::optional<TLocalHandle> sourceFile)
      : sourceFile_(std::move(sourceFile)),
        sourcePath_(TextOf(source)),
        path_(TextOf(destination)),
        noOverwrite_(noOverwrite),
        ready_(Prepare(source, destination)) {}
  bool Ready() const { return ready_; }
  const std::string& SourcePath() const { return sourcePath_; }
  const std::string& Path() const { return path_; }
  // The link took the copy on: what it writes may take the target's place.
  void Started() { started_ = true; }
  // After the wait: a download that the link took on and that arrived whole replaces the
  // target, and its temporary file goes either way. Only the first call acts.
  void Finish() {
    if (download_ && started_ && !ReceiverRun.CopyFailed && !download_->Commit())
      ReceiverRun.CopyFailed = true;
    download_.reset();
  }

 private:
  bool Prepare(const TCopyEnd& source, const TCopyEnd& destination) {
    if (IsDemonstration()) return true;
    if (!ActiveToppyLink().TakesLocalPath(source.ActsOnReceiver ? destination : source))
      return false;
    if (source.ActsOnReceiver) {
      spot_ = OpenCopyTarget(TextOf(destination));
      if (!spot_) return false;
      RemoveLeftoverTemporaries(spot_->Folder.Fd());
      download_ = std::make_unique<TReplacingFile>(
          spot_->Path(), noOverwrite_ ? TPlacing::kKeepExisting : TPlacing::kReplace);
      if (!download_->IsOpen()) return false;
      path_ = download_->ProcPath();
      return true;
    }
    if (!sourceFile_) return false;
    sourcePath_ = sourceFile_->ProcPath();
    return !destination.ActsOnReceiver || TakeRoomForUpload(NameOf(source), SizeOf(*sourceFile_));
  }

  std::optional<TLocalHandle> sourceFile_;
  std::optional<TLocalSpot> spot_;  // outlives the download's temporary file, which lies in it
  std::unique_ptr<TReplacingFile> download_;
  std::string sourcePath_;
  std::string path_;
  bool noOverwrite_;
  bool started_ = false;
  bool ready_;
};

// The copy whose end the run waits for, so that an ending of the program can finish it.
TCopyTarget* copyUnderWay = nullptr;

class TCopyUnderWay {
 public:
  explicit TCopyUnderWay(TCopyTarget& target) { copyUnderWay = &target; }
  ~TCopyUnderWay() { copyUnderWay = nullptr; }
  TCopyUnderWay(const TCopyUnderWay&) = delete;
  TCopyUnderWay& operator=(const TCopyUnderWay&) = delete;
};

void EndCopyWait() {
  WaitForCopy();
  if (DisplayRun.DisplayProgress && MainForm != nullptr) MainForm->HelpPanel->Hide();
}

// A copy that could not put its file in the target's place after the old one was deleted (a cut
// link, or a refused rename whose plain upload failed too) leaves the complete new file under its
// temporary name: the log says where, so that it can be put right by hand.
void ReportLeftBehind() {
  const std::string left = ToppyLeftUnderTemporaryName();
  if (!left.empty()) AddLogLine(LeftBehindLine(left));
}

// A copy that ended well leaves its file where the statement's listing can show it; one that
// failed may have left anything on either side, so both folders are listed afresh.
void NoteCopyOutcome(const TCopyEnd& source, const TCopyEnd& destination, bool copied) {
  if (copied) {
    if (destination.ActsOnReceiver) NoteCopiedTo(TextOf(destination));
    return;
  }
  if (source.ActsOnReceiver) ForgetFolderOf(TextOf(source));
  if (destination.ActsOnReceiver) ForgetFolderOf(TextOf(destination));
}

}  // namespace

void CopyOneFile(const TCopyEnd& source, const TCopyEnd& given, bool noOverwrite) {
  const std::string name = NameOf(source);
  const std::string& givenText = TextOf(given);
  const bool intoFolder = EndsWithSeparator(given);
  const std::string folder =
      intoFolder ? givenText.substr(0, givenText.size() - 1) : FolderOf(given);
  const TCopyEnd destination =
      intoFolder ? MakeEndOnSide(givenText + name, IsOnReceiver(given)) : given;
  // The folder begins as the destination does: on its side, unless it is empty.
  const bool folderOnReceiver = destination.ActsOnReceiver && !folder.empty();
  const std::string what = Quoted(name) + " to " + Quoted(TextOf(destination));
  if (intoFolder && source.ActsOnReceiver && !destination.ActsOnReceiver &&
      !IsSafeNameForLocalFolder(name)) {
    // A name from the receiver must not lead the local file outside its folder.
    ShowFailure("Error: Failed to copy " + what);
    return;
  }

  ShowRoutine("Checking that directory " + Quoted(folder) + " exists");
  if (!FolderExists(folder, folderOnReceiver) && !IsDemonstration()) {
    ShowFailure("Error: Destination directory " + Quoted(folder) + " does not exist");
    return;
  }
  if (noOverwrite && !IsDemonstration() && FileExistsOnItsSide(destination)) {
    ShowRoutine(TextOf(destination) + " already exists and not overwritten");
    return;
  }
  std::optional<TLocalHandle> sourceFile = OpenLocalSource(source);
  if (!sourceFile && !SourcePresent(source)) {
    ShowFailure("Error: Unable to locate " + Quoted(name) + " in selected directory");
    return;
  }

  ShowRoutine("Copying " + what);
  ReceiverRun.CopyFinished = false;
  ReceiverRun.CopyFailed = false;
  ReceiverRun.CopyProgress = 0;
  ShowCopyPercent(0);
  bool started = false;
  {  // an unfinished download's temporary file goes before the outcome is reported
    TCopyTarget target(source, destination, noOverwrite, std::move(sourceFile));
    // From the call on, since an ending may come while the link's failure is shown: the
    // temporary file goes then too.
    const TCopyUnderWay underWay(target);
    started = target.Ready() && ToppyCopyFile(target.SourcePath(), target.Path());
    if (started) {
      target.Started();
      EndCopyWait();
      target.Finish();
    }
  }
  NoteCopyOutcome(source, destination, started && !ReceiverRun.CopyFailed);
  if (!started) {
    // No copy is under way, and a wait for its end (closing the program) must not hang.
    ReceiverRun.CopyFinished = true;
    ShowFailure("Error: Failed to copy " + what);
    ReportLeftBehind();
  } else if (ReceiverRun.CopyFailed) {
    ShowFailure("Failure during copy of " + what);
    ReportLeftBehind();
  } else {
    ShowRoutine("Successfully copied " + what);
  }
}

void FinishCopyUnderWay() {
  if (copyUnderWay == nullptr) return;
  WaitUntil([] { return ReceiverRun.CopyFinished; });
  if (copyUnderWay != nullptr) copyUnderWay->Finish();
}

void CancelCopyUnderWay() {
  if (copyUnderWay == nullptr || ReceiverRun.CopyFinished) return;
  if (ActiveToppyLink().CancelCopy())
    AddLogLine("The copy under way is stopped: the program is ending");
}
