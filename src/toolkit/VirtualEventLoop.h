#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "toolkit/EventLoop.h"

// Raised when the program waits for an event that can never come: no timer, no scripted action,
// no post from another thread within the real-time grace period. A test fails instead of hanging.
class EStalledLoop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An event loop on virtual time for tests. Time stands still while the program works and jumps
// to the next timer when the program waits, so a script full of timed messages runs in
// milliseconds. Scripted user actions stand in for the person at the window.
class TVirtualEventLoop : public TEventLoop {
 public:
  explicit TVirtualEventLoop(double realGraceSeconds = 20.0);

  void ProcessPendingEvents() override;
  void WaitForEvents() override;
  double Now() override;
  TTimerId StartTimer(int intervalMs, TCallback callback) override;
  void StopTimer(TTimerId id) override;
  void Post(TCallback callback) override;
  void Sleep(double seconds) override;

  // A user action that happens once, at the given virtual time (seconds from the loop's start).
  void At(double seconds, TCallback action);
  // A user action that happens once, at the first pass of the loop in which the condition holds:
  // a user who reacts at once to what the window shows.
  void When(std::function<bool()> condition, TCallback action);
  // Number of scripted actions still waiting.
  std::size_t PendingActions() const { return actions_.size(); }
  // Lets the program wait for posts from other threads for up to this long in real time.
  void SetRealGrace(double seconds) { realGrace_ = seconds; }
  // How long in real time the loop lets other threads post before it makes time jump to the next
  // timer. A test whose double works on a thread of its own for longer than the default sets more.
  void SetTimerGrace(double seconds) { timerGrace_ = seconds; }
  // Advances virtual time by the given seconds, serving what falls due.
  void Advance(double seconds);

 private:
  struct Timer {
    std::int64_t due;
    std::int64_t interval;
    TCallback callback;
  };
  struct Action {
    std::function<bool()> condition;
    TCallback action;
  };

  bool RunPosts();
  bool RunDueTimers();
  bool RunReadyAction();
  bool HasPosts();
  std::int64_t NextTimerDue() const;

  std::int64_t nowUs_ = 0;
  std::map<TTimerId, Timer> timers_;
  TTimerId nextId_ = 1;
  std::vector<Action> actions_;
  std::mutex postMutex_;
  std::condition_variable postArrived_;
  std::deque<TCallback> posts_;
  double realGrace_;
  double timerGrace_ = 50e-6;
};
