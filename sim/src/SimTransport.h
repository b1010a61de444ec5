#pragma once
// A Transport whose far end is a SimReceiver in the same process: plugging and unplugging,
// hotplug reports, a link rate, and arrival after a set delay.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "SimReceiver.h"
#include "Transport.h"

namespace stowmaster::sim {

class SimTransport final : public usb::Transport {
 public:
  static constexpr const char* kDeviceName = "receiver-sim";
  // About a real receiver's link speed, for the fault "slow-link" without a set rate.
  static constexpr uint64_t kRealLinkRate = 700000;

  SimTransport();
  ~SimTransport() override;

  // Control of the simulated receiver (any thread).
  void SetDisk(const std::string& folder);
  void SetFault(SimFault fault);
  void SetRate(uint64_t bytesPerSecond);  // 0: unlimited
  // Plugs the receiver in when device notification starts and delayMs have passed.
  void PlugAfter(int delayMs);
  bool Plug();
  void Unplug();
  bool Plugged() const;
  bool Turbo() const;
  int Resets() const;

  bool StartHotplug(usb::DeviceListener& listener) override;
  void StopHotplug() override;
  usb::OpenResult Open(const std::string& name, std::string& openedName) override;
  void Close() override;
  usb::DeviceIdentity Identity() const override;
  bool Write(const uint8_t* data, size_t length, int timeoutMs, bool& gone) override;
  usb::ReadStatus Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& received) override;

 private:
  void Pace(size_t bytes);
  void UnplugIfRequested();
  void StopPlugTimer();

  mutable std::mutex mutex_;
  SimReceiver receiver_;
  bool plugged_ = false;
  bool open_ = false;
  uint64_t rate_ = 0;
  std::chrono::steady_clock::time_point linkFree_{};
  usb::DeviceListener* listener_ = nullptr;

  int plugDelayMs_ = -1;
  std::mutex timerMutex_;
  std::condition_variable timerWake_;
  bool timerStop_ = false;
  std::thread plugTimer_;
};

}  // namespace stowmaster::sim
