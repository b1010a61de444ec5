#include <fcntl.h>
#include <unistd.h>

#include "receiver/CopyPaths.h"
#include "receiver/FileActions.h"
#include "receiver/ReceiverPath.h"
#include "receiver/ReceiverRunState.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {

TTemporaryFolderRule temporaryFolderRule;

constexpr std::size_t kDestinationLimit = 100;
constexpr std::size_t kMarkerCut = 100;
const std::string kNoOverwrite = ":NoOverwrite";
const std::string kSeparator = " to ";
const std::string kTemporaryName = "Stowmaster.temp";

TTemporaryFolder TemporaryFolder() {
  if (temporaryFolderRule) return temporaryFolderRule(ReceiverRun.AppDir);
  return {ReceiverRun.AppDir, ReceiverRun.AppDir};
}

// Whatever stands at the temporary file's name goes, a link too, through its folder's
// descriptor: no link on the way to the folder is followed.
void DeleteTemporaryFile() {
  const TTemporaryFolder temporary = TemporaryFolder();
  const auto folder = OpenLocalFolderBeneath(temporary.Folder, temporary.Beneath);
  if (folder) unlinkat(folder->Fd(), kTemporaryName.c_str(), 0);
}

// The folder beneath which a local end of a copy is opened.
std::string FolderBeneath(const std::string& path) {
  const TTemporaryFolder temporary = TemporaryFolder();
  return path == temporary.Folder + kTemporaryName ? temporary.Beneath : ReceiverRun.AppDir;
}

struct TCopyPaths {
  std::string Source;
  std::string Destination;
};

TCopyPaths SplitCopyText(const std::string& text) {
  const std::size_t at = text.find(kSeparator);
  if (at == std::string::npos) return {Trim(text), ""};
  return {Trim(text.substr(0, at)), Trim(text.substr(at + kSeparator.size(), kDestinationLimit))};
}

// Takes the marker and what follows it (with the character before it) off the argument.
bool TakeNoOverwrite(std::string& argument) {
  const std::size_t at = argument.find(kNoOverwrite);
  if (at == std::string::npos || at == 0) return false;
  argument.erase(at - 1, kMarkerCut);
  return true;
}

// The routing takes at most as many characters of the mapped destination as the statement
// takes of the written one, so a mapping that lengthens a long destination cuts its end.
std::string RoutedDestination(const std::string& mapped) {
  return Trim(mapped.substr(0, kDestinationLimit));
}

bool HasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

void CopyEveryMatch(int count, const TCopyEnd& destination, bool noOverwrite) {
  for (int i = 0; i < count; ++i) {
    ToggleDisplayProgress();
    // No new copy starts while the user decides whether to abort.
    WaitUntil([] { return MainForm == nullptr || !MainForm->AYS->Visible(); });
    RouteCopy(MakeCopyEnd(Trim(ReceiverRun.FileList[i])), destination, noOverwrite);
  }
}

// Receiver to receiver: down into a local temporary file, up again, then the file goes. A
// temporary file left by an earlier run is removed first, so a failed download can never send
// an old file up in its place. Sent into a folder, the file keeps its own name.
void CopyThroughTemporaryFile(const TCopyEnd& source, const TCopyEnd& destination,
                              bool noOverwrite) {
  const TCopyEnd temporary = MakeCopyEnd(TemporaryCopyPath());
  DeleteTemporaryFile();
  const TCopyEnd target = EndsWithSeparator(destination)
                              ? MakeCopyEnd(TextOf(destination) + NameOf(source))
                              : destination;
  CopyOneFile(source, temporary, false);
  CopyOneFile(temporary, target, noOverwrite);
  DeleteTemporaryFile();
}

}  // namespace

void DoCopyFile(const std::string& argument) {
  std::string rest = argument;
  const bool noOverwrite = TakeNoOverwrite(rest);
  const TCopyPaths written = SplitCopyText(rest);
  const std::string source = MapScriptPath(written.Source, TPathRole::Source);
  const TCopyEnd destination =
      MakeCopyEnd(RoutedDestination(MapScriptPath(written.Destination, TPathRole::Destination)));
  if (!HasWildcard(rest)) {
    RouteCopy(MakeCopyEnd(source), destination, noOverwrite);
    return;
  }
  const int count = ExpandWildcard(source);
  if (count == 0) {
    ShowProgressMsg("Error: Unable to locate any files satisfying \"" + source + "\"", true, 5);
    ReceiverRun.InstallFailed = true;
    return;
  }
  CopyEveryMatch(count, destination, noOverwrite);
}

void SetTemporaryFolderRule(TTemporaryFolderRule rule) {
  temporaryFolderRule = std::move(rule);
}

// In the package folder, unless it is read-only; then in the user's own folder for the package.
std::string TemporaryCopyPath() {
  return TemporaryFolder().Folder + kTemporaryName;
}

std::optional<TLocalHandle> OpenCopySource(const std::string& source) {
  return OpenLocalSourceBeneath(source, FolderBeneath(source));
}

std::optional<TLocalSpot> OpenCopyTarget(const std::string& target) {
  return OpenLocalTargetBeneath(target, FolderBeneath(target));
}

namespace {
// Between two local files: both ends are opened first, and the copy reads and writes through
// them.
void CopyBetweenLocalFiles(const std::string& from, const std::string& to, bool noOverwrite) {
  const auto source = OpenCopySource(from);
  if (!source) return;
  const auto target = OpenCopyTarget(to);
  if (target) CopyLocalFile(source->ProcPath(), target->Path(), noOverwrite);
}
}  // namespace

void RouteCopy(const TCopyEnd& source, const TCopyEnd& destination, bool noOverwrite) {
  const int onReceiver = source.RoutedToReceiver + destination.RoutedToReceiver;
  if (onReceiver == 0) {
    // Between two local files nothing is reported, whatever the outcome.
    CopyBetweenLocalFiles(TextOf(source), TextOf(destination), noOverwrite);
  } else if (onReceiver == 1) {
    CopyOneFile(source, destination, noOverwrite);
  } else {
    CopyThroughTemporaryFile(source, destination, noOverwrite);
  }
}
