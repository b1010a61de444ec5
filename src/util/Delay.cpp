#include "util/Delay.h"

#include <cmath>

#include "toolkit/EventLoop.h"

void Delay(bool pump, double seconds) {
  TEventLoop& loop = Loop();
  if (!pump) {
    loop.Sleep(seconds);
    return;
  }
  const double start = loop.Now();
  bool over = false;
  // A timer wakes the wait when the time is up; the end test is the clock's, as it must exceed
  // the pause length.
  const int intervalMs = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000.0)) + 1;
  const auto timer = loop.StartTimer(intervalMs, [&] { over = true; });
  WaitUntil([&] { return over || loop.Now() - start > seconds; });
  loop.StopTimer(timer);
}
