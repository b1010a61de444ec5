#pragma once
// The receiver as libusb sees it: present or not, opened and claimed through handles, two bulk
// endpoints that can stall, replies that become readable at their time, hotplug events, and the
// list of rules broken towards the receiver. One per process; every call takes its lock.
#include <libusb.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Quirk.h"
#include "ReceiverDisk.h"
#include "ReceiverProtocol.h"

// libusb.h only declares this type and the two below, so their bodies can be chosen here. They
// must stay in the global namespace to be the same types.
struct libusb_context {
  int unused = 0;
};
struct libusb_device {
  uint8_t address = 0;
};
// The device pointer is borrowed. A new handle starts unclaimed, whatever other handles have done.
struct libusb_device_handle {
  libusb_device* device = nullptr;
  bool claimed = false;
  bool needsAltSetting = false;
};

namespace fakeusb {

class FakeDevice {
 public:
  static FakeDevice& Instance();

  // Control.
  bool SetDisk(const std::string& folder);
  bool SetQuirk(const std::string& name);
  void SetCapacityKiB(uint64_t kib);
  bool Plug();
  void Unplug();
  // After the occurrence-th request of this command from now on has been carried out, the
  // receiver restarts: no answer, off the bus, back at a new address after returnMs (never when
  // negative).
  void RestartAfter(uint32_t command, int occurrence, int returnMs);
  // Further receivers on the bus beside this one, listed after it; this fake drives none of
  // them (opening one fails as for a device that has gone).
  void SetOtherReceivers(int count);
  std::vector<std::string> Violations();
  void ClearViolations();
  bool Turbo();
  bool InTransfer();
  int Count(uint32_t command);

  // libusb.
  std::vector<libusb_device*> Devices();
  bool IsCurrent(libusb_device* device);
  bool IsFullSpeed();
  int Open(libusb_device* device, libusb_device_handle** handle);
  void Close(libusb_device_handle* handle);
  int GetConfiguration(int* configuration);
  int SetConfiguration(libusb_device_handle* handle, int configuration);
  int Claim(libusb_device_handle* handle, int interface);
  int Release(libusb_device_handle* handle, int interface);
  int SetAltSetting(libusb_device_handle* handle, int interface, int alternate);
  int ClearHalt(libusb_device_handle* handle, unsigned char endpoint);
  int ResetDevice(libusb_device_handle* handle);
  int Bulk(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
           int* transferred, unsigned int timeoutMs);

  // Hotplug.
  int RegisterHotplug(int events, int flags, libusb_hotplug_callback_fn callback, void* user,
                      libusb_hotplug_callback_handle* handle);
  void DeregisterHotplug(libusb_hotplug_callback_handle handle);
  void HandleEvents(std::chrono::microseconds limit);
  void Interrupt();

 private:
  using Clock = std::chrono::steady_clock;
  struct Reply {
    std::vector<uint8_t> bytes;
    size_t sent = 0;
    Clock::time_point ready;
    uint32_t command = 0;
  };
  struct Callback {
    int events = 0;
    libusb_hotplug_callback_fn function = nullptr;
    void* user = nullptr;
  };
  struct Event {
    libusb_device* device;
    bool arrived;
  };

  FakeDevice();
  int Write(std::unique_lock<std::mutex>& lock, const unsigned char* data, int length,
            int* transferred, Clock::time_point deadline);
  int Read(std::unique_lock<std::mutex>& lock, unsigned char* data, int length, int* transferred,
           Clock::time_point deadline);
  void Queue(const std::vector<Outgoing>& replies);
  void UnplugLocked();
  bool PlugLocked();
  void ReturnWhenDue();
  void CheckLeftClean(const char* when);
  void Violate(const std::string& text);
  double TimeScale() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  ReceiverDisk disk_;
  ReceiverProtocol protocol_;
  Quirk quirk_ = Quirk::kNone;
  std::deque<libusb_device> generations_;
  bool plugged_ = false;
  int configuration_ = 1;
  bool haltedOut_ = false, haltedIn_ = false;
  bool stallOutArmed_ = false, stallInArmed_ = false;
  std::vector<uint8_t> unfinishedOut_;
  std::deque<Reply> replies_;
  std::vector<std::string> violations_;
  std::map<uint32_t, int> counts_;
  std::map<int, Callback> callbacks_;
  int nextCallback_ = 1;
  std::deque<Event> events_;
  bool interrupted_ = false;
  uint32_t restartCommand_ = 0;
  int restartCountdown_ = 0;
  int restartReturnMs_ = 0;
  std::optional<Clock::time_point> returnAt_;
  std::deque<libusb_device> others_;
};

}  // namespace fakeusb
