/*
 * Computes the check value with tables built at compile time. Long input is folded eight bytes at
 * a time and the rest singly: 19 bytes take two wide steps and three single ones. Passing an
 * earlier result as crc continues it over further data.
 */
#include "Crc16.h"

#include <array>
#include <cstring>

namespace stowmaster::usb {
namespace {

// Eight tables let the loop fold eight bytes per step ("slicing by 8"), which keeps the check
// value far faster than any USB link.
using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    t[0][i] = crc;
  }
  for (unsigned i = 0; i < 256; ++i) {
    for (size_t k = 1; k < t.size(); ++k) {
      const uint16_t prev = t[k - 1][i];
      // Table k holds the value of a byte followed by k zero bytes.
      t[k][i] = static_cast<uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
    }
  }
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t length, uint16_t crc) {
  while (length >= 8) {
    const uint8_t* p = data;
    const uint8_t b0 = static_cast<uint8_t>(p[0] ^ (crc & 0xFF));
    const uint8_t b1 = static_cast<uint8_t>(p[1] ^ (crc >> 8));
    // The first byte has seven after it, hence table 7. Only two bytes mix with crc, which is 16
    // bits wide.
    crc = static_cast<uint16_t>(kTables[7][b0] ^ kTables[6][b1] ^ kTables[5][p[2]] ^
                                kTables[4][p[3]] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^
                                kTables[1][p[6]] ^ kTables[0][p[7]]);
    data += 8;
    length -= 8;
  }
  while (length-- > 0) crc = static_cast<uint16_t>((crc >> 8) ^ kTables[0][(crc ^ *data++) & 0xFF]);
  return crc;
}

}  // namespace stowmaster::usb
