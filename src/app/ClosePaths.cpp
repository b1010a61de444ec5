#include "app/ClosePaths.h"

#include "app/RunState.h"
#include "receiver/LoaderEndings.h"
#include "receiver/ReceiverLink.h"
#include "settings/LogFile.h"
#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"
#include "ui/ArrangeWindow.h"
#include "ui/MainForm.h"

void CloseProgram() {
  WaitForLoaderBeforeEnding();
  WaitUntil([] { return RunState.CopyFinished; });
  RunState.Closing = true;
  MainForm->Close();
  ExitProcess(1);
}

void ShutDown(bool& canClose) {
  CentreAbortPanel(*MainForm);
  MainForm->AYS->Show();
  canClose = MainForm->CloseButton->Visible();
  RunState.AbortAsked = true;
}

void DoClose() { CloseProgram(); }

void DoAbort() {
  if (!RunState.Closing) CloseProgram();
}

void DoReturn() {
  MainForm->AYS->Hide();
  RunState.AbortAsked = false;
}

void DoWrapUp() {
  CloseToppyLink();
  SaveLogFile(RunState.LogFolder);
}
