/*
 * Resets the run state's six parts by assigning fresh ones; a new part needs its own line in
 * ClearRunState.
 */
#include "app/RunState.h"

TRunState RunState;

void ClearRunState() {
  RunState = TRunState{};
  DisplayRun = TDisplayRunState{};
  UsbRun = TUsbRunState{};
  ReceiverRun = TReceiverRunState{};
  ScriptRun = TScriptRunState{};
  SettingsRun = TSettingsRunState{};
}
