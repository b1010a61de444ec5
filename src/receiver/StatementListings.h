#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "receiver/ReceiverLink.h"
#include "usb/ListedEntry.h"

// Which entries a lookup considers.
using TEntryFilter = bool (*)(const TListedEntry& entry);

// One folder's listing: the entries in the order they arrived (the first match wins), with an
// index on each name's base, the text before its last ".". A pattern without "*" or "?" can
// only match names whose base is its own, so such a lookup reads the few entries filed there.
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
    } else if (const std::vector<std::size_t>* filed = FiledUnder(pattern)) {
      for (const std::size_t at : *filed)
        if (!visit(entries_[at])) return;
    }
  }
  // A file the statement put there; a name already listed as a file is not listed twice.
  void AddFile(const std::string& name);
  std::size_t Size() const { return entries_.size(); }

 private:
  static bool HasWildcard(const std::string& pattern);
  void Index(std::size_t at);
  const std::vector<std::size_t>* FiledUnder(const std::string& name) const;

  std::vector<TListedEntry> entries_;
  std::unordered_map<std::string, std::vector<std::size_t>> byBase_;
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
