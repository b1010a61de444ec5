#pragma once
#include <cstddef>
#include <string>

// A file written so that its target is either left as it was or replaced by the complete new
// content. The data goes to a new, randomly named hidden file beside the target, created with
// O_EXCL and O_NOFOLLOW and holding an exclusive flock until it is renamed or removed, and
// Commit() renames it over the target. A link standing at the target
// is therefore replaced and never followed: the file it points at stays as it was. Without a
// successful Commit() the temporary file is removed. Paths are the system's ("/" separated).
class TReplacingFile {
 public:
  explicit TReplacingFile(const std::string& target);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // False on failure, with the system's error number in Error().
  bool Write(const char* data, std::size_t size);
  bool Commit();
  int Error() const { return error_; }

 private:
  bool Fail();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  long long written_ = 0;
  long long flushed_ = 0;
};

// The whole content in one call; false with the system's error number in error.
bool WriteWholeFileReplacing(const std::string& target, const std::string& content, int& error);

// A hidden name beside the target, random enough that no other writer or run picks it.
std::string RandomNameBeside(const std::string& target);

// Removes, from the open folder, the temporary files of the pattern above that a run which ended
// without cleaning up left behind. A temporary file being written holds an exclusive flock, so
// only files that no process holds are removed; links and folders are left alone.
void RemoveLeftoverTemporaries(int folderFd);
