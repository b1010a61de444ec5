/*
 * Decides whether turbo may be used for a transfer by looking for signs of a running recording in
 * the receiver's data folder. TurboSafe lists the folder and RecordingMayRun judges the entries;
 * whatever stays unknown counts against turbo.
 */
#include "TurboRule.h"

#include <cctype>
#include <string>

#include "FileTransfer.h"
#include "Mjd.h"

namespace stowmaster::usb {
namespace {

constexpr std::time_t kDaySeconds = 24 * 60 * 60;
constexpr uint16_t kNoDate = 0xFFFF;

bool IsRecording(const DirEntry& entry) {
  if (entry.type == kEntryFolder || entry.name.size() < 4) return false;
  std::string tail = entry.name.substr(entry.name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".rec";
}

// The entry's time as the PC's local time; false when it has none or none that can be a time.
bool EntryTime(const DirEntry& entry, std::time_t& time) {
  if (entry.mjd == kNoDate || entry.hour > 23 || entry.minute > 59 || entry.second > 59)
    return false;
  const CivilDate date = DateOfMjd(entry.mjd);
  std::tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = entry.hour;
  local.tm_min = entry.minute;
  local.tm_sec = entry.second;
  // Lets mktime work out whether daylight saving time applied on that date.
  local.tm_isdst = -1;
  time = std::mktime(&local);
  return time != static_cast<std::time_t>(-1);
}

}  // namespace

bool RecordingMayRun(const std::vector<DirEntry>& dataFiles, std::time_t now) {
  for (const DirEntry& entry : dataFiles) {
    if (!IsRecording(entry)) continue;
    std::time_t modified = 0;
    // A recording changed within the last 24 hours may still be growing. One without a usable
    // time, or with a time in the future, counts the same.
    if (!EntryTime(entry, modified) || modified > now - kDaySeconds) return true;
  }
  return false;
}

bool TurboSafe(PacketLink& link, const LinkTimings& timings, uint64_t fileSize) {
  // Small files are turned down first, which spares the listing's exchange with the receiver.
  if (fileSize < kTurboMinimumBytes) return false;
  std::vector<DirEntry> entries;
  if (!ListFolder(link, timings, "\\DataFiles\\", entries)) return false;
  return !RecordingMayRun(entries, std::time(nullptr));
}

}  // namespace stowmaster::usb
