#include "app/ClosePaths.h"

#include "app/RunState.h"
#include "receiver/FileActions.h"
#include "receiver/LoaderEndings.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/RestartDuringCopy.h"
#include "settings/LogFile.h"
#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"
#include "ui/ArrangeWindow.h"
#include "ui/MainForm.h"

void WaitForWorkUnderWay() {
  WaitForLoaderBeforeEnding();
  // A copy waiting up to a minute for a restarted receiver is not waited for.
  GiveUpCopyAwaitingReceiver();
  WaitUntil([] { return ReceiverRun.CopyFinished; });
  FinishCopyUnderWay();
}

void CloseProgram() {
  WaitForWorkUnderWay();
  RunState.Closing = true;
  MainForm->Close();
  ExitProcess(1);
}

void EndFromOutside() {
  if (RunState.Closing) return;
  // Set before the wait: an abort answered meanwhile must not end the process without its log.
  RunState.Closing = true;
  WaitForWorkUnderWay();
  MainForm->AYS->Hide();
  MainForm->CloseWithoutAsking();
  ExitProcess(1);
}

void EndOnTerminationSignal() {
  if (RunState.Closing) {
    CancelCopyUnderWay();
    return;
  }
  EndFromOutside();
}

void ShutDown(bool& canClose) {
  CentreAbortPanel(*MainForm);
  MainForm->AYS->Show();
  // WrapUp shows this button when a run ends or parks, so its visibility stands for that state.
  canClose = MainForm->CloseButton->Visible();
  ScriptRun.AbortAsked = true;
}

void DoClose() {
  CloseProgram();
}

void DoAbort() {
  if (!RunState.Closing) CloseProgram();
}

void DoReturn() {
  MainForm->AYS->Hide();
  ScriptRun.AbortAsked = false;
}

void DoWrapUp() {
  CloseToppyLink();
  SaveLogFile(LogFolderInUse(ScriptRun.LogFolder));
}
