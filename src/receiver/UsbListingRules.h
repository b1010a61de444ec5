#pragma once
#include <functional>

#include "receiver/ListingRules.h"

class TUsbLinkOps;

// The USB component's way with a listing: a name is matched as its search matches it (wildcards,
// letter case, the folder form of a pattern), hidden, system and volume entries are no plain
// files, and an entry whose time stamp cannot be converted fails the search that reaches it.
class TUsbListingRules final : public TListingRules {
 public:
  using TComponent = std::function<TUsbLinkOps&()>;
  explicit TUsbListingRules(TComponent component) : component_(std::move(component)) {}

  THeldPath Split(const std::string& receiverPath) const override;
  std::string Key(const THeldPath& path) const override;
  std::optional<bool> WithoutListing(const THeldPath& path, TLookFor what) const override;
  std::optional<std::vector<TListedEntry>> List(const THeldPath& path) override;
  void ForEachMatch(const TFolderListing& listing, const std::string& pattern, TLookFor what,
                    const TVisit& visit) const override;

 private:
  TComponent component_;
};
