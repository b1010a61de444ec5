#include "receiver/HeldSearch.h"

#include "receiver/StatementListings.h"
#include "receiver/ToppyLink.h"

namespace {

bool AnyEntry(const TListedEntry&) {
  return true;
}
bool FolderEntry(const TListedEntry& entry) {
  return entry.IsFolder();
}
bool FileEntry(const TListedEntry& entry) {
  return !entry.IsFolder();
}

bool NamesNoEntry(const THeldPath& path) {
  return path.Root || path.Folder.empty() || path.Name.empty();
}

TFolderListing* ListingOf(TListingRules& rules, const THeldPath& path) {
  return StatementListings().Listing(rules.Key(path), [&] { return rules.List(path); });
}

// Whether the link's search for the name reports an entry the filter accepts.
std::optional<bool> HeldTest(TListingRules& rules, const std::string& receiverPath, TLookFor what,
                             TEntryFilter accept) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const THeldPath path = rules.Split(receiverPath);
  if (NamesNoEntry(path)) return rules.WithoutListing(path, what);
  TFolderListing* listing = ListingOf(rules, path);
  if (listing == nullptr) return std::nullopt;
  bool found = false;
  rules.ForEachMatch(*listing, path.Name, what, [&](const TListedEntry& entry) {
    found = accept(entry);
    return !found;
  });
  return found;
}

// What the listing of its folder says of an entry of exactly this name.
TKnownTarget HeldEntryKind(TListingRules& rules, const std::string& receiverPath) {
  const THeldPath path = rules.Split(receiverPath);
  if (NamesNoEntry(path)) return TKnownTarget::kUnknown;
  TFolderListing* listing = ListingOf(rules, path);
  if (listing == nullptr) return TKnownTarget::kUnknown;
  const TListedEntry* entry = listing->FirstNamed(path.Name, AnyEntry);
  if (entry == nullptr) return TKnownTarget::kAbsent;
  return entry->IsFolder() ? TKnownTarget::kFolder : TKnownTarget::kFile;
}

}  // namespace

std::optional<bool> HeldFolderTest(TListingRules& rules, const std::string& path) {
  return HeldTest(rules, path, TLookFor::kFolder, FolderEntry);
}

std::optional<bool> HeldFileTest(TListingRules& rules, const std::string& path) {
  return HeldTest(rules, path, TLookFor::kFile, FileEntry);
}

std::optional<uint64_t> HeldFileSize(TListingRules& rules, const std::string& receiverPath) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const THeldPath path = rules.Split(receiverPath);
  if (NamesNoEntry(path)) return std::nullopt;
  TFolderListing* listing = ListingOf(rules, path);
  if (listing == nullptr) return std::nullopt;
  std::optional<uint64_t> size;
  rules.ForEachMatch(*listing, path.Name, TLookFor::kFile, [&](const TListedEntry& entry) {
    if (FileEntry(entry)) size = entry.Size;
    return !size;
  });
  return size;
}

std::optional<std::vector<std::string>> HeldMatchingFiles(TListingRules& rules,
                                                          const std::string& pattern,
                                                          std::size_t limit) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const THeldPath path = rules.Split(pattern);
  if (NamesNoEntry(path)) {
    if (rules.WithoutListing(path, TLookFor::kPlainFiles)) return std::vector<std::string>{};
    return std::nullopt;
  }
  TFolderListing* listing = ListingOf(rules, path);
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  if (limit == 0) return names;
  rules.ForEachMatch(*listing, path.Name, TLookFor::kPlainFiles, [&](const TListedEntry& entry) {
    names.push_back(entry.Name);
    return names.size() < limit;
  });
  return names;
}

TEntryLookup HeldUploadEntries(TListingRules& rules) {
  if (!StatementListings().InStatement()) return {};
  return [&rules](const std::string& path) { return HeldEntryKind(rules, path); };
}

bool HeldListingShows(TListingRules& rules, const std::string& receiverPath) {
  const THeldPath path = rules.Split(receiverPath);
  if (NamesNoEntry(path)) return false;
  const TFolderListing* listing = StatementListings().Held(rules.Key(path));
  return listing != nullptr && listing->FirstNamed(path.Name, AnyEntry) != nullptr;
}

void NoteCopiedTo(const std::string& receiverPath) {
  TListingRules* rules = ActiveToppyLink().ListingRules();
  if (rules == nullptr) return;
  const THeldPath path = rules->Split(receiverPath);
  TFolderListing* listing = StatementListings().Held(rules->Key(path));
  if (listing != nullptr && !path.Name.empty()) listing->AddFile(path.Name);
}

void ForgetFolderOf(const std::string& receiverPath) {
  if (TListingRules* rules = ActiveToppyLink().ListingRules())
    StatementListings().Drop(rules->Key(rules->Split(receiverPath)));
}
