#pragma once
// A message window for tests: collects the notices the library posts from its threads, and waits
// for one with a time limit.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stowmaster_usb.h"

struct Notice {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  StowmasterNoticeData data{};
  std::string DeviceName() const { return data.deviceName; }
};

class TestWindow {
 public:
  const StowmasterMessageWindow* Handle() const { return &handle_; }

  // The first notice with this message (and wParam, when given) not taken before; nothing when
  // none comes within the time limit.
  std::optional<Notice> WaitFor(uint32_t message, std::optional<uintptr_t> wParam = std::nullopt,
                                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    std::optional<Notice> found;
    changed_.wait_for(lock, limit, [&] {
      for (auto it = notices_.begin(); it != notices_.end(); ++it) {
        if (it->message == message && (!wParam || it->wParam == *wParam)) {
          found = *it;
          notices_.erase(it);
          return true;
        }
      }
      return false;
    });
    return found;
  }

  std::vector<Notice> Pending() {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  static void Post(void* context, uint32_t message, uintptr_t wParam, StowmasterNoticeData data) {
    auto* self = static_cast<TestWindow*>(context);
    {
      std::lock_guard lock(self->mutex_);
      self->notices_.push_back(Notice{message, wParam, data});
    }
    self->changed_.notify_all();
  }

  StowmasterMessageWindow handle_{&TestWindow::Post, this};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Notice> notices_;
};

// A receiver reported by an arrival notice is opened on the library's thread: the first call of
// DeviceArrival begins it, and a second arrival notice comes once the receiver has answered.
inline bool OpenOnArrival(TestWindow& window, const std::function<int(const char*)>& arrival,
                          const char* name) {
  if (arrival(name)) return true;
  const auto answered =
      window.WaitFor(STOWMASTER_WM_DEVICECHANGE, uintptr_t{STOWMASTER_DBT_DEVICEARRIVAL});
  return answered && arrival(answered->data.deviceName);
}
