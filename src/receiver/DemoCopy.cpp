#include "receiver/DemoCopy.h"

#include "app/RunState.h"
#include "toolkit/EventLoop.h"
#include "util/Delay.h"

namespace {
constexpr int kStepMs = 200;
constexpr int kStepPercent = 10;

TEventLoop* timerLoop = nullptr;
TEventLoop::TTimerId timer = 0;

void StopDemoTimer() {
  if (timerLoop != nullptr && HasLoop() && &Loop() == timerLoop) timerLoop->StopTimer(timer);
  timerLoop = nullptr;
}

void AdvanceDemoCopy() {
  RunState.CopyProgress += kStepPercent;
  if (RunState.CopyProgress < 100) return;
  RunState.CopyFinished = true;
  StopDemoTimer();
}
}  // namespace

void StartDemoCopy() {
  StopDemoTimer();
  RunState.CopyProgress = 0;
  timerLoop = &Loop();
  timer = timerLoop->StartTimer(kStepMs, AdvanceDemoCopy);
}

int DemoCopyStep() {
  Delay(true, kStepMs / 1000.0);
  return RunState.CopyProgress;
}
