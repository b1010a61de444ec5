/*
 * Copies a text byte by byte, replacing control bytes with visible tokens.
 */
#include "util/ControlBytes.h"

std::string EscapeControlBytes(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 would be negative and fail the 0x20 test.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
      continue;
    }
    escaped += "<0x";
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 0x0F];
    escaped += '>';
  }
  return escaped;
}
