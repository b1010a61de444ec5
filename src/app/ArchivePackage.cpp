/*
 * Keeps the program's archive both as given and as its real path, and unpacks it into a private
 * folder that becomes the program's folder. SetProgramArchive has to run before
 * UnpackProgramArchive, which reads both. TUnpackedArchive owns at most one folder at a time.
 */
#include "app/ArchivePackage.h"

#include <climits>
#include <cstdlib>

#include "app/PackageArchive.h"
#include "app/PrivateFolder.h"
#include "app/Program.h"
#include "settings/FallbackFolders.h"
#include "toolkit/ProcessExit.h"

namespace {
std::string given;
std::string identity;
TUnpackedArchive programCopy;
}  // namespace

void SetProgramArchive(const std::string& archive) {
  given = archive;
  identity.clear();
  if (archive.empty()) return;
  char real[PATH_MAX];
  // A path that cannot be resolved serves as the identity just as it was given.
  identity = realpath(archive.c_str(), real) != nullptr ? real : archive;
}

const std::string& ProgramArchive() {
  return given;
}

const std::string& ProgramArchiveIdentity() {
  return identity;
}

std::string UnpackProgramArchive() {
  const std::string refusal = programCopy.Unpack(given);
  // A refusal returns before the program path and the package archive are changed.
  if (!refusal.empty()) return refusal;
  // Every controlled ending goes through the exit routine or back through main; both remove it.
  AddExitCleanup(RemoveProgramArchiveFolder);
  SetPackageArchive(programCopy.Folder(), identity);
  SetProgramPath(programCopy.Folder() + "/stowmaster");
  return "";
}

void RemoveProgramArchiveFolder() {
  programCopy.Remove();
}

TUnpackedArchive::~TUnpackedArchive() {
  Remove();
}

std::string TUnpackedArchive::Unpack(const std::string& archive) {
  Remove();
  TPackageArchive package;
  std::string refusal;
  if (package.Open(archive, refusal)) {
    folder_ = MakePrivateFolder(package.RootBytes(), package.RootEntries(), refusal);
    if (!folder_.empty() && package.UnpackRoot(folder_, refusal)) {
      root_ = package.Root();
      return "";
    }
  }
  // A folder made before the unpacking failed goes here, so Folder() and Root() are both empty
  // after a refusal.
  Remove();
  return ArchiveRefusalLine(archive, refusal);
}

void TUnpackedArchive::Remove() {
  if (!folder_.empty()) RemovePrivateFolder(folder_);
  folder_.clear();
  root_.clear();
}
