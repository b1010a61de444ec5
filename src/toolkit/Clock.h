#pragma once
#include <ctime>
#include <functional>
#include <string>

// The wall clock, for the dates and times that the log file records. Tests set a fixed time.
std::tm LocalNow();
void SetWallClock(std::function<std::tm()> clock);
void ResetWallClock();

// The user's short date and long time formats: the C library's %x and %X in the user's locale.
std::string ShortDateText(const std::tm& when);
std::string LongTimeText(const std::tm& when);
