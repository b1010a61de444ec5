#pragma once
#include <cstdint>

// A calendar date and time of day as the packed FAT (MS-DOS) time stamp: low 16 bits
// second / 2 + minute * 32 + hour * 2048, high 16 bits day + month * 32 + (year - 1980) * 512.
// Years before 1980 or after 2107 give 0. Raises EConvertError for a time or date that does not
// exist (hour 24, minute 60, 31 April, ...).
int32_t PackFatTime(int year, int month, int day, int hour, int minute, int second);
