#include "tui/PollEventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

TPollEventLoop::TPollEventLoop() : start_(TClock::now()) {
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) throw std::runtime_error("cannot make the event loop's wake-up descriptor");
}

TPollEventLoop::~TPollEventLoop() {
  close(wakeFd_);
}

double TPollEventLoop::Now() {
  return std::chrono::duration<double>(TClock::now() - start_).count();
}

TEventLoop::TTimerId TPollEventLoop::StartTimer(int intervalMs, TCallback callback) {
  const auto interval = std::chrono::milliseconds(std::max(1, intervalMs));
  const TTimerId id = nextId_++;
  timers_[id] = Timer{TClock::now() + interval, interval, std::move(callback)};
  return id;
}

void TPollEventLoop::StopTimer(TTimerId id) {
  timers_.erase(id);
}

void TPollEventLoop::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void TPollEventLoop::Post(TCallback callback) {
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    posts_.push_back(std::move(callback));
  }
  const std::uint64_t one = 1;
  // A full counter still wakes poll; nothing else can go wrong that a caller could mend.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void TPollEventLoop::WatchReadable(int fd, TCallback callback) {
  watches_[fd] = std::move(callback);
}

void TPollEventLoop::Unwatch(int fd) {
  watches_.erase(fd);
}

bool TPollEventLoop::RunPosts() {
  // One at a time from the shared queue: a callback may run a nested wait that serves the
  // posts after it, and none may be held back in a local batch meanwhile.
  std::size_t count;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    count = posts_.size();
  }
  bool ran = false;
  for (std::size_t i = 0; i < count; ++i) {
    TCallback callback;
    {
      std::lock_guard<std::mutex> lock(postMutex_);
      if (posts_.empty()) break;
      callback = std::move(posts_.front());
      posts_.pop_front();
    }
    callback();
    ran = true;
  }
  return ran;
}

bool TPollEventLoop::RunDueTimers() {
  const auto now = TClock::now();
  std::vector<TTimerId> due;
  for (const auto& [id, timer] : timers_)
    if (timer.due <= now) due.push_back(id);
  for (TTimerId id : due) {
    // An earlier callback may have stopped this timer.
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;
    Timer& timer = it->second;
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = now + timer.interval;
    TCallback callback = timer.callback;
    callback();
  }
  return !due.empty();
}

int TPollEventLoop::MillisecondsToNextTimer() const {
  if (timers_.empty()) return -1;
  auto next = TClock::time_point::max();
  for (const auto& [id, timer] : timers_) next = std::min(next, timer.due);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, INT_MAX));
}

bool TPollEventLoop::PollOnce(int timeoutMs) {
  std::vector<pollfd> fds;
  fds.push_back({wakeFd_, POLLIN, 0});
  for (const auto& [fd, callback] : watches_) fds.push_back({fd, POLLIN, 0});
  const int ready = poll(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) return false;  // time-out, or a signal (which the relay reports as input)
  if (fds[0].revents != 0) {
    std::uint64_t count;
    [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
  }
  bool served = false;
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    // A callback may have unwatched this descriptor, or any other.
    auto it = watches_.find(fds[i].fd);
    if (it == watches_.end()) continue;
    TCallback callback = it->second;
    callback();
    served = true;
  }
  return served;
}

void TPollEventLoop::RunIdleHook() {
  if (!idleHook_ || inIdleHook_) return;
  inIdleHook_ = true;
  try {
    idleHook_();
  } catch (...) {
    inIdleHook_ = false;
    throw;
  }
  inIdleHook_ = false;
}

void TPollEventLoop::ProcessPendingEvents() {
  RunPosts();
  PollOnce(0);
  RunDueTimers();
  RunIdleHook();
}

void TPollEventLoop::WaitForEvents() {
  if (RunPosts() | RunDueTimers()) {
    RunIdleHook();
    return;
  }
  RunIdleHook();
  // The hook may have posted work; then there is no reason to block.
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    if (!posts_.empty()) return;
  }
  PollOnce(MillisecondsToNextTimer());
  RunPosts();
  RunDueTimers();
}
