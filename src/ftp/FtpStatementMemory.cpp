/*
 * Keeps the server's current folder and the listings by folder, and clears both when a statement
 * begins or ends. Outside a statement, Refresh clears them before each question. Folders are
 * matched as plain text, so callers must spell a folder the same way each time.
 */
#include "ftp/FtpStatementMemory.h"

#include <algorithm>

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

// The pointer holds only until that listing is dropped or everything is forgotten.
const std::vector<std::string>* TFtpStatementMemory::Listing(const std::string& ftpFolder) const {
  const auto it = listings_.find(ftpFolder);
  return it == listings_.end() ? nullptr : &it->second;
}

void TFtpStatementMemory::Listed(const std::string& ftpFolder, std::vector<std::string> lines) {
  listings_[ftpFolder] = std::move(lines);
}

// Arrival order is kept: a new name goes last, as the server would add it.
void TFtpStatementMemory::Added(const std::string& ftpFolder, const std::string& line) {
  const auto it = listings_.find(ftpFolder);
  // Without a held listing nothing is stored, since a single line would pass for the whole folder.
  if (it == listings_.end()) return;
  std::vector<std::string>& lines = it->second;
  if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
}

void TFtpStatementMemory::Forget() {
  current_.clear();
  listings_.clear();
}
