#include "receiver/UsbListingRules.h"

#include "receiver/StatementListings.h"
#include "receiver/UsbComponentOps.h"
#include "usb/PvrError.h"
#include "usb/ReceiverPaths.h"
#include "usb/SearchRec.h"
#include "util/Wildcard.h"

namespace {

// Hidden, system, volume and folder entries are not found by a search for plain files.
constexpr uint32_t kNotPlainFile =
    FileAttr::kHidden | FileAttr::kSystem | FileAttr::kVolume | FileAttr::kDirectory;
}  // namespace

using TUsbListingRules = TLinkListingRules<TUsbComponentOps>;

// A receiver path as the component splits it: its folder ending in "\" and its last part.
template <>
THeldPath TUsbListingRules::Split(const std::string& receiverPath) const {
  THeldPath split;
  split.Path = ToInternalPath(receiverPath, "\\");
  split.Folder = ExtractDirPart(split.Path);
  split.Name = ExtractNamePart(split.Path);
  split.Root = split.Path == "\\";
  return split;
}

template <>
std::string TUsbListingRules::Key(const THeldPath& path) const {
  return "usb " + path.Folder;
}

// The root is a folder; a path the component cannot split names nothing it would find.
template <>
std::optional<bool> TUsbListingRules::WithoutListing(const THeldPath& path, TLookFor what) const {
  return what == TLookFor::kFolder ? path.Root : what == TLookFor::kPlainFiles;
}

template <>
std::optional<std::vector<TListedEntry>> TUsbListingRules::List(const THeldPath& path) {
  return reach_().ListFolder(path.Folder);
}

// Files are matched with the pattern, folders with its folder form; the search for plain files
// skips what carries an excluded bit. The search fails at the first reported entry whose time
// stamp it cannot convert, and so does this.
template <>
void TUsbListingRules::ForEachMatch(const TFolderListing& listing, const std::string& pattern,
                                    TLookFor what, const TVisit& visit) const {
  const uint32_t exclude = what == TLookFor::kPlainFiles ? kNotPlainFile : 0;
  const std::string folderPattern = FolderPattern(pattern);
  listing.ForEachCandidate(pattern, [&](const TListedEntry& entry) {
    if (!MatchWildcard(entry.Name, entry.IsFolder() ? folderPattern : pattern)) return true;
    if ((entry.Attr & exclude) != 0) return true;
    if (!entry.Unreadable().empty()) throw EConvertError(entry.Unreadable());
    return visit(entry);
  });
}

std::unique_ptr<TListingRules> MakeUsbListingRules(std::function<TUsbComponentOps&()> component) {
  return std::make_unique<TUsbListingRules>(std::move(component));
}
