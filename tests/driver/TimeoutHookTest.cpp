// A test copy of the library scales every time-out by STOWMASTER_USB_TIMEOUT_PERCENT, read once,
// so that tests of slow receivers run quickly; this binary links the engine built for that.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "UsbTimeouts.h"

TEST(TimeoutHookTest, EveryTimeOutScalesByThePercentReadOnce) {
  setenv("STOWMASTER_USB_TIMEOUT_PERCENT", "10", 1);
  const stowmaster::usb::LinkTimings& t = stowmaster::usb::LibraryTimings();
  setenv("STOWMASTER_USB_TIMEOUT_PERCENT", "50", 1);
  EXPECT_EQ(t.drainMs, 50);
  EXPECT_EQ(t.shortMs, 50);
  EXPECT_EQ(t.exchangeMs, 1100);
  EXPECT_EQ(t.fileDataMs, 2200);
  EXPECT_EQ(t.cancelGapMs, 100);
  EXPECT_EQ(stowmaster::usb::LibraryTimings().exchangeMs, 1100) << "read once";
}
