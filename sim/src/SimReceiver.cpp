/*
 * Plays the receiver's side of the protocol against a local folder. HandleTransfer unswaps and
 * validates one wire transfer and Dispatch routes it; the handlers queue framed answers in
 * replies_, which TakeReply gives out in order. mode_ tracks the one listing, upload or download
 * under way: listings and downloads advance by a packet for each SUCCESS from the host, uploads by
 * one for each data packet. EndTransfer brings this state back to idle from any point. An unplug
 * is only requested here; the caller collects it through TakeUnplugRequest.
 */
#include "SimReceiver.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "FileTransfer.h"

namespace stowmaster::sim {
namespace fs = std::filesystem;
using namespace stowmaster::usb;

namespace {

// With entries of 114 bytes this fills a packet: 574 * 114 = 65436 fits the payload limit of
// 65527, while 575 entries would need 65550.
constexpr size_t kEntriesPerPacket = 574;
constexpr uint64_t kLowSpaceBytes = 64 * 1024;

// The NUL-terminated text at the start of bytes; false when no NUL ends it within length.
bool TakeString(const uint8_t* bytes, size_t length, std::string& text) {
  const void* nul = std::memchr(bytes, 0, length);
  if (nul == nullptr) return false;
  text.assign(reinterpret_cast<const char*>(bytes), static_cast<const uint8_t*>(nul) - bytes);
  return true;
}

}  // namespace

void SimReceiver::SetDisk(SimDisk disk) {
  // An open file or a half-sent listing belongs to the old disk, so it is dropped before the disk
  // changes.
  EndTransfer();
  disk_ = std::move(disk);
}

void SimReceiver::HandleTransfer(const uint8_t* wire, size_t length) {
  // Under kNoReply the packet is not even parsed, so it changes no state either.
  if (fault_ == SimFault::kNoReply || wire == nullptr) return;
  // The pair swap works in place and wire is const, hence the copy.
  std::vector<uint8_t> bytes(wire, wire + length);
  UnswapPairs(bytes.data(), bytes.size());
  PacketView packet;
  switch (ParsePacket(bytes.data(), bytes.size(), packet)) {
    case PacketFault::kNone:
      Dispatch(packet);
      break;
    case PacketFault::kCheck:
      ReplyFail(kFailCheck);
      break;
    case PacketFault::kEmpty:
      break;
    case PacketFault::kLength:
      ReplyFail(kFailBlockSize);
      break;
  }
}

bool SimReceiver::TakeReply(std::vector<uint8_t>& wire) {
  if (replies_.empty()) return false;
  wire = std::move(replies_.front());
  replies_.pop_front();
  return true;
}

// Drops what a receiver would lose with its power: the transfer, queued replies, turbo mode and a
// pending unplug. The disk and the fault stay set.
void SimReceiver::PowerCycle() {
  EndTransfer();
  replies_.clear();
  turbo_ = false;
  unplugRequested_ = false;
}

// Reading the request clears it, so one request leads to one unplug.
bool SimReceiver::TakeUnplugRequest() {
  const bool requested = unplugRequested_;
  unplugRequested_ = false;
  return requested;
}

// The reply faults act here, on the framed bytes, so each handler's answer shows them without
// knowing of them.
void SimReceiver::Reply(uint32_t command, const uint8_t* payload, size_t length) {
  if (fault_ == SimFault::kWrongCommand) command = kCancel;  // answers nothing the host asks
  std::vector<uint8_t> wire = FramePacket(command, payload, length);
  // Byte 2 lies in the Check field, and the pair swap only trades it with byte 3, so Length and
  // Command stay intact.
  if (fault_ == SimFault::kBadCheck) wire[2] ^= 0x5A;
  // An 8-byte SUCCESS is cut to 4 bytes, less than a header.
  if (fault_ == SimFault::kShortReply) wire.resize(std::max<size_t>(4, wire.size() / 2));
  replies_.push_back(std::move(wire));
}

void SimReceiver::ReplyFail(uint32_t code) {
  uint8_t payload[4];
  Store32(payload, code);
  Reply(kFail, payload, sizeof payload);
}

// Commands that belong to a transfer or listing, and CANCEL, are routed first, whatever the mode;
// their handlers check it themselves. The rest start something new and need an idle receiver.
void SimReceiver::Dispatch(const PacketView& packet) {
  const bool busy = mode_ != Mode::kIdle;
  switch (packet.command) {
    case kSuccess:
      OnAcknowledge();
      return;
    case kCancel:
      EndTransfer();
      Reply(kSuccess);
      return;
    case kFileStart:
      OnFileStart(packet);
      return;
    case kFileData:
      OnFileData(packet);
      return;
    case kFileEnd:
      OnFileEnd();
      return;
    default:
      break;
  }
  // While busy, even an unknown command gets kFailInvalidCommand, because this test comes before
  // the second switch.
  if (busy) return ReplyFail(kFailInvalidCommand);
  switch (packet.command) {
    case kReady:
      return Reply(kSuccess);
    case kReset:
      ++resets_;
      return Reply(kSuccess);
    case kTurbo:
      return OnTurbo(packet);
    case kDiskSizeRequest:
      return OnDiskSize();
    case kListRequest:
      return OnList(packet);
    case kDeleteRequest:
      return OnDelete(packet);
    case kMakeDirRequest:
      return OnMakeDir(packet);
    case kRenameRequest:
      return OnRename(packet);
    case kTransferRequest:
      return OnTransferRequest(packet);
    default:
      return ReplyFail(kFailUnknownCommand);
  }
}

bool SimReceiver::ResolvePath(const std::string& path, fs::path& local) {
  return disk_.Resolve(path, local);
}

// SUCCESS from the host asks for the next packet. In other modes it is ignored without a reply, so
// the acknowledgement of a final packet does no harm.
void SimReceiver::OnAcknowledge() {
  if (mode_ == Mode::kListing) return SendNextListing();
  if (mode_ == Mode::kDownloadStart || mode_ == Mode::kDownloading) return SendNextChunk();
}

void SimReceiver::OnTurbo(const PacketView& packet) {
  if (packet.payloadLength < 4) return ReplyFail(kFailInvalidCommand);
  if (fault_ == SimFault::kRefuseTurbo) return ReplyFail(kFailInvalidCommand);
  turbo_ = Load32(packet.payload) != 0;
  Reply(kSuccess);
}

void SimReceiver::OnDiskSize() {
  struct statvfs info {};
  if (!disk_.IsSet() || statvfs(disk_.Root().c_str(), &info) != 0) return ReplyFail(kFailRunning);
  const auto kib = [&](uint64_t blocks) {
    // The product is 64 bits wide and capped to the 32-bit field: 1000000 blocks of 4096 bytes
    // give 4000000 KiB.
    return static_cast<uint32_t>(std::min<uint64_t>(blocks * info.f_frsize / 1024, 0xFFFFFFFF));
  };
  uint8_t payload[8];
  Store32(payload, kib(info.f_blocks));
  Store32(payload + 4, fault_ == SimFault::kLowSpace ? kLowSpaceBytes / 1024 : kib(info.f_bavail));
  Reply(kDiskSizeReply, payload, sizeof payload);
}

void SimReceiver::OnList(const PacketView& packet) {
  std::string path;
  fs::path local;
  if (!TakeString(packet.payload, packet.payloadLength, path) || !ResolvePath(path, local))
    return ReplyFail(kFailInvalidCommand);
  // Resolve returns the root path unchanged for "\", so plain equality detects it; List then
  // leaves out the ".." entry.
  const bool isRoot = local == disk_.Root();
  if (!disk_.List(local, isRoot, listing_)) return ReplyFail(kFailRunning);
  listingNext_ = 0;
  mode_ = Mode::kListing;
  SendNextListing();
}

// Sends one packet per call: 1000 entries go out as 574, then 426, then kListEnd on the following
// SUCCESS. An empty root folder gets kListEnd at once.
void SimReceiver::SendNextListing() {
  if (listingNext_ >= listing_.size()) {
    // The mode is idle before kListEnd goes out, so the host may send a new request without
    // acknowledging it.
    mode_ = Mode::kIdle;
    listing_.clear();
    return Reply(kListEnd);
  }
  const size_t count = std::min(kEntriesPerPacket, listing_.size() - listingNext_);
  std::vector<uint8_t> payload;
  payload.reserve(count * kEntrySize);
  for (size_t i = 0; i < count; ++i) {
    const EntryBytes bytes = EncodeEntry(listing_[listingNext_ + i]);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
  }
  listingNext_ += count;
  Reply(kListEntries, payload.data(), payload.size());
}

void SimReceiver::OnDelete(const PacketView& packet) {
  std::string path;
  fs::path local;
  if (!TakeString(packet.payload, packet.payloadLength, path) || !ResolvePath(path, local) ||
      local == disk_.Root())
    return ReplyFail(kFailInvalidCommand);
  std::error_code error;
  // fs::remove takes a file or an empty folder; it returns false for a missing path and sets error
  // for a folder with contents. Both are answered with FAIL.
  if (!fs::remove(local, error) || error) return ReplyFail(kFailRunning);
  Reply(kSuccess);
}

void SimReceiver::OnMakeDir(const PacketView& packet) {
  // The least payload is a two-byte count and one byte of text; the count includes the closing
  // NUL.
  if (packet.payloadLength < 3) return ReplyFail(kFailInvalidCommand);
  const size_t declared = Load16(packet.payload);
  std::string path;
  fs::path local;
  if (declared == 0 || declared > packet.payloadLength - 2 ||
      !TakeString(packet.payload + 2, declared, path) || !ResolvePath(path, local))
    return ReplyFail(kFailInvalidCommand);
  std::error_code error;
  // Only the last folder of the path is created. create_directory returns false for one that
  // already exists, which also ends in FAIL.
  if (!fs::is_directory(local.parent_path(), error) || !fs::create_directory(local, error))
    return ReplyFail(kFailRunning);
  Reply(kSuccess);
}

// A u16 length, then that many bytes ending in NUL: a receiver path.
bool SimReceiver::TakeCountedPath(const uint8_t*& at, size_t& left, fs::path& local) {
  if (left < 3) return false;
  const size_t declared = Load16(at);
  std::string path;
  if (declared == 0 || declared > left - 2 || !TakeString(at + 2, declared, path) ||
      !ResolvePath(path, local) || local == disk_.Root())
    return false;
  // The cursor moves only after success, so a second call finds the next path: a count of 10
  // advances it by 12.
  at += 2 + declared;
  left -= 2 + declared;
  return true;
}

// Like a receiver, a file is never renamed over another entry.
void SimReceiver::OnRename(const PacketView& packet) {
  if (fault_ == SimFault::kRefuseRename) return ReplyFail(kFailUnknownCommand);
  if (fault_ == SimFault::kRemoveAtRename) {
    unplugRequested_ = true;
    return;
  }
  const uint8_t* at = packet.payload;
  size_t left = packet.payloadLength;
  fs::path from;
  fs::path to;
  if (!TakeCountedPath(at, left, from) || !TakeCountedPath(at, left, to))
    return ReplyFail(kFailInvalidCommand);
  std::error_code error;
  if (!fs::is_regular_file(from, error) || fs::exists(to, error) ||
      !fs::is_directory(to.parent_path(), error))
    return ReplyFail(kFailRunning);
  fs::rename(from, to, error);
  if (error) return ReplyFail(kFailRunning);
  Reply(kSuccess);
}

// Whether an upload may store length more bytes, under the faults that fill the disk.
bool SimReceiver::RoomFor(size_t length) const {
  // dataSeen_ is still false for the first data packet, which is therefore stored; later ones are
  // refused.
  if (fault_ == SimFault::kDiskFull) return !dataSeen_;
  // The limit counts from the start of the file: an upload resumed at 60000 has room for 65536 -
  // 60000 = 5536 more bytes.
  if (fault_ == SimFault::kLowSpace) return offset_ + length <= kLowSpaceBytes;
  return true;
}

// The payload is a direction byte (0 upload, 1 download), a two-byte count, the path, and
// optionally an 8-byte start offset. A successful request leaves file_ open and mode_ set; from
// then on EndTransfer must close it.
void SimReceiver::OnTransferRequest(const PacketView& packet) {
  if (packet.payloadLength < 4) return ReplyFail(kFailInvalidCommand);
  const uint8_t direction = packet.payload[0];
  const size_t declared = Load16(packet.payload + 1);
  std::string path;
  fs::path local;
  if (declared == 0 || declared > packet.payloadLength - 3 ||
      !TakeString(packet.payload + 3, declared, path) || !ResolvePath(path, local) ||
      local == disk_.Root() || direction > 1)
    return ReplyFail(kFailInvalidCommand);
  // With a count of 10 the offset begins at byte 13, so a payload of 21 bytes carries one; fewer
  // than 8 bytes left over mean a start at 0.
  const size_t rest = packet.payloadLength - 3 - declared;
  const uint64_t start = rest >= 8 ? Load64(packet.payload + 3 + declared) : 0;
  std::error_code error;
  dataSeen_ = false;

  if (direction == 0) {
    if (!fs::is_directory(local.parent_path(), error) || fs::is_directory(local, error))
      return ReplyFail(kFailRunning);
    // Like a receiver, an existing file is written over in place, never truncated.
    file_ = std::fopen(local.c_str(), "r+b");
    // "r+b" opens only a file that exists; "wb" creates a new one.
    if (file_ == nullptr) file_ = std::fopen(local.c_str(), "wb");
    if (file_ == nullptr) return ReplyFail(kFailRunning);
    offset_ = start;
    mode_ = Mode::kUploadStart;
    return Reply(kSuccess);
  }

  if (!fs::is_regular_file(local, error)) return ReplyFail(kFailRunning);
  file_ = std::fopen(local.c_str(), "rb");
  if (file_ == nullptr) return ReplyFail(kFailRunning);
  fileSize_ = fs::file_size(local, error);
  // A start beyond the end is cut to the file size, so the first SUCCESS is answered with
  // kFileEnd.
  offset_ = std::min(start, fileSize_);
  if (error || std::fseek(file_, static_cast<long>(offset_), SEEK_SET) != 0) {
    EndTransfer();
    return ReplyFail(kFailRunning);
  }
  mode_ = Mode::kDownloadStart;
  // The entry describes the whole file, also when the download starts partway; no data is sent
  // until the host acknowledges it.
  const EntryBytes entry = EncodeEntry(SimDisk::EntryFor(local, local.filename().string()));
  Reply(kFileStart, entry.data(), entry.size());
}

void SimReceiver::OnFileStart(const PacketView& packet) {
  if (mode_ != Mode::kUploadStart || packet.payloadLength < kEntrySize)
    return ReplyFail(kFailInvalidCommand);
  fileSize_ = DecodeEntry(packet.payload).size;
  mode_ = Mode::kUploading;
  Reply(kSuccess);
}

void SimReceiver::OnFileData(const PacketView& packet) {
  if (mode_ != Mode::kUploading || packet.payloadLength < 8) return ReplyFail(kFailInvalidCommand);
  const uint64_t offset = Load64(packet.payload);
  const size_t length = packet.payloadLength - 8;
  // An oversized packet is refused but the upload stays open; the failures below end it.
  if (length > kFileChunk) return ReplyFail(kFailBlockSize);
  if (!RoomFor(length)) {
    EndTransfer();
    return ReplyFail(kFailMemoryFull);
  }
  // Data must continue exactly where the last packet stopped, so a gap or a repeated packet ends
  // the upload. What was already written stays in the file.
  if (offset != offset_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(packet.payload + 8, 1, length, file_) != length) {
    EndTransfer();
    return ReplyFail(kFailRunning);
  }
  offset_ += length;
  // Only the first data packet triggers the unplug. Its SUCCESS is still queued below.
  if (!dataSeen_ &&
      (fault_ == SimFault::kRemoveDuringTransfer || fault_ == SimFault::kRemoveDuringUpload))
    unplugRequested_ = true;
  dataSeen_ = true;
  Reply(kSuccess);
}

void SimReceiver::OnFileEnd() {
  if (mode_ != Mode::kUploading) return ReplyFail(kFailInvalidCommand);
  // Buffered data may fail to reach the disk only now, and EndTransfer ignores the result of
  // fclose, so the flush is checked first.
  const bool written = std::fflush(file_) == 0;
  EndTransfer();
  if (!written) return ReplyFail(kFailRunning);
  Reply(kSuccess);
}

void SimReceiver::SendNextChunk() {
  mode_ = Mode::kDownloading;
  // The end is reported on the SUCCESS after the last chunk, not together with it.
  if (offset_ >= fileSize_) {
    EndTransfer();
    return Reply(kFileEnd);
  }
  const size_t length =
      ChunkLength(static_cast<size_t>(std::min<uint64_t>(kFileChunk, fileSize_ - offset_)));
  std::vector<uint8_t> payload(8 + length);
  Store64(payload.data(), offset_);
  // A file that shrank since the download began gives a short read, which ends the transfer with
  // FAIL.
  if (std::fread(payload.data() + 8, 1, length, file_) != length) {
    EndTransfer();
    return ReplyFail(kFailRunning);
  }
  offset_ += length;
  if (!dataSeen_ && fault_ == SimFault::kRemoveDuringTransfer) unplugRequested_ = true;
  dataSeen_ = true;
  Reply(kFileData, payload.data(), payload.size());
}

// Can be called in any mode, also when idle. It sends nothing, so each caller chooses the reply,
// and it leaves queued replies alone.
void SimReceiver::EndTransfer() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  mode_ = Mode::kIdle;
  listing_.clear();
  fileSize_ = offset_ = 0;
}

}  // namespace stowmaster::sim
