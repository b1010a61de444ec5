#pragma once

// Whether a parked run waits for the receiver to be plugged in: the USB component's events
// resume it. Used only on the window's thread.
struct TUsbRunState {
  bool WaitingForReceiver = false;
};

extern TUsbRunState UsbRun;
