#include "settings/FallbackFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  // A relative path counts as unset, since it would change meaning with the working folder.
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

const char* const kOwnFolder = "stowmaster";
const char* const kPackagesFolder = "packages";

fs::path StateBase() {
  return UserFolder("XDG_STATE_HOME", ".local/state");
}

fs::path ConfigBase() {
  return UserFolder("XDG_CONFIG_HOME", ".config");
}

// The base folder may be a link, as users make them, and is made as needed. Below it each folder
// is made and entered from its parent's descriptor without following a link, so that a link
// planted there leads nothing elsewhere; the package's own folder becomes private to the user.
bool MakePrivateFolders(const fs::path& base, const std::string& key) {
  std::error_code ec;
  fs::create_directories(base, ec);
  int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& name : {std::string(kOwnFolder), std::string(kPackagesFolder), key}) {
    if (fd < 0) return false;
    if (mkdirat(fd, name.c_str(), 0700) != 0 && errno != EEXIST) {
      close(fd);
      return false;
    }
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  const bool made = fchmod(fd, S_IRWXU) == 0;
  close(fd);
  return made;
}

bool Below(const std::string& path, const fs::path& base) {
  const std::string prefix = (base / kOwnFolder).string() + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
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
  const std::string key = PackageKey(packageFolder);
  const fs::path folder = StateBase() / kOwnFolder / kPackagesFolder / key;
  if (!MakePrivateFolders(StateBase(), key)) return "";
  return folder.string() + "/";
}

std::string FallbackSettingsPath(const std::string& packageFolder) {
  return (ConfigBase() / kOwnFolder / kPackagesFolder / PackageKey(packageFolder) /
          "Stowmaster.ini")
      .string();
}

bool MakeFallbackSettingsFolder(const std::string& packageFolder) {
  return MakePrivateFolders(ConfigBase(), PackageKey(packageFolder));
}

std::string FallbackBaseOf(const std::string& path) {
  for (const fs::path& base : {StateBase(), ConfigBase()})
    if (Below(path, base)) return base.string();
  return "";
}

bool FolderTakesFiles(const std::string& folder) {
  const std::string where = folder.empty() ? "." : folder;
  std::error_code ec;
  // Making a file in a folder takes both write and search permission on it.
  return fs::is_directory(where, ec) && access(where.c_str(), W_OK | X_OK) == 0;
}
