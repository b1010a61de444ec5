/*
 * Owns a file descriptor and moves whole buffers where read and write may do only a part.
 */
#include "LocalFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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
  // Cleared even when close failed, so the destructor cannot close a number that may by then
  // belong to another file.
  fd_ = -1;
  return result == 0;
}

bool ReadFully(int fd, uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = read(fd, data, length);
    // A signal interrupted the call before any byte moved, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before length bytes were read, which counts as failure.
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

}  // namespace stowmaster::usb
