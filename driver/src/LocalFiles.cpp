#include "LocalFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace stowmaster::usb {

FileHandle::~FileHandle() {
  Close();
}

void FileHandle::Reset(int fd) {
  Close();
  fd_ = fd;
}

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  const int result = close(fd_);
  fd_ = -1;
  return result == 0;
}

bool ReadFully(int fd, uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = read(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFully(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

TemporaryFile::TemporaryFile(const std::string& target) : target_(target) {
  if (target.empty() || target.back() == '/') return;
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 16 && !file_.IsOpen(); ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    path_ = folder + "." + name + "." + suffix + ".part";
    // 0666 less the umask, as for any file the user makes. Never through a link: rename()
    // below replaces a link standing at the target instead of writing where it points.
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file_.Reset(fd);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (!file_.IsOpen()) path_.clear();
}

TemporaryFile::~TemporaryFile() {
  file_.Close();
  if (!committed_ && !path_.empty()) unlink(path_.c_str());
}

bool TemporaryFile::Commit() {
  if (!file_.IsOpen()) return false;
  if (fdatasync(file_.Get()) != 0 && errno != EINVAL) return false;
  if (!file_.Close()) return false;
  if (rename(path_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace stowmaster::usb
