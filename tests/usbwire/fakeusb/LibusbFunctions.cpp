// The libusb-1.0 functions, defined over the fake receiver. Only what a program that talks to
// one receiver over bulk transfers and hotplug needs; the declarations are the system <libusb.h>.
#include <libusb.h>

#include <cstdarg>
#include <cstring>

#include "FakeDevice.h"

using fakeusb::FakeDevice;

namespace {

FakeDevice& Device() {
  return FakeDevice::Instance();
}

// The descriptor, the open by ids and the hotplug filter all use this pair, so a program finds the
// receiver the same way on each route.
constexpr uint16_t kVendorId = 0x11DB;
constexpr uint16_t kProductId = 0x1000;

}  // namespace

extern "C" {

// A null context asks for libusb's default one. Nothing is allocated then, and that works because
// the other functions here ignore their context, apart from libusb_exit.
int LIBUSB_CALL libusb_init(libusb_context** context) {
  if (context) *context = new libusb_context{};
  return 0;
}

// Deleting null does nothing, so this also pairs with an init that got null. Only the context
// goes; the fake receiver keeps its state for the next session in the same process.
void LIBUSB_CALL libusb_exit(libusb_context* context) {
  delete context;
}

int LIBUSB_CALL libusb_set_option(libusb_context*, enum libusb_option, ...) {
  return 0;
}

void LIBUSB_CALL libusb_set_debug(libusb_context*, int) {}

const struct libusb_version* LIBUSB_CALL libusb_get_version(void) {
  static const libusb_version version{1, 0, 26, 0, "", "fake receiver"};
  return &version;
}

// Programs usually ask this before they register for hotplug. Capabilities other than these two,
// kernel driver detaching among them, are answered 0.
int LIBUSB_CALL libusb_has_capability(uint32_t capability) {
  return capability == LIBUSB_CAP_HAS_CAPABILITY || capability == LIBUSB_CAP_HAS_HOTPLUG;
}

// Returns string literals, which the caller must not free. A code without a case, positive ones
// included, reads as LIBUSB_ERROR_OTHER.
const char* LIBUSB_CALL libusb_error_name(int code) {
  switch (code) {
    case LIBUSB_SUCCESS:
      return "LIBUSB_SUCCESS";
    case LIBUSB_ERROR_IO:
      return "LIBUSB_ERROR_IO";
    case LIBUSB_ERROR_INVALID_PARAM:
      return "LIBUSB_ERROR_INVALID_PARAM";
    case LIBUSB_ERROR_ACCESS:
      return "LIBUSB_ERROR_ACCESS";
    case LIBUSB_ERROR_NO_DEVICE:
      return "LIBUSB_ERROR_NO_DEVICE";
    case LIBUSB_ERROR_NOT_FOUND:
      return "LIBUSB_ERROR_NOT_FOUND";
    case LIBUSB_ERROR_BUSY:
      return "LIBUSB_ERROR_BUSY";
    case LIBUSB_ERROR_TIMEOUT:
      return "LIBUSB_ERROR_TIMEOUT";
    case LIBUSB_ERROR_OVERFLOW:
      return "LIBUSB_ERROR_OVERFLOW";
    case LIBUSB_ERROR_PIPE:
      return "LIBUSB_ERROR_PIPE";
    case LIBUSB_ERROR_INTERRUPTED:
      return "LIBUSB_ERROR_INTERRUPTED";
    case LIBUSB_ERROR_NO_MEM:
      return "LIBUSB_ERROR_NO_MEM";
    case LIBUSB_ERROR_NOT_SUPPORTED:
      return "LIBUSB_ERROR_NOT_SUPPORTED";
    default:
      return "LIBUSB_ERROR_OTHER";
  }
}

const char* LIBUSB_CALL libusb_strerror(int code) {
  return libusb_error_name(code);
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context*, libusb_device*** list) {
  const auto devices = Device().Devices();
  // One slot more than there are devices, for the closing null that callers may loop up to. With
  // one device the array has two slots and the result is 1; with none it holds just the null and
  // the result is 0, which is no error.
  auto* array = new libusb_device*[devices.size() + 1];
  std::copy(devices.begin(), devices.end(), array);
  array[devices.size()] = nullptr;
  *list = array;
  return static_cast<ssize_t>(devices.size());
}

// Must match the new[] in libusb_get_device_list. The unref flag has no effect, since devices are
// not counted.
void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int) {
  delete[] list;
}

// No references are counted: FakeDevice holds the devices by value, so the last unref frees
// nothing and a missing one leaks nothing.
libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* device) {
  return device;
}

void LIBUSB_CALL libusb_unref_device(libusb_device*) {}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* device,
                                             struct libusb_device_descriptor* descriptor) {
  if (device == nullptr || descriptor == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
  *descriptor = libusb_device_descriptor{};
  // Fields not set here stay zero from the reset above. For the string indexes, zero means that
  // the device has no such string.
  descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
  descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
  // Binary-coded decimal: 0x0110 is USB 1.1 and 0x0200 is USB 2.0. This, the speed and the bulk
  // packet size all follow IsFullSpeed and must agree, or a program would see a device that cannot
  // exist.
  descriptor->bcdUSB = Device().IsFullSpeed() ? 0x0110 : 0x0200;
  // 64 is allowed for endpoint 0 at full speed and required at high speed, so it needs no case.
  descriptor->bMaxPacketSize0 = 64;
  descriptor->idVendor = kVendorId;
  descriptor->idProduct = kProductId;
  descriptor->bcdDevice = 0x0100;
  descriptor->bNumConfigurations = 1;
  return 0;
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device*) {
  return 1;
}

uint8_t LIBUSB_CALL libusb_get_port_number(libusb_device*) {
  return 1;
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* device) {
  return device ? device->address : 0;
}

int LIBUSB_CALL libusb_get_device_speed(libusb_device*) {
  return Device().IsFullSpeed() ? LIBUSB_SPEED_FULL : LIBUSB_SPEED_HIGH;
}

// The top bit of an endpoint address gives the direction: 0x01 is OUT, 0x82 is IN. Other addresses
// are unknown to this receiver.
int LIBUSB_CALL libusb_get_max_packet_size(libusb_device*, unsigned char endpoint) {
  if (endpoint != 0x01 && endpoint != 0x82) return LIBUSB_ERROR_NOT_FOUND;
  // The largest bulk packets USB allows at these speeds. Programs use the value to spot transfers
  // without a short last packet: 1024 bytes are exactly two packets of 512, while 1000 end with
  // one of 488.
  return Device().IsFullSpeed() ? 64 : 512;
}

int LIBUSB_CALL libusb_open(libusb_device* device, libusb_device_handle** handle) {
  return Device().Open(device, handle);
}

libusb_device_handle* LIBUSB_CALL libusb_open_device_with_vid_pid(libusb_context*, uint16_t vendor,
                                                                  uint16_t product) {
  if (vendor != kVendorId || product != kProductId) return nullptr;
  const auto devices = Device().Devices();
  libusb_device_handle* handle = nullptr;
  // The emptiness test must come first, because front() of an empty vector is undefined. A refused
  // open also ends as null, so the caller cannot tell it from an absent receiver.
  if (devices.empty() || Device().Open(devices.front(), &handle) != 0) return nullptr;
  return handle;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* handle) {
  Device().Close(handle);
}

libusb_device* LIBUSB_CALL libusb_get_device(libusb_device_handle* handle) {
  return handle ? handle->device : nullptr;
}

// The handle is not looked at: the configuration belongs to the receiver, not to one handle.
int LIBUSB_CALL libusb_get_configuration(libusb_device_handle*, int* configuration) {
  return Device().GetConfiguration(configuration);
}

int LIBUSB_CALL libusb_set_configuration(libusb_device_handle* handle, int configuration) {
  return Device().SetConfiguration(handle, configuration);
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* handle, int interface) {
  return Device().Claim(handle, interface);
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* handle, int interface) {
  return Device().Release(handle, interface);
}

int LIBUSB_CALL libusb_set_interface_alt_setting(libusb_device_handle* handle, int interface,
                                                 int alternate) {
  return Device().SetAltSetting(handle, interface, alternate);
}

int LIBUSB_CALL libusb_clear_halt(libusb_device_handle* handle, unsigned char endpoint) {
  return Device().ClearHalt(handle, endpoint);
}

int LIBUSB_CALL libusb_reset_device(libusb_device_handle* handle) {
  return Device().ResetDevice(handle);
}

// Here and in the next three functions no kernel driver ever holds the interface. So 0 means none
// is active, detaching finds nothing to detach, and asking for automatic detaching succeeds
// without effect.
int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle*, int) {
  return 0;
}

int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle*, int) {
  return LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_attach_kernel_driver(libusb_device_handle*, int) {
  return LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle*, int) {
  return 0;
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint,
                                     unsigned char* data, int length, int* transferred,
                                     unsigned int timeout) {
  // Null data is accepted with length 0, since a zero-length packet is a valid transfer that
  // carries no bytes.
  if (handle == nullptr || (data == nullptr && length > 0)) return LIBUSB_ERROR_INVALID_PARAM;
  return Device().Bulk(handle, endpoint, data, length, transferred, timeout);
}

int LIBUSB_CALL libusb_hotplug_register_callback(libusb_context*, int events, int flags, int vendor,
                                                 int product, int,
                                                 libusb_hotplug_callback_fn callback, void* user,
                                                 libusb_hotplug_callback_handle* handle) {
  // The ids are matched here because RegisterHotplug does not get them. A filter for another
  // vendor or product is still registered, but with an empty event mask, so its caller gets the
  // result of a normal registration instead of an error. The device class is ignored.
  const bool ours = (vendor == LIBUSB_HOTPLUG_MATCH_ANY || vendor == kVendorId) &&
                    (product == LIBUSB_HOTPLUG_MATCH_ANY || product == kProductId);
  return Device().RegisterHotplug(ours ? events : 0, flags, callback, user, handle);
}

void LIBUSB_CALL libusb_hotplug_deregister_callback(libusb_context*,
                                                    libusb_hotplug_callback_handle handle) {
  Device().DeregisterHotplug(handle);
}

int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context*, struct timeval* tv, int*) {
  // A timeval of 2 s and 500000 us becomes 2500000 us. Null gives a limit of 60 s. The completed
  // flag is not passed on, so setting it does not shorten the wait.
  const auto limit = tv ? std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec)
                        : std::chrono::microseconds(std::chrono::seconds(60));
  Device().HandleEvents(std::chrono::duration_cast<std::chrono::microseconds>(limit));
  return 0;
}

int LIBUSB_CALL libusb_handle_events_timeout(libusb_context* context, struct timeval* tv) {
  return libusb_handle_events_timeout_completed(context, tv, nullptr);
}

// The plain variants come through here and use the same 60 s limit, so they can return 0 without
// any event having been handled. Callers must loop, as with the real library.
int LIBUSB_CALL libusb_handle_events_completed(libusb_context* context, int* completed) {
  timeval tv{60, 0};
  return libusb_handle_events_timeout_completed(context, &tv, completed);
}

int LIBUSB_CALL libusb_handle_events(libusb_context* context) {
  return libusb_handle_events_completed(context, nullptr);
}

void LIBUSB_CALL libusb_interrupt_event_handler(libusb_context*) {
  Device().Interrupt();
}

}  // extern "C"
