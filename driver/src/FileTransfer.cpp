/*
 * Lists receiver folders and copies files to and from a receiver as a dialogue over a PacketLink,
 * where each data packet is acknowledged before the next one goes. An upload sends the request,
 * the file's entry, the data and an end packet; a download sends the request, then takes the
 * expected size from the entry it receives. TransferControl is the shared state: cancel is read
 * between data packets and percent is written after them. A transfer that fails just returns false
 * without telling the receiver, so CancelTransfer has to follow to end the dialogue there.
 */
#include "FileTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "ByteOrder.h"
#include "LocalFiles.h"

namespace stowmaster::usb {
namespace {

// Bounds a listing whose end packet never comes; ListFolder then gives up and returns false.
constexpr int kMaxListingPackets = 100000;

// The length field counts the closing zero, which comes from the vector's zero fill. A path of 5
// characters gives 9 bytes: direction, length 6 in two bytes, the path, the zero.
std::vector<uint8_t> TransferRequest(uint8_t direction, const std::string& path) {
  std::vector<uint8_t> payload(3 + path.size() + 1, 0);
  payload[0] = direction;
  Store16(payload.data() + 1, static_cast<uint16_t>(path.size() + 1));
  std::memcpy(payload.data() + 3, path.data(), path.size());
  return payload;
}

// An empty file counts as 100, which also avoids dividing by zero.
void SetPercent(TransferControl& control, uint64_t done, uint64_t total) {
  const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  control.percent.store(percent);
}

// The file's data, a chunk a packet, each acknowledged before the next goes.
bool SendFileData(PacketLink& link, const LinkTimings& timings, int fd, uint64_t size,
                  TransferControl& control) {
  // One payload buffer serves all packets: 8 bytes of offset, then the data. A full chunk makes a
  // packet of 8 + 8 + 65518 = 65534 bytes.
  std::vector<uint8_t> payload(8 + kFileChunk);
  std::vector<uint8_t> buffer;
  uint64_t offset = 0;
  while (offset < size) {
    // A cancel takes effect here, so a packet already sent is first answered or timed out.
    if (control.cancel.load()) return false;
    // A packet whose transfer would be a multiple of the USB packet size goes with two bytes of
    // padding beyond its Length (FramePacket), not shortened into a second packet.
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kFileChunk, size - offset));
    // Fails when the file has become shorter than the size announced to the receiver.
    if (!ReadFully(fd, payload.data() + 8, length)) return false;
    Store64(payload.data(), offset);
    if (!link.Send(kFileData, payload.data(), 8 + length, timings.fileDataMs)) return false;
    PacketView reply;
    if (!link.Receive(buffer, reply, timings.fileDataMs) || reply.command != kSuccess) return false;
    offset += length;
    SetPercent(control, offset, size);
  }
  return true;
}

// Takes data until the receiver's end packet; the download counts only if exactly size bytes came
// before it.
bool ReceiveFileData(PacketLink& link, const LinkTimings& timings, int fd, uint64_t size,
                     TransferControl& control) {
  const std::vector<uint8_t> none;
  std::vector<uint8_t> buffer;
  uint64_t received = 0;
  for (;;) {
    if (control.cancel.load()) return false;
    PacketView packet;
    if (!link.Receive(buffer, packet, timings.fileDataMs)) return false;
    if (packet.command == kFileEnd) {
      // The result is ignored, as the data is already written and only the byte count decides.
      link.Send(kSuccess, none, timings.shortMs);
      return received == size;
    }
    if (packet.command != kFileData || packet.payloadLength < 8) return false;
    const uint64_t offset = Load64(packet.payload);
    const size_t length = packet.payloadLength - 8;
    // Data must follow on without gaps or repeats and stay within the announced size. With size
    // 100 and 60 received, offset 60 with 40 bytes passes and 41 bytes fail. Since received never
    // exceeds size, the subtraction cannot wrap.
    if (offset != received || length > size - received) return false;
    if (!WriteFully(fd, packet.payload + 8, length)) return false;
    received += length;
    // Acknowledged only after the write, so a full disk ends the transfer instead of drawing more
    // data.
    if (!link.Send(kSuccess, none, timings.fileDataMs)) return false;
    SetPercent(control, received, size);
  }
}

}  // namespace

// The 16 is the packet header plus the data's offset field. For wanted 48 the transfer would be 64
// bytes, so 46 is returned and it becomes 62. Shortening happens only from 64 bytes up, so length
// cannot wrap below zero.
size_t ChunkLength(size_t wanted) {
  size_t length = wanted;
  for (;;) {
    const size_t packet = 16 + length;
    const size_t wire = packet + (packet & 1);
    if (wire % kUsbPacketSize != 0) return length;
    length -= 2;
  }
}

// On false, entries may still hold what arrived before the failure.
bool ListFolder(PacketLink& link, const LinkTimings& timings, const std::string& folder,
                std::vector<DirEntry>& entries) {
  entries.clear();
  if (!link.Send(kListRequest, PathPayload(folder), timings.exchangeMs)) return false;
  const std::vector<uint8_t> none;
  std::vector<uint8_t> buffer;
  for (int packets = 0; packets < kMaxListingPackets; ++packets) {
    PacketView reply;
    if (!link.Receive(buffer, reply, timings.exchangeMs)) return false;
    if (reply.command == kListEnd) {
      // Acknowledged like every entries packet: some receivers wait for it before they take
      // the next request.
      link.Send(kSuccess, none, timings.shortMs);
      return true;
    }
    if (reply.command != kListEntries) return false;
    // The entries are decoded before the next Receive, which reuses the buffer that reply.payload
    // points into.
    for (size_t at = 0; at + kEntrySize <= reply.payloadLength; at += kEntrySize)
      entries.push_back(DecodeEntry(reply.payload + at));
    if (!link.Send(kSuccess, none, timings.exchangeMs)) return false;
  }
  return false;
}

// The steps keep the protocol's order, and a local file that cannot be used is refused before the
// receiver hears of the transfer.
bool RunUpload(PacketLink& link, const LinkTimings& timings, const std::string& receiverPath,
               const std::string& localPath, TransferControl& control) {
  if (receiverPath.empty() || receiverPath.size() > kEntryNameMax) return false;
  const FileHandle file(open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // Size and type come from the open descriptor, so they belong to the very file that is read.
  // Folders and pipes are refused.
  if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const uint64_t size = static_cast<uint64_t>(info.st_size);

  if (!link.Exchange(kTransferRequest, TransferRequest(0, receiverPath), timings.exchangeMs))
    return false;
  DirEntry entry;
  SetEntryTime(entry, info.st_mtime);
  entry.type = kEntryFile;
  entry.size = size;
  entry.name = receiverPath;
  const EntryBytes start = EncodeEntry(entry);
  if (!link.Exchange(kFileStart, std::vector<uint8_t>(start.begin(), start.end()),
                     timings.exchangeMs))
    return false;
  if (!SendFileData(link, timings, file.Get(), size, control)) return false;
  if (!link.Exchange(kFileEnd, {}, timings.exchangeMs)) return false;
  // An empty file never enters the data loop, so its 100 percent is set here.
  SetPercent(control, size, size);
  return true;
}

// The local file is created and emptied before the receiver is asked, so even a refused request
// leaves an empty file behind.
bool RunDownload(PacketLink& link, const LinkTimings& timings, const std::string& localPath,
                 const std::string& receiverPath, TransferControl& control) {
  FileHandle file(open(localPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.IsOpen()) return false;
  // Send rather than Exchange, because the answer to a download request is the file's start packet
  // and not SUCCESS.
  if (!link.Send(kTransferRequest, TransferRequest(1, receiverPath), timings.exchangeMs))
    return false;
  std::vector<uint8_t> buffer;
  PacketView start;
  if (!link.Receive(buffer, start, timings.exchangeMs)) return false;
  if (start.command != kFileStart || start.payloadLength < kEntrySize) return false;
  const uint64_t size = DecodeEntry(start.payload).size;
  if (!link.Send(kSuccess, {}, timings.exchangeMs)) return false;
  if (!ReceiveFileData(link, timings, file.Get(), size, control)) return false;
  // Closed by hand because the destructor would drop a write error that shows up only at closing.
  if (!file.Close()) return false;
  SetPercent(control, size, size);
  return true;
}

// The second cancel goes out even when the first was answered, as the break below leaves only the
// inner loop. A device that has left ends the attempts.
void CancelTransfer(PacketLink& link, const LinkTimings& timings) {
  std::vector<uint8_t> buffer;
  for (int attempt = 0; attempt < 2 && !link.Gone(); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timings.cancelGapMs));
    if (!link.Send(kCancel, {}, timings.shortMs)) continue;
    // Packets the receiver had already sent may come before the cancel's reply.
    for (int stale = 0; stale < 4; ++stale) {
      PacketView reply;
      if (!link.Receive(buffer, reply, timings.shortMs) || reply.command == kSuccess) break;
    }
  }
}

}  // namespace stowmaster::usb
