/*
 * Copies a received name, writing its control bytes as visible tokens so that the rest stays
 * readable.
 */
#include "util/ForeignName.h"

namespace {

bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string ForeignName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsControlByte(c)) {
      shown += ch;
      continue;
    }
    shown += "<0x";
    // The high half comes first: a line feed, 0x0A, becomes "<0x0A>".
    shown += kHex[c >> 4];
    shown += kHex[c & 0x0F];
    shown += '>';
  }
  return shown;
}
