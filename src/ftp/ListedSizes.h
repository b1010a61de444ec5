#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ftp/FtpListing.h"

// The file sizes that the last listing gave, kept for the download that follows it: the
// existence test lists a file's folder just before the file is fetched. The sizes belong to the
// folder that was current when the listing was made, and are forgotten whenever the server's
// files may have changed since.
class TListedSizes {
 public:
  // The folder the server made current; an empty one is not known.
  void SetCurrentFolder(const std::string& ftpFolder) { current_ = ftpFolder; }
  const std::string& CurrentFolder() const { return current_; }
  void Listed(TFileSizes sizes);
  void Forget();
  // The size listed for a file given by its path from the server's root ("/ProgramFiles/a.tap").
  std::optional<std::uint64_t> Of(const std::string& ftpPath) const;

 private:
  std::string current_;
  std::string folder_;
  TFileSizes sizes_;
};
