/*
 * Drives the receiver through libusb: finds it by vendor and product id, opens and prepares it,
 * moves packets over two bulk endpoints and reports plugging and unplugging to a listener. Open
 * takes the shared lock before it touches a device, and Close keeps that lock; Release gives up
 * both. Write and Read work on the handle that Open stored. Hotplug has its own thread and mutex,
 * but the handle has no lock here, so callers must keep Open and Close from overlapping a
 * transfer.
 */
#include "LibusbTransport.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>

#include "UsbTrace.h"

namespace stowmaster::usb {
namespace {

constexpr int kInterface = 0;
constexpr int kConfiguration = 1;
// Bit 7 of a USB endpoint address gives the direction: 0x01 is endpoint 1 towards the receiver,
// 0x82 is endpoint 2 towards the host.
constexpr unsigned char kEndpointOut = 0x01;
constexpr unsigned char kEndpointIn = 0x82;
constexpr int kAlternateSetting = 0;
// A stall cleared this often and still there is not a passing fault.
constexpr int kStallRetries = 3;

// Serves both libusb_open and the interface claim, so a refusal at either step reaches the caller
// as the same set of reasons.
OpenResult OpenFailure(int error) {
  switch (error) {
    case LIBUSB_ERROR_ACCESS:
      return OpenResult::kAccessDenied;
    case LIBUSB_ERROR_BUSY:
      return OpenResult::kBusy;
    case LIBUSB_ERROR_NO_DEVICE:
      return OpenResult::kNoDevice;
    default:
      return OpenResult::kFailed;
  }
}

// Each libusb call's outcome, for the wire trace.
void Outcome(const char* call, int result, int value = -1) {
  UsbTrace& trace = UsbTrace::Instance();
  // Leaves before any text is built, so transfers pay little while tracing is off. A negative
  // value means there is no number to show; 0 is printed, as in "libusb_bulk_transfer IN:
  // LIBUSB_ERROR_TIMEOUT, 0".
  if (!trace.On()) return;
  std::string line = std::string("  ") + call + ": " + libusb_error_name(result);
  if (value >= 0) line += ", " + std::to_string(value);
  trace.Line(line);
}

int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event,
                          void* self) {
  // Registration asks for arrivals and departures alone, so an event that is not an arrival is a
  // departure.
  static_cast<LibusbTransport*>(self)->HotplugEvent(device,
                                                    event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
  return 0;  // stay registered
}

// Reads the descriptor libusb already holds, so the device need not be opened. One whose
// descriptor cannot be read does not count as a receiver.
bool IsReceiver(libusb_device* device) {
  libusb_device_descriptor descriptor{};
  return libusb_get_device_descriptor(device, &descriptor) == 0 &&
         descriptor.idVendor == LibusbTransport::kVendorId &&
         descriptor.idProduct == LibusbTransport::kProductId;
}

}  // namespace

LibusbTransport::LibusbTransport() {
  // Null marks a failed start. Later methods test for it because libusb takes a null context to
  // mean its default one.
  if (libusb_init(&context_) != 0) context_ = nullptr;
}

// The order matters: the event thread must have ended and the handle must be closed before
// libusb_exit destroys the context both use.
LibusbTransport::~LibusbTransport() {
  StopHotplug();
  Release();
  if (context_ != nullptr) libusb_exit(context_);
}

// Bus 1, address 4 gives "/dev/bus/usb/001/004". Hotplug notices and FindDevice share this form,
// so a name from a notice can be passed to Open.
std::string LibusbTransport::DeviceName(libusb_device* device) {
  char name[64];
  std::snprintf(name, sizeof name, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(device),
                libusb_get_device_address(device));
  return name;
}

// Runs on whichever thread is handling libusb events: the event loop's, or one waiting inside a
// bulk transfer. The listener must therefore return quickly and start no blocking transfer of its
// own.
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
  // A second call succeeds but keeps the first listener; changing it takes a StopHotplug first.
  if (hotplugRegistered_) return true;
  // Set before registering, so that an event arriving straight away finds its listener. The
  // pointer is borrowed and must stay valid until StopHotplug.
  listener_ = &listener;
  // No enumerate flag is passed, so receivers already attached cause no arrival event.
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
  // Cleared before the thread starts; after an earlier StopHotplug the flag is still true and the
  // new loop would end at once.
  stopEvents_.store(false);
  eventThread_ = std::thread(&LibusbTransport::EventLoop, this);
  return true;
}

void LibusbTransport::StopHotplug() {
  std::lock_guard lock(hotplugMutex_);
  if (!hotplugRegistered_) return;
  // Raised before the wake-up below, so the loop sees it when it returns. This thread is then
  // joined, so StopHotplug must not be called from a listener running on it.
  stopEvents_.store(true);
  libusb_hotplug_deregister_callback(context_, hotplugHandle_);  // also wakes the event loop
  if (eventThread_.joinable()) eventThread_.join();
  hotplugRegistered_ = false;
  listener_ = nullptr;
}

void LibusbTransport::EventLoop() {
  while (!stopEvents_.load()) {
    // 200000 microseconds: the flag is looked at again after at most about 0.2 s without events.
    timeval tv{0, 200000};
    libusb_handle_events_timeout_completed(context_, &tv, nullptr);
  }
}

// An empty name matches the first receiver found. The result is borrowed from list, so the caller
// frees list after its last use of the device, and also when null is returned. A negative count
// from libusb skips the loop.
libusb_device* LibusbTransport::FindDevice(const std::string& name, libusb_device**& list) {
  list = nullptr;
  if (context_ == nullptr) return nullptr;
  const ssize_t count = libusb_get_device_list(context_, &list);
  for (ssize_t i = 0; i < count; ++i) {
    if (IsReceiver(list[i]) && (name.empty() || DeviceName(list[i]) == name)) return list[i];
  }
  return nullptr;
}

OpenResult LibusbTransport::Open(const std::string& name, std::string& openedName) {
  if (handle_ != nullptr) Close();
  libusb_device** list = nullptr;
  libusb_device* device = FindDevice(name, list);
  OpenResult result = OpenResult::kNoDevice;
  // Another program that holds the field's lock is driving a receiver: it is not opened.
  if (device != nullptr && !lock_.Take()) {
    result = OpenResult::kBusy;
    // Skips the opening below but still reaches the freeing of the list.
    device = nullptr;
  }
  if (device != nullptr) {
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(device, &handle);
    Outcome("libusb_open", opened);
    if (opened == LIBUSB_SUCCESS) {
      result = Prepare(handle);
      if (result == OpenResult::kOpened) {
        libusb_device_descriptor descriptor{};
        libusb_get_device_descriptor(device, &descriptor);
        // Stored only after Prepare succeeded, so Write and Read never see a half-prepared
        // receiver.
        handle_ = handle;
        identity_ = DeviceIdentity{descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice};
        openedName = DeviceName(device);
      } else {
        libusb_close(handle);
      }
    } else {
      result = OpenFailure(opened);
    }
  }
  // The 1 also drops the list's device references; an open handle keeps its own.
  if (list != nullptr) libusb_free_device_list(list, 1);
  return result;
}

// Readies a freshly opened receiver for its first packet: configuration 1, interface 0 in its
// alternate setting 0, and both bulk endpoints cleared of a halt an earlier session left.
OpenResult LibusbTransport::Prepare(libusb_device_handle* handle) {
  // Must precede the claim, which is when libusb detaches a kernel driver; releasing the interface
  // attaches it again.
  libusb_set_auto_detach_kernel_driver(handle, 1);
  int configuration = 0;
  const int got = libusb_get_configuration(handle, &configuration);
  Outcome("libusb_get_configuration", got, configuration);
  // Set only when different, because selecting the current configuration again resets the device's
  // state. It comes before the claim, as libusb refuses a change while an interface is claimed.
  if (got == LIBUSB_SUCCESS && configuration != kConfiguration)
    Outcome("libusb_set_configuration", libusb_set_configuration(handle, kConfiguration));
  const int claimed = libusb_claim_interface(handle, kInterface);
  Outcome("libusb_claim_interface", claimed);
  // The handle stays open here; Open closes it on any result but kOpened.
  if (claimed != LIBUSB_SUCCESS) return OpenFailure(claimed);
  // A receiver that does not know the request still works; one that needs it does not without.
  Outcome("libusb_set_interface_alt_setting",
          libusb_set_interface_alt_setting(handle, kInterface, kAlternateSetting));
  Outcome("libusb_clear_halt OUT", libusb_clear_halt(handle, kEndpointOut));
  Outcome("libusb_clear_halt IN", libusb_clear_halt(handle, kEndpointIn));
  return OpenResult::kOpened;
}

// The shared lock stays held, so reopening leaves no gap for another program. The handle is closed
// even if releasing the interface fails, as it does after unplugging.
void LibusbTransport::Close() {
  if (handle_ == nullptr) return;
  Outcome("libusb_release_interface", libusb_release_interface(handle_, kInterface));
  libusb_close(handle_);
  handle_ = nullptr;
  identity_ = DeviceIdentity{};
}

void LibusbTransport::Release() {
  Close();
  lock_.Release();
}

int LibusbTransport::AttachedCount() {
  if (context_ == nullptr) return 0;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context_, &list);
  int receivers = 0;
  for (ssize_t i = 0; i < count; ++i)
    if (IsReceiver(list[i])) ++receivers;
  if (list != nullptr) libusb_free_device_list(list, 1);
  return receivers;
}

bool LibusbTransport::OpenPlace(uint8_t& bus, uint8_t& address) const {
  bus = address = 0;
  if (handle_ == nullptr) return false;
  libusb_device* device = libusb_get_device(handle_);
  bus = libusb_get_bus_number(device);
  address = libusb_get_device_address(device);
  return true;
}

LockState LibusbTransport::Lock(std::string& path) const {
  // Filled in whatever the state, so the path can be shown before the lock was ever taken.
  path = lock_.Path();
  switch (lock_.Current()) {
    case SharedLock::State::kHeld:
      return LockState::kHeld;
    case SharedLock::State::kBypassed:
      return LockState::kBypassed;
    default:
      return LockState::kNone;
  }
}

DeviceIdentity LibusbTransport::Identity() const {
  return identity_;
}

bool LibusbTransport::Write(const uint8_t* data, size_t length, int timeoutMs, bool& gone) {
  gone = false;
  if (handle_ == nullptr) return false;
  // Starting as a stall lets the loop run its first attempt. With kStallRetries at 3 there are at
  // most three transfers with two clears between them; any other result ends the loop.
  int result = LIBUSB_ERROR_PIPE;
  int transferred = 0;
  // A stalled endpoint is cleared and the packet sent again: it never reached the receiver.
  for (int attempt = 0; attempt < kStallRetries && result == LIBUSB_ERROR_PIPE; ++attempt) {
    if (attempt > 0) Outcome("libusb_clear_halt OUT", libusb_clear_halt(handle_, kEndpointOut));
    transferred = 0;
    result = libusb_bulk_transfer(handle_, kEndpointOut, const_cast<unsigned char*>(data),
                                  static_cast<int>(length), &transferred,
                                  static_cast<unsigned>(timeoutMs));
    Outcome("libusb_bulk_transfer OUT", result, transferred);
  }
  gone = result == LIBUSB_ERROR_NO_DEVICE;
  // A short transfer counts as failure even when libusb reports success: 500 of 512 bytes gives
  // false with gone still false.
  return result == 0 && static_cast<size_t>(transferred) == length;
}

ReadStatus LibusbTransport::Read(uint8_t* buffer, size_t capacity, int timeoutMs,
                                 size_t& received) {
  received = 0;
  if (handle_ == nullptr) return ReadStatus::kGone;
  int result = LIBUSB_ERROR_PIPE;
  int transferred = 0;
  // A stalled endpoint is cleared and the read repeated; the request did arrive, so it is never
  // sent again.
  for (int attempt = 0; attempt < kStallRetries && result == LIBUSB_ERROR_PIPE; ++attempt) {
    if (attempt > 0) Outcome("libusb_clear_halt IN", libusb_clear_halt(handle_, kEndpointIn));
    transferred = 0;
    result = libusb_bulk_transfer(handle_, kEndpointIn, buffer, static_cast<int>(capacity),
                                  &transferred, static_cast<unsigned>(timeoutMs));
    Outcome("libusb_bulk_transfer IN", result, transferred);
  }
  // Set for failures too: a read that times out can still have delivered some bytes, so received
  // may be above 0 with kTimeout.
  received = static_cast<size_t>(std::max(transferred, 0));
  switch (result) {
    case LIBUSB_SUCCESS:
    case LIBUSB_ERROR_OVERFLOW:
      return ReadStatus::kOk;
    case LIBUSB_ERROR_TIMEOUT:
      return ReadStatus::kTimeout;
    case LIBUSB_ERROR_NO_DEVICE:
      return ReadStatus::kGone;
    default:
      return ReadStatus::kError;
  }
}

}  // namespace stowmaster::usb
