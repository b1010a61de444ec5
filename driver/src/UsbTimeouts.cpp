/*
 * Hands out one table of time-outs, built on the first call and unchanged after it; with the test
 * hooks compiled in, each entry is first scaled by a percentage from the environment.
 */
#include "UsbTimeouts.h"

#include <algorithm>
#include <cstdlib>

namespace stowmaster::usb {
namespace {

int Scaled(int ms, long percent) {
  // The product is formed in long long before the division: 11000 ms at 10 percent is 110000 / 100
  // = 1100 ms. Results below 1 become 1.
  const long long value = static_cast<long long>(ms) * percent / 100;
  return static_cast<int>(std::clamp<long long>(value, 1, 24LL * 3600 * 1000));
}

#ifdef STOWMASTER_USB_TEST_HOOKS
long PercentFromEnvironment() {
  const char* text = std::getenv("STOWMASTER_USB_TIMEOUT_PERCENT");
  if (text == nullptr || *text == '\0') return 100;
  char* end = nullptr;
  const long percent = std::strtol(text, &end, 10);
  // Trailing characters, zero or a negative number give 100, so "50x" changes nothing.
  return (*end == '\0' && percent > 0) ? percent : 100;
}
#endif

}  // namespace

LinkTimings ScaledTimings(const LinkTimings& timings, long percent) {
  LinkTimings scaled;
  scaled.drainMs = Scaled(timings.drainMs, percent);
  scaled.shortMs = Scaled(timings.shortMs, percent);
  scaled.exchangeMs = Scaled(timings.exchangeMs, percent);
  scaled.fileDataMs = Scaled(timings.fileDataMs, percent);
  scaled.cancelGapMs = Scaled(timings.cancelGapMs, percent);
  return scaled;
}

const LinkTimings& LibraryTimings() {
#ifdef STOWMASTER_USB_TEST_HOOKS
  static const LinkTimings timings = ScaledTimings(LinkTimings{}, PercentFromEnvironment());
#else
  static const LinkTimings timings{};
#endif
  return timings;
}

}  // namespace stowmaster::usb
