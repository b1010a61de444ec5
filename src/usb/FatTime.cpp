/*
 * Checks a date and a time of day and packs them into one 32-bit value. Both checks run before the
 * year range test, so an impossible date throws even in a year that would give 0.
 */
#include "usb/FatTime.h"

#include <string>

#include "usb/PvrError.h"

namespace {

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

int32_t PackFatTime(int year, int month, int day, int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    throw EConvertError("Invalid argument to time encode");
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    throw EConvertError("Invalid argument to date encode");
  if (year < 1980 || year > 2107) return 0;
  const uint32_t time = static_cast<uint32_t>(second / 2 + minute * 32 + hour * 2048);
  // 29 February 2024 gives 29 + 2 * 32 + 44 * 512 = 22621. From 2044 on bit 15 is set, so the
  // signed result is negative.
  const uint32_t date = static_cast<uint32_t>(day + month * 32 + (year - 1980) * 512);
  return static_cast<int32_t>((date << 16) | time);
}
