#pragma once
#include <cstdint>
#include <functional>
#include <string>

// One entry of a receiver folder as a link listed it.
struct TListedEntry {
  std::string Name;        // byte for byte as the receiver sent it
  uint32_t Attr = 0;       // attribute bits; a folder (and "..") carries 0x10
  std::string Unreadable;  // why a search that reaches this entry fails; empty when it does not
  uint64_t Size = 0;       // bytes, for a file
  bool IsFolder() const { return (Attr & 0x10) != 0; }
};

// What the listing a statement holds says of a name in an upload's folder. Unknown: the upload
// looks for itself, in a fresh listing.
enum class TKnownTarget { kUnknown, kAbsent, kFile, kFolder };
// Tells what is known of a receiver path in the component's own form (\ProgramFiles\A.tap).
using TEntryLookup = std::function<TKnownTarget(const std::string& internalPath)>;
