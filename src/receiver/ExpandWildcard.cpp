#include <vector>

#include "app/RunState.h"
#include "ftp/ToppyFTP.h"
#include "receiver/CopyPaths.h"
#include "receiver/FileActions.h"
#include "receiver/HeldSearch.h"
#include "receiver/LinkObjects.h"
#include "receiver/ReceiverLink.h"
#include "receiver/UsbLinkOps.h"
#include "toolkit/LocalFiles.h"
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
    const std::string path = folder + "\\" + pattern;
    if (RunState.CommsMode == 1) {
      TUsbLinkOps& usb = UsbComponent();
      auto held = HeldMatchingFiles(usb, path, kFileListCapacity);
      names = held ? std::move(*held) : usb.FindFiles(path, kFileListCapacity);
    }
    if (RunState.CommsMode == 2) {
      TToppyFTP& ftp = FtpLink();
      auto held = HeldMatchingFiles(ftp, path);
      names = held ? std::move(*held) : ftp.MatchingFiles(path);
    }
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    RunState.InstallFailed = true;
  }
  return names;
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  if (IsReceiverSide(folder)) return FindReceiverFiles(folder, pattern);
  if (!LocalFolderExists(folder)) return {};
  return FindLocalFiles(folder, pattern, kFileListCapacity);
}

}  // namespace

int ExpandWildcard(const std::string& pattern) {
  for (std::string& entry : RunState.FileList) entry.clear();
  const bool onReceiver = StartsWith(pattern, "#:");
  if (onReceiver && RunState.CommsMode != 1 && RunState.CommsMode != 2) return 0;
  const std::size_t cut = LastSeparator(pattern);
  // Without a separator there is no folder to search.
  if (cut == std::string::npos) return 0;
  const std::string folder = pattern.substr(0, cut);
  int count = 0;
  for (const std::string& name : FindFiles(folder, pattern.substr(cut + 1))) {
    if (count == kFileListCapacity) break;
    RunState.FileList[count++] = folder + "\\" + name;
  }
  return count;
}
