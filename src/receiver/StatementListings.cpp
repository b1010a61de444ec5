#include "receiver/StatementListings.h"

namespace {

std::string BaseOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsFile(const TListedEntry& entry) {
  return !entry.IsFolder();
}

}  // namespace

TFolderListing::TFolderListing(std::vector<TListedEntry> entries) : entries_(std::move(entries)) {
  byBase_.reserve(entries_.size());
  for (std::size_t at = 0; at < entries_.size(); ++at) Index(at);
}

void TFolderListing::Index(std::size_t at) {
  byBase_[BaseOf(entries_[at].Name)].push_back(at);
}

const std::vector<std::size_t>* TFolderListing::FiledUnder(const std::string& name) const {
  const auto found = byBase_.find(BaseOf(name));
  return found == byBase_.end() ? nullptr : &found->second;
}

const TListedEntry* TFolderListing::FirstNamed(const std::string& name, TEntryFilter accept) const {
  if (const std::vector<std::size_t>* filed = FiledUnder(name))
    for (const std::size_t at : *filed)
      if (entries_[at].Name == name && accept(entries_[at])) return &entries_[at];
  return nullptr;
}

bool TFolderListing::HasWildcard(const std::string& pattern) {
  return pattern.find_first_of("*?") != std::string::npos;
}

void TFolderListing::AddFile(const std::string& name) {
  if (FirstNamed(name, IsFile) != nullptr) return;
  entries_.push_back(TListedEntry{name, 0, {}});
  Index(entries_.size() - 1);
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
  if (!entries) return nullptr;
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
