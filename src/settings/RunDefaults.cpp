/*
 * Overwrites shared state in several run records and in the main window, which must already exist.
 * ReceiverRun.AppDir has to be set beforehand, because the log folder is copied from it.
 */
#include "settings/RunDefaults.h"

#include "receiver/ReceiverRunState.h"
#include "script/ScriptRunState.h"
#include "settings/SettingsRunState.h"
#include "ui/ArrangeWindow.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"

void ResetRunState() {
  TMainForm& f = *MainForm;
  f.SetBounds(f.Left(), f.Top(), 700, 480);
  ReceiverRun.CommsMode = CommsMode::Usb;
  // Runs after the new size and the connection mode are in place.
  ArrangeWindow(f);
  ScriptRun.SuccessMsg = "Completed satisfactorily";
  ScriptRun.FailMsg = "Sorry - not completed satisfactorily";
  ScriptRun.LogFolder = ReceiverRun.AppDir;
  ScriptRun.SuccessTxtFile = "Install Success.txt";
  ScriptRun.ErrorTxtFile = "Install Error.txt";
  ScriptRun.AllowExtraCfg = false;
  SettingsRun.NoConfigScreens = false;
  DisplayRun.MessageTimeUp = true;
  // Stopped together with setting MessageTimeUp, so no message display from an earlier run is
  // still being timed.
  f.ShowMessageTimer.SetEnabled(false);
  DisplayRun.MsgTime = 2.0;
  DisplayRun.DisplayProgress = true;
  ReceiverRun.LinkOpen = false;
  ReceiverRun.TestMode = false;
}
