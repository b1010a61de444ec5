#include "ftp/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ftp/FtpError.h"

namespace {

constexpr off_t kFlushStep = 8 * 1024 * 1024;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets from the user's umask, or the mode of the file being replaced.
mode_t ModeFor(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& targetPath) : target_(targetPath) {
  const std::string name = NameOf(target_);
  if (name.empty()) throw EFtpError("The local path \"" + target_ + "\" names no file");
  std::string pattern = FolderOf(target_) + "/." + name + ".partXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkstemp(buffer.data());
  if (fd_ < 0) Fail("Cannot create a file beside");
  temp_ = buffer.data();
  ::fchmod(fd_, ModeFor(target_));
}

TSafeFileWriter::~TSafeFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void TSafeFileWriter::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Cannot write");
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += n;
  }
  // Start writing to the disk while more data arrives, so that Commit() has little to wait for.
  if (written_ - flushed_ >= kFlushStep) {
    ::sync_file_range(fd_, flushed_, written_ - flushed_, SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
}

void TSafeFileWriter::Commit() {
  if (::fdatasync(fd_) != 0) Fail("Cannot write");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("Cannot write");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail("Cannot replace");
  temp_.clear();
}

void TSafeFileWriter::Fail(const std::string& what) const {
  throw EFtpError(what + " the local file \"" + target_ + "\": " + std::strerror(errno));
}
