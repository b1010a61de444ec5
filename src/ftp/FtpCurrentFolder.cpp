#include "ftp/FtpCurrentFolder.h"

void TFtpCurrentFolder::BeginStatement() {
  Forget();
  inStatement_ = true;
}

void TFtpCurrentFolder::EndStatement() {
  Forget();
  inStatement_ = false;
}

void TFtpCurrentFolder::Refresh() {
  if (!inStatement_) Forget();
}

bool TFtpCurrentFolder::IsIn(const std::string& ftpFolder) const {
  return !current_.empty() && current_ == ftpFolder;
}

void TFtpCurrentFolder::Forget() {
  current_.clear();
}
