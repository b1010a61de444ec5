#include "ftp/FtpStatementMemory.h"

void TFtpStatementMemory::BeginStatement() {
  Forget();
  inStatement_ = true;
}

void TFtpStatementMemory::EndStatement() {
  Forget();
  inStatement_ = false;
}

void TFtpStatementMemory::Refresh() {
  if (!inStatement_) Forget();
}

bool TFtpStatementMemory::IsIn(const std::string& ftpFolder) const {
  // An unknown folder matches nothing, not even an empty argument.
  return !current_.empty() && current_ == ftpFolder;
}

void TFtpStatementMemory::Forget() {
  current_.clear();
}
