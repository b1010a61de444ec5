#include "toolkit/LocalHandles.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

std::atomic<bool> walkWithoutOpenat2{false};

using TNames = std::vector<std::string>;

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

TNames Components(const std::string& path) {
  TNames parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::string WorkingFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// The path with "/" separators, made absolute from the working folder; empty for a drive
// letter path, which names no local file here.
std::string SystemForm(const std::string& path) {
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    return "";
  std::string converted = path;
  std::replace(converted.begin(), converted.end(), '\\', '/');
  if (!converted.empty() && converted.front() != '/') converted = WorkingFolder() + "/" + converted;
  return converted;
}

// The names below the folder, when the path begins with the folder as written or with its
// real path.
std::optional<TNames> NamesBelow(const std::string& path, const std::string& folder) {
  const TNames names = Components(SystemForm(path));
  const std::string written = SystemForm(folder.empty() ? "." : folder);
  if (written.empty()) return std::nullopt;
  std::vector<TNames> roots{Components(written)};
  if (char* real = realpath(written.c_str(), nullptr)) {
    roots.push_back(Components(real));
    std::free(real);
  }
  for (const TNames& root : roots) {
    if (root.size() <= names.size() && std::equal(root.begin(), root.end(), names.begin()))
      return TNames(names.begin() + static_cast<std::ptrdiff_t>(root.size()), names.end());
  }
  return std::nullopt;
}

bool Openat2Works() {
  static const bool works = [] {
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    if (fd < 0) return false;
    close(static_cast<int>(fd));
    return true;
  }();
  return works && !walkWithoutOpenat2;
}

// Opens one name of the folder; a link there, or a name that would leave it, is refused.
int OpenStep(int folder, const std::string& name, int flags) {
  if (Openat2Works()) {
    open_how how{};
    how.flags = static_cast<unsigned>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    // EAGAIN: a rename elsewhere raced the lookup; asking again settles it.
    long fd = -1;
    for (int attempt = 0; attempt < 8; ++attempt) {
      fd = syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
      if (fd >= 0 || errno != EAGAIN) break;
    }
    return static_cast<int>(fd);
  }
  return openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
}

bool Present(int folder, const std::string& name) {
  struct stat info {};
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The entry whose name equals the given one, exactly or else without regard to letter case
// (the first in byte order when several do); nothing when none does.
std::optional<std::string> EntryNamed(int folder, const std::string& name) {
  if (Present(folder, name)) return name;
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (SameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  closedir(dir);
  return best;
}

// Walks the names from the folder's descriptor; ".." goes back to a folder already open.
std::optional<TLocalHandle> WalkFolders(const std::string& folder, const TNames& names) {
  // The folder itself is where the user put it, links on its way included.
  const std::string start = SystemForm(folder.empty() ? "." : folder);
  const int root = open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return std::nullopt;
  std::vector<TLocalHandle> open;
  open.emplace_back(root);
  for (const std::string& name : names) {
    if (name == "..") {
      if (open.size() == 1) return std::nullopt;
      open.pop_back();
      continue;
    }
    const auto entry = EntryNamed(open.back().Fd(), name);
    if (!entry) return std::nullopt;
    const int fd = OpenStep(open.back().Fd(), *entry, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return std::nullopt;
    open.emplace_back(fd);
  }
  return std::move(open.back());
}

struct TSplit {
  TNames Folders;
  std::string Name;
};

std::optional<TSplit> SplitLast(const std::string& path, const std::string& folder) {
  const std::string system = SystemForm(path);
  if (system.empty() || system.back() == '/') return std::nullopt;
  auto names = NamesBelow(path, folder);
  if (!names || names->empty()) return std::nullopt;
  std::string name = names->back();
  names->pop_back();
  if (name == "..") return std::nullopt;
  return TSplit{std::move(*names), std::move(name)};
}

// A plain file opened without waiting: a pipe or device planted under the name is not opened,
// and one swapped in meanwhile must not hold the run.
std::optional<TLocalHandle> OpenPlainFile(int folder, const std::string& name) {
  struct stat named {};
  if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
    return std::nullopt;
  TLocalHandle file(OpenStep(folder, name, O_RDONLY | O_NONBLOCK));
  if (file.Fd() < 0) return std::nullopt;
  struct stat info {};
  if (fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const int flags = fcntl(file.Fd(), F_GETFL);
  if (flags >= 0) fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

// What stands at the spot's name, its link not followed; nothing when nothing does.
std::optional<mode_t> KindOf(const TLocalSpot& spot) {
  struct stat info {};
  if (fstatat(spot.Folder.Fd(), spot.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return info.st_mode & S_IFMT;
}

}  // namespace

TLocalHandle::~TLocalHandle() {
  if (fd_ >= 0) close(fd_);
}

TLocalHandle& TLocalHandle::operator=(TLocalHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int TLocalHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string TLocalHandle::ProcPath() const {
  return "/proc/self/fd/" + std::to_string(fd_);
}

std::optional<TLocalHandle> OpenLocalFolderBeneath(const std::string& path,
                                                   const std::string& folder) {
  const auto names = NamesBelow(path, folder);
  if (!names) return std::nullopt;
  return WalkFolders(folder, *names);
}

std::optional<TLocalHandle> OpenLocalSourceBeneath(const std::string& path,
                                                   const std::string& folder) {
  const auto split = SplitLast(path, folder);
  if (!split) return std::nullopt;
  const auto holder = WalkFolders(folder, split->Folders);
  if (!holder) return std::nullopt;
  const auto name = EntryNamed(holder->Fd(), split->Name);
  if (!name) return std::nullopt;
  return OpenPlainFile(holder->Fd(), *name);
}

std::optional<TLocalSpot> OpenLocalEntryBeneath(const std::string& path,
                                                const std::string& folder) {
  const auto split = SplitLast(path, folder);
  if (!split) return std::nullopt;
  auto holder = WalkFolders(folder, split->Folders);
  if (!holder) return std::nullopt;
  const std::string name = EntryNamed(holder->Fd(), split->Name).value_or(split->Name);
  return TLocalSpot{std::move(*holder), name};
}

std::optional<TLocalSpot> OpenLocalTargetBeneath(const std::string& path,
                                                 const std::string& folder) {
  auto spot = OpenLocalEntryBeneath(path, folder);
  if (!spot) return std::nullopt;
  const auto kind = KindOf(*spot);
  if (kind && !S_ISREG(*kind)) return std::nullopt;
  return spot;
}

bool DeleteLocalFileBeneath(const std::string& path, const std::string& folder) {
  const auto spot = OpenLocalEntryBeneath(path, folder);
  if (!spot) return false;
  const auto kind = KindOf(*spot);
  return kind && !S_ISDIR(*kind) && unlinkat(spot->Folder.Fd(), spot->Name.c_str(), 0) == 0;
}

bool MakeLocalFolderBeneath(const std::string& path, const std::string& folder) {
  const auto spot = OpenLocalEntryBeneath(path, folder);
  return spot && mkdirat(spot->Folder.Fd(), spot->Name.c_str(), 0777) == 0;
}

bool RemoveLocalFolderBeneath(const std::string& path, const std::string& folder) {
  const auto spot = OpenLocalEntryBeneath(path, folder);
  if (!spot) return false;
  const auto kind = KindOf(*spot);
  return kind && S_ISDIR(*kind) &&
         unlinkat(spot->Folder.Fd(), spot->Name.c_str(), AT_REMOVEDIR) == 0;
}

void SetLocalWalkWithoutOpenat2(bool without) {
  walkWithoutOpenat2 = without;
}
