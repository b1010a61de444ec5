/*
 * Keeps folder listings for the length of one statement and finds names in them quickly. The
 * entries stay in arrival order, while a separate sorted index of their positions leads a lookup
 * to the names that share a base. Asking for a folder returns the held listing or runs the
 * caller's lister and keeps its result. Beginning and ending a statement both empty the store, so
 * nothing learnt in one statement serves the next.
 */
#include "receiver/StatementListings.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Cuts at the last dot: "a.b.rec" gives "a.b", ".rec" gives an empty base. The view points into
// the name's own text and must not outlive it.
std::string_view BaseOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool IsFile(const TListedEntry& entry) {
  return !entry.IsFolder();
}

}  // namespace

TFolderListing::TFolderListing(std::vector<TListedEntry> entries) : entries_(std::move(entries)) {
  byBase_.resize(entries_.size());
  for (std::size_t at = 0; at < entries_.size(); ++at) byBase_[at] = static_cast<std::uint32_t>(at);
  std::sort(byBase_.begin(), byBase_.end(),
            [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
}

// Equal bases fall back to arrival position, which keeps the first match first although std::sort
// is not stable.
bool TFolderListing::Before(std::uint32_t a, std::uint32_t b) const {
  const std::string_view baseA = BaseOf(entries_[a].Name), baseB = BaseOf(entries_[b].Name);
  return baseA != baseB ? baseA < baseB : a < b;
}

std::pair<TFolderListing::TIndex::const_iterator, TFolderListing::TIndex::const_iterator>
TFolderListing::FiledUnder(const std::string& name) const {
  const std::string_view base = BaseOf(name);
  // The search compares bases exactly as Before does; a different order here would miss entries.
  const auto first = std::lower_bound(
      byBase_.begin(), byBase_.end(), base,
      [this](std::uint32_t at, auto wanted) { return BaseOf(entries_[at].Name) < wanted; });
  auto last = first;
  while (last != byBase_.end() && BaseOf(entries_[*last].Name) == base) ++last;
  return {first, last};
}

const TListedEntry* TFolderListing::FirstNamed(const std::string& name, TEntryFilter accept) const {
  const auto [first, last] = FiledUnder(name);
  for (auto at = first; at != last; ++at)
    if (entries_[*at].Name == name && accept(entries_[*at])) return &entries_[*at];
  return nullptr;
}

bool TFolderListing::HasWildcard(const std::string& pattern) {
  return pattern.find_first_of("*?") != std::string::npos;
}

// The entry goes in before its index number, because Before reads it through that number. With
// "b.rec", "a.rec", "a.inf" the index is 1, 2, 0; adding "a.txt" makes it 1, 2, 3, 0. Growing
// entries_ may move it, so entry pointers from earlier lookups do not survive this call.
void TFolderListing::AddFile(const std::string& name) {
  if (FirstNamed(name, IsFile) != nullptr) return;
  TListedEntry entry;
  entry.Name = name;
  entries_.push_back(std::move(entry));
  const auto added = static_cast<std::uint32_t>(entries_.size() - 1);
  byBase_.insert(
      std::upper_bound(byBase_.begin(), byBase_.end(), added,
                       [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); }),
      added);
}

void TStatementListings::Begin() {
  folders_.clear();
  inStatement_ = true;
}

void TStatementListings::End() {
  folders_.clear();
  inStatement_ = false;
}

TFolderListing* TStatementListings::Listing(const std::string& folder, const TLister& list) {
  if (!inStatement_) return nullptr;
  if (TFolderListing* held = Held(folder)) return held;
  std::optional<std::vector<TListedEntry>> entries = list();
  // A failed listing is not stored, so the next request tries again.
  if (!entries) return nullptr;
  // Map nodes stay put, so the pointer holds while other folders are added, until this one is
  // dropped or the statement begins or ends.
  return &folders_.insert_or_assign(folder, TFolderListing(std::move(*entries))).first->second;
}

TFolderListing* TStatementListings::Held(const std::string& folder) {
  const auto found = folders_.find(folder);
  return found == folders_.end() ? nullptr : &found->second;
}

void TStatementListings::Drop(const std::string& folder) {
  folders_.erase(folder);
}

TStatementListings& StatementListings() {
  static TStatementListings listings;
  return listings;
}
