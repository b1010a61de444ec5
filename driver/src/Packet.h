#pragma once
// Packets as they travel over the link: Length (u16, whole packet), Check (u16), Command (u32),
// payload, all big-endian; on the wire every 16-bit byte pair is swapped.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stowmaster_usb_protocol.h"

namespace stowmaster::usb {

using protocol::Command;
using enum protocol::Command;
using protocol::PathPayload;

// FAIL reply codes.
enum FailCode : uint32_t {
  kFailCheck = 1,
  kFailUnknownCommand = 2,
  kFailInvalidCommand = 3,
  kFailBlockSize = 5,
  kFailRunning = 6,
  kFailMemoryFull = 7,
};

constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxPacket = 0xFFFF;
constexpr size_t kMaxPayload = kMaxPacket - kHeaderSize;
// A read asks for this much: the largest packet plus padding, a multiple of the USB packet size.
constexpr size_t kReadBufferSize = 0x10000;

// A transfer whose size is a multiple of this never ends for a receiver behind a full-speed (USB
// 1.1) port or hub, and one of 512 bytes' multiples trips a firmware fault; this covers both.
constexpr size_t kUsbPacketSize = 64;

// The wire bytes of one packet; empty when the payload does not fit. An odd-length packet gets one
// zero byte of padding, and a transfer whose size would be a multiple of kUsbPacketSize gets two
// more beyond Length.
std::vector<uint8_t> FramePacket(uint32_t command, const uint8_t* payload, size_t length);

// Undoes the wire's pair swap over the bytes received (a trailing odd byte stays as it is).
void UnswapPairs(uint8_t* bytes, size_t count);

// Length of the packet in count unswapped bytes: its Length field when that is plausible (at least
// a header, at most count), else count, so that a caller checking the packet sees the fault.
size_t ReceivedPacketLength(const uint8_t* bytes, size_t count);

enum class PacketFault { kNone, kCheck, kEmpty, kLength };

struct PacketView {
  uint32_t command = 0;
  const uint8_t* payload = nullptr;
  size_t payloadLength = 0;
};

// Validates count unswapped bytes as one packet: header present, Length within the bytes, check
// value correct. Never reads beyond count.
PacketFault ParsePacket(const uint8_t* bytes, size_t count, PacketView& out);

}  // namespace stowmaster::usb
