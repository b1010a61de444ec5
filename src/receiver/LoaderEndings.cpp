/*
 * Holds back the end of the program while a firmware loader runs. The waits poll the one shared
 * process object, and a flag tells a first termination signal from one that arrives during its
 * wait.
 */
#include "receiver/LoaderEndings.h"

#include "toolkit/EventLoop.h"
#include "toolkit/WatchedProcess.h"
#include "ui/MessagePanes.h"

namespace {
const char* const kWaiting =
    "Waiting for the firmware loader to finish - stopping it now could leave the receiver "
    "unable to start";
const char* const kEnding = "Second termination signal - ending the firmware loader";

bool signalWaitUnderWay = false;
}  // namespace

TWatchedProcess& LoaderProcess() {
  static TWatchedProcess process;
  return process;
}

bool LoaderRunning() {
  return LoaderProcess().Running();
}

void WaitForLoaderBeforeEnding() {
  if (!LoaderRunning()) return;
  ShowProgressMsg(kWaiting, true, -1);
  WaitUntil([] { return !LoaderRunning(); });
}

void WaitForLoaderOnTerminationSignal() {
  // Reached from inside the first signal's wait; if the loader has just ended, there is nothing
  // left to kill and the outer wait finishes by itself.
  if (signalWaitUnderWay) {
    if (!LoaderRunning()) return;
    AddLogLine(kEnding);
    LoaderProcess().EndGroup();
    WaitUntil([] { return !LoaderRunning(); });
    return;
  }
  // The wait can end in an exit from a nested handler; the mark must not outlive it.
  struct TMark {
    TMark() { signalWaitUnderWay = true; }
    ~TMark() { signalWaitUnderWay = false; }
  } mark;
  WaitForLoaderBeforeEnding();
}
