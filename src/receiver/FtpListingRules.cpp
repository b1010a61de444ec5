#include "receiver/FtpListingRules.h"

#include <algorithm>

#include "ftp/ToppyFTP.h"
#include "ftp/ToppyPath.h"
#include "receiver/HeldSearch.h"
#include "receiver/StatementListings.h"
#include "util/Wildcard.h"

using TFtpListingRules = TLinkListingRules<TToppyFTP>;

// A receiver path as the FTP link reads it.
template <>
THeldPath TFtpListingRules::Split(const std::string& receiverPath) const {
  THeldPath split;
  split.Path = UseBackslashes(receiverPath);
  split.Folder = FtpFolderOf(split.Path);
  split.Name = ReceiverLeafName(split.Path);
  return split;
}

template <>
std::string TFtpListingRules::Key(const THeldPath& path) const {
  return "ftp " + path.Folder;
}

// The link asks the server itself.
template <>
std::optional<bool> TFtpListingRules::WithoutListing(const THeldPath&, TLookFor) const {
  return std::nullopt;
}

template <>
std::optional<std::vector<TListedEntry>> TFtpListingRules::List(const THeldPath& path) {
  return reach_().ListFolder(path.Path);
}

template <>
void TFtpListingRules::ForEachMatch(const TFolderListing& listing, const std::string& pattern,
                                    TLookFor what, const TVisit& visit) const {
  listing.ForEachCandidate(pattern, [&](const TListedEntry& entry) {
    if (what != TLookFor::kPlainFiles) return entry.Name == pattern ? visit(entry) : true;
    if (entry.IsFolder() || !IsSafeLocalName(entry.Name) || !MatchWildcard(entry.Name, pattern))
      return true;
    return visit(entry);
  });
}

std::unique_ptr<TListingRules> MakeFtpListingRules(std::function<TToppyFTP&()> link) {
  return std::make_unique<TFtpListingRules>(std::move(link));
}

std::function<bool(const std::string& ftpPath)> HeldTakenNames(TListingRules& rules) {
  return [&rules](const std::string& ftpPath) {
    std::string receiverPath = "#:" + ftpPath;
    std::replace(receiverPath.begin(), receiverPath.end(), '/', '\\');
    return HeldListingShows(rules, receiverPath);
  };
}
