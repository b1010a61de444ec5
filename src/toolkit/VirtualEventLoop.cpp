#include "toolkit/VirtualEventLoop.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace {
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
std::int64_t ToMicroseconds(double seconds) {
  return std::llround(seconds * 1e6);
}
}  // namespace

TVirtualEventLoop::TVirtualEventLoop(double realGraceSeconds) : realGrace_(realGraceSeconds) {}

double TVirtualEventLoop::Now() {
  return static_cast<double>(nowUs_) / 1e6;
}

TEventLoop::TTimerId TVirtualEventLoop::StartTimer(int intervalMs, TCallback callback) {
  // Anything below 1 ms is raised to 1 ms, because an interval of 0 marks the one-shot entries
  // made by At.
  const std::int64_t interval = std::max<std::int64_t>(1, intervalMs) * 1000;
  const TTimerId id = nextId_++;
  timers_[id] = Timer{nowUs_ + interval, interval, std::move(callback)};
  return id;
}

void TVirtualEventLoop::StopTimer(TTimerId id) {
  timers_.erase(id);
}

void TVirtualEventLoop::Post(TCallback callback) {
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    posts_.push_back(std::move(callback));
  }
  postArrived_.notify_one();
}

void TVirtualEventLoop::At(double seconds, TCallback action) {
  const TTimerId id = nextId_++;
  timers_[id] = Timer{ToMicroseconds(seconds), 0, std::move(action)};
}

void TVirtualEventLoop::When(std::function<bool()> condition, TCallback action) {
  actions_.push_back(Action{std::move(condition), std::move(action)});
}

bool TVirtualEventLoop::HasPosts() {
  std::lock_guard<std::mutex> lock(postMutex_);
  return !posts_.empty();
}

bool TVirtualEventLoop::RunPosts() {
  std::deque<TCallback> batch;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    // The batch runs with the mutex released, so a callback may itself post; that new post waits
    // for the next call.
    batch.swap(posts_);
  }
  for (auto& callback : batch) callback();
  return !batch.empty();
}

bool TVirtualEventLoop::RunDueTimers() {
  bool ran = false;
  // Timers may start or stop timers; take one due timer at a time, earliest first.
  for (;;) {
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->second.due <= nowUs_ && (due == timers_.end() || it->second.due < due->second.due))
        due = it;
    if (due == timers_.end()) return ran;
    // The callback is copied and the entry rescheduled before the call, since the callback may
    // stop its own timer. The next due time counts from the previous one, not from now: a 100 ms
    // timer first due at 100 and served at 350 runs three times here and is next due at 400.
    TCallback callback = due->second.callback;
    if (due->second.interval == 0)
      timers_.erase(due);
    else
      due->second.due += due->second.interval;
    callback();
    ran = true;
  }
}

bool TVirtualEventLoop::RunReadyAction() {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (!actions_[i].condition()) continue;
    // Taken out of the list before it runs, so it happens once and may script further actions.
    TCallback action = std::move(actions_[i].action);
    actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i));
    action();
    return true;
  }
  return false;
}

void TVirtualEventLoop::ProcessPendingEvents() {
  RunPosts();
  RunDueTimers();
  RunReadyAction();
}

std::int64_t TVirtualEventLoop::NextTimerDue() const {
  std::int64_t next = kNever;
  for (const auto& [id, timer] : timers_) next = std::min(next, timer.due);
  return next;
}

void TVirtualEventLoop::WaitForEvents() {
  // Each kind of pending event is served before the loop decides to let time pass.
  const bool posted = RunPosts();
  const bool timed = RunDueTimers();
  const bool acted = RunReadyAction();
  if (posted || timed || acted) return;
  const std::int64_t next = NextTimerDue();
  if (next != kNever) {
    // Another thread may still be working (a USB transfer); give it a moment of real time
    // before time jumps, so that virtual time does not race far ahead of real work.
    std::unique_lock<std::mutex> lock(postMutex_);
    if (posts_.empty())
      postArrived_.wait_for(lock, std::chrono::duration<double>(timerGrace_),
                            [this] { return !posts_.empty(); });
    lock.unlock();
    if (RunPosts()) return;
    nowUs_ = std::max(nowUs_, next);
    RunDueTimers();
    return;
  }
  std::unique_lock<std::mutex> lock(postMutex_);
  const bool arrived = postArrived_.wait_for(lock, std::chrono::duration<double>(realGrace_),
                                             [this] { return !posts_.empty(); });
  lock.unlock();
  if (!arrived) throw EStalledLoop("the program waits for an event that never comes");
  RunPosts();
}

void TVirtualEventLoop::Advance(double seconds) {
  const std::int64_t end = nowUs_ + ToMicroseconds(seconds);
  for (;;) {
    RunPosts();
    RunDueTimers();
    const std::int64_t next = NextTimerDue();
    // With no timers next is kNever, which ends the loop too. A timer due exactly at end is still
    // served. When actions are not tried here.
    if (next > end) break;
    nowUs_ = next;
  }
  nowUs_ = end;
  RunDueTimers();
}

void TVirtualEventLoop::Sleep(double seconds) {
  // Timers passed over by this jump run at the next pass, not here.
  if (seconds > 0) nowUs_ += ToMicroseconds(seconds);
}
