#pragma once
#include "receiver/ReceiverRunState.h"

// The rules that name the mode themselves ask these, never the mode: the demonstration rewrite
// of the statement table, the demonstration answers of questions, the demonstration rules of
// the file actions, and what a run parked for its receiver keeps open.

// No receiver link: every receiver step is simulated.
inline bool IsDemonstration() {
  return ReceiverRun.CommsMode == CommsMode::Demonstration;
}

// A run that parks waiting for its receiver keeps the link watching for the device, so that
// plugging it in resumes the run: the direct USB link does, the others have nothing to watch.
inline bool KeepsWatchWhenParked() {
  return ReceiverRun.CommsMode == CommsMode::Usb;
}
