/*
 * Builds wire packets from a command and payload, and checks received bytes before giving a view
 * of them. Received bytes must go through UnswapPairs before ReceivedPacketLength or ParsePacket
 * can read their fields.
 */
#include "Packet.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "Crc16.h"

namespace stowmaster::usb {

std::vector<uint8_t> FramePacket(uint32_t command, const uint8_t* payload, size_t length) {
  if (length > kMaxPayload || (length > 0 && payload == nullptr)) return {};
  const size_t packetLength = kHeaderSize + length;
  size_t wireLength = packetLength + (packetLength & 1);
  // A payload of 56 bytes makes a packet of 64, sent as 66 bytes while its Length field still says
  // 64.
  if (wireLength % kUsbPacketSize == 0) wireLength += 2;

  std::vector<uint8_t> wire(wireLength, 0);
  Store16(wire.data(), static_cast<uint16_t>(packetLength));
  Store32(wire.data() + 4, command);
  if (length > 0) std::memcpy(wire.data() + kHeaderSize, payload, length);
  // The check covers command and payload but not the padding, so both must be in place first, and
  // the pair swap must come after it.
  Store16(wire.data() + 2, Crc16(wire.data() + 4, packetLength - 4));
  UnswapPairs(wire.data(), wire.size());
  return wire;
}

void UnswapPairs(uint8_t* bytes, size_t count) {
  size_t i = 0;
  // Eight bytes at a time: file data passes through here on every packet.
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    // Swaps the bytes within each pair, whatever the machine's byte order.
    word = ((word & 0x00FF00FF00FF00FFull) << 8) | ((word >> 8) & 0x00FF00FF00FF00FFull);
    std::memcpy(bytes + i, &word, 8);
  }
  for (; i + 1 < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

size_t ReceivedPacketLength(const uint8_t* bytes, size_t count) {
  if (count < kHeaderSize) return count;
  const size_t length = Load16(bytes);
  return (length >= kHeaderSize && length <= count) ? length : count;
}

PacketFault ParsePacket(const uint8_t* bytes, size_t count, PacketView& out) {
  out = PacketView{};
  if (bytes == nullptr || count == 0) return PacketFault::kEmpty;
  if (count < kHeaderSize) return PacketFault::kLength;
  const size_t length = Load16(bytes);
  if (length < kHeaderSize || length > count) return PacketFault::kLength;
  if (Crc16(bytes + 4, length - 4) != Load16(bytes + 2)) return PacketFault::kCheck;
  out.command = Load32(bytes + 4);
  // Points into the caller's bytes, so the view is valid only as long as they stay unchanged.
  out.payload = bytes + kHeaderSize;
  out.payloadLength = length - kHeaderSize;
  return PacketFault::kNone;
}

}  // namespace stowmaster::usb
