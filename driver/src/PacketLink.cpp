/*
 * Pairs one Send with one Receive, reusing a per-thread buffer; a reply other than SUCCESS counts
 * as failure.
 */
#include "PacketLink.h"

namespace stowmaster::usb {

bool PacketLink::Exchange(uint32_t command, const std::vector<uint8_t>& payload, int timeoutMs) {
  if (!Send(command, payload, timeoutMs)) return false;
  thread_local std::vector<uint8_t> buffer;
  PacketView reply;
  return Receive(buffer, reply, timeoutMs) && reply.command == kSuccess;
}

}  // namespace stowmaster::usb
