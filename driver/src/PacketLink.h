#pragma once
// One packet at a time over a receiver link, as the file transfers and folder queries use it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Packet.h"
#include "UsbTimeouts.h"

namespace stowmaster::usb {

class PacketLink {
 public:
  virtual ~PacketLink() = default;
  virtual bool Send(uint32_t command, const uint8_t* payload, size_t length, int timeoutMs) = 0;
  // Reads one packet into buffer and validates it; false when nothing usable arrived.
  virtual bool Receive(std::vector<uint8_t>& buffer, PacketView& packet, int timeoutMs) = 0;
  // True once the device has left; nothing more can be exchanged.
  virtual bool Gone() const = 0;

  bool Send(uint32_t command, const std::vector<uint8_t>& payload, int timeoutMs) {
    return Send(command, payload.data(), payload.size(), timeoutMs);
  }
  // Sends a request and expects SUCCESS.
  bool Exchange(uint32_t command, const std::vector<uint8_t>& payload, int timeoutMs);
};

}  // namespace stowmaster::usb
