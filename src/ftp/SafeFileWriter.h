#pragma once
#include <cstddef>
#include <string>

#include "toolkit/ReplacingFile.h"

// Writes a file so that the target is either left as it was or replaced by the complete new
// content: the data goes to a temporary file in the target's folder, which Commit() renames
// over the target (a link standing there is replaced, never followed). Without Commit() the
// temporary file is removed. Raises EFtpError.
class TSafeFileWriter {
 public:
  explicit TSafeFileWriter(const std::string& targetPath);
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  void Write(const char* data, std::size_t size);
  void Commit();

 private:
  void Fail(const std::string& what) const;

  std::string target_;
  TReplacingFile file_;
};
