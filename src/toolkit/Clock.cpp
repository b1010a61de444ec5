/*
 * Reads local time from a replaceable clock and formats it through one strftime helper. While
 * wallClock is empty, the system's time is used.
 */
#include "toolkit/Clock.h"

namespace {
std::function<std::tm()> wallClock;

std::string Format(const char* format, const std::tm& when) {
  char buffer[128];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &when);
  // strftime returns 0 when the text does not fit the buffer, so the result is then empty.
  return std::string(buffer, length);
}
}  // namespace

std::tm LocalNow() {
  if (wallClock) return wallClock();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void SetWallClock(std::function<std::tm()> clock) {
  wallClock = std::move(clock);
}
void ResetWallClock() {
  wallClock = nullptr;
}

std::string ShortDateText(const std::tm& when) {
  return Format("%x", when);
}
std::string LongTimeText(const std::tm& when) {
  return Format("%X", when);
}
