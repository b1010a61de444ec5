/*
 * Makes the temporary folder a package is unpacked into and clears away those that ended runs left
 * behind. The maker's process number is part of the folder's name, and that is how
 * RemoveLeftoverPrivateFolders later tells an abandoned folder from one in use. Making and
 * clearing both go through PrivateFolderParents, so leftovers are looked for only in the parents
 * usable now.
 */
#include "app/PrivateFolder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/ArchiveEntryRules.h"

namespace fs = std::filesystem;

namespace {
// MakePrivateFolder and MakerOf must agree on this prefix and on the dash after the process
// number.
const std::string kPrefix = "stowmaster-package-";

bool UsableParent(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && folder[0] == '/' && fs::is_directory(folder, ec) &&
         access(folder.c_str(), W_OK | X_OK) == 0;
}

std::uint64_t FreeBytes(const std::string& folder) {
  struct statvfs info {};
  // A file system that cannot be asked counts as full, so MakePrivateFolder passes it over.
  if (statvfs(folder.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// The process that made the folder, from its name; 0 when the name is none of ours.
pid_t MakerOf(const std::string& name) {
  // For example, stowmaster-package-1234-Ab12Cd gives 1234.
  if (name.rfind(kPrefix, 0) != 0) return 0;
  const std::string rest = name.substr(kPrefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    // The bound is tested before each multiplication, so the number stays within about a thousand
    // million and cannot overflow a 32-bit pid_t.
    if (rest[i] < '0' || rest[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

bool ProcessRuns(pid_t pid) {
  // Signal 0 sends nothing and only checks. An error other than ESRCH, such as EPERM for another
  // user's process, means that the process exists.
  return kill(pid, 0) == 0 || errno != ESRCH;
}
}  // namespace

std::vector<std::string> PrivateFolderParents() {
  std::vector<std::string> parents;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && UsableParent(runtime)) parents.push_back(runtime);
  const char* temporary = std::getenv("TMPDIR");
  // An unusable TMPDIR is replaced by /tmp, not just skipped.
  const std::string fallback = temporary != nullptr && UsableParent(temporary) ? temporary : "/tmp";
  if (UsableParent(fallback) && (parents.empty() || parents.front() != fallback))
    parents.push_back(fallback);
  return parents;
}

// Takes the first parent with enough room. Ten files of 1,000,000 bytes together need 1,000,000 +
// 40,960 + 1,048,576 = 2,089,536 bytes.
std::string MakePrivateFolder(std::uint64_t bytes, std::size_t files, std::string& problem) {
  // Each file takes at least a block of its own, and the folders theirs.
  const std::uint64_t needed = bytes + files * 4096ull + (1ull << 20);
  const std::vector<std::string> parents = PrivateFolderParents();
  std::string tried;
  for (const std::string& parent : parents) {
    tried += (tried.empty() ? "" : " and ") + parent;
    if (FreeBytes(parent) < needed) continue;
    std::string pattern = parent + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path; if it fails, the
    // next parent is tried.
    if (mkdtemp(pattern.data()) == nullptr) continue;  // made with mode 0700
    return pattern;
  }
  // The size in the other message is rounded up to whole MiB: 2,089,536 bytes are given as 2 MiB.
  if (parents.empty())
    problem = "no folder takes its files (neither $XDG_RUNTIME_DIR nor /tmp can be written)";
  else
    problem = "it needs " + SizeText(((needed >> 20) + 1) << 20) + " to unpack, more than " +
              tried + " " + (parents.size() == 1 ? "has" : "have") + " free";
  return "";
}

void RemovePrivateFolder(const std::string& folder) {
  // Errors are dropped, so a folder may remain without the caller being told.
  std::error_code ec;
  // remove_all removes a link itself, never what it points to.
  fs::remove_all(folder, ec);
}

void RemoveLeftoverPrivateFolders() {
  for (const std::string& parent : PrivateFolderParents()) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
      const std::string path = entry.path().string();
      const pid_t maker = MakerOf(entry.path().filename().string());
      struct stat info {};
      // The test for 0 must come before ProcessRuns, since kill with 0 addresses the caller's own
      // process group. A folder whose number now belongs to another running process stays for a
      // later run.
      if (maker <= 0 || maker == getpid() || ProcessRuns(maker)) continue;
      // lstat looks at the entry itself, so a link with a matching name is left alone, as is
      // another user's folder.
      if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        continue;
      RemovePrivateFolder(path);
    }
  }
}
