#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "receiver/ReceiverFacade.h"
#include "util/ListedEntry.h"

// Which entries a lookup considers.
using TEntryFilter = bool (*)(const TListedEntry& entry);

// One folder's listing: the entries in the order they arrived (the first match wins), with an
// index on each name's base, the text before its last ".". A pattern without "*" or "?" can
// only match names whose base is its own, so such a lookup reads the few entries filed there.
// The index is one number an entry, sorted by base and then by arrival, so that a folder of a
// few hundred thousand entries costs little beside the entries themselves.
class TFolderListing {
 public:
  explicit TFolderListing(std::vector<TListedEntry> entries);

  // The first entry the filter accepts whose name is exactly the given one.
  const TListedEntry* FirstNamed(const std::string& name, TEntryFilter accept) const;
  // Visits, in order, every entry whose name the pattern may match by MatchWildcard (or by its
  // folder form), until visit answers false: all of them for a pattern with "*" or "?".
  template <class TVisit>
  void ForEachCandidate(const std::string& pattern, TVisit visit) const {
    if (HasWildcard(pattern)) {
      for (const TListedEntry& entry : entries_)
        if (!visit(entry)) return;
    } else {
      const auto [first, last] = FiledUnder(pattern);
      for (auto at = first; at != last; ++at)
        if (!visit(entries_[*at])) return;
    }
  }
  // A file the statement put there; a name already listed as a file is not listed twice.
  void AddFile(const std::string& name);
  std::size_t Size() const { return entries_.size(); }

 private:
  using TIndex = std::vector<std::uint32_t>;
  static bool HasWildcard(const std::string& pattern);
  bool Before(std::uint32_t a, std::uint32_t b) const;
  // The entries filed under the name's base, in arrival order.
  std::pair<TIndex::const_iterator, TIndex::const_iterator> FiledUnder(
      const std::string& name) const;

  std::vector<TListedEntry> entries_;
  TIndex byBase_;
};

// The folder listings one statement works from. A folder is listed when the statement first
// needs it; later checks of the same statement read the held listing. Outside a statement
// nothing is held, and every search lists afresh.
class TStatementListings {
 public:
  using TLister = std::function<std::optional<std::vector<TListedEntry>>()>;

  void Begin();
  // Drops every held listing.
  void End();
  bool InStatement() const { return inStatement_; }
  // The held listing of the folder (its key names it in the link's own form), listed through
  // list when not held yet; null outside a statement or when the folder could not be listed.
  TFolderListing* Listing(const std::string& folder, const TLister& list);
  // The held listing, without listing; null when none is held.
  TFolderListing* Held(const std::string& folder);
  // Forgets the folder: its next check lists afresh.
  void Drop(const std::string& folder);
  // Forgets every folder; the statement goes on, listing afresh what it looks into next.
  void DropAll() { folders_.clear(); }

 private:
  bool inStatement_ = false;
  std::map<std::string, TFolderListing> folders_;
};

// The run's held listings.
TStatementListings& StatementListings();

// Holds listings, and what the link itself learnt (its current folder), for one statement for
// as long as it lives.
class TStatementScope {
 public:
  TStatementScope() {
    StatementListings().Begin();
    BeginToppyStatement();
  }
  ~TStatementScope() {
    EndToppyStatement();
    StatementListings().End();
  }
  TStatementScope(const TStatementScope&) = delete;
  TStatementScope& operator=(const TStatementScope&) = delete;
};
