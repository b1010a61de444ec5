#pragma once
// Local file helpers of the transfers: an owned descriptor, whole reads and writes, and a
// temporary file that replaces its target only when committed.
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

// A new file beside target (same folder, hidden name). Removed again unless Commit succeeds.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool IsOpen() const { return file_.IsOpen(); }
  int Fd() const { return file_.Get(); }
  // Flushes the data to disk and renames the file onto the target.
  bool Commit();

 private:
  std::string target_;
  std::string path_;
  FileHandle file_;
  bool committed_ = false;
};

}  // namespace stowmaster::usb
