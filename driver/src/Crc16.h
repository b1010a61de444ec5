#pragma once
// The packet check value: CRC-16/ARC (polynomial 0x8005 reflected, initial value 0, no final XOR).
#include <cstddef>
#include <cstdint>

namespace stowmaster::usb {

uint16_t Crc16(const uint8_t* data, size_t length, uint16_t crc = 0);

}  // namespace stowmaster::usb
