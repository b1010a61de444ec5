#pragma once
// What the protocol engine needs from a link to a receiver: open and close one device, move bytes
// with a time-out, identify the device, and report arrivals and removals.
#include <cstddef>
#include <cstdint>
#include <string>

namespace stowmaster::usb {

// Told by a transport, from any of its threads, when a receiver arrives or leaves.
class DeviceListener {
 public:
  virtual ~DeviceListener() = default;
  virtual void DeviceArrived(const std::string& name) = 0;
  virtual void DeviceLeft(const std::string& name) = 0;
};

struct DeviceIdentity {
  uint32_t vendorId = 0;
  uint32_t productId = 0;
  uint16_t version = 0;
};

// kTimeout may come with bytes received before the time ran out; kError is a fault of the link
// (not a time-out): the reply, if any, is lost.
enum class ReadStatus { kOk, kTimeout, kGone, kError };

// The field's shared lock on the receiver: not taken (or a transport that takes none), held,
// or bypassed because its path is no plain file.
enum class LockState { kNone, kHeld, kBypassed };

// Why a receiver could not be opened.
enum class OpenResult { kOpened, kNoDevice, kAccessDenied, kBusy, kFailed };

class Transport {
 public:
  virtual ~Transport() = default;

  // Starts arrival and removal reports to listener for devices that arrive later. False: this
  // transport cannot report them; the caller must poll.
  virtual bool StartHotplug(DeviceListener& listener) = 0;
  virtual void StopHotplug() = 0;

  // Opens the named receiver, or the first one when name is empty, and readies its interface for
  // the first packet; fills the name opened.
  virtual OpenResult Open(const std::string& name, std::string& openedName) = 0;
  virtual void Close() = 0;
  // Closes the receiver and lets go of whatever keeps other programs from it; Close alone keeps
  // that across a restart of the receiver.
  virtual void Release() { Close(); }
  // How many receivers are attached now, opened or not; -1 when the transport cannot tell.
  virtual int AttachedCount() { return -1; }
  // Bus number and address of the receiver open now; false when none is open or it cannot tell.
  virtual bool OpenPlace(uint8_t& bus, uint8_t& address) const {
    bus = address = 0;
    return false;
  }
  // The shared lock and its path; a transport without one reports kNone.
  virtual LockState Lock(std::string& path) const {
    path.clear();
    return LockState::kNone;
  }
  virtual DeviceIdentity Identity() const = 0;

  // Sends all bytes as one transfer, clearing a stalled endpoint and sending again. False on any
  // failure; gone is set when the device left.
  virtual bool Write(const uint8_t* data, size_t length, int timeoutMs, bool& gone) = 0;
  // Reads one transfer of at most capacity bytes, clearing a stalled endpoint and reading again.
  virtual ReadStatus Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& received) = 0;
};

}  // namespace stowmaster::usb
