// The archive seam over libarchive: the only file that includes its headers.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

TArchiveEntryKind KindOf(archive_entry* entry) {
  if (archive_entry_hardlink(entry) != nullptr) return TArchiveEntryKind::HardLink;
  switch (archive_entry_filetype(entry)) {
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

// The archive library hands names over as C strings, so a name with a NUL arrives cut short;
// the local header at the entry's offset holds the whole stored name to look at.
bool StoredNameHoldsNul(int fd, std::uint64_t offset) {
  unsigned char header[30];
  if (pread(fd, header, sizeof header, static_cast<off_t>(offset)) != sizeof header) return false;
  if (header[0] != 'P' || header[1] != 'K' || header[2] != 3 || header[3] != 4) return false;
  const std::size_t length = header[26] | (header[27] << 8);
  std::string name(length, '\0');
  if (pread(fd, name.data(), length, static_cast<off_t>(offset + sizeof header)) !=
      static_cast<ssize_t>(length))
    return false;
  return name.find('\0') != std::string::npos;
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
    return Restart();
  }

  bool Restart() override {
    TUtf8Locale utf8;
    if (archive_ != nullptr) archive_read_free(archive_);
    if (lseek(fd_, 0, SEEK_SET) != 0) return Fail(std::strerror(errno));
    archive_ = archive_read_new();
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
    if (result == ARCHIVE_EOF) return 0;
    if (result < ARCHIVE_WARN) return Broken(LibraryError());
    written_ = 0;
    const char* name = archive_entry_pathname(header);
    entry.Name = name != nullptr ? name : "";
    entry.Kind = KindOf(header);
    entry.SizeKnown = archive_entry_size_is_set(header) != 0;
    entry.Size = entry.SizeKnown ? static_cast<std::uint64_t>(archive_entry_size(header)) : 0;
    entry.Offset = static_cast<std::uint64_t>(archive_read_header_position(archive_));
    entry.Encrypted = archive_entry_is_encrypted(header) != 0;
    entry.NameHoldsNul = StoredNameHoldsNul(fd_, entry.Offset);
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
