/*
 * Converts directory entries to and from their fixed-size byte form, encoder and decoder using the
 * same offsets, and fills an entry's date fields from a Unix time.
 */
#include "DirEntry.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "ByteOrder.h"
#include "Mjd.h"

namespace stowmaster::usb {

using namespace protocol;

EntryBytes EncodeEntry(const DirEntry& entry) {
  // Starts all zero, so the bytes after a shorter name read as NULs, where DecodeEntry ends the
  // name.
  EntryBytes b{};
  Store16(b.data() + kEntryMjdOffset, entry.mjd);
  b[kEntryHourOffset] = entry.hour;
  b[kEntryMinuteOffset] = entry.minute;
  b[kEntrySecondOffset] = entry.second;
  b[kEntryTypeOffset] = entry.type;
  Store64(b.data() + kEntrySizeOffset, entry.size);
  const size_t n = std::min(entry.name.size(), kEntryNameMax);
  std::memcpy(b.data() + kEntryNameOffset, entry.name.data(), n);
  Store32(b.data() + kEntryAttributeOffset, entry.attribute);
  return b;
}

DirEntry DecodeEntry(const uint8_t* bytes) {
  DirEntry e;
  e.mjd = Load16(bytes + kEntryMjdOffset);
  e.hour = bytes[kEntryHourOffset];
  e.minute = bytes[kEntryMinuteOffset];
  e.second = bytes[kEntrySecondOffset];
  e.type = bytes[kEntryTypeOffset];
  e.size = Load64(bytes + kEntrySizeOffset);
  const char* name = reinterpret_cast<const char*>(bytes + kEntryNameOffset);
  // A name that fills all kEntryNameMax bytes may have no NUL, so the search is bounded.
  e.name.assign(name, strnlen(name, kEntryNameMax));
  e.attribute = Load32(bytes + kEntryAttributeOffset);
  return e;
}

void SetEntryTime(DirEntry& entry, long long unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // On failure the entry keeps the date it had.
  if (localtime_r(&t, &local) == nullptr) return;
  // tm_year counts from 1900 and tm_mon from 0: 100 and 0 mean January 2000.
  entry.mjd = MjdOfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  entry.hour = static_cast<uint8_t>(local.tm_hour);
  entry.minute = static_cast<uint8_t>(local.tm_min);
  entry.second = static_cast<uint8_t>(local.tm_sec);
}

}  // namespace stowmaster::usb
