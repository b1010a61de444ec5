#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/ListedEntry.h"

class TFolderListing;

// What a look into a held listing is for.
enum class TLookFor { kFolder, kFile, kPlainFiles };

// A receiver path as a link reads it.
struct THeldPath {
  std::string Path;    // the whole path in the link's own form
  std::string Folder;  // the folder whose listing answers for it, in that form; empty: none
  std::string Name;    // its last part: a name, or a pattern
  bool Root = false;   // it names the receiver's root folder itself
};

// How one link lists a folder and reads a name in the listing: its letter case, its wildcard
// rules, the entries its search passes over. The held listings of a statement are read through
// these, so that a held answer is the one the link's own search would give.
class TListingRules {
 public:
  using TVisit = std::function<bool(const TListedEntry& entry)>;

  virtual ~TListingRules() = default;
  virtual THeldPath Split(const std::string& receiverPath) const = 0;
  // The name the statement holds the folder's listing under, apart from other links' folders.
  virtual std::string Key(const THeldPath& path) const = 0;
  // The answer for a path that names no entry of a folder (no folder, no name, or the root),
  // where no listing is read; nothing when the link itself must be asked. For kPlainFiles, an
  // answer means that no file matches.
  virtual std::optional<bool> WithoutListing(const THeldPath& path, TLookFor what) const = 0;
  // Every entry of the path's folder, in the link's order; nothing when it cannot be listed.
  virtual std::optional<std::vector<TListedEntry>> List(const THeldPath& path) = 0;
  // Visits, in order, the entries the link's search for the pattern reports, until visit
  // answers false; raises where that search would.
  virtual void ForEachMatch(const TFolderListing& listing, const std::string& pattern,
                            TLookFor what, const TVisit& visit) const = 0;
};

// A link's rules, reaching the link object (the USB component, the FTP link) through reach at
// the time of each listing; each link defines the members for its own object.
template <class TLinkObject>
class TLinkListingRules final : public TListingRules {
 public:
  using TReach = std::function<TLinkObject&()>;
  explicit TLinkListingRules(TReach reach) : reach_(std::move(reach)) {}

  THeldPath Split(const std::string& receiverPath) const override;
  std::string Key(const THeldPath& path) const override;
  std::optional<bool> WithoutListing(const THeldPath& path, TLookFor what) const override;
  std::optional<std::vector<TListedEntry>> List(const THeldPath& path) override;
  void ForEachMatch(const TFolderListing& listing, const std::string& pattern, TLookFor what,
                    const TVisit& visit) const override;

 private:
  TReach reach_;
};
