#pragma once
// The transport to a real receiver: libusb-1.0, device 11db:1000, interface 0, bulk endpoints
// 0x01 (out) and 0x82 (in), hotplug callbacks where the platform has them. It uses only functions
// of libusb's public API, so it can be built against another implementation of it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "SharedLock.h"
#include "Transport.h"

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace stowmaster::usb {

class LibusbTransport final : public Transport {
 public:
  static constexpr uint16_t kVendorId = 0x11DB;
  static constexpr uint16_t kProductId = 0x1000;

  LibusbTransport();
  ~LibusbTransport() override;

  bool StartHotplug(DeviceListener& listener) override;
  void StopHotplug() override;
  OpenResult Open(const std::string& name, std::string& openedName) override;
  void Close() override;
  void Release() override;
  LockState Lock(std::string& path) const override;
  int AttachedCount() override;
  bool OpenPlace(uint8_t& bus, uint8_t& address) const override;
  DeviceIdentity Identity() const override;
  bool Write(const uint8_t* data, size_t length, int timeoutMs, bool& gone) override;
  ReadStatus Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& received) override;

  // The name under which a device is reported: its device node, /dev/bus/usb/BBB/DDD.
  static std::string DeviceName(libusb_device* device);
  // Called by libusb's hotplug machinery.
  void HotplugEvent(libusb_device* device, bool arrived);

 private:
  libusb_device* FindDevice(const std::string& name, libusb_device**& list);
  OpenResult Prepare(libusb_device_handle* handle);
  void EventLoop();

  libusb_context* context_ = nullptr;
  libusb_device_handle* handle_ = nullptr;
  DeviceIdentity identity_;
  SharedLock lock_;
  std::mutex hotplugMutex_;
  DeviceListener* listener_ = nullptr;
  int hotplugHandle_ = 0;
  bool hotplugRegistered_ = false;
  std::atomic<bool> stopEvents_{false};
  std::thread eventThread_;
};

}  // namespace stowmaster::usb
