#pragma once
// A receiver at the far end of a Transport, written from the protocol's facts alone: big-endian
// packets with a CRC-16/ARC check over Command to the end, every byte pair swapped on the wire,
// odd packets padded. Each packet the host sends is answered by a responder; a reply can come
// late (after the host's reads have waited so long), split over two transfers, or with a read
// that reports a time-out although the whole packet arrived.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Transport.h"

struct FakeReply {
  std::vector<uint8_t> wire;
  int delayMs = 0;           // how long the host must have waited before it arrives
  size_t firstPart = 0;      // nonzero: the first transfer carries only this many bytes
  bool withTimeout = false;  // the read that carries it still reports a time-out
};

// Wire bytes of one packet as a receiver sends it.
std::vector<uint8_t> WirePacket(uint32_t command, const std::vector<uint8_t>& payload = {});

class FakeWire final : public stowmaster::usb::Transport {
 public:
  using Responder = std::function<void(FakeWire&, uint32_t command)>;

  FakeWire();
  // A healthy receiver: SUCCESS to everything, an empty listing, nothing to acknowledgements.
  static void Healthy(FakeWire& wire, uint32_t command);

  void Queue(FakeReply reply);
  void Queue(uint32_t command, const std::vector<uint8_t>& payload = {});
  std::vector<uint32_t> SentCommands() const;
  std::vector<size_t> SentSizes() const;
  size_t Queued() const;
  // While held, a read of READY's answer waits until Release.
  void HoldReady();
  void Release();
  bool Holding() const;

  Responder respond;
  stowmaster::usb::OpenResult openResult = stowmaster::usb::OpenResult::kOpened;
  int closes = 0;

  bool StartHotplug(stowmaster::usb::DeviceListener&) override { return false; }
  void StopHotplug() override {}
  stowmaster::usb::OpenResult Open(const std::string&, std::string& name) override;
  void Close() override;
  stowmaster::usb::DeviceIdentity Identity() const override { return {0x11DB, 0x1000, 1}; }
  bool Write(const uint8_t* data, size_t length, int timeoutMs, bool& gone) override;
  stowmaster::usb::ReadStatus Read(uint8_t* buffer, size_t capacity, int timeoutMs,
                                   size_t& received) override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::deque<FakeReply> queue_;
  std::vector<uint32_t> sent_;
  std::vector<size_t> sizes_;
  bool holdReady_ = false;
  bool holding_ = false;
  uint32_t lastCommand_ = 0;
};
