/*
 * Recognises a start that names no work, and makes a folder the package by way of the program
 * path.
 */
#include "app/MenuStart.h"

#include <filesystem>

#include "app/Program.h"

bool IsMenuStart(const TProgramOptions& options) {
  if (!options.PackageFolder.empty() || !options.ScriptArgument.empty()) return false;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(ProgramPath()).parent_path();
  return !std::filesystem::exists(folder / "Stowmaster.cfg", ec);
}

void UsePackageFolder(const std::string& folder) {
  // Only the parent folder counts; the last part is just a name.
  SetProgramPath((std::filesystem::path(folder) / "stowmaster").string());
}
