#include "SharedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "UsbTrace.h"

namespace stowmaster::usb {
namespace {

constexpr const char* kFieldPath = "/tmp/puppy";

void Note(const std::string& text) {
  UsbTrace::Instance().Line("  shared lock: " + text);
}

// A file of another user in a sticky folder cannot be opened for writing with O_CREAT (the
// protected-regular rule); it can still be locked through a descriptor opened for reading.
int OpenLockFile(const std::string& path, bool& writable) {
  writable = true;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
  writable = false;
  return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

void WriteProcessId(int fd) {
  const std::string text = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0) return;
  if (pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    Note("the process id could not be written");
}

}  // namespace

SharedLock::SharedLock(std::string path) : fixedPath_(std::move(path)) {}

SharedLock::~SharedLock() {
  Release();
}

std::string SharedLock::DefaultPath() {
#ifdef STOWMASTER_USB_TEST_HOOKS
  if (const char* path = std::getenv("STOWMASTER_USB_LOCK"); path != nullptr && *path != '\0')
    return path;
#endif
  return kFieldPath;
}

bool SharedLock::Take() {
  if (state_ != State::kNotTaken) return true;
  path_ = fixedPath_.empty() ? DefaultPath() : fixedPath_;
  bool writable = true;
  const int fd = OpenLockFile(path_, writable);
  if (fd < 0) {
    // A link (O_NOFOLLOW) or a folder at the path is never used, nor what a link points to.
    if (errno == ELOOP || errno == EISDIR) {
      state_ = State::kBypassed;
    } else {
      Note(path_ + " cannot be opened; the receiver is used without it");
    }
    return true;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    state_ = State::kBypassed;
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    Note(path_ + " is held by another program");
    return false;
  }
  if (writable) WriteProcessId(fd);
  fd_ = fd;
  state_ = State::kHeld;
  Note(path_ + " taken");
  return true;
}

void SharedLock::Release() {
  if (fd_ >= 0) {
    close(fd_);  // ends the flock
    fd_ = -1;
    Note(path_ + " let go");
  }
  state_ = State::kNotTaken;
}

}  // namespace stowmaster::usb
