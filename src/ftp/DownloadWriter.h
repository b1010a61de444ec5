#pragma once
#include <cstddef>
#include <string>

// Writes a download into the local file the caller made ready for it, from its start. The file
// is the caller's to put in place: the program hands a temporary file of its own, which takes
// its target's place only once the copy ended well, so nothing here replaces a file. Raises
// EFtpError.
class TDownloadWriter {
 public:
  explicit TDownloadWriter(const std::string& targetPath);
  ~TDownloadWriter();
  TDownloadWriter(const TDownloadWriter&) = delete;
  TDownloadWriter& operator=(const TDownloadWriter&) = delete;

  void Write(const char* data, std::size_t size);
  // Every byte is written: the file is closed, and a close that fails is a failed write.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& what, int error) const;

  std::string target_;
  int fd_ = -1;
};
