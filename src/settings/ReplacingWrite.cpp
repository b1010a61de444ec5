#include "settings/ReplacingWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string Reason(const std::string& path, int error) {
  return "Cannot write " + path + ": " + std::strerror(error);
}

// A short name in the target's folder that no other writer can be using at the same time; short,
// so that a target whose name is as long as a name may be still gets its temporary file.
int CreateTemporary(const std::string& path, std::string& temporary) {
  static unsigned counter = 0;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary =
        folder + ".stowmaster-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t put = write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// A target that is a link is replaced where the link points, and the link is kept.
std::string ResolvedTarget(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::is_symlink(path, ignored)) return path;
  const std::string target = std::filesystem::canonical(path, ignored).string();
  return target.empty() ? path : target;
}

void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& content, std::string& error) {
  const std::string target = ResolvedTarget(path);
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) {
    error = Reason(path, errno);
    return false;
  }
  // The new file keeps the access rights the user gave the old one.
  struct stat original {};
  if (stat(target.c_str(), &original) == 0) fchmod(fd, original.st_mode & 07777);
  bool ok = WriteAll(fd, content) && fsync(fd) == 0;
  int failure = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    error = Reason(path, failure);
    return false;
  }
  SyncFolderOf(target);
  error.clear();
  return true;
}
