/*
 * Tells a start without a package from one that has one, and records a chosen folder or archive as
 * the program's path or archive, from which the run takes its package.
 */
#include "app/MenuStart.h"

#include <filesystem>

#include "app/ArchivePackage.h"
#include "app/PackageArchive.h"
#include "app/Program.h"

bool IsMenuStart(const TProgramOptions& options) {
  if (!options.PackageFolder.empty() || !options.PackageArchive.empty() ||
      !options.ScriptArgument.empty())
    return false;
  // With an error code, exists answers false on failure, so a folder that cannot be examined
  // counts as holding no script.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(ProgramPath()).parent_path();
  return !std::filesystem::exists(folder / "Stowmaster.cfg", ec);
}

void UsePackageFolder(const std::string& folder) {
  // Only the parent folder matters to readers of this path: /a/pkg is stored as /a/pkg/stowmaster.
  SetProgramPath((std::filesystem::path(folder) / "stowmaster").string());
}

void UsePackageArchive(const std::string& archive) {
  SetProgramArchive(archive);
}

void UseChosenPackage(const std::string& file) {
  if (HasArchiveName(file))
    UsePackageArchive(file);
  else
    UsePackageFolder(std::filesystem::path(file).parent_path().string());
}
