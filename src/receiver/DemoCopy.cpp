/*
 * Raises the shared progress figure from a repeating timer until it reaches 100, then sets the
 * finished flag and stops the timer; asking for the progress only waits one step and reads the
 * figure.
 */
#include "receiver/DemoCopy.h"

#include "receiver/ReceiverRunState.h"
#include "toolkit/EventLoop.h"
#include "util/Delay.h"

namespace {
constexpr int kStepMs = 200;
constexpr int kStepPercent = 10;

TEventLoop* timerLoop = nullptr;
TEventLoop::TTimerId timer = 0;

void StopDemoTimer() {
  // The stored timer is stopped only while its own loop is still the current one.
  if (timerLoop != nullptr && HasLoop() && &Loop() == timerLoop) timerLoop->StopTimer(timer);
  timerLoop = nullptr;
}

void AdvanceDemoCopy() {
  ReceiverRun.CopyProgress += kStepPercent;
  if (ReceiverRun.CopyProgress < 100) return;
  ReceiverRun.CopyFinished = true;
  StopDemoTimer();
}
}  // namespace

void StartDemoCopy() {
  StopDemoTimer();
  ReceiverRun.CopyProgress = 0;
  timerLoop = &Loop();
  timer = timerLoop->StartTimer(kStepMs, AdvanceDemoCopy);
}

int DemoCopyStep() {
  Delay(true, kStepMs / 1000.0);
  return ReceiverRun.CopyProgress;
}
