// The archive seam over libarchive: the only file that includes its headers.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/ArchiveReader.h"

namespace {

// libarchive converts names to the character set of the calling thread's locale: the reader
// switches the thread to UTF-8 for each call and back afterwards, leaving the program's own
// locale as it was.
class TUtf8Locale {
 public:
  TUtf8Locale() {
    if (utf8() != nullptr) previous_ = uselocale(utf8());
  }
  ~TUtf8Locale() {
    if (previous_ != nullptr) uselocale(previous_);
  }
  TUtf8Locale(const TUtf8Locale&) = delete;
  TUtf8Locale& operator=(const TUtf8Locale&) = delete;

 private:
  static locale_t utf8() {
    static const locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made;
  }
  locale_t previous_ = nullptr;
};

// The archive library takes a .zip entry's mode only for folders and links and makes
// everything else a file; a device, FIFO or socket that the mode names is told apart here.
TArchiveEntryKind KindOf(archive_entry* entry, unsigned unixType) {
  if (archive_entry_hardlink(entry) != nullptr) return TArchiveEntryKind::HardLink;
  const unsigned type = unixType == S_IFCHR || unixType == S_IFBLK || unixType == S_IFIFO ||
                                unixType == S_IFSOCK || unixType == S_IFLNK
                            ? unixType
                            : archive_entry_filetype(entry);
  switch (type) {
    case AE_IFDIR:
      return TArchiveEntryKind::Folder;
    case AE_IFLNK:
      return TArchiveEntryKind::Link;
    case AE_IFCHR:
    case AE_IFBLK:
      return TArchiveEntryKind::Device;
    case AE_IFIFO:
      return TArchiveEntryKind::Fifo;
    case AE_IFSOCK:
      return TArchiveEntryKind::Socket;
    default:
      return TArchiveEntryKind::File;
  }
}

// What the archive library does not tell: each entry's place, packed size and name bytes as
// stored (it hands names over as C strings, cut at a NUL). They come from the central directory,
// read here field by field after the format's published layout, Zip64 records included.
struct TDirectoryRecord {
  std::uint64_t Offset = 0;
  std::uint64_t Packed = 0;
  std::uint64_t Unpacked = 0;
  bool NameHoldsNul = false;
  unsigned UnixType = 0;  // the file type bits of a mode set on Unix, 0 when none is
};

std::uint64_t Little(const unsigned char* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

bool ReadAt(int fd, std::uint64_t offset, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  return pread(fd, out.data(), size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

const unsigned char* Bytes(const std::string& text, std::size_t at) {
  return reinterpret_cast<const unsigned char*>(text.data()) + at;
}

// The Zip64 extra field holds, in this order, the fields whose 32-bit places are all ones.
void TakeZip64Fields(const std::string& extra, TDirectoryRecord& record, bool unpacked, bool packed,
                     bool offset) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::size_t id = Little(Bytes(extra, at), 2), size = Little(Bytes(extra, at + 2), 2);
    if (id == 1 && at + 4 + size <= extra.size()) {
      std::size_t field = at + 4;
      for (auto [wanted, target] :
           {std::pair{unpacked, &record.Unpacked}, std::pair{packed, &record.Packed},
            std::pair{offset, &record.Offset}}) {
        if (!wanted || field + 8 > at + 4 + size) continue;
        *target = Little(Bytes(extra, field), 8);
        field += 8;
      }
      return;
    }
    at += 4 + size;
  }
}

// Where the central directory starts and how long it is, from the end records; the shift is
// what data before the archive proper (a self-extractor's program) moves every offset by.
bool FindDirectory(int fd, std::uint64_t fileSize, std::uint64_t& start, std::uint64_t& size,
                   std::uint64_t& shift) {
  const std::uint64_t tail = std::min<std::uint64_t>(fileSize, 65535 + 22);
  std::string end;
  if (!ReadAt(fd, fileSize - tail, tail, end)) return false;
  for (std::size_t at = end.size() >= 22 ? end.size() - 22 + 1 : 0; at-- > 0;) {
    if (Little(Bytes(end, at), 4) != 0x06054B50) continue;
    const std::uint64_t endAt = fileSize - tail + at;
    start = Little(Bytes(end, at + 16), 4);
    size = Little(Bytes(end, at + 12), 4);
    std::uint64_t recordAt = endAt;
    std::string locator, record;
    if ((start == 0xFFFFFFFF || size == 0xFFFFFFFF) && endAt >= 20 &&
        ReadAt(fd, endAt - 20, 20, locator) && Little(Bytes(locator, 0), 4) == 0x07064B50 &&
        ReadAt(fd, Little(Bytes(locator, 8), 8), 56, record) &&
        Little(Bytes(record, 0), 4) == 0x06064B50) {
      size = Little(Bytes(record, 40), 8);
      start = Little(Bytes(record, 48), 8);
      recordAt = Little(Bytes(locator, 8), 8);
    }
    if (size > recordAt || start > recordAt - size) return false;
    shift = recordAt - (start + size);
    start += shift;
    return true;
  }
  return false;
}

// Far more than the directory of a package's largest number of entries with long names takes.
constexpr std::uint64_t kLargestDirectory = 16ull << 20;

bool ReadDirectory(int fd, std::uint64_t fileSize, std::vector<TDirectoryRecord>& records,
                   std::string& error) {
  std::uint64_t start = 0, size = 0, shift = 0;
  std::string directory;
  error = "its central directory cannot be read";
  if (!FindDirectory(fd, fileSize, start, size, shift)) return false;
  if (size > kLargestDirectory) {
    error = "its central directory is larger than a package's can be";
    return false;
  }
  if (!ReadAt(fd, start, size, directory)) return false;
  for (std::size_t at = 0; at + 46 <= directory.size();) {
    if (Little(Bytes(directory, at), 4) != 0x02014B50) return false;
    const std::size_t nameLength = Little(Bytes(directory, at + 28), 2);
    const std::size_t extraLength = Little(Bytes(directory, at + 30), 2);
    const std::size_t commentLength = Little(Bytes(directory, at + 32), 2);
    const std::size_t next = at + 46 + nameLength + extraLength + commentLength;
    if (next > directory.size()) return false;
    TDirectoryRecord record;
    record.Packed = Little(Bytes(directory, at + 20), 4);
    record.Unpacked = Little(Bytes(directory, at + 24), 4);
    record.Offset = Little(Bytes(directory, at + 42), 4);
    if (Bytes(directory, at + 5)[0] == 3)  // made on Unix: the mode is in the high half
      record.UnixType = (Little(Bytes(directory, at + 38), 4) >> 16) & S_IFMT;
    TakeZip64Fields(directory.substr(at + 46 + nameLength, extraLength), record,
                    record.Unpacked == 0xFFFFFFFF, record.Packed == 0xFFFFFFFF,
                    record.Offset == 0xFFFFFFFF);
    record.Offset += shift;
    record.NameHoldsNul = directory.substr(at + 46, nameLength).find('\0') != std::string::npos;
    records.push_back(record);
    at = next;
  }
  // The archive library hands the entries over in the order of their places in the file.
  std::stable_sort(
      records.begin(), records.end(),
      [](const TDirectoryRecord& a, const TDirectoryRecord& b) { return a.Offset < b.Offset; });
  return true;
}

class TZipArchiveReader : public TArchiveReader {
 public:
  ~TZipArchiveReader() override {
    if (archive_ != nullptr) archive_read_free(archive_);
    if (fd_ >= 0) close(fd_);
  }

  bool Open(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) return Fail(std::strerror(errno));
    fileSize_ = static_cast<std::uint64_t>(info.st_size);
    if (!Restart()) return false;
    std::string error;
    return ReadDirectory(fd_, fileSize_, records_, error) || Fail(error);
  }

  bool Restart() override {
    TUtf8Locale utf8;
    if (archive_ != nullptr) archive_read_free(archive_);
    if (lseek(fd_, 0, SEEK_SET) != 0) return Fail(std::strerror(errno));
    archive_ = archive_read_new();
    next_ = 0;
    // Only the reader that starts from the central directory: every entry is known before a
    // byte is unpacked, and an archive without a directory is refused, not read in part.
    archive_read_support_format_zip_seekable(archive_);
    archive_read_set_options(archive_, "zip:hdrcharset=CP437");
    if (archive_read_open_fd(archive_, fd_, 64 * 1024) != ARCHIVE_OK) return Fail(LibraryError());
    return true;
  }

  int Next(TArchiveEntry& entry) override {
    TUtf8Locale utf8;
    archive_entry* header = nullptr;
    const int result = archive_read_next_header(archive_, &header);
    // Every entry of the directory was handed over, or one was left out unchecked.
    if (result == ARCHIVE_EOF && next_ == records_.size()) return 0;
    if (result == ARCHIVE_EOF) return Broken("its central directory does not match its entries");
    if (result < ARCHIVE_WARN) return Broken(LibraryError());
    written_ = 0;
    // Each entry has its record, a file with the same size, or the two readings disagree.
    if (next_ >= records_.size() ||
        (archive_entry_filetype(header) == AE_IFREG && archive_entry_size_is_set(header) != 0 &&
         records_[next_].Unpacked != static_cast<std::uint64_t>(archive_entry_size(header))))
      return Broken("its central directory does not match its entries");
    const TDirectoryRecord& record = records_[next_++];
    const char* name = archive_entry_pathname(header);
    entry.Name = name != nullptr ? name : "";
    entry.Kind = KindOf(header, record.UnixType);
    entry.SizeKnown = archive_entry_size_is_set(header) != 0;
    entry.Size = entry.SizeKnown ? static_cast<std::uint64_t>(archive_entry_size(header)) : 0;
    entry.PackedSize = record.Packed;
    entry.Offset = record.Offset;
    entry.Encrypted = archive_entry_is_encrypted(header) != 0;
    entry.NameHoldsNul = record.NameHoldsNul;
    entry.ModifiedTime = archive_entry_mtime(header);
    return 1;
  }

  long Read(const void*& data) override {
    TUtf8Locale utf8;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int result = archive_read_data_block(archive_, &data, &size, &offset);
    if (result == ARCHIVE_EOF) return 0;
    if (result < ARCHIVE_OK) return Broken(LibraryError());
    // A sparse entry's hole would come as a jump in the offset; a .zip has none, and data
    // that skips ahead is not taken.
    if (offset != written_) return Broken("the entry's data is out of order");
    written_ += static_cast<la_int64_t>(size);
    return static_cast<long>(size);
  }

  const std::string& Error() const override { return error_; }
  std::uint64_t FileSize() const override { return fileSize_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }
  int Broken(const std::string& why) {
    error_ = why;
    return -1;
  }
  std::string LibraryError() const {
    const char* text = archive_ != nullptr ? archive_error_string(archive_) : nullptr;
    return text != nullptr ? text : "unknown error";
  }

  int fd_ = -1;
  archive* archive_ = nullptr;
  std::uint64_t fileSize_ = 0;
  std::vector<TDirectoryRecord> records_;
  std::size_t next_ = 0;
  la_int64_t written_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<TArchiveReader> OpenZipArchive(const std::string& path, std::string& error) {
  auto reader = std::make_unique<TZipArchiveReader>();
  if (!reader->Open(path)) {
    error = reader->Error();
    return nullptr;
  }
  return reader;
}
