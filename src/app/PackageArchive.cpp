/*
 * Judges a .zip package in one pass and unpacks it in a second. Open runs Survey, which fills
 * entries_ and listed_ in step, one index for one entry, and then FindRoot, which picks the
 * package root and adds up its size. UnpackRoot rereads the archive, checks it entry by entry
 * against that record and hands those under the root to Unpack. It needs an Open that returned
 * true, and since nothing clears the collected state, an object serves one Open.
 */
#include "app/PackageArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "util/ForeignName.h"

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsScriptName(const std::string& name) {
  return Lower(name) == "stowmaster.cfg";
}

// The entry as the refusal names it: its name as stored, with nothing in it that could start a
// line or command a terminal.
std::string Named(const TArchiveEntry& entry, const std::string& reason) {
  return ForeignName(entry.Name) + ": " + reason;
}

// The fixed part of an entry's local header, before its name.
constexpr std::uint64_t kLocalHeaderSize = 30;

// Repeats until all bytes are out, since write may take only part of them. A signal's interruption
// is retried; a result of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Folders on the way to an entry, private like the package folder above them. A folder made
// by an earlier entry is fine; a file where a folder belongs is not.
bool MakeFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  // A folder that already exists sets no error here, so the return value is ignored and the error
  // code and the check below decide.
  std::filesystem::create_directories(folder, ec);
  return !ec && std::filesystem::is_directory(folder, ec);
}

}  // namespace

bool HasArchiveName(const std::string& path) {
  // The length test comes first: for a shorter name the subtraction would wrap around and substr
  // would throw.
  return path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".zip";
}

std::string ArchiveRefusalLine(const std::string& archive, const std::string& refusal) {
  return "stowmaster: the package archive " + archive + " is refused: " + refusal;
}

bool TPackageArchive::Open(const std::string& path, std::string& refusal) {
  std::string error;
  reader_ = OpenZipArchive(path, error);
  if (!reader_) {
    refusal = "it cannot be read as a .zip archive (" + error + ")";
    return false;
  }
  return Survey(refusal) && FindRoot(refusal);
}

// Reads the whole directory, stopping at the first entry that breaks a rule. Count, name,
// duplicates and total size are judged as entries arrive; packed sizes and overlaps wait for the
// second loop, which needs the following entry too.
bool TPackageArchive::Survey(std::string& refusal) {
  std::set<std::string> files, folders;
  std::uint64_t total = 0;
  for (TArchiveEntry entry;;) {
    const int next = reader_->Next(entry);
    if (next == 0) break;
    if (next < 0) {
      refusal = "the archive is damaged (" + reader_->Error() + ")";
      return false;
    }
    // Tested after reading an entry but before keeping it, so an archive with exactly MaxEntries
    // entries passes and the next one is refused.
    if (entries_.size() == limits_.MaxEntries) {
      refusal = Named(
          entry, "the archive holds more than " + std::to_string(limits_.MaxEntries) + " entries");
      return false;
    }
    const std::string reason = EntryRefusal(entry);
    if (!reason.empty()) {
      refusal = Named(entry, reason);
      return false;
    }
    const std::string entryPath = ArchiveEntryPath(entry.Name);
    const bool folder = entry.Kind == TArchiveEntryKind::Folder;
    // A folder may be listed repeatedly, but a file may share its path with neither another file
    // nor a listed folder, whichever comes first.
    if (files.count(entryPath) != 0 || (!folder && folders.count(entryPath) != 0)) {
      refusal = Named(entry, "it is in the archive twice");
      return false;
    }
    (folder ? folders : files).insert(entryPath);
    total += entry.Size;
    if (total > limits_.MaxUnpacked) {
      refusal = Named(entry, "the archive unpacks to more than " + SizeText(limits_.MaxUnpacked));
      return false;
    }
    entries_.push_back(entry);
    listed_.push_back({entryPath, 0});
  }
  // For example, an entry at offset 0 with 100 packed bytes needs the next one at 130 or later.
  // The length of the name is not counted, so this is the least distance possible.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const TArchiveEntry& entry = entries_[i];
    listed_[i].PackedAtMost = entry.PackedSize;
    std::string reason = SizeRefusal(entry.Size, entry.PackedSize, limits_);
    // Entries come in the order of their places: one whose data runs into the next one's
    // shares its bytes, the way archives that unpack far more than they hold are made.
    if (reason.empty() && i + 1 < entries_.size() &&
        entry.Offset + kLocalHeaderSize + entry.PackedSize > entries_[i + 1].Offset)
      reason = "it overlaps the next entry";
    if (!reason.empty()) {
      refusal = Named(entry, reason);
      return false;
    }
  }
  return true;
}

bool TPackageArchive::FindRoot(std::string& refusal) {
  std::set<std::string> tops;
  bool atTop = false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Only a regular file can mark the root; a folder named like the script does not.
    if (entries_[i].Kind != TArchiveEntryKind::File) continue;
    const std::string& path = listed_[i].Path;
    const std::size_t slash = path.find('/');
    // No slash means the archive's top, exactly one means a top folder: Top/Stowmaster.cfg counts,
    // Top/sub/Stowmaster.cfg does not.
    if (slash == std::string::npos) {
      atTop = atTop || IsScriptName(path);
    } else if (path.find('/', slash + 1) == std::string::npos &&
               IsScriptName(path.substr(slash + 1))) {
      tops.insert(path.substr(0, slash));
    }
  }
  // A script at the top wins, even if top folders hold scripts as well.
  if (atTop) {
    root_.clear();
  } else if (tops.size() == 1) {
    // The slash is kept so that prefix tests match whole folder names: Top/ does not match
    // Topper/a.
    root_ = *tops.begin() + "/";
  } else if (tops.empty()) {
    refusal = "it holds no Stowmaster.cfg, neither at its top nor in a top folder";
    return false;
  } else {
    std::string names;
    for (const std::string& top : tops) names += (names.empty() ? "" : ", ") + ForeignName(top);
    refusal = "several top folders hold a Stowmaster.cfg (" + names +
              "), so it is not clear which package is meant";
    return false;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // With an empty root each path passes the prefix test, so the whole archive counts.
    if (listed_[i].Path.rfind(root_, 0) != 0 || listed_[i].Path.size() == root_.size()) continue;
    rootBytes_ += entries_[i].Size;
    ++rootEntries_;
  }
  return true;
}

bool TPackageArchive::UnpackRoot(const std::string& folder, std::string& refusal) {
  if (!reader_->Restart()) {
    refusal = "it cannot be read again (" + reader_->Error() + ")";
    return false;
  }
  std::uint64_t total = 0;
  for (std::size_t i = 0;; ++i) {
    TArchiveEntry entry;
    const int next = reader_->Next(entry);
    // Success needs both readings to end together; an early end falls through to the refusal
    // below.
    if (next == 0 && i == entries_.size()) return true;
    if (next < 0) {
      refusal = "the archive is damaged (" + reader_->Error() + ")";
      return false;
    }
    // The same entries as on the first reading, or the file changed in between.
    if (next == 0 || i >= entries_.size() || entry.Name != entries_[i].Name ||
        entry.Kind != entries_[i].Kind || entry.Size != entries_[i].Size) {
      refusal = "the archive changed while it was being read";
      return false;
    }
    const std::string& path = listed_[i].Path;
    // The same test as in FindRoot, so what is written matches what RootBytes and RootEntries
    // counted.
    if (path.rfind(root_, 0) != 0 || path.size() == root_.size()) continue;
    if (!Unpack(entry, listed_[i], folder, total, refusal)) return false;
  }
}

bool TPackageArchive::Unpack(const TArchiveEntry& entry, const TListed& listed,
                             const std::string& folder, std::uint64_t& total,
                             std::string& refusal) {
  // The root's own folder is dropped: with root Top/, Top/data/a.bin lands in data/a.bin under the
  // folder.
  const std::filesystem::path target =
      std::filesystem::path(folder) / listed.Path.substr(root_.size());
  // Returns false so that callers can set the refusal and leave in one statement.
  const auto cannotWrite = [&](int error) {
    refusal = Named(entry, std::string("it cannot be written (") + std::strerror(error) + ")");
    return false;
  };
  if (entry.Kind == TArchiveEntryKind::Folder)
    return MakeFolders(target) || cannotWrite(errno != 0 ? errno : EEXIST);
  // Parents are made here because an archive need not list them. This also catches a file a
  // followed by a/b, which the duplicate check in Survey lets through.
  if (!MakeFolders(target.parent_path())) return cannotWrite(ENOTDIR);
  // A fresh name, never through a link: the folder is new, so anything there already is a
  // fault of the archive.
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return cannotWrite(errno);
  std::uint64_t written = 0;
  for (;;) {
    const void* data = nullptr;
    const long size = reader_->Read(data);
    if (size == 0) break;
    if (size < 0) {
      close(fd);
      refusal = Named(entry, "the archive is damaged (" + reader_->Error() + ")");
      return false;
    }
    // The sizes are counted again from the real data, written for this entry and total for the
    // whole root. The limits are tested before the block is written, so a block that exceeds them
    // never reaches the disk.
    written += static_cast<std::uint64_t>(size);
    total += static_cast<std::uint64_t>(size);
    std::string reason;
    if (entry.SizeKnown && written > entry.Size)
      reason = "it unpacks to more than the archive's directory says";
    else if (total > limits_.MaxUnpacked)
      reason = "the archive unpacks to more than " + SizeText(limits_.MaxUnpacked);
    else
      reason = SizeRefusal(written, listed.PackedAtMost, limits_);
    if (!reason.empty()) {
      close(fd);
      refusal = Named(entry, reason);
      return false;
    }
    if (!WriteAll(fd, data, static_cast<std::size_t>(size))) {
      // Saved first, because close may change errno.
      const int error = errno;
      close(fd);
      return cannotWrite(error);
    }
  }
  const timespec times[2] = {{entry.ModifiedTime, 0}, {entry.ModifiedTime, 0}};
  // Sets access and modification time alike, after the last write, which would otherwise replace
  // them. A failure is ignored: the file's contents are complete without it.
  futimens(fd, times);
  // Some file systems report a failed write only at close, so its result counts too.
  if (close(fd) != 0) return cannotWrite(errno);
  return true;
}
