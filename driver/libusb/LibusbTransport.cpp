#include "LibusbTransport.h"

#include <libusb.h>

#include <cstdio>

namespace stowmaster::usb {
namespace {

constexpr int kInterface = 0;
constexpr int kConfiguration = 1;
constexpr unsigned char kEndpointOut = 0x01;
constexpr unsigned char kEndpointIn = 0x82;

int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event,
                          void* self) {
  static_cast<LibusbTransport*>(self)->HotplugEvent(device,
                                                    event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
  return 0;  // stay registered
}

bool IsReceiver(libusb_device* device) {
  libusb_device_descriptor descriptor{};
  return libusb_get_device_descriptor(device, &descriptor) == 0 &&
         descriptor.idVendor == LibusbTransport::kVendorId &&
         descriptor.idProduct == LibusbTransport::kProductId;
}

}  // namespace

LibusbTransport::LibusbTransport() {
  if (libusb_init(&context_) != 0) context_ = nullptr;
}

LibusbTransport::~LibusbTransport() {
  StopHotplug();
  Close();
  if (context_ != nullptr) libusb_exit(context_);
}

std::string LibusbTransport::DeviceName(libusb_device* device) {
  char name[64];
  std::snprintf(name, sizeof name, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(device),
                libusb_get_device_address(device));
  return name;
}

void LibusbTransport::HotplugEvent(libusb_device* device, bool arrived) {
  DeviceListener* listener = listener_;
  if (listener == nullptr) return;
  const std::string name = DeviceName(device);
  if (arrived) {
    listener->DeviceArrived(name);
  } else {
    listener->DeviceLeft(name);
  }
}

bool LibusbTransport::StartHotplug(DeviceListener& listener) {
  std::lock_guard lock(hotplugMutex_);
  if (context_ == nullptr || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) return false;
  if (hotplugRegistered_) return true;
  listener_ = &listener;
  const int result = libusb_hotplug_register_callback(
      context_,
      static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                        LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
      static_cast<libusb_hotplug_flag>(0), kVendorId, kProductId, LIBUSB_HOTPLUG_MATCH_ANY,
      &OnHotplug, this, &hotplugHandle_);
  if (result != LIBUSB_SUCCESS) {
    listener_ = nullptr;
    return false;
  }
  hotplugRegistered_ = true;
  stopEvents_.store(false);
  eventThread_ = std::thread(&LibusbTransport::EventLoop, this);
  return true;
}

void LibusbTransport::StopHotplug() {
  std::lock_guard lock(hotplugMutex_);
  if (!hotplugRegistered_) return;
  stopEvents_.store(true);
  libusb_hotplug_deregister_callback(context_, hotplugHandle_);  // also wakes the event loop
  if (eventThread_.joinable()) eventThread_.join();
  hotplugRegistered_ = false;
  listener_ = nullptr;
}

void LibusbTransport::EventLoop() {
  while (!stopEvents_.load()) {
    timeval tv{0, 200000};
    libusb_handle_events_timeout_completed(context_, &tv, nullptr);
  }
}

libusb_device* LibusbTransport::FindDevice(const std::string& name, libusb_device**& list) {
  list = nullptr;
  if (context_ == nullptr) return nullptr;
  const ssize_t count = libusb_get_device_list(context_, &list);
  for (ssize_t i = 0; i < count; ++i) {
    if (IsReceiver(list[i]) && (name.empty() || DeviceName(list[i]) == name)) return list[i];
  }
  return nullptr;
}

bool LibusbTransport::Probe() {
  if (handle_ != nullptr) return true;
  libusb_device** list = nullptr;
  libusb_device* device = FindDevice("", list);
  bool openable = false;
  if (device != nullptr) {
    libusb_device_handle* handle = nullptr;
    openable = libusb_open(device, &handle) == 0;
    if (openable) libusb_close(handle);
  }
  if (list != nullptr) libusb_free_device_list(list, 1);
  return openable;
}

bool LibusbTransport::Open(const std::string& name, std::string& openedName) {
  if (handle_ != nullptr) Close();
  libusb_device** list = nullptr;
  libusb_device* device = FindDevice(name, list);
  libusb_device_handle* handle = nullptr;
  if (device != nullptr && libusb_open(device, &handle) == 0) {
    libusb_set_auto_detach_kernel_driver(handle, 1);
    int configuration = 0;
    if (libusb_get_configuration(handle, &configuration) == 0 && configuration != kConfiguration)
      libusb_set_configuration(handle, kConfiguration);
    libusb_device_descriptor descriptor{};
    if (libusb_claim_interface(handle, kInterface) == 0 &&
        libusb_get_device_descriptor(device, &descriptor) == 0) {
      handle_ = handle;
      identity_ = DeviceIdentity{descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice};
      openedName = DeviceName(device);
    } else {
      libusb_close(handle);
    }
  }
  if (list != nullptr) libusb_free_device_list(list, 1);
  return handle_ != nullptr;
}

void LibusbTransport::Close() {
  if (handle_ == nullptr) return;
  libusb_release_interface(handle_, kInterface);
  libusb_close(handle_);
  handle_ = nullptr;
  identity_ = DeviceIdentity{};
}

DeviceIdentity LibusbTransport::Identity() const {
  return identity_;
}

bool LibusbTransport::Write(const uint8_t* data, size_t length, int timeoutMs, bool& gone) {
  gone = false;
  if (handle_ == nullptr) return false;
  int transferred = 0;
  const int result = libusb_bulk_transfer(handle_, kEndpointOut, const_cast<unsigned char*>(data),
                                          static_cast<int>(length), &transferred,
                                          static_cast<unsigned>(timeoutMs));
  gone = result == LIBUSB_ERROR_NO_DEVICE;
  return result == 0 && static_cast<size_t>(transferred) == length;
}

ReadStatus LibusbTransport::Read(uint8_t* buffer, size_t capacity, int timeoutMs,
                                 size_t& received) {
  received = 0;
  if (handle_ == nullptr) return ReadStatus::kGone;
  int transferred = 0;
  const int result = libusb_bulk_transfer(handle_, kEndpointIn, buffer, static_cast<int>(capacity),
                                          &transferred, static_cast<unsigned>(timeoutMs));
  if (result == LIBUSB_ERROR_NO_DEVICE) return ReadStatus::kGone;
  if (result != 0 && result != LIBUSB_ERROR_OVERFLOW) return ReadStatus::kTimeout;
  received = static_cast<size_t>(transferred);
  return ReadStatus::kOk;
}

}  // namespace stowmaster::usb
