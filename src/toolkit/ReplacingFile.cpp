#include "toolkit/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr off_t kFlushStep = 8 * 1024 * 1024;
constexpr int kNameAttempts = 16;

std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

unsigned RandomNumber() {
  static std::mutex guard;
  static std::mt19937 random{std::random_device{}()};
  const std::lock_guard<std::mutex> lock(guard);
  return static_cast<unsigned>(random());
}

// A regular file being replaced keeps the access rights the user gave it; a new file gets the
// usual 0666 less the umask from open().
void KeepModeOf(const std::string& target, int fd) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    ::fchmod(fd, info.st_mode & 07777);
}

void SyncFolderOf(const std::string& path) {
  const std::string prefix = FolderPrefix(path);
  const int fd = ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// ".{name}.{16 hexadecimal digits}.tmp", as RandomNameBeside makes them.
bool IsTemporaryName(const std::string& name) {
  constexpr std::size_t kSuffix = 1 + 16 + 4;
  if (name.size() < 2 + kSuffix || name.front() != '.') return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  const std::size_t dot = name.size() - kSuffix;
  if (name[dot] != '.') return false;
  for (std::size_t i = dot + 1; i < name.size() - 4; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A plain file that nobody holds locked, and that still stands at its name once locked.
bool IsAbandoned(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held {
  }, named{};
  const bool abandoned = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         named.st_ino == held.st_ino && named.st_dev == held.st_dev;
  ::close(fd);
  return abandoned;
}

}  // namespace

void RemoveLeftoverTemporaries(int folderFd) {
  const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir))
    if (IsTemporaryName(entry->d_name)) names.push_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : names)
    if (IsAbandoned(folderFd, name.c_str())) ::unlinkat(folderFd, name.c_str(), 0);
}

std::string RandomNameBeside(const std::string& target) {
  // Short, so that a target whose name is as long as a name may be still gets its temporary.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "%08x%08x", RandomNumber(), RandomNumber());
  const std::string name = NamePart(target).substr(0, 200);
  return FolderPrefix(target) + "." + name + "." + suffix + ".tmp";
}

TReplacingFile::TReplacingFile(const std::string& target, TPlacing placing)
    : target_(target), placing_(placing) {
  if (NamePart(target_).empty()) {
    error_ = EISDIR;
    return;
  }
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    temp_ = RandomNameBeside(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    temp_.clear();
    return;
  }
  // Tells a later run that the file is being written: it removes only leftovers nobody holds.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  KeepModeOf(target_, fd_);
}

TReplacingFile::~TReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool TReplacingFile::Fail() {
  error_ = errno;
  return false;
}

bool TReplacingFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return Fail();
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += n;
  }
  // Start writing to the disk while more data arrives, so that Commit() has little to wait for.
  if (written_ - flushed_ >= kFlushStep) {
    ::sync_file_range(fd_, flushed_, written_ - flushed_, SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
  return true;
}

std::string TReplacingFile::ProcPath() const {
  return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_);
}

// rename() replaces whatever name stands at the target, a link included, without following it.
// Kept, a hard link refuses an existing target; where the file system has none, the rename that
// refuses one does, and where that is missing too, the test and the rename follow each other.
bool TReplacingFile::PutInPlace() {
  if (placing_ == TPlacing::kReplace) return ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (::link(temp_.c_str(), target_.c_str()) == 0) {
    ::unlink(temp_.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat info {};
  if (::lstat(target_.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(temp_.c_str(), target_.c_str()) == 0;
}

bool TReplacingFile::Commit() {
  if (fd_ < 0) return false;
  if (::fdatasync(fd_) != 0 && errno != EINVAL) return Fail();
  // The file gets its name before it is closed, so that its lock holds until it has it.
  if (!PutInPlace()) return Fail();
  temp_.clear();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail();
  SyncFolderOf(target_);
  return true;
}

bool WriteWholeFileReplacing(const std::string& target, const std::string& content, int& error) {
  TReplacingFile file(target);
  const bool done = file.Write(content.data(), content.size()) && file.Commit();
  error = done ? 0 : file.Error();
  return done;
}
