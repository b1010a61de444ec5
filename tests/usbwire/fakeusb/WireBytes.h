#pragma once
// The receiver's wire conventions, as its public documentation gives them: big-endian fields,
// every 16-bit pair swapped on the wire, a CRC-16/ARC check value over the command and payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fakeusb {

uint16_t Crc16Arc(const uint8_t* data, size_t length);

void AppendU16(std::vector<uint8_t>& out, uint16_t value);
void AppendU32(std::vector<uint8_t>& out, uint32_t value);
void AppendU64(std::vector<uint8_t>& out, uint64_t value);
uint16_t ReadU16(const uint8_t* at);
uint32_t ReadU32(const uint8_t* at);
uint64_t ReadU64(const uint8_t* at);

// "0x1002": a command code as the protocol's tables write it.
std::string HexCode(uint32_t command);

// Swaps bytes 0-1, 2-3, ...; a last odd byte stays.
void SwapPairs(uint8_t* data, size_t length);

struct Packet {
  uint32_t command = 0;
  std::vector<uint8_t> payload;
};

// A packet as the receiver puts it on the wire: padded to an even size and pair-swapped. A spoilt
// check value or Length stands for a reply damaged on the way.
std::vector<uint8_t> EncodeForWire(const Packet& packet, bool spoilCheck = false,
                                   bool spoilLength = false);

// Reads one packet the PC sent as one transfer. False with the reason when the transfer is not a
// well-formed packet; badCheck is set when only the check value is wrong.
bool DecodeFromWire(const uint8_t* wire, size_t size, Packet& packet, bool& badCheck,
                    std::string& why);

}  // namespace fakeusb
