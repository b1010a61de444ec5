#include "app/PackageLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "app/ArchivePackage.h"
#include "app/Program.h"

const char* const kPackageBusyMessage = "Stowmaster is already running for this package";
const char* const kPackageUnlockableMessage =
    "This package folder cannot be locked: a second Stowmaster run for it would not be stopped";

namespace {
TFolderLockCall lockCall = &flock;
bool unlockable = false;
std::function<void()> onClaimed;

bool LockOpened(const char* path, int flags) {
  // Close-on-exec: a program the run starts must not keep the package claimed after we end.
  const int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) return true;
  int result;
  do {
    result = lockCall(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  unlockable = result != 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL);
  if (result == 0) return true;  // the descriptor stays open, and the lock held, until exit
  const bool busy = errno == EWOULDBLOCK;
  close(fd);
  return !busy;
}
}  // namespace

bool LockPackageFolder(const std::string& folder) {
  return LockOpened(folder.c_str(), O_RDONLY | O_DIRECTORY);
}

bool LockPackageArchive(const std::string& archive) {
  return LockOpened(archive.c_str(), O_RDONLY);
}

bool LockProgramPackage() {
  if (!ProgramArchiveIdentity().empty()) return LockPackageArchive(ProgramArchiveIdentity());
  return LockPackageFolder(std::filesystem::path(ProgramPath()).parent_path().string());
}

bool PackageFolderUnlockable() {
  return unlockable;
}

void SetFolderLockCall(TFolderLockCall call) {
  lockCall = call != nullptr ? call : &flock;
}

TPackageClaim ClaimProgramPackage(std::string& refusal) {
  if (!LockProgramPackage()) {
    refusal = kPackageBusyMessage;
    return TPackageClaim::Busy;
  }
  // Unpacked only once the package is this run's: a second run leaves the first one's alone.
  if (!ProgramArchive().empty()) refusal = UnpackProgramArchive();
  if (!refusal.empty()) return TPackageClaim::Refused;
  if (onClaimed) onClaimed();
  return TPackageClaim::Claimed;
}

void SetOnPackageClaimed(std::function<void()> work) {
  onClaimed = std::move(work);
}
