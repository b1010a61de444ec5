#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One entry of a receiver folder as a link listed it, whichever link: the USB component's
// listing and the FTP server's both come as these. A folder may hold a few hundred thousand
// entries, so the failure that only a few of them have is held apart.
struct TListedEntry {
  std::string Name;                            // byte for byte as the receiver has it
  uint32_t Attr = 0;                           // attribute bits; a folder (and "..") carries 0x10
  int32_t Time = 0;                            // packed FAT date and time; 0 when not listed
  uint64_t Size = 0;                           // bytes, for a file; 0 when not listed
  std::shared_ptr<const std::string> Failure;  // none for most entries

  static constexpr uint32_t kFolderBit = 0x10;

  bool IsFolder() const { return (Attr & kFolderBit) != 0; }
  // Why a search that reaches this entry fails; empty when it does not.
  const std::string& Unreadable() const {
    static const std::string kReadable;
    return Failure ? *Failure : kReadable;
  }
  void NoteUnreadable(std::string why) {
    if (!why.empty()) Failure = std::make_shared<const std::string>(std::move(why));
  }
};

// What the listing a statement holds says of a name in an upload's folder. Unknown: the upload
// looks for itself, in a fresh listing.
enum class TKnownTarget { kUnknown, kAbsent, kFile, kFolder };
// Tells what is known of a receiver path in the link's own form (\ProgramFiles\A.tap).
using TEntryLookup = std::function<TKnownTarget(const std::string& path)>;
