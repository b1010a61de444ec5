#pragma once
// The receiver's 114-byte directory entry (its layout in stowmaster_usb_protocol.h), used in
// listings and to announce a transferred file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "stowmaster_usb_protocol.h"

namespace stowmaster::usb {

using protocol::kEntryFile;
using protocol::kEntryFolder;
using protocol::kEntryNameMax;
using protocol::kEntrySize;

struct DirEntry {
  uint16_t mjd = 0xFFFF;  // 0xFFFF with hour, minute and second 0xFF: no date
  uint8_t hour = 0xFF;
  uint8_t minute = 0xFF;
  uint8_t second = 0xFF;
  uint8_t type = kEntryFile;
  uint64_t size = 0;
  std::string name;
  uint32_t attribute = 0;
};

using EntryBytes = std::array<uint8_t, kEntrySize>;

// Names longer than kEntryNameMax bytes are cut there.
EntryBytes EncodeEntry(const DirEntry& entry);
// Reads one entry from exactly kEntrySize bytes; the name stops at a NUL or kEntryNameMax bytes.
DirEntry DecodeEntry(const uint8_t* bytes);

// Entry date fields for a time_t, in local time.
void SetEntryTime(DirEntry& entry, long long unixSeconds);

}  // namespace stowmaster::usb
