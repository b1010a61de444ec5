#pragma once
#include <functional>
#include <string>

#include "receiver/ListingRules.h"

class TToppyFTP;

// The FTP link's way with a listing: a name is the server's, compared byte for byte, and the
// files a pattern matches are those whose names could be used as local file names.
class TFtpListingRules final : public TListingRules {
 public:
  using TLink = std::function<TToppyFTP&()>;
  explicit TFtpListingRules(TLink link) : link_(std::move(link)) {}

  THeldPath Split(const std::string& receiverPath) const override;
  std::string Key(const THeldPath& path) const override;
  std::optional<bool> WithoutListing(const THeldPath& path, TLookFor what) const override;
  std::optional<std::vector<TListedEntry>> List(const THeldPath& path) override;
  void ForEachMatch(const TFolderListing& listing, const std::string& pattern, TLookFor what,
                    const TVisit& visit) const override;

 private:
  TLink link_;
};

// The names that the listing the statement holds of an upload's folder shows, as the FTP link
// is told them before an upload (TToppyFTP::KnowTakenNames); no folder is listed for it.
std::function<bool(const std::string& ftpPath)> HeldTakenNames(TListingRules& rules);
