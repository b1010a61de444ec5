#pragma once
// The receiver's disk, kept in a local folder: receiver paths ("\ProgramFiles\A.tap") map to
// files below it, listings become 114-byte entries, and a capacity limits what fits.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fakeusb {

class ReceiverDisk {
 public:
  void SetFolder(const std::filesystem::path& folder) { folder_ = folder; }
  const std::filesystem::path& Folder() const { return folder_; }
  void SetCapacityKiB(uint64_t kib) { capacityKiB_ = kib; }
  uint64_t CapacityKiB() const { return capacityKiB_; }
  uint64_t FreeKiB() const;

  // The local path of a receiver path; nothing when the path is malformed or leaves the disk.
  std::optional<std::filesystem::path> Local(const std::string& receiverPath) const;
  bool IsFolder(const std::string& receiverPath) const;
  bool IsFile(const std::string& receiverPath) const;
  // The entries of a folder, 114 bytes each; nothing when it is not a folder.
  std::optional<std::vector<std::vector<uint8_t>>> List(const std::string& receiverPath) const;
  // The entry of one file, as a download's file start carries it.
  std::vector<uint8_t> EntryOf(const std::string& receiverPath) const;
  bool Remove(const std::string& receiverPath);
  bool Rename(const std::string& from, const std::string& to);
  bool MakeFolder(const std::string& receiverPath);
  // Starts an upload: the file is created when missing and, as on a real receiver, not
  // truncated when it exists.
  bool CreateForWrite(const std::string& receiverPath);
  // Writes data at offset; false when the disk is full (nothing is written then).
  bool WriteAt(const std::string& receiverPath, uint64_t offset, const uint8_t* data, size_t size);
  bool ReadAt(const std::string& receiverPath, uint64_t offset, size_t size,
              std::vector<uint8_t>& out);
  uint64_t SizeOf(const std::string& receiverPath) const;
  // The running transfer ended: its file is let go.
  void EndTransfer() { CloseStream(); }

 private:
  uint64_t UsedBytes() const;
  // The file of the running transfer stays open between its packets.
  std::fstream& Stream(const std::string& receiverPath);
  void CloseStream();

  std::filesystem::path folder_;
  std::fstream stream_;
  std::string streamPath_;
  // What the disk's files held when the running upload began, plus what it added.
  std::optional<uint64_t> usedBytes_;
  uint64_t capacityKiB_ = 4 * 1024 * 1024;
};

// One 114-byte directory entry.
std::vector<uint8_t> MakeEntry(const std::string& name, uint8_t type, uint64_t size,
                               std::filesystem::file_time_type modified);

}  // namespace fakeusb
