#include "ftp/ListedSizes.h"

void TListedSizes::Listed(TFileSizes sizes) {
  folder_ = current_;
  sizes_ = folder_.empty() ? TFileSizes() : std::move(sizes);
}

void TListedSizes::Forget() {
  folder_.clear();
  sizes_ = TFileSizes();
}

std::optional<std::uint64_t> TListedSizes::Of(const std::string& ftpPath) const {
  const std::size_t slash = ftpPath.rfind('/');
  if (slash == std::string::npos || folder_.empty()) return std::nullopt;
  const std::string folder = slash == 0 ? "/" : ftpPath.substr(0, slash);
  if (folder != folder_) return std::nullopt;
  return sizes_.Of(std::string_view(ftpPath).substr(slash + 1));
}
