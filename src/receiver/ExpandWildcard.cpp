#include <vector>

#include "receiver/CopyPaths.h"
#include "receiver/FileActions.h"
#include "receiver/ModeQueries.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/ToppyLink.h"
#include "toolkit/LocalFiles.h"
#include "toolkit/LocalHandles.h"
#include "toolkit/ProcessExit.h"
#include "util/TextRoutines.h"

namespace {

// The receiver's files that match: over USB the component's search, over FTP the folder's
// listing matched with the same rule. A search that raises ends with what it found and fails
// the run.
std::vector<std::string> FindReceiverFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  if (!ToppyDirectoryExists(folder)) return names;
  try {
    names = ActiveToppyLink().List(folder + "\\" + pattern, kFileListCapacity);
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    ReceiverRun.InstallFailed = true;
  }
  return names;
}

// A local folder is read through its descriptor, opened inside the package with no link on the
// way, so that the names come from the folder the copies will open.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  if (IsReceiverSide(folder)) return FindReceiverFiles(folder, pattern);
  const auto opened = OpenLocalFolderBeneath(folder, ReceiverRun.AppDir);
  if (!opened) return {};
  return FindLocalFiles(opened->ProcPath(), pattern, kFileListCapacity);
}

}  // namespace

int ExpandWildcard(const std::string& pattern) {
  for (std::string& entry : ReceiverRun.FileList) entry.clear();
  const bool onReceiver = StartsWith(pattern, "#:");
  if (onReceiver && IsDemonstration()) return 0;
  const std::size_t cut = LastSeparator(pattern);
  // Without a separator there is no folder to search.
  if (cut == std::string::npos) return 0;
  const std::string folder = pattern.substr(0, cut);
  int count = 0;
  for (const std::string& name : FindFiles(folder, pattern.substr(cut + 1))) {
    if (count == kFileListCapacity) break;
    ReceiverRun.FileList[count++] = folder + "\\" + name;
  }
  return count;
}
