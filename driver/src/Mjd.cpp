/*
 * Converts between Modified Julian Day numbers and calendar dates, going through days since
 * 1970-01-01 in both directions.
 */
#include "Mjd.h"

namespace stowmaster::usb {
namespace {

constexpr long kUnixEpochMjd = 40587;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // Years run from March here, so the leap day falls at the end: January and February belong to
  // the year before, and 1 March has doy 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

CivilDate CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return CivilDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d), 0};
}

}  // namespace

CivilDate DateOfMjd(uint32_t mjd) {
  const long days = static_cast<long>(mjd) - kUnixEpochMjd;
  CivilDate date = CivilFromDays(days);
  // For 1970-01-01, (40587 + 3) % 7 is 4, a Thursday.
  date.weekday = static_cast<int>((mjd + 3) % 7);  // MJD 0 was a Wednesday
  return date;
}

// A month or day out of range gives 0, the same value as MJD 0. The day is not checked against its
// month: 31 February 2023 counts on to 3 March.
uint16_t MjdOfDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  const long mjd =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixEpochMjd;
  if (mjd < 0) return 0;
  if (mjd > 0xFFFF) return 0xFFFF;
  return static_cast<uint16_t>(mjd);
}

}  // namespace stowmaster::usb
