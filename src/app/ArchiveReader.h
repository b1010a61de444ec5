#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

// A .zip archive read entry by entry, in the order of their places in the file, from its
// central directory: the one seam between the program and the archive library. Names arrive as
// UTF-8: an entry with the archive's UTF-8 flag as it is, any other read as CP437 (the code page of
// the DOS and Windows tools that made most of them). Nothing here judges an entry; the caller
// decides what to do with it.

enum class TArchiveEntryKind { File, Folder, Link, HardLink, Device, Fifo, Socket };

struct TArchiveEntry {
  std::string Name;  // as stored, a "\" perhaps already turned into "/" by the library
  TArchiveEntryKind Kind = TArchiveEntryKind::File;
  bool SizeKnown = false;
  std::uint64_t Size = 0;        // unpacked, as the directory says
  std::uint64_t PackedSize = 0;  // packed, as the directory says
  std::uint64_t Offset = 0;      // where the entry's local header begins in the archive file
  bool Encrypted = false;
  bool NameHoldsNul = false;  // the stored name has a NUL byte, where the name above ends
  std::time_t ModifiedTime = 0;
};

class TArchiveReader {
 public:
  virtual ~TArchiveReader() = default;
  // The next entry: 1 with the entry, 0 at the end, -1 with Error() when the archive is broken.
  virtual int Next(TArchiveEntry& entry) = 0;
  // The next block of the current entry's data: its size, 0 at the entry's end, -1 with
  // Error() when the data is damaged.
  virtual long Read(const void*& data) = 0;
  virtual const std::string& Error() const = 0;
  // The archive file's size in bytes.
  virtual std::uint64_t FileSize() const = 0;
  // Back to before the first entry, reading the same file (not whatever has its name now).
  virtual bool Restart() = 0;
};

// Opens the archive for reading. Null, with the reason in error, when it cannot be opened or is
// no .zip archive with a readable directory (a truncated copy has none).
std::unique_ptr<TArchiveReader> OpenZipArchive(const std::string& path, std::string& error);
