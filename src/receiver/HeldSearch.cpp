#include "receiver/HeldSearch.h"

#include "ftp/ToppyFTP.h"
#include "ftp/ToppyPath.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/StatementListings.h"
#include "receiver/UsbLinkOps.h"
#include "usb/PvrError.h"
#include "usb/ReceiverPaths.h"
#include "usb/SearchRec.h"
#include "util/TextRoutines.h"
#include "util/Wildcard.h"

namespace {

const std::string kFolderLine = "D: ";
const std::string kFileLine = "F: ";
// Hidden, system, volume and folder entries are not found by a search for plain files.
constexpr uint32_t kNotPlainFile =
    FileAttr::kHidden | FileAttr::kSystem | FileAttr::kVolume | FileAttr::kDirectory;

bool AnyEntry(const TListedEntry&) {
  return true;
}
bool FolderEntry(const TListedEntry& entry) {
  return entry.IsFolder();
}
bool FileEntry(const TListedEntry& entry) {
  return !entry.IsFolder();
}

// The entries the component's search reports for a name pattern, in order: files matched with
// the pattern, folders with its folder form, entries carrying an excluded bit skipped. The search
// fails at the first reported entry whose time stamp it cannot convert, and so does this.
template <class TVisit>
void ForEachUsbMatch(const TFolderListing& listing, const std::string& pattern, uint32_t exclude,
                     TVisit visit) {
  const std::string folderPattern = FolderPattern(pattern);
  listing.ForEachCandidate(pattern, [&](const TListedEntry& entry) {
    if (!MatchWildcard(entry.Name, entry.IsFolder() ? folderPattern : pattern)) return true;
    if ((entry.Attr & exclude) != 0) return true;
    if (!entry.Unreadable().empty()) throw EConvertError(entry.Unreadable());
    return visit(entry);
  });
}

// Whether the search for the pattern, with every kind of entry wanted, reports one the filter
// accepts.
bool UsbSearchFinds(const TFolderListing& listing, const std::string& pattern,
                    TEntryFilter accept) {
  bool found = false;
  ForEachUsbMatch(listing, pattern, 0, [&](const TListedEntry& entry) {
    found = accept(entry);
    return !found;
  });
  return found;
}

// A receiver path as the USB component splits it: its folder ending in "\" and its last part.
struct TUsbPath {
  std::string Full;
  std::string Folder;
  std::string Name;
};

TUsbPath UsbPathOf(const std::string& path) {
  TUsbPath split;
  split.Full = ToInternalPath(path, "\\");
  split.Folder = ExtractDirPart(split.Full);
  split.Name = ExtractNamePart(split.Full);
  return split;
}

TFolderListing* UsbListing(TUsbLinkOps& usb, const std::string& folder) {
  return StatementListings().Listing("usb " + folder, [&] { return usb.ListFolder(folder); });
}

// What the listing of its folder says of an entry of exactly this name.
TKnownTarget HeldEntryKind(TUsbLinkOps& usb, const std::string& path) {
  const TUsbPath split = UsbPathOf(path);
  if (split.Name.empty() || split.Folder.empty()) return TKnownTarget::kUnknown;
  TFolderListing* listing = UsbListing(usb, split.Folder);
  if (listing == nullptr) return TKnownTarget::kUnknown;
  const TListedEntry* entry = listing->FirstNamed(split.Name, AnyEntry);
  if (entry == nullptr) return TKnownTarget::kAbsent;
  return entry->IsFolder() ? TKnownTarget::kFolder : TKnownTarget::kFile;
}

// A receiver path as the FTP link reads it.
struct TFtpPath {
  std::string Receiver;
  std::string Folder;
  std::string Name;
};

TFtpPath FtpPathOf(const std::string& path) {
  TFtpPath split;
  split.Receiver = UseBackslashes(path);
  split.Folder = FtpFolderOf(split.Receiver);
  split.Name = ReceiverLeafName(split.Receiver);
  return split;
}

std::optional<std::vector<TListedEntry>> EntriesOfLines(const std::vector<std::string>* lines) {
  if (lines == nullptr) return std::nullopt;
  std::vector<TListedEntry> entries;
  entries.reserve(lines->size());
  for (const std::string& line : *lines) {
    const bool folder = StartsWith(line, kFolderLine);
    if (!folder && !StartsWith(line, kFileLine)) continue;
    entries.push_back(
        TListedEntry{line.substr(kFileLine.size()), folder ? FileAttr::kDirectory : 0u, {}});
  }
  return entries;
}

TFolderListing* FtpListing(TToppyFTP& ftp, const TFtpPath& path) {
  if (path.Folder.empty()) return nullptr;
  return StatementListings().Listing(
      "ftp " + path.Folder, [&] { return EntriesOfLines(ftp.ListingOfFolder(path.Receiver)); });
}

std::optional<std::string> FolderKeyOf(const std::string& receiverPath) {
  if (ReceiverRun.CommsMode == CommsMode::Usb) return "usb " + UsbPathOf(receiverPath).Folder;
  if (ReceiverRun.CommsMode == CommsMode::Ftp) return "ftp " + FtpPathOf(receiverPath).Folder;
  return std::nullopt;
}

}  // namespace

std::optional<bool> HeldFolderTest(TUsbLinkOps& usb, const std::string& path) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const TUsbPath split = UsbPathOf(path);
  if (split.Full == "\\") return true;
  if (split.Name.empty() || split.Folder.empty()) return false;
  TFolderListing* listing = UsbListing(usb, split.Folder);
  if (listing == nullptr) return std::nullopt;
  return UsbSearchFinds(*listing, split.Name, FolderEntry);
}

std::optional<bool> HeldFolderTest(TToppyFTP& ftp, const std::string& path) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const TFtpPath split = FtpPathOf(path);
  if (split.Name.empty()) return std::nullopt;
  TFolderListing* listing = FtpListing(ftp, split);
  if (listing == nullptr) return std::nullopt;
  return listing->FirstNamed(split.Name, FolderEntry) != nullptr;
}

std::optional<bool> HeldFileTest(TUsbLinkOps& usb, const std::string& path) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const TUsbPath split = UsbPathOf(path);
  if (split.Name.empty() || split.Folder.empty()) return false;
  TFolderListing* listing = UsbListing(usb, split.Folder);
  if (listing == nullptr) return std::nullopt;
  return UsbSearchFinds(*listing, split.Name, FileEntry);
}

std::optional<uint64_t> HeldFileSize(TUsbLinkOps& usb, const std::string& path) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const TUsbPath split = UsbPathOf(path);
  if (split.Name.empty() || split.Folder.empty()) return std::nullopt;
  TFolderListing* listing = UsbListing(usb, split.Folder);
  if (listing == nullptr) return std::nullopt;
  std::optional<uint64_t> size;
  ForEachUsbMatch(*listing, split.Name, 0, [&](const TListedEntry& entry) {
    if (FileEntry(entry)) size = entry.Size;
    return !size;
  });
  return size;
}

std::optional<bool> HeldFileTest(TToppyFTP& ftp, const std::string& path) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const TFtpPath split = FtpPathOf(path);
  if (split.Name.empty()) return std::nullopt;
  TFolderListing* listing = FtpListing(ftp, split);
  if (listing == nullptr) return std::nullopt;
  return listing->FirstNamed(split.Name, FileEntry) != nullptr;
}

std::optional<std::vector<std::string>> HeldMatchingFiles(TUsbLinkOps& usb,
                                                          const std::string& pattern,
                                                          std::size_t limit) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const TUsbPath split = UsbPathOf(pattern);
  if (split.Name.empty() || split.Folder.empty()) return std::vector<std::string>{};
  TFolderListing* listing = UsbListing(usb, split.Folder);
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  if (limit == 0) return names;
  ForEachUsbMatch(*listing, split.Name, kNotPlainFile, [&](const TListedEntry& entry) {
    names.push_back(entry.Name);
    return names.size() < limit;
  });
  return names;
}

std::optional<std::vector<std::string>> HeldMatchingFiles(TToppyFTP& ftp,
                                                          const std::string& pattern) {
  if (!StatementListings().InStatement()) return std::nullopt;
  const TFtpPath split = FtpPathOf(pattern);
  if (split.Name.empty()) return std::nullopt;
  TFolderListing* listing = FtpListing(ftp, split);
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  listing->ForEachCandidate(split.Name, [&](const TListedEntry& entry) {
    if (FileEntry(entry) && IsSafeLocalName(entry.Name) && MatchWildcard(entry.Name, split.Name))
      names.push_back(entry.Name);
    return true;
  });
  return names;
}

TEntryLookup HeldUploadEntries(TUsbLinkOps& usb) {
  if (!StatementListings().InStatement()) return {};
  return [&usb](const std::string& internalPath) { return HeldEntryKind(usb, internalPath); };
}

void NoteCopiedTo(const std::string& receiverPath) {
  const std::optional<std::string> key = FolderKeyOf(receiverPath);
  if (!key) return;
  const std::string name = ReceiverRun.CommsMode == CommsMode::Usb ? UsbPathOf(receiverPath).Name
                                                                   : FtpPathOf(receiverPath).Name;
  TFolderListing* listing = StatementListings().Held(*key);
  if (listing != nullptr && !name.empty()) listing->AddFile(name);
}

void ForgetFolderOf(const std::string& receiverPath) {
  if (const std::optional<std::string> key = FolderKeyOf(receiverPath))
    StatementListings().Drop(*key);
}
