#pragma once
#include <cstddef>
#include <string>

// Whether the new file may take the place of one that stands at the target.
enum class TPlacing {
  kReplace,
  // An existing target (a file, a folder, a link) stays, and Commit() fails with EEXIST; no
  // moment comes in which a file that appeared meanwhile could be replaced.
  kKeepExisting,
};

// The program's one way to put a file in place: its target is either left as it was or gets the
// complete new content. The data goes to a new, randomly named hidden file beside the target,
// created with O_EXCL and O_NOFOLLOW and holding an exclusive flock until it has its name or is
// removed, and Commit() gives it the target's name. A link standing at the target is therefore
// replaced (or, kept, left) and never followed: the file it points at stays as it was. Without a
// successful Commit() the temporary file is removed. Paths are the system's ("/" separated).
class TReplacingFile {
 public:
  explicit TReplacingFile(const std::string& target, TPlacing placing = TPlacing::kReplace);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The temporary file's descriptor, for a writer of its own (-1 when not open).
  int Fd() const { return fd_; }
  // A path that the system resolves to the temporary file itself, whatever stands at its name:
  // for a writer that takes a path (the USB access library, the FTP client).
  std::string ProcPath() const;
  // False on failure, with the system's error number in Error().
  bool Write(const char* data, std::size_t size);
  // Whatever was written, through Write() or the descriptor, reaches the disk and takes the
  // target's name.
  bool Commit();
  int Error() const { return error_; }

 private:
  bool Fail();
  bool PutInPlace();

  std::string target_;
  std::string temp_;
  TPlacing placing_;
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
