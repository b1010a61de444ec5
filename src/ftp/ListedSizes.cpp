/*
 * Ties the sizes of one listing to the folder that was current when it arrived, and answers only
 * for paths directly in that folder.
 */
#include "ftp/ListedSizes.h"

#include "ftp/FtpListing.h"

void TListedSizes::Listed(std::string_view listing) {
  folder_ = current_;
  // With no known folder, the sizes could not be matched to a path.
  sizes_ = folder_.empty() ? std::map<std::string, std::uint64_t>{} : ListedFileSizes(listing);
}

void TListedSizes::Forget() {
  // The current folder is kept, so the next listing can still be placed.
  folder_.clear();
  sizes_.clear();
}

std::optional<std::uint64_t> TListedSizes::Of(const std::string& ftpPath) const {
  const std::size_t slash = ftpPath.rfind('/');
  if (slash == std::string::npos || folder_.empty()) return std::nullopt;
  // "/a.tap" gives "/", and "/ProgramFiles/a.tap" gives "/ProgramFiles".
  const std::string folder = slash == 0 ? "/" : ftpPath.substr(0, slash);
  if (folder != folder_) return std::nullopt;
  const auto it = sizes_.find(ftpPath.substr(slash + 1));
  if (it == sizes_.end()) return std::nullopt;
  return it->second;
}
