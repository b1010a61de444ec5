#include "settings/RunDefaults.h"

#include "app/RunState.h"
#include "ui/ArrangeWindow.h"
#include "ui/MainForm.h"

void ResetRunState() {
  TMainForm& f = *MainForm;
  f.SetBounds(f.Left(), f.Top(), 700, 480);
  RunState.CommsMode = 1;
  ArrangeWindow(f);
  RunState.SuccessMsg = "Completed satisfactorily";
  RunState.FailMsg = "Sorry - not completed satisfactorily";
  RunState.LogFolder = RunState.AppDir;
  RunState.SuccessTxtFile = "Install Success.txt";
  RunState.ErrorTxtFile = "Install Error.txt";
  RunState.AllowExtraCfg = false;
  RunState.NoConfigScreens = false;
  RunState.MessageTimeUp = true;
  f.ShowMessageTimer.SetEnabled(false);
  RunState.MsgTime = 2.0;
  RunState.DisplayProgress = true;
  RunState.LinkOpen = false;
  RunState.TestMode = false;
}
