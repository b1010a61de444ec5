/*
 * Turns the false answers of a TReplacingFile into EFtpError exceptions that name the target.
 */
#include "ftp/SafeFileWriter.h"

#include <cstring>

#include "ftp/FtpError.h"

namespace {

bool NamesNoFile(const std::string& path) {
  return path.empty() || path.back() == '/';
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& targetPath)
    : target_(targetPath), file_(targetPath) {
  // Tested before IsOpen(), so a path like "dir/" is reported as naming no file, not as a failed
  // creation.
  if (NamesNoFile(target_)) throw EFtpError("The local path \"" + target_ + "\" names no file");
  if (!file_.IsOpen()) Fail("Cannot create a file beside");
}

void TSafeFileWriter::Write(const char* data, std::size_t size) {
  if (!file_.Write(data, size)) Fail("Cannot write");
}

void TSafeFileWriter::Commit() {
  // IsOpen() is asked after the failed commit: still open is reported as a write failure, closed
  // as a failed replacement.
  if (!file_.Commit()) Fail(file_.IsOpen() ? "Cannot write" : "Cannot replace");
}

void TSafeFileWriter::Fail(const std::string& what) const {
  throw EFtpError(what + " the local file \"" + target_ + "\": " + std::strerror(file_.Error()));
}
