#pragma once
#include <functional>
#include <string>

// The text shown when another run holds the package.
extern const char* const kPackageBusyMessage;

// Claims the package folder for this process, so that two runs never share its temporary file
// and log. Locks the folder's own descriptor, which writes nothing (a read-only package works
// too) and lets go however the process ends. Returns false only when another process holds the
// lock; a folder that cannot be opened is left to the run to report.
bool LockPackageFolder(const std::string& folder);
// The same for a package archive: a lock on the archive file, opened for reading only.
bool LockPackageArchive(const std::string& archive);
// The same for the program's package: its archive when it has one, else its folder.
bool LockProgramPackage();
// The package folder's file system could not lock it (ENOLCK, EOPNOTSUPP, EINVAL, as some network
// file systems answer): the run goes on, and says so once its state is reset.
bool PackageFolderUnlockable();
extern const char* const kPackageUnlockableMessage;
// Test seam: the call that locks the folder's descriptor, as flock().
using TFolderLockCall = int (*)(int fd, int operation);
void SetFolderLockCall(TFolderLockCall call);

// Work that needs the package as the run reads it, done once it is claimed (and, for an
// archive, unpacked), before the window is made.
void SetOnPackageClaimed(std::function<void()> work);

enum class TPackageClaim { Claimed, Busy, Refused };
// Locks the program's package and, for an archive, unpacks it. Busy or Refused come with the
// line to show in refusal.
TPackageClaim ClaimProgramPackage(std::string& refusal);
