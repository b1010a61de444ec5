#include "ftp/DownloadWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ftp/FtpError.h"

namespace {

bool NamesNoFile(const std::string& path) {
  return path.empty() || path.back() == '/';
}

}  // namespace

TDownloadWriter::TDownloadWriter(const std::string& targetPath) : target_(targetPath) {
  if (NamesNoFile(target_)) throw EFtpError("The local path \"" + target_ + "\" names no file");
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail("Cannot create", errno);
}

TDownloadWriter::~TDownloadWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void TDownloadWriter::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) Fail("Cannot write", errno);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void TDownloadWriter::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("Cannot write", errno);
}

void TDownloadWriter::Fail(const std::string& what, int error) const {
  throw EFtpError(what + " the local file \"" + target_ + "\": " + std::strerror(error));
}
