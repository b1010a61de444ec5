#pragma once
// The receiver protocol's own facts, as both sides of the program's USB code use them: the USB
// access library (driver/) and the program's receiver component (src/usb). C++ only; the C
// functions of stowmaster_usb.h do not need it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stowmaster::protocol {

// Command codes of the packets.
enum Command : uint32_t {
  kFail = 0x0001,
  kSuccess = 0x0002,
  kCancel = 0x0003,
  kReady = 0x0100,
  kReset = 0x0101,
  kTurbo = 0x0102,
  kDiskSizeRequest = 0x1000,
  kDiskSizeReply = 0x1001,
  kListRequest = 0x1002,
  kListEntries = 0x1003,
  kListEnd = 0x1004,
  kDeleteRequest = 0x1005,
  kRenameRequest = 0x1006,
  kMakeDirRequest = 0x1007,
  kTransferRequest = 0x1008,
  kFileStart = 0x1009,
  kFileData = 0x100A,
  kFileEnd = 0x100B,
};

// The receiver's directory entry, as listings carry it and a transfer's file start announces a
// file: the date (MJD, big-endian, then hour, minute, second; all 0xFF for no date), the type,
// the size (big-endian), the name (NUL-terminated) and the attribute (big-endian).
constexpr std::size_t kEntrySize = 114;
constexpr std::size_t kEntryMjdOffset = 0;
constexpr std::size_t kEntryHourOffset = 2;
constexpr std::size_t kEntryMinuteOffset = 3;
constexpr std::size_t kEntrySecondOffset = 4;
constexpr std::size_t kEntryTypeOffset = 5;
constexpr std::size_t kEntrySizeOffset = 6;
constexpr std::size_t kEntryNameOffset = 14;
constexpr std::size_t kEntryNameMax = 94;  // name bytes before the terminating NUL
constexpr std::size_t kEntryAttributeOffset = 110;
constexpr uint8_t kEntryFolder = 1;
constexpr uint8_t kEntryFile = 2;

// The payload of a request that names one receiver path (a listing, a delete): the path's
// bytes and a terminating NUL.
inline std::vector<uint8_t> PathPayload(const std::string& path) {
  std::vector<uint8_t> payload(path.begin(), path.end());
  payload.push_back(0);
  return payload;
}

}  // namespace stowmaster::protocol
