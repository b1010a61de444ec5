#pragma once
// Modified Julian Day numbers, the receiver's date format (MJD 40587 is 1970-01-01).
#include <cstdint>

namespace stowmaster::usb {

struct CivilDate {
  int year;
  int month;    // 1..12
  int day;      // 1..31
  int weekday;  // 0 Sunday .. 6 Saturday
};

CivilDate DateOfMjd(uint32_t mjd);
// Dates before MJD 0 give 0, dates past 0xFFFF give 0xFFFF.
uint16_t MjdOfDate(int year, int month, int day);

}  // namespace stowmaster::usb
