/*
 * Carries the host's calls to a receiver living in the same process and makes it look like a
 * device on a cable. Write hands bytes to the receiver, which queues its answers for Read; both
 * are slowed to the link rate and may end in an unplug. mutex_ guards the receiver and the link
 * state, and is released before sleeping or calling the listener. A delayed plug-in runs on its
 * own thread, stopped through timerMutex_.
 */
#include "SimTransport.h"

#include <algorithm>
#include <cstring>

namespace stowmaster::sim {

SimTransport::SimTransport() = default;

SimTransport::~SimTransport() {
  StopHotplug();
}

void SimTransport::SetDisk(const std::string& folder) {
  std::lock_guard lock(mutex_);
  receiver_.SetDisk(SimDisk(folder));
}

void SimTransport::SetFault(SimFault fault) {
  std::lock_guard lock(mutex_);
  receiver_.SetFault(fault);
}

void SimTransport::SetRate(uint64_t bytesPerSecond) {
  std::lock_guard lock(mutex_);
  rate_ = bytesPerSecond;
}

void SimTransport::PlugAfter(int delayMs) {
  std::lock_guard lock(mutex_);
  plugDelayMs_ = delayMs;
}

bool SimTransport::Plug() {
  usb::DeviceListener* listener = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!receiver_.Disk().IsSet()) return false;
    if (plugged_) return true;
    plugged_ = true;
    listener = listener_;
  }
  // Called with mutex_ released: the mutex is not recursive, so a listener that opens the device
  // from here would otherwise deadlock.
  if (listener != nullptr) listener->DeviceArrived(kDeviceName);
  return true;
}

void SimTransport::Unplug() {
  usb::DeviceListener* listener = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!plugged_) return;
    plugged_ = false;
    open_ = false;
    // Drops queued replies, so a read after the next plug-in cannot return answers from before.
    receiver_.PowerCycle();
    listener = listener_;
  }
  if (listener != nullptr) listener->DeviceLeft(kDeviceName);
}

bool SimTransport::Plugged() const {
  std::lock_guard lock(mutex_);
  return plugged_;
}

bool SimTransport::Turbo() const {
  std::lock_guard lock(mutex_);
  return receiver_.Turbo();
}

int SimTransport::Resets() const {
  std::lock_guard lock(mutex_);
  return receiver_.Resets();
}

bool SimTransport::StartHotplug(usb::DeviceListener& listener) {
  int delay = -1;
  {
    std::lock_guard lock(mutex_);
    listener_ = &listener;
    delay = plugDelayMs_;
    plugDelayMs_ = -1;
  }
  if (delay >= 0) {
    // Joins any earlier timer thread, since assigning to a joinable std::thread terminates the
    // program. It leaves timerStop_ true, hence the reset below.
    StopPlugTimer();
    {
      std::lock_guard lock(timerMutex_);
      timerStop_ = false;
    }
    plugTimer_ = std::thread([this, delay] {
      std::unique_lock lock(timerMutex_);
      // True means a stop was asked for; false means the full delay passed and the receiver is to
      // be plugged in.
      if (timerWake_.wait_for(lock, std::chrono::milliseconds(delay),
                              [this] { return timerStop_; }))
        return;
      lock.unlock();
      Plug();
    });
  }
  return true;
}

void SimTransport::StopHotplug() {
  // Joined before mutex_ is taken, because the timer thread may be inside Plug waiting for that
  // same mutex.
  StopPlugTimer();
  std::lock_guard lock(mutex_);
  listener_ = nullptr;
}

void SimTransport::StopPlugTimer() {
  {
    std::lock_guard lock(timerMutex_);
    timerStop_ = true;
  }
  timerWake_.notify_all();
  if (plugTimer_.joinable()) plugTimer_.join();
}

usb::OpenResult SimTransport::Open(const std::string& name, std::string& openedName) {
  std::lock_guard lock(mutex_);
  if (!plugged_ || (!name.empty() && name != kDeviceName)) return usb::OpenResult::kNoDevice;
  if (receiver_.Fault() == SimFault::kBusy) return usb::OpenResult::kBusy;
  if (receiver_.Fault() == SimFault::kAccessDenied) return usb::OpenResult::kAccessDenied;
  open_ = true;
  openedName = kDeviceName;
  return usb::OpenResult::kOpened;
}

void SimTransport::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

usb::DeviceIdentity SimTransport::Identity() const {
  return usb::DeviceIdentity{0x11DB, 0x1000, 0x0100};
}

// Holds the caller back as long as the bytes would take on a link of the set rate.
void SimTransport::Pace(size_t bytes) {
  std::chrono::steady_clock::time_point until;
  {
    std::lock_guard lock(mutex_);
    uint64_t rate = rate_;
    if (rate == 0 && receiver_.Fault() == SimFault::kSlowLink) rate = kRealLinkRate;
    if (rate == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // Transfers queue behind one another: each starts when the link falls free, or now if it is
    // idle. At 700000 bytes per second, 7000 bytes take 10000 microseconds, so two sent together
    // end after 10 and 20 ms.
    linkFree_ = std::max(linkFree_, now) +
                std::chrono::microseconds(static_cast<int64_t>(bytes * 1000000 / rate));
    until = linkFree_;
  }
  std::this_thread::sleep_until(until);
}

void SimTransport::UnplugIfRequested() {
  bool unplug = false;
  {
    std::lock_guard lock(mutex_);
    unplug = receiver_.TakeUnplugRequest();
  }
  if (unplug) Unplug();
}

bool SimTransport::Write(const uint8_t* data, size_t length, int, bool& gone) {
  // Pacing comes first, so an unplug during the sleep is seen by the check below and the bytes
  // never arrive.
  Pace(length);
  {
    std::lock_guard lock(mutex_);
    gone = !plugged_;
    if (!plugged_ || !open_) return false;
    receiver_.HandleTransfer(data, length);
  }
  UnplugIfRequested();
  return true;
}

usb::ReadStatus SimTransport::Read(uint8_t* buffer, size_t capacity, int, size_t& received) {
  received = 0;
  std::vector<uint8_t> wire;
  {
    std::lock_guard lock(mutex_);
    if (!plugged_ || !open_) return usb::ReadStatus::kGone;
    // Everything the receiver will send is queued by now, so an empty queue is a time-out.
    if (!receiver_.TakeReply(wire)) return usb::ReadStatus::kTimeout;
  }
  Pace(wire.size());
  received = std::min(capacity, wire.size());
  std::memcpy(buffer, wire.data(), received);
  UnplugIfRequested();
  return usb::ReadStatus::kOk;
}

}  // namespace stowmaster::sim
