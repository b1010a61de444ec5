/*
 * Runs a repeating callback on the process's event loop; a new interval restarts the wait.
 */
#include "toolkit/Timer.h"

TTimer::~TTimer() {
  Stop();
}

void TTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  if (enabled_) {
    Stop();
    Start();
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_)
    Start();
  else
    Stop();
}

void TTimer::Start() {
  if (interval_ <= 0) return;
  loop_ = &Loop();
  id_ = loop_->StartTimer(interval_, [this] {
    if (OnTimer) OnTimer();
  });
}

void TTimer::Stop() {
  // An id means something only to the loop that issued it, so a different current loop is left
  // alone.
  if (loop_ != nullptr && id_ != 0 && HasLoop() && &Loop() == loop_) loop_->StopTimer(id_);
  id_ = 0;
  loop_ = nullptr;
}
