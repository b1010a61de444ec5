#pragma once
#include <cstdint>
#include <string>

#include "app/ArchiveReader.h"

// What a package archive may hold. Its names, kinds and sizes come from whoever made it: an
// entry that could write outside the package, make a link or a device, or unpack to far more
// than it packs is refused, never repaired.

struct TArchiveLimits {
  std::size_t MaxEntries = 10000;
  std::uint64_t MaxUnpacked = 2ull << 30;  // 2 GiB in all
  std::uint64_t MaxRatio = 1000;           // unpacked size against packed size, per entry
};

// The entry's name as a relative path inside the archive: "\" taken as the separator it is for
// Windows tools, "." components and repeated or trailing separators dropped.
std::string ArchiveEntryPath(const std::string& name);

// Why the entry's name or kind is refused, or "" when it may be unpacked.
std::string EntryRefusal(const TArchiveEntry& entry);

// "2 GiB", "5 MiB" or "100 bytes".
std::string SizeText(std::uint64_t bytes);

// Why an entry that unpacks to `unpacked` bytes from at most `packedAtMost` bytes of the
// archive is refused, or "".
std::string SizeRefusal(std::uint64_t unpacked, std::uint64_t packedAtMost,
                        const TArchiveLimits& limits);
