#pragma once
#include <memory>

class TTopfieldReceiver;
class TEventHandler;

// The USB component and its event handler while a USB link exists, and whether a parked run
// waits for the receiver to be plugged in. Used only on the window's thread.
struct TUsbRunState {
  bool WaitingForReceiver = false;
  std::shared_ptr<TTopfieldReceiver> Receiver;
  std::shared_ptr<TEventHandler> EventHandler;
};

extern TUsbRunState UsbRun;
