#pragma once
#include <functional>

// The one event loop the program runs on. Every wait of the run blocks on it until the next
// event, so a waiting program burns no CPU, and tests replace it with a loop on virtual time.
class TEventLoop {
 public:
  using TCallback = std::function<void()>;
  using TTimerId = int;

  virtual ~TEventLoop() = default;
  // Serves every event that is pending now, once, and returns.
  virtual void ProcessPendingEvents() = 0;
  // Blocks until at least one event is pending (a timer due, a post, user input) and serves it.
  virtual void WaitForEvents() = 0;
  // Seconds on a monotonic clock.
  virtual double Now() = 0;
  // A periodic timer; its callback runs on the loop's thread every intervalMs until stopped.
  virtual TTimerId StartTimer(int intervalMs, TCallback callback) = 0;
  virtual void StopTimer(TTimerId id) = 0;
  // Passes the given seconds without serving any event.
  virtual void Sleep(double seconds) = 0;
  // Hands a callable to the loop's thread. Safe to call from any thread.
  virtual void Post(TCallback callback) = 0;
};

// The loop of this process; set once by the front end (or by a test).
TEventLoop& Loop();
void SetLoop(TEventLoop* loop);
bool HasLoop();

// Serves events until the condition holds; tests it after every pass, as every wait of the run
// does.
void WaitUntil(const std::function<bool()>& condition);
