/*
 * Plays the receiver in memory. Write undoes the byte swap of a sent packet, records its command
 * and size, and passes the command to respond, which may queue replies; Read then hands these out
 * in order. A reply's delay is counted down from the time-outs the reads are given, so one that is
 * seconds late costs a test no real time. One mutex guards the queue, the records and the hold on
 * READY, since a test can look at them while another thread reads.
 */
#include "FakeWire.h"

#include <algorithm>
#include <chrono>

using namespace stowmaster::usb;

namespace {

uint16_t CrcArc(const uint8_t* data, size_t length) {
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

void SwapPairs(std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

std::vector<uint8_t> WirePacket(uint32_t command, const std::vector<uint8_t>& payload) {
  const size_t length = 8 + payload.size();
  std::vector<uint8_t> p(length);
  p[0] = static_cast<uint8_t>(length >> 8);
  p[1] = static_cast<uint8_t>(length);
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(command >> (24 - 8 * i));
  std::copy(payload.begin(), payload.end(), p.begin() + 8);
  // Length and check both leave out the padding: a 3-byte payload gives Length 11 and a check over
  // 7 bytes, though 12 bytes go on the wire. The pad has to come before the swap, which leaves an
  // odd last byte where it is.
  const uint16_t crc = CrcArc(p.data() + 4, length - 4);
  p[2] = static_cast<uint8_t>(crc >> 8);
  p[3] = static_cast<uint8_t>(crc);
  if (p.size() % 2 != 0) p.push_back(0);
  SwapPairs(p);
  return p;
}

FakeWire::FakeWire() : respond(&FakeWire::Healthy) {}

void FakeWire::Healthy(FakeWire& wire, uint32_t command) {
  if (command == 0x0002) return;  // an acknowledgement asks for nothing here
  if (command == 0x1002) return wire.Queue(0x1004);
  wire.Queue(0x0002);
}

void FakeWire::Queue(FakeReply reply) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(reply));
}

void FakeWire::Queue(uint32_t command, const std::vector<uint8_t>& payload) {
  Queue(FakeReply{WirePacket(command, payload)});
}

std::vector<uint32_t> FakeWire::SentCommands() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<size_t> FakeWire::SentSizes() const {
  std::lock_guard lock(mutex_);
  return sizes_;
}

size_t FakeWire::Queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void FakeWire::HoldReady() {
  std::lock_guard lock(mutex_);
  holdReady_ = true;
}

void FakeWire::Release() {
  {
    std::lock_guard lock(mutex_);
    holdReady_ = false;
  }
  released_.notify_all();
}

bool FakeWire::Holding() const {
  std::lock_guard lock(mutex_);
  return holding_;
}

OpenResult FakeWire::Open(const std::string&, std::string& name) {
  name = "fake";
  return openResult;
}

void FakeWire::Close() {
  std::lock_guard lock(mutex_);
  ++closes;
}

bool FakeWire::Write(const uint8_t* data, size_t length, int, bool& gone) {
  gone = false;
  std::vector<uint8_t> packet(data, data + length);
  SwapPairs(packet);
  if (packet.size() < 8) return false;
  const uint32_t command =
      static_cast<uint32_t>(packet[4]) << 24 | packet[5] << 16 | packet[6] << 8 | packet[7];
  {
    std::lock_guard lock(mutex_);
    sent_.push_back(command);
    sizes_.push_back(length);
    lastCommand_ = command;
  }
  // Called with the mutex free, because a responder calls Queue, which locks the same
  // non-recursive mutex.
  respond(*this, command);
  return true;
}

ReadStatus FakeWire::Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& received) {
  received = 0;
  std::unique_lock lock(mutex_);
  if (lastCommand_ == 0x0100 && holdReady_) {
    holding_ = true;
    // The wait gives up the mutex, so Holding and Release can run meanwhile. The ten seconds keep
    // a test that never releases from hanging.
    released_.wait_for(lock, std::chrono::seconds(10), [this] { return !holdReady_; });
    holding_ = false;
  }
  if (queue_.empty()) return ReadStatus::kTimeout;
  FakeReply& reply = queue_.front();
  // With delayMs 3000 and reads of 1000 ms, two reads time out and the third delivers, as 1000 is
  // not greater than 1000.
  if (reply.delayMs > timeoutMs) {
    reply.delayMs -= timeoutMs;
    return ReadStatus::kTimeout;
  }
  size_t count = reply.firstPart > 0 ? reply.firstPart : reply.wire.size();
  count = std::min(count, capacity);
  std::copy_n(reply.wire.begin(), count, buffer);
  received = count;
  // Copied here because pop_front below destroys the reply.
  const bool withTimeout = reply.withTimeout;
  if (count < reply.wire.size()) {
    // The rest stays at the front, so the next read goes on with the same packet.
    reply.wire.erase(reply.wire.begin(), reply.wire.begin() + static_cast<long>(count));
    reply.firstPart = 0;
    reply.delayMs = 0;
  } else {
    queue_.pop_front();
  }
  return withTimeout ? ReadStatus::kTimeout : ReadStatus::kOk;
}
