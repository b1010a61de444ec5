#include "settings/FallbackFolders.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// FNV-1a: short, stable across runs and builds, and plenty to tell packages apart.
std::uint64_t Hash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

fs::path UserFolder(const char* variable, const char* underHome) {
  const char* set = std::getenv(variable);
  if (set != nullptr && set[0] == '/') return set;
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / underHome;
}

struct TArchiveIdentity {
  std::string UnpackedFolder;
  std::string Path;
} packageArchive;

fs::path WithoutFinalSeparator(fs::path path) {
  if (!path.has_filename()) path = path.parent_path();
  return path;
}

bool MakePrivateFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) return false;
  fs::permissions(folder, fs::perms::owner_all, ec);
  return true;
}
}  // namespace

void SetPackageArchive(const std::string& unpackedFolder, const std::string& archivePath) {
  packageArchive = {WithoutFinalSeparator(unpackedFolder).string(), archivePath};
}

bool IsUnpackedArchive(const std::string& packageFolder) {
  return !packageArchive.UnpackedFolder.empty() &&
         WithoutFinalSeparator(packageFolder).string() == packageArchive.UnpackedFolder;
}

bool PackageFolderTakesOwnFiles(const std::string& packageFolder) {
  return !IsUnpackedArchive(packageFolder) && FolderTakesFiles(packageFolder);
}

std::string PackageKey(const std::string& packageFolder) {
  std::error_code ec;
  const std::string& identity =
      IsUnpackedArchive(packageFolder) ? packageArchive.Path : packageFolder;
  fs::path real = fs::weakly_canonical(identity, ec);
  if (ec) real = fs::absolute(identity, ec);
  real = WithoutFinalSeparator(real);  // a folder given with a final "/"
  char hash[17];
  std::snprintf(hash, sizeof hash, "%012llx",
                static_cast<unsigned long long>(Hash(real.string()) & 0xFFFFFFFFFFFFull));
  return real.filename().string() + "-" + hash;
}

std::string FallbackStateFolder(const std::string& packageFolder) {
  const fs::path folder = UserFolder("XDG_STATE_HOME", ".local/state") / "stowmaster/packages" /
                          PackageKey(packageFolder);
  if (!MakePrivateFolders(folder)) return "";
  return folder.string() + "/";
}

std::string FallbackSettingsPath(const std::string& packageFolder) {
  return (UserFolder("XDG_CONFIG_HOME", ".config") / "stowmaster/packages" /
          PackageKey(packageFolder) / "Stowmaster.ini")
      .string();
}

bool MakeFallbackSettingsFolder(const std::string& packageFolder) {
  return MakePrivateFolders(fs::path(FallbackSettingsPath(packageFolder)).parent_path());
}

bool FolderTakesFiles(const std::string& folder) {
  const std::string where = folder.empty() ? "." : folder;
  std::error_code ec;
  return fs::is_directory(where, ec) && access(where.c_str(), W_OK | X_OK) == 0;
}
