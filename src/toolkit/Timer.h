/*
 * Pairs an interval and an enabled flag with the loop timer that serves them.
 */
#pragma once
#include <functional>

#include "toolkit/EventLoop.h"

// A periodic timer on the process's event loop, running while enabled.
class TTimer {
 public:
  TTimer() = default;
  ~TTimer();
  // The callback given to the loop captures this, so the object must keep its address.
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  std::function<void()> OnTimer;

 private:
  void Start();
  void Stop();

  int interval_ = 1000;
  bool enabled_ = false;
  TEventLoop::TTimerId id_ = 0;
  TEventLoop* loop_ = nullptr;
};
