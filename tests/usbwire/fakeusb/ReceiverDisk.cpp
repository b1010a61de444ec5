/*
 * Acts as the receiver's disk on top of a local folder. Receiver paths pass through Local, which
 * splits and checks them before anything is touched. An upload runs as CreateForWrite, then
 * WriteAt for its pieces, then EndTransfer; between pieces one open stream and a running byte
 * count are kept. CloseStream drops both, and Remove, Rename and CreateForWrite call it first so
 * that none of them works beside an open file.
 */
#include "ReceiverDisk.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include "WireBytes.h"

namespace fs = std::filesystem;

namespace fakeusb {
namespace {

// The fields MakeEntry appends add up to this: 2 for the day, 3 for the time, 1 for the type, 8
// for the size, 95 for the name, 1 unused and 4 for the attributes.
constexpr size_t kEntrySize = 114;
constexpr size_t kNameField = 95;

// The parts of a receiver path: "\A\B" -> {"A", "B"}; "\" -> {}.
std::optional<std::vector<std::string>> Parts(const std::string& path) {
  if (path.empty() || path[0] != '\\') return std::nullopt;
  std::vector<std::string> parts;
  std::string part;
  // Runs one step past the last character, so that the end closes the final part just as a
  // separator would.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') {
      // ".." would climb out of the disk's folder once joined to the local path.
      if (part == "." || part == "..") return std::nullopt;
      // An empty part is allowed only at the end: "\A\" gives {"A"}, but "\A\\B" is malformed.
      if (part.empty() && i != path.size()) return std::nullopt;
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else if (path[i] == '/') {
      // A slash separates local paths, so "\A/../.." would otherwise pass as one part and still
      // leave the folder.
      return std::nullopt;
    } else {
      part += path[i];
    }
  }
  return parts;
}

// Rounds up: 1 and 1024 bytes both count as 1 KiB, 1025 as 2.
uint64_t KiB(uint64_t bytes) {
  return (bytes + 1023) / 1024;
}

}  // namespace

std::vector<uint8_t> MakeEntry(const std::string& name, uint8_t type, uint64_t size,
                               fs::file_time_type modified) {
  const auto system = std::chrono::file_clock::to_sys(modified);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
  std::tm local{};
  localtime_r(&seconds, &local);
  // Takes the local calendar date and reads its midnight as UTC, so the division by 86400 is exact
  // and the day matches the local hours below. At 00:30 on 2 January 1970 in a zone one hour ahead
  // of UTC, this gives day 1, although UTC is still on day 0.
  std::tm civil = local;
  civil.tm_hour = civil.tm_min = civil.tm_sec = 0;
  const long days = static_cast<long>(timegm(&civil) / 86400);
  std::vector<uint8_t> entry;
  AppendU16(entry, static_cast<uint16_t>(40587 + days));
  entry.push_back(static_cast<uint8_t>(local.tm_hour));
  entry.push_back(static_cast<uint8_t>(local.tm_min));
  entry.push_back(static_cast<uint8_t>(local.tm_sec));
  entry.push_back(type);
  AppendU64(entry, size);
  // Cut to 94 bytes, so the 95-byte field ends in at least one zero.
  std::string field = name.substr(0, kNameField - 1);
  field.resize(kNameField, '\0');
  entry.insert(entry.end(), field.begin(), field.end());
  entry.push_back(0);   // unused
  AppendU32(entry, 0);  // attribute word
  entry.resize(kEntrySize);
  return entry;
}

// Checks only the form of the path, not whether it exists. "\" gives the folder itself; before a
// folder is set there is no result.
std::optional<fs::path> ReceiverDisk::Local(const std::string& receiverPath) const {
  const auto parts = Parts(receiverPath);
  if (!parts || folder_.empty()) return std::nullopt;
  fs::path local = folder_;
  for (const std::string& part : *parts) local /= part;
  return local;
}

bool ReceiverDisk::IsFolder(const std::string& receiverPath) const {
  const auto local = Local(receiverPath);
  std::error_code error;
  return local && fs::is_directory(*local, error);
}

bool ReceiverDisk::IsFile(const std::string& receiverPath) const {
  const auto local = Local(receiverPath);
  std::error_code error;
  return local && fs::is_regular_file(*local, error);
}

std::optional<std::vector<std::vector<uint8_t>>> ReceiverDisk::List(
    const std::string& receiverPath) const {
  if (!IsFolder(receiverPath)) return std::nullopt;
  std::vector<std::vector<uint8_t>> entries;
  std::error_code error;
  // Entries come in the order of the directory iterator, which is unspecified.
  for (const auto& item : fs::directory_iterator(*Local(receiverPath), error)) {
    const bool folder = item.is_directory(error);
    const uint64_t size = folder ? 0 : item.file_size(error);
    entries.push_back(MakeEntry(item.path().filename().string(), folder ? 1 : 2, size,
                                item.last_write_time(error)));
  }
  return entries;
}

// The path must be one that Local accepts, since the result is used unchecked. The type is always
// that of a file.
std::vector<uint8_t> ReceiverDisk::EntryOf(const std::string& receiverPath) const {
  const fs::path local = *Local(receiverPath);
  std::error_code error;
  return MakeEntry(local.filename().string(), 2, fs::file_size(local, error),
                   fs::last_write_time(local, error));
}

std::fstream& ReceiverDisk::Stream(const std::string& receiverPath) {
  if (streamPath_ != receiverPath || !stream_.is_open()) {
    CloseStream();
    // Opening for both reading and writing neither creates nor truncates, so the file must exist
    // already; for an upload CreateForWrite sees to that.
    stream_.open(*Local(receiverPath), std::ios::binary | std::ios::in | std::ios::out);
    streamPath_ = receiverPath;
  }
  // A read that hit the end leaves error bits set, and with those the next seek or write would
  // fail.
  stream_.clear();
  return stream_;
}

void ReceiverDisk::CloseStream() {
  if (stream_.is_open()) stream_.close();
  stream_.clear();
  streamPath_.clear();
  // The next upload must count the disk afresh, as files may have changed in between.
  usedBytes_.reset();
}

bool ReceiverDisk::Remove(const std::string& receiverPath) {
  CloseStream();
  const auto local = Local(receiverPath);
  std::error_code error;
  // Refuses "\", which would delete the disk's own folder. Everything below a folder goes with it.
  if (!local || *local == folder_ || !fs::exists(*local, error)) return false;
  return fs::remove_all(*local, error) > 0 && !error;
}

bool ReceiverDisk::Rename(const std::string& from, const std::string& to) {
  CloseStream();
  const auto source = Local(from);
  const auto target = Local(to);
  std::error_code error;
  // The target must not exist, because a POSIX rename would silently replace a file there.
  if (!source || !target || !fs::exists(*source, error) || fs::exists(*target, error) ||
      !fs::is_directory(target->parent_path(), error))
    return false;
  fs::rename(*source, *target, error);
  return !error;
}

bool ReceiverDisk::MakeFolder(const std::string& receiverPath) {
  const auto local = Local(receiverPath);
  std::error_code error;
  // Creates one level only: the parent must be there, and an existing name is refused.
  if (!local || fs::exists(*local, error) || !fs::is_directory(local->parent_path(), error))
    return false;
  return fs::create_directory(*local, error);
}

bool ReceiverDisk::CreateForWrite(const std::string& receiverPath) {
  CloseStream();
  const auto local = Local(receiverPath);
  std::error_code error;
  if (!local || fs::is_directory(*local, error) || !fs::is_directory(local->parent_path(), error))
    return false;
  if (fs::exists(*local, error)) return true;
  return std::ofstream(*local, std::ios::binary).good();
}

bool ReceiverDisk::WriteAt(const std::string& receiverPath, uint64_t offset, const uint8_t* data,
                           size_t size) {
  // Read from the file system, so it is right only because the previous piece was flushed.
  const uint64_t current = SizeOf(receiverPath);
  const uint64_t end = offset + size;
  // Only bytes past the present end take space. With 1000 bytes on disk, 500 written at offset 800
  // end at 1300 and add 300; at offset 0 they add none, so overwriting works on a full disk.
  const uint64_t growth = end > current ? end - current : 0;
  std::fstream& file = Stream(receiverPath);
  // Must follow Stream, which clears the count when it switches files. Counting walks the whole
  // folder, so it is done once and then kept up to date.
  if (!usedBytes_) usedBytes_ = UsedBytes();
  if (growth > 0 && KiB(*usedBytes_ + growth) > capacityKiB_) return false;
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Flushed at once: what arrived is on the disk even if the link is cut next.
  file.flush();
  *usedBytes_ += growth;
  return file.good();
}

bool ReceiverDisk::ReadAt(const std::string& receiverPath, uint64_t offset, size_t size,
                          std::vector<uint8_t>& out) {
  std::fstream& file = Stream(receiverPath);
  file.seekg(static_cast<std::streamoff>(offset));
  out.resize(size);
  file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // False on a short read. out has the full size even then, so the caller must check the result
  // before using it.
  return file.gcount() == static_cast<std::streamsize>(size);
}

// 0 stands for an empty file as well as for a missing one or a malformed path.
uint64_t ReceiverDisk::SizeOf(const std::string& receiverPath) const {
  const auto local = Local(receiverPath);
  std::error_code error;
  if (!local) return 0;
  const auto size = fs::file_size(*local, error);
  return error ? 0 : size;
}

uint64_t ReceiverDisk::UsedBytes() const {
  uint64_t used = 0;
  std::error_code error;
  for (const auto& item : fs::recursive_directory_iterator(folder_, error)) {
    if (item.is_regular_file(error)) used += item.file_size(error);
  }
  return used;
}

uint64_t ReceiverDisk::FreeKiB() const {
  const uint64_t used = KiB(UsedBytes());
  // The subtraction is unsigned and would wrap when the folder holds more than the capacity: 10
  // KiB used of 8 gives 0 free.
  return used >= capacityKiB_ ? 0 : capacityKiB_ - used;
}

}  // namespace fakeusb
