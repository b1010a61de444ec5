#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "toolkit/EventLoop.h"

// The event loop of the terminal front end: poll(2) over the watched file descriptors (standard
// input, the signal relay) and an eventfd that a post from another thread writes to, with timers
// on the monotonic clock. A wait blocks in poll until input, a signal, a post or the next timer.
class TPollEventLoop : public TEventLoop {
 public:
  TPollEventLoop();
  ~TPollEventLoop() override;
  TPollEventLoop(const TPollEventLoop&) = delete;
  TPollEventLoop& operator=(const TPollEventLoop&) = delete;

  void ProcessPendingEvents() override;
  void WaitForEvents() override;
  double Now() override;
  TTimerId StartTimer(int intervalMs, TCallback callback) override;
  void StopTimer(TTimerId id) override;
  void Sleep(double seconds) override;
  void Post(TCallback callback) override;

  // Calls the callback on the loop's thread whenever the descriptor is readable or hung up.
  // The callback must read from it (or unwatch it), or the loop would spin.
  void WatchReadable(int fd, TCallback callback);
  void Unwatch(int fd);
  // Runs before the loop blocks and after each pass over pending events: the front end draws
  // here what the events changed.
  void SetIdleHook(TCallback hook) { idleHook_ = std::move(hook); }

 private:
  using TClock = std::chrono::steady_clock;
  struct Timer {
    TClock::time_point due;
    std::chrono::milliseconds interval;
    TCallback callback;
  };

  // Each serves what is due now and says whether it served anything.
  bool RunPosts();
  bool RunDueTimers();
  bool PollOnce(int timeoutMs);
  int MillisecondsToNextTimer() const;
  void RunIdleHook();

  int wakeFd_ = -1;
  std::map<TTimerId, Timer> timers_;
  TTimerId nextId_ = 1;
  std::map<int, TCallback> watches_;
  std::mutex postMutex_;
  std::deque<TCallback> posts_;
  TCallback idleHook_;
  bool inIdleHook_ = false;
  TClock::time_point start_;
};
