#pragma once
#include "receiver/ReceiverRunState.h"
#include "script/ScriptRunState.h"
#include "settings/SettingsRunState.h"
#include "ui/DisplayRunState.h"
#include "usb/UsbRunState.h"

// The run's state is kept in parts, each beside the layer that reads and writes it, so that no
// lower layer needs the program's entry. This is the part that only the entry uses, and the one
// place that sees them all. Used only on the window's thread.
struct TRunState {
  bool Closing = false;
  int StartClicked = 0;
};

// The process's one run state.
extern TRunState RunState;

// Puts every part of the run state back to its values at process start.
void ClearRunState();
