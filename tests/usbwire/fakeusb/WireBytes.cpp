/*
 * Turns packets into the bytes of one transfer and back. A packet in memory order is Length, check
 * value, command and payload; encoding fills the header, pads and swaps, and decoding swaps first
 * and then tests Length before the check value. The Append and Read helpers build the wider fields
 * from big-endian 16-bit halves, and both directions share Crc16Arc and SwapPairs.
 */
#include "WireBytes.h"

#include <array>
#include <cstdio>
#include <utility>

namespace fakeusb {

namespace {

// The check value of each byte alone, so that a whole file-data packet costs one look-up a byte.
std::array<uint16_t, 256> CrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte);
    // 0xA001 is the CRC-16 polynomial 0x8005 with its bits reversed, because this CRC takes the
    // lowest bit first. Byte 1 ends as 0xC0C1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    table[byte] = crc;
  }
  return table;
}

}  // namespace

uint16_t Crc16Arc(const uint8_t* data, size_t length) {
  // Built on the first call and kept for later ones.
  static const std::array<uint16_t, 256> table = CrcTable();
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i)
    crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  AppendU16(out, static_cast<uint16_t>(value >> 16));
  AppendU16(out, static_cast<uint16_t>(value));
}

void AppendU64(std::vector<uint8_t>& out, uint64_t value) {
  AppendU32(out, static_cast<uint32_t>(value >> 32));
  AppendU32(out, static_cast<uint32_t>(value));
}

uint16_t ReadU16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(ReadU16(at)) << 16 | ReadU16(at + 2);
}

uint64_t ReadU64(const uint8_t* at) {
  return static_cast<uint64_t>(ReadU32(at)) << 32 | ReadU32(at + 4);
}

std::string HexCode(uint32_t command) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", command);
  return hex;
}

void SwapPairs(uint8_t* data, size_t length) {
  // Swapping twice restores the data, so encoding and decoding share this. Writing i + 1 < length
  // keeps a length of 0 from wrapping.
  for (size_t i = 0; i + 1 < length; i += 2) std::swap(data[i], data[i + 1]);
}

std::vector<uint8_t> EncodeForWire(const Packet& packet, bool spoilCheck, bool spoilLength) {
  std::vector<uint8_t> bytes;
  // Length counts the header and payload but not the padding byte, so a payload may hold at most
  // 65527 bytes.
  const size_t length = 8 + packet.payload.size();
  AppendU16(bytes, static_cast<uint16_t>(length));
  AppendU16(bytes, 0);
  AppendU32(bytes, packet.command);
  bytes.insert(bytes.end(), packet.payload.begin(), packet.payload.end());
  // The sum starts at the command, so neither Length nor the check field itself is covered.
  uint16_t check = Crc16Arc(bytes.data() + 4, length - 4);
  if (spoilCheck) check ^= 0x5A5A;
  bytes[2] = static_cast<uint8_t>(check >> 8);
  bytes[3] = static_cast<uint8_t>(check);
  // Done after the check value, which stays right: a Length of 8 reads as 28 on the wire.
  if (spoilLength) bytes[1] = static_cast<uint8_t>(bytes[1] + 20);
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  SwapPairs(bytes.data(), bytes.size());
  return bytes;
}

bool DecodeFromWire(const uint8_t* wire, size_t size, Packet& packet, bool& badCheck,
                    std::string& why) {
  badCheck = false;
  if (size < 8) {
    why = "a transfer of " + std::to_string(size) + " bytes is shorter than a packet header";
    return false;
  }
  std::vector<uint8_t> bytes(wire, wire + size);
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  SwapPairs(bytes.data(), bytes.size());
  const size_t length = ReadU16(bytes.data());
  // A Length of 9 is padded to 10, so transfers of 10 or 12 bytes pass. Both allowed sizes are
  // even, so an odd transfer is refused.
  const size_t padded = length + (length % 2);
  // Allowed: the packet, its padding byte, and two bytes more that keep a transfer off a
  // multiple of the packet size.
  if (length < 8 || (size != padded && size != padded + 2)) {
    why = "a transfer of " + std::to_string(size) + " bytes carries a packet whose Length is " +
          std::to_string(length);
    return false;
  }
  // The packet is filled before the check value is tested, so that a packet refused for it can
  // still be named by its command.
  packet.command = ReadU32(bytes.data() + 4);
  packet.payload.assign(bytes.begin() + 8, bytes.begin() + static_cast<long>(length));
  if (Crc16Arc(bytes.data() + 4, length - 4) != ReadU16(bytes.data() + 2)) {
    badCheck = true;
    why = "a packet with a wrong check value (command " + HexCode(packet.command) + ")";
    return false;
  }
  return true;
}

}  // namespace fakeusb
