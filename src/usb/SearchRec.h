#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stowmaster_usb_protocol.h"

// The receiver's directory entry as it came in a listing.
using stowmaster::protocol::kEntrySize;
using TEntryBytes = std::array<uint8_t, kEntrySize>;

// Attribute bits of an entry.
namespace FileAttr {
constexpr uint32_t kReadOnly = 0x01;
constexpr uint32_t kHidden = 0x02;
constexpr uint32_t kSystem = 0x04;
constexpr uint32_t kVolume = 0x08;
constexpr uint32_t kDirectory = 0x10;
constexpr uint32_t kArchive = 0x20;
constexpr uint32_t kAny = 63;
}  // namespace FileAttr

// What one listing is searched for.
struct TFileSearchInfo {
  std::string Pattern;     // for file entries
  std::string DirPattern;  // for folder entries and ".."
  uint32_t ExcludeAttr = 0;
};

// One listing: the entries in the order the receiver sent them, and what they are searched for.
struct TListing {
  std::vector<TEntryBytes> Entries;
  TFileSearchInfo Info;
};

// The current match of an open search: its listing and the entry's place in it.
struct TFindHandle {
  std::shared_ptr<TListing> Listing;
  std::size_t Index = 0;
  explicit operator bool() const { return Listing != nullptr; }
};

struct TTopfieldSearchRec {
  int32_t Time = 0;  // packed FAT date and time
  int32_t WeekDay = 0;
  int64_t Size = 0;
  int32_t Attr = 0;
  std::string Name;
  int32_t ExcludeAttr = -1;
  TFindHandle FindHandle;
};

struct TTopfieldFileInfo {
  std::string Name;
  int64_t Size = 0;
  int32_t Attr = 0;
  int32_t Time = 0;
  int32_t WeekDay = 0;
};

// Search results.
namespace FindResult {
constexpr uint32_t kFound = 0;
constexpr uint32_t kNoMatch = 2;
constexpr uint32_t kNoFolder = 3;
constexpr uint32_t kPatternError = 0xF00001;
}  // namespace FindResult
