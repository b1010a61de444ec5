#pragma once
// Local file helpers of the transfers: an owned descriptor and whole reads and writes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace stowmaster::usb {

class FileHandle {
 public:
  explicit FileHandle(int fd = -1) : fd_(fd) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  void Reset(int fd);
  // Closes the descriptor; false when the close reported an error.
  bool Close();

 private:
  int fd_;
};

bool ReadFully(int fd, uint8_t* data, size_t length);
bool WriteFully(int fd, const uint8_t* data, size_t length);

}  // namespace stowmaster::usb
